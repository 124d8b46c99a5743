// Repairs of a draft in the real program, driven from outside with X input,
// each leaving the painting whole or kept: six strokes painted in two
// sessions, whose records go into pdata.dat, then
//  - the process cut short: the repair from the draft's menu stops short,
//    and saving asks to keep what the canvas shows as a new draft, which
//    leaves the draft as it was; after a stroke more, leaving asks again
//    and leaves it so;
//  - one layer file gone: the opening says the layer opened blank and offers
//    the repair, which draws it again;
//  - every layer file cut: the draft cannot open, the drawing screen offers
//    to repair it into a new draft beside it, which shows the six strokes
//    while the damaged draft keeps its files.
// The records are moved between files as an older program left them: a
// session's steps in paint.dat, which the next opening moves into pdata.dat.
// Every step leaves a screenshot; the output and log must hold no QML
// warning.
#include "e2e_driver.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "common/CommonHelpers.h"
#include "common/FileHelper.h"

#include <QDirIterator>
#include <QElapsedTimer>

namespace {

using namespace e2e;

namespace strokes {
constexpr int kFirstSession = 4;
constexpr int kAll = 6;
inline int y(int i) { return 220 + 50 * i; }
const int left = 420, right = 1000;
inline QRect covers(int i) { return {left + 40, y(i) - 1, right - left - 80, 3}; }
} // namespace strokes

// The strokes of a long painting's process, and how long its repair may take.
constexpr int kLongProcess = 600;
constexpr int kRepairMs = 600000;
// The progress bar along the foot of the card of long work.
const QRect kBusyBar(548, 140, 344, 12);

// The files of a folder and their bytes, by path inside it.
QMap<QString, QByteArray> repairFolderFiles(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out[QDir(folder).relativeFilePath(path)] = f.readAll();
    }
    return out;
}

// A save's pending file, left beside its target; an opening drops those
// its helper record does not name as pending.
bool isStalePendingFile(const QString& name)
{
    static const QStringList pending{QStringLiteral("paintTmp.dat"), QStringLiteral("brushTmp.dat"),
                                     QStringLiteral("paintTmp_as.dat"), QStringLiteral("brushTmp_as.dat"),
                                     QStringLiteral("animTmp.dat"), QStringLiteral("tmp_info")};
    return pending.contains(name);
}

// What differs between two pictures of a folder, but for stale pending
// files an opening dropped.
QString repairChangedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key())) {
            if (!isStalePendingFile(it.key()))
                changed << QStringLiteral("gone: ") + it.key();
        }
        else if (after.value(it.key()) != it.value())
            changed << QStringLiteral("changed: ") + it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            changed << QStringLiteral("new: ") + it.key();
    return changed.join(QStringLiteral(", "));
}

// A session's steps moved out of the working record into paint.dat, as an
// older program kept them: the next opening moves them into a pdata.dat
// record of their own.
bool moveSessionIntoPaintFile(const QString& folder)
{
    const QDir dir(folder);
    DrawData working;
    BrushData brushes;
    if (!parseProtoFromFile(working, dir.filePath(QStringLiteral("paint_as.dat")))
        || !parseProtoFromFile(brushes, dir.filePath(QStringLiteral("brush_as.dat"))))
        return false;
    DrawData older = working;
    older.clear_allactions();
    older.clear_redoundoactions();
    older.clear_afundoredo4reopen();
    for (const auto& action : working.allactions())
        *older.add_allactions() = action;
    for (const auto& action : working.redoundoactions())
        *older.add_allactions() = action;
    working.clear_allactions();
    working.clear_redoundoactions();
    working.clear_afundoredo4reopen();
    return older.allactions_size() > 0 && FileHelper::writeToFile(dir.filePath(QStringLiteral("paint.dat")), &older)
        && FileHelper::writeToFile(dir.filePath(QStringLiteral("brush.dat")), &brushes)
        && FileHelper::writeToFile(dir.filePath(QStringLiteral("paint_as.dat")), &working);
}

// The working record's strokes repeated, in their order, after its saved
// actions and its undo list, until it holds `count` of them: a long
// painting's process. False when it holds no stroke.
bool repeatStrokes(const QString& folder, int count)
{
    const QString path = QDir(folder).filePath(QStringLiteral("paint_as.dat"));
    DrawData record;
    if (!parseProtoFromFile(record, path))
        return false;
    const auto isStroke = [](const google::protobuf::Any& action) {
        PaintMsg envelope;
        return action.Is<DrawLine>() || (action.Is<PaintMsg>() && action.UnpackTo(&envelope)
                                         && envelope.msg().Is<DrawLine>());
    };
    for (const auto& action : record.redoundoactions())
        *record.add_allactions() = action;
    record.clear_redoundoactions();
    record.clear_afundoredo4reopen();
    std::vector<google::protobuf::Any> strokes;
    for (const auto& action : record.allactions())
        if (isStroke(action))
            strokes.push_back(action);
    if (strokes.empty())
        return false;
    for (size_t i = strokes.size(); int(i) < count; ++i)
        *record.add_allactions() = strokes[i % strokes.size()];
    return FileHelper::writeToFile(path, &record);
}

// Every draft folder below home.
QStringList repairDraftFolders(const QString& home)
{
    QStringList out;
    QDirIterator it(home, {QStringLiteral("info")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.absolutePath().contains(QStringLiteral("/drafts/")))
            out << info.absolutePath();
    }
    out.sort();
    return out;
}

class EndToEndRepair : public EndToEndTest {
protected:
    // The strokes the drawing window shows now.
    int strokesShown(const ProgramWindow& window)
    {
        int n = 0;
        for (int i = 0; i < strokes::kAll; ++i)
            n += shareOf(grabIn(window, strokes::covers(i)), isDark) > 0.95 ? 1 : 0;
        return n;
    }

    // Waits for the drawing window to show that many strokes, closing any
    // stall notice on the way.
    bool waitForStrokes(const ProgramWindow& window, int count, const QString& step)
    {
        int shown = -1;
        const bool ok = waitFor(step, [&] {
            closeHangNotice(window);
            shown = strokesShown(window);
            return shown == count;
        });
        if (!ok)
            ADD_FAILURE() << step.toStdString() << ": " << shown << " strokes shown, " << count << " wanted";
        return ok;
    }

    // The highlighted (accent) button of a modal dialog, which shows in the
    // middle of the window: its blue, which the dialog's dimming takes from
    // every other accent of the window, and which was not there in `before`
    // (null: nothing was). Null when none shows.
    std::optional<QRect> newAccentButton(const ProgramWindow& window, const QImage& before)
    {
        const QRect middle(window.rect.width() / 2 - 320, window.rect.height() / 2 - 220, 640, 440);
        const QImage now = grabIn(window, middle);
        const QImage was = before.isNull() ? QImage() : before.copy(middle);
        QRect found;
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (account::isAccent(now.pixel(x, y)) && (was.isNull() || !account::isAccent(was.pixel(x, y)))) {
                    found |= QRect(x, y, 1, 1);
                    ++n;
                }
        if (n < 400 || found.width() > 400 || found.height() > 80)
            return std::nullopt;
        return found.translated(middle.topLeft());
    }

    // Waits for a dialog's highlighted button, keeps a picture of the dialog.
    std::optional<QRect> waitForDialog(const ProgramWindow& window, const QImage& before, const QString& step)
    {
        std::optional<QRect> button;
        if (!waitFor(step, [&] { return (button = newAccentButton(window, before)).has_value(); }))
            return std::nullopt;
        if (!waitStill(window, step))
            return std::nullopt;
        button = newAccentButton(window, before);
        if (button)
            shot(step, window);
        return button;
    }

    // A dialog's answer just left of its highlighted one.
    static QPoint leftOf(const QRect& button) { return {button.left() - 8 - 20, button.center().y()}; }

    // The damaged draft's cover. Its copy keeps its making time and shows
    // the same strokes; drafts made at one moment list by name, the draft
    // before its "-副本".
    static QPoint originalCover() { return home::cover(0).center(); }

    // The home, the drawing window gone: it goes only once its draft's
    // close has written the draft's last file.
    std::optional<ProgramWindow> waitForHome(const QString& step, int covers)
    {
        std::optional<ProgramWindow> homeWin;
        if (!waitFor(step, [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }))
            return std::nullopt;
        if (!waitFor(step, [&] {
                for (int i = 0; i < covers; ++i)
                    if (countIf(grabIn(*homeWin, home::cover(i)), isDark) < 100)
                        return false;
                return true;
            }))
            return std::nullopt;
        return homeWin;
    }

    // The drawing window on a draft that opened, its busy card gone.
    std::optional<ProgramWindow> waitForDrawing(const QString& step)
    {
        std::optional<ProgramWindow> drawWin;
        if (!waitFor(step, [&] { return (drawWin = drawWindow()).has_value(); }))
            return std::nullopt;
        // No busy card over the canvas: its paper there, or the paper
        // dimmed under a dialog.
        if (!waitFor(step, [&] {
                closeHangNotice(*drawWin);
                return shareOf(grabIn(*drawWin, draw::busyCard), [](QRgb c) { return qGray(c) > 120; }) > 0.9;
            }))
            return std::nullopt;
        return drawWin;
    }

    void paintStrokes(const ProgramWindow& drawWin, int from, int to, const QString& step)
    {
        for (int i = from; i < to; ++i) {
            drag(drawWin, {strokes::left, strokes::y(i)}, {strokes::right, strokes::y(i)});
            moveTo(drawWin, draw::restingPoint);
            ASSERT_TRUE(waitFor(step, [&] { return shareOf(grabIn(drawWin, strokes::covers(i)), isDark) > 0.95; }))
                << "stroke " << i;
        }
    }

    // Saves with Ctrl+S and goes back to the home.
    void saveAndGoHome(const ProgramWindow& drawWin, const QString& folder, const QString& step)
    {
        // The save's cover picture, which the auto-save leaves alone; pressed
        // again when the keys went nowhere, as a person would.
        const QFileInfo record(QDir(folder).filePath(QStringLiteral("cover")));
        const QDateTime before = record.exists() ? record.lastModified() : QDateTime();
        const auto saved = [&] {
            const QFileInfo now(record.filePath());
            return now.exists() && (!before.isValid() || now.lastModified() > before);
        };
        ASSERT_TRUE(actUntil(step, [&] { keys(drawWin, {QStringLiteral("ctrl+s")}); }, saved));
        ASSERT_TRUE(waitFor(step, [&] {
            closeHangNotice(drawWin);
            return shareOf(grabIn(drawWin, draw::busyCard), isPaper) > 0.9;
        }));
        shot(step, drawWin);
        click(drawWin, draw::backButton);
    }

    // Waits until the repair's wait card is gone: its result is written
    // (or refused) by then.
    bool waitRepairEnded(const ProgramWindow& window, const QString& step)
    {
        return waitFor(step, [&] {
            closeHangNotice(window);
            return shareOf(grabIn(window, draw::busyCard), isPaper) > 0.9;
        });
    }

};

TEST_F(EndToEndRepair, RepairsFromTheScreensKeepThePaintingAndNeverWriteOverTheDraft)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("r01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("r01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("r02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    keys(*homeWin, {QStringLiteral("Return")});

    // Two sessions, each moved into a pdata.dat record of its own.
    std::optional<ProgramWindow> drawWin = waitForDrawing(QStringLiteral("r03-canvas"));
    ASSERT_TRUE(drawWin);
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_NO_FATAL_FAILURE(paintStrokes(*drawWin, 0, strokes::kFirstSession, QStringLiteral("r04-first-session")));
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndGoHome(*drawWin, folder, QStringLiteral("r04-first-session")));
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r05-home"), 1));
    ASSERT_TRUE(moveSessionIntoPaintFile(folder));

    ASSERT_TRUE(openCover(*homeWin, home::firstCover.center(), QStringLiteral("r06-second-session")));
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("r06-second-session")));
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kFirstSession, QStringLiteral("r06-second-session")));
    ASSERT_NO_FATAL_FAILURE(
        paintStrokes(*drawWin, strokes::kFirstSession, strokes::kAll, QStringLiteral("r06-second-session")));
    ASSERT_NO_FATAL_FAILURE(saveAndGoHome(*drawWin, folder, QStringLiteral("r06-second-session")));
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r07-home"), 1));
    ASSERT_TRUE(moveSessionIntoPaintFile(folder));
    // Opened once more: the second session goes into pdata.dat.
    ASSERT_TRUE(openCover(*homeWin, home::firstCover.center(), QStringLiteral("r08-all-strokes")));
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("r08-all-strokes")));
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kAll, QStringLiteral("r08-all-strokes")));
    shot(QStringLiteral("r08-all-strokes"), *drawWin);
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r09-home"), 1));
    const QString pdata = QDir(folder).filePath(QStringLiteral("pdata.dat"));
    QFile whole(pdata);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly)) << "no pdata.dat in " << folder.toStdString();
    const QByteArray wholePdata = whole.readAll();
    whole.close();
    ASSERT_GT(wholePdata.size(), 100);

    // The process cut short. The repair from the draft's menu stops
    // short; saving asks, and keeps the canvas as a new draft.
    ASSERT_TRUE(QFile::resize(pdata, wholePdata.size() - 7));
    const QMap<QString, QByteArray> cutDraft = repairFolderFiles(folder);
    {
        const QImage menuClosed = grab(homeWin->rect);
        click(*homeWin, home::firstCover.center(), 3);
        ASSERT_TRUE(waitFor(QStringLiteral("r10-menu"),
                            [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
        shot(QStringLiteral("r10-menu"), *homeWin);
        const QImage menuOpen = grab(homeWin->rect);
        ASSERT_TRUE(clickMenuEntry(*homeWin, home::firstCover.center(), 7, 3, QStringLiteral("r10-menu")));
        const std::optional<QRect> repair = waitForDialog(*homeWin, menuOpen, QStringLiteral("r11-repair-asked"));
        ASSERT_TRUE(repair);
        click(*homeWin, repair->center());
    }
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("r12-repaired-short")));
    // The alert that the repair stopped short and wrote nothing.
    std::optional<QRect> ok = waitForDialog(*drawWin, QImage(), QStringLiteral("r12-repaired-short"));
    ASSERT_TRUE(ok);
    click(*drawWin, ok->center());
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kFirstSession, QStringLiteral("r13-trusted-part")));
    shot(QStringLiteral("r13-trusted-part"), *drawWin);
    EXPECT_EQ(repairChangedFiles(cutDraft, repairFolderFiles(folder)).toStdString(), "")
        << "the repair wrote over the draft";

    const QString originalTitle = drawWin->name;
    QImage drawn = grab(drawWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("r14-save-asks"), [&] { keys(*drawWin, {QStringLiteral("ctrl+s")}); },
        [&] { return newAccentButton(*drawWin, drawn).has_value(); }));
    std::optional<QRect> keep = waitForDialog(*drawWin, drawn, QStringLiteral("r14-save-asks"));
    ASSERT_TRUE(keep) << "saving after a repair that stopped short must ask";
    click(*drawWin, keep->center());
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("r15-kept-as-copy"), [&] { return repairDraftFolders(m_home.path()).size() == 2; }));
    ASSERT_TRUE(waitFor(QStringLiteral("r15-kept-as-copy"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) > 0.9;
    }));
    // The window goes on as the new draft: its title is the new draft's,
    // and it shows what was kept.
    std::optional<ProgramWindow> keptWin;
    ASSERT_TRUE(waitFor(QStringLiteral("r15-kept-as-copy"), [&] {
        keptWin = drawWindow();
        return keptWin && keptWin->name != originalTitle;
    })) << "the window still names the draft it opened: " << originalTitle.toStdString();
    EXPECT_TRUE(keptWin->name.endsWith(QStringLiteral("-副本"))) << keptWin->name.toStdString();
    EXPECT_EQ(strokesShown(*drawWin), strokes::kFirstSession);
    shot(QStringLiteral("r15-kept-as-copy"), *drawWin);
    EXPECT_EQ(repairChangedFiles(cutDraft, repairFolderFiles(folder)).toStdString(), "")
        << "the save wrote over the draft";
    QString copyFolder;
    for (const QString& f : repairDraftFolders(m_home.path()))
        if (f != folder)
            copyFolder = f;
    ASSERT_FALSE(copyFolder.isEmpty());
    const QMap<QString, QByteArray> keptCopy = repairFolderFiles(copyFolder);

    // A stroke more, then back: asked to save, and saving writes the new
    // draft, keeps the draft as it was and keeps no other copy.
    ASSERT_NO_FATAL_FAILURE(paintStrokes(*drawWin, strokes::kFirstSession, strokes::kFirstSession + 1,
                                         QStringLiteral("r16-leave-asks")));
    drawn = grab(drawWin->rect);
    click(*drawWin, draw::backButton);
    keep = waitForDialog(*drawWin, drawn, QStringLiteral("r16-leave-asks"));
    ASSERT_TRUE(keep) << "going back with a stroke unsaved must ask";
    click(*drawWin, keep->center());
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r17-home"), 2));
    EXPECT_EQ(repairDraftFolders(m_home.path()).size(), 2u) << "leaving kept another copy";
    shot(QStringLiteral("r17-home"), *homeWin);
    EXPECT_EQ(repairChangedFiles(cutDraft, repairFolderFiles(folder)).toStdString(), "")
        << "leaving wrote over the draft";
    EXPECT_NE(repairChangedFiles(keptCopy, repairFolderFiles(copyFolder)).toStdString(), "")
        << "the stroke was not saved into the new draft";
    // The new draft opens with what the window showed and saved.
    ASSERT_TRUE(openCover(*homeWin, home::cover(1).center(), QStringLiteral("r17-new-draft-opened")));
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("r17-new-draft-opened")));
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kFirstSession + 1, QStringLiteral("r17-new-draft-opened")));
    EXPECT_EQ(drawWin->name, keptWin->name);
    shot(QStringLiteral("r17-new-draft-opened"), *drawWin);
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r17-home-again"), 2));

    // The process whole again, one layer file gone (the painted
    // layer's, the largest). The opening names the blank layer and offers
    // the repair, which draws it again.
    {
        QFile restore(pdata);
        ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(restore.write(wholePdata), wholePdata.size());
    }
    const QDir layers(QDir(folder).filePath(QStringLiteral("layers")));
    QString largest;
    qint64 most = -1;
    for (const QFileInfo& info : layers.entryInfoList(QDir::Files))
        if (info.size() > most) {
            most = info.size();
            largest = info.filePath();
        }
    ASSERT_FALSE(largest.isEmpty()) << "no layer files in " << layers.path().toStdString();
    ASSERT_TRUE(QFile::remove(largest));
    ASSERT_TRUE(openCover(*homeWin, originalCover(), QStringLiteral("r18-layer-gone")));
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("r18-layer-gone")));
    std::optional<QRect> repairNow = waitForDialog(*drawWin, QImage(), QStringLiteral("r18-layer-gone"));
    ASSERT_TRUE(repairNow) << "the opening must offer the repair of the layer that opened blank";
    EXPECT_EQ(strokesShown(*drawWin), 0) << "the layer whose file is gone opened with strokes";
    click(*drawWin, repairNow->center());
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kAll, QStringLiteral("r19-layer-repaired")));
    ASSERT_TRUE(waitRepairEnded(*drawWin, QStringLiteral("r19-layer-repaired")));
    shot(QStringLiteral("r19-layer-repaired"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("r19-layer-repaired"), [&] { return QFileInfo::exists(largest); }))
        << "the repair did not write the layer again";
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r20-home"), 2));

    // Every layer file cut short. The draft cannot open; the
    // drawing screen offers to repair it into a new draft beside it.
    for (const QFileInfo& info : layers.entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::resize(info.filePath(), info.size() / 2));
    const QMap<QString, QByteArray> damaged = repairFolderFiles(folder);
    ASSERT_TRUE(openCover(*homeWin, originalCover(), QStringLiteral("r21-cannot-open")));
    std::optional<ProgramWindow> failed;
    ASSERT_TRUE(waitFor(QStringLiteral("r21-cannot-open"), [&] { return (failed = drawWindow()).has_value(); }));
    std::optional<QRect> offer = waitForDialog(*failed, QImage(), QStringLiteral("r21-cannot-open"));
    ASSERT_TRUE(offer) << "a draft that cannot open but can be rebuilt must be offered the repair";
    // The engine says that what the draft auto-saved rebuilds it.
    EXPECT_FALSE(linesSaid({QStringLiteral("【onInitDraft】 4 ")}).isEmpty());
    click(*failed, offer->center());
    moveTo(*failed, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("r22-repaired-into-copy"),
                        [&] { return repairDraftFolders(m_home.path()).size() == 3; }));
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("r22-repaired-into-copy")));
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kAll, QStringLiteral("r22-repaired-into-copy")));
    ASSERT_TRUE(waitRepairEnded(*drawWin, QStringLiteral("r22-repaired-into-copy")));
    shot(QStringLiteral("r22-repaired-into-copy"), *drawWin);
    EXPECT_EQ(repairChangedFiles(damaged, repairFolderFiles(folder)).toStdString(), "")
        << "the repair wrote over the damaged draft";
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("r23-home"), 3));
    shot(QStringLiteral("r23-home"), *homeWin);
    EXPECT_EQ(repairChangedFiles(damaged, repairFolderFiles(folder)).toStdString(), "")
        << "closing the new draft wrote over the damaged one";

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A repair long enough to be watched: the window keeps answering while it
// runs (no hang reported, no stall notice), and the card of the long work
// counts the repair's own progress, its bar filling as the process is drawn
// again.
TEST_F(EndToEndRepair, ALongRepairKeepsTheWindowAnsweringAndItsBarMoving)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("l01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("l01-home"), [&] {
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
    }));
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("l02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    keys(*homeWin, {QStringLiteral("Return")});
    std::optional<ProgramWindow> drawWin = waitForDrawing(QStringLiteral("l03-canvas"));
    ASSERT_TRUE(drawWin);
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    ASSERT_NO_FATAL_FAILURE(paintStrokes(*drawWin, 0, strokes::kFirstSession, QStringLiteral("l03-canvas")));
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndGoHome(*drawWin, folder, QStringLiteral("l04-saved")));
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("l05-home"), 1));

    // A long process, and every layer file cut: the draft can only be
    // rebuilt from its records.
    ASSERT_TRUE(repeatStrokes(folder, kLongProcess)) << "the draft's record holds no stroke";
    const QDir layers(QDir(folder).filePath(QStringLiteral("layers")));
    for (const QFileInfo& info : layers.entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::resize(info.filePath(), info.size() / 2));
    ASSERT_TRUE(openCover(*homeWin, home::firstCover.center(), QStringLiteral("l06-offer")));
    std::optional<ProgramWindow> failed;
    ASSERT_TRUE(waitFor(QStringLiteral("l06-offer"), [&] { return (failed = drawWindow()).has_value(); }));
    const std::optional<QRect> offer = waitForDialog(*failed, QImage(), QStringLiteral("l06-offer"));
    ASSERT_TRUE(offer) << "a draft that cannot open but can be rebuilt must be offered the repair";
    // The watchdog's notes of a slow turn of the GUI thread so far (a first
    // stroke's shader build can give one); the repair must add none.
    const auto slowTurns = [&] { return linesSaid({QStringLiteral("[HANG DETECTED")}); };
    const QStringList slowBefore = slowTurns();
    click(*failed, offer->center());
    moveTo(*failed, draw::restingPoint);

    // Looked at while it runs: the bar's filled share each time, a picture
    // every few seconds, and whether the stall notice came.
    std::vector<int> filled;
    int pictures = 0;
    bool stallNotice = false;
    QElapsedTimer sincePicture;
    sincePicture.start();
    const auto barFill = [&] {
        return countIf(grabIn(*failed, kBusyBar), [](QRgb c) { return account::isAccent(c); });
    };
    ASSERT_TRUE(waitFor(QStringLiteral("l07-repairing"), [&] {
        stallNotice = stallNotice || hangNotice(*failed).has_value();
        const bool cardShows = shareOf(grabIn(*failed, draw::busyCard), isPaper) < 0.9;
        if (cardShows) {
            const int fill = barFill();
            if (filled.empty() || filled.back() != fill)
                filled.push_back(fill);
            if (sincePicture.elapsed() >= 3000) {
                shot(QStringLiteral("l07-repairing-%1").arg(++pictures, 2, 10, QLatin1Char('0')), *failed);
                sincePicture.restart();
            }
        }
        return !cardShows && repairDraftFolders(m_home.path()).size() == 2;
    }, kRepairMs));
    ASSERT_TRUE(drawWin = waitForDrawing(QStringLiteral("l08-repaired")));
    ASSERT_TRUE(waitForStrokes(*drawWin, strokes::kFirstSession, QStringLiteral("l08-repaired")));
    shot(QStringLiteral("l08-repaired"), *drawWin);

    EXPECT_FALSE(stallNotice) << "the stall notice showed during the repair";
    QStringList slowDuring = slowTurns();
    for (const QString& line : slowBefore)
        slowDuring.removeOne(line);
    EXPECT_EQ(slowDuring.join(QLatin1Char('\n')).toStdString(), "") << "the GUI thread was held during the repair";
    // The bar filled step by step as the process was drawn again (the
    // reopening that reads the records counts first, the written result's
    // wait ends with an empty bar).
    std::string seen;
    size_t run = 1, longest = filled.empty() ? 0 : 1;
    for (size_t i = 0; i < filled.size(); ++i) {
        seen += std::to_string(filled[i]) + " ";
        run = i > 0 && filled[i] > filled[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 5u) << "the bar's filled pixels, as they changed: " << seen;

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
