// Drafts put back onto the home from their folders on the disk: a draft's
// folder that the home's list lost (here a copy under a name of its own)
// is found in the drafts folder, offered, ticked and restored, and stays on
// the home at the next start.
#include "network_walk.h"

#include "test_files.h"

namespace e2e {
namespace restore_walk {

// The folder column's restore button, left of the new-folder button.
const QPoint restoreButton(172, 55);
// The kit's file dialog, centred on the 1440 x 900 home: its accept button.
inline QPoint folderDialogAccept(const QRect& window) { return {window.width() / 2 + 272, window.height() / 2 + 238}; }
// The restore dialog with one folder offered: its Restore button.
inline QPoint restoreAccept(const QRect& window) { return {window.width() / 2 + 192, window.height() / 2 + 54}; }
inline QRect middle(const QRect& window) { return {window.width() / 2 - 320, window.height() / 2 - 260, 640, 520}; }
// The second cover of the first row: its paper, once it is there.
const QRect secondCovers(home::cover(1).x(), home::cover(1).y(), home::cover(1).width(), home::cover(1).height() + 52);

bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& info : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copyFolder(info.absoluteFilePath(), target) : !QFile::copy(info.absoluteFilePath(), target))
            return false;
    }
    return true;
}

TEST_F(EndToEndNetwork, RestoreDraftsFromTheirFoldersOnTheDisk)
{
    pointAtServers(true);
    std::optional<ProgramWindow> homeWin = startAtHome(QStringLiteral("r01-home"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(paintADraft(homeWin, QStringLiteral("r02-draft")));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r02-draft")));
    shot(QStringLiteral("r02-draft"), *homeWin);
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty());
    closeHome(*homeWin, QStringLiteral("r02-draft"));

    // A draft folder the list does not know.
    const QString lost = QFileInfo(folder).absolutePath() + QStringLiteral("/b2c4e6f8a0b2c4e6f8a0b2c4e6f8a0b2");
    ASSERT_TRUE(copyFolder(folder, lost));
    homeWin = startAtHome(QStringLiteral("r03-one-draft"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitFor(QStringLiteral("r03-one-draft"),
                        [&] { return countIf(grabIn(*homeWin, home::firstCard), isDark) > 20; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r03-one-draft")));
    shot(QStringLiteral("r03-one-draft"), *homeWin);
    EXPECT_EQ(countIf(grabIn(*homeWin, secondCovers), isPaper), 0);

    // The restore button opens the drafts folder; looking there offers the
    // lost draft only.
    ASSERT_TRUE(clickUntilChanged(*homeWin, restoreButton, middle(homeWin->rect), QStringLiteral("r04-folder-dialog")));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r04-folder-dialog")));
    shot(QStringLiteral("r04-folder-dialog"), *homeWin);
    ASSERT_TRUE(clickUntilChanged(*homeWin, folderDialogAccept(homeWin->rect), middle(homeWin->rect),
                                  QStringLiteral("r05-offered")));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r05-offered")));
    shot(QStringLiteral("r05-offered"), *homeWin);

    // Restored into the chosen folder: its cover beside the first, and the
    // home says so.
    const QImage offered = grabIn(*homeWin, middle(homeWin->rect));
    click(*homeWin, restoreAccept(homeWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("r06-restored"), [&] {
        return differingPixels(grabIn(*homeWin, middle(homeWin->rect)), offered, 16) > 2000
            && countIf(grabIn(*homeWin, middle(homeWin->rect)), isAccentBlue) > 400;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r06-restored")));
    shot(QStringLiteral("r06-restored"), *homeWin);
    keys(*homeWin, {QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor(QStringLiteral("r06-restored"),
                        [&] { return countIf(grabIn(*homeWin, secondCovers), isPaper) > 5000; }));
    closeHome(*homeWin, QStringLiteral("r06-restored"));

    // It stays at the next start, and nothing more is offered.
    homeWin = startAtHome(QStringLiteral("r07-kept"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitFor(QStringLiteral("r07-kept"),
                        [&] { return countIf(grabIn(*homeWin, secondCovers), isPaper) > 5000; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r07-kept")));
    shot(QStringLiteral("r07-kept"), *homeWin);
    ASSERT_TRUE(clickUntilChanged(*homeWin, restoreButton, middle(homeWin->rect), QStringLiteral("r08-none-left")));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r08-none-left")));
    ASSERT_TRUE(clickUntilChanged(*homeWin, folderDialogAccept(homeWin->rect), middle(homeWin->rect),
                                  QStringLiteral("r08-none-left")));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("r08-none-left")));
    shot(QStringLiteral("r08-none-left"), *homeWin);
    keys(*homeWin, {QStringLiteral("Escape")});
    closeHome(*homeWin, QStringLiteral("r08-none-left"));
    checkOutputs();
}

} // namespace restore_walk
} // namespace e2e
