// A PSD file imported from the home of the real program, which is killed
// while the drawing window still shows "正在从PSD创建草稿(…%)": started
// again, the home lists no draft of it and nothing of it is left in the
// drafts folder. Every step leaves a screenshot.
#include "e2e_driver.h"

#include "../../engine/psd/psd_test_bytes.h"

#include <QDirIterator>

namespace {

using namespace e2e;

namespace importing {
// The home's Import button, left of New canvas and the account button.
inline QPoint button(const QRect& window) { return {window.width() - 300, 64}; }
// In the import dialog, which opens on the home folder: its first file and
// its Import button.
const QPoint firstFile(497, 306);
const QPoint accept(979, 673);
} // namespace importing

// A PSD large enough that its import takes seconds: four full layers of
// pixels that do not pack.
QByteArray bigPsd(int w, int h)
{
    QList<PsdTestLayer> layers;
    uint32_t x = 12345;
    for (int i = 0; i < 4; ++i) {
        PsdTestLayer layer;
        layer.bottom = h;
        layer.right = w;
        layer.name = QStringLiteral("layer %1").arg(i);
        for (int channel : {-1, 0, 1, 2}) {
            QByteArray plane(w * h, '\0');
            for (char& c : plane) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
            layer.channels.append({channel, plane});
        }
        layers << layer;
    }
    return psdTestFile(w, h, layers);
}

class EndToEndImportKill : public EndToEndTest {
protected:
    // The folders in the drafts folder.
    QStringList draftFolders() const
    {
        QStringList out;
        QDirIterator it(m_home.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo folder(it.next());
            if (folder.absolutePath().endsWith(QLatin1String("/drafts")))
                out << folder.absoluteFilePath();
        }
        return out;
    }

    // Layer files of the import are on disk: it is part-way.
    bool layersBeingWritten() const
    {
        for (const QString& folder : draftFolders())
            if (!QDir(folder + QStringLiteral("/layers")).entryList(QDir::Files).isEmpty())
                return true;
        return false;
    }

    // The home drawn, no longer a black window.
    std::optional<ProgramWindow> waitForHome(const QString& step)
    {
        std::optional<ProgramWindow> homeWin;
        if (!waitFor(step, [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs))
            return std::nullopt;
        if (!waitFor(step, [&] {
                const QImage window = grab(homeWin->rect);
                const QRgb corner = window.pixel(0, 0);
                return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000;
            }))
            return std::nullopt;
        if (!waitStill(*homeWin, step))
            return std::nullopt;
        return homeWin;
    }
};

TEST_F(EndToEndImportKill, APsdImportKilledPartWayLeavesNoDraftAfterTheNextStart)
{
    const QString psd = m_home.filePath(QStringLiteral("poster.psd"));
    ASSERT_TRUE(writePsdTestFile(psd, bigPsd(2400, 1800)));
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("k01-home")));
    shot(QStringLiteral("k01-home"), *homeWin);
    const QImage emptyHome = grab(homeWin->rect);

    ASSERT_TRUE(actUntil(
        QStringLiteral("k02-import-dialog"), [&] { click(*homeWin, importing::button(homeWin->rect)); },
        [&] { return differingPixels(grab(homeWin->rect), emptyHome, 8) > 20000; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("k02-import-dialog")));
    const QImage dialog = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("k02-import-dialog"), [&] { click(*homeWin, importing::firstFile); },
        [&] { return differingPixels(grab(homeWin->rect), dialog, 8) > 2000; }));
    shot(QStringLiteral("k02-import-dialog"), *homeWin);
    click(*homeWin, importing::accept);

    // The drawing window of the draft, named after the file, while the
    // import writes its layers.
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("k03-importing"),
                        [&] { return (drawWin = namedWindow(QStringLiteral("poster"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("k03-importing"), [&] { return layersBeingWritten(); }));
    shot(QStringLiteral("k03-importing"), *drawWin);
    EXPECT_EQ(draftFolders().size(), 1);
    m_program.kill();
    m_program.waitForFinished(kStepMs);

    // Started again: the home as it was, nothing of the import on disk.
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    ASSERT_TRUE(homeWin = waitForHome(QStringLiteral("k04-started-again")));
    shot(QStringLiteral("k04-started-again"), *homeWin);
    EXPECT_LT(differingPixels(grabIn(*homeWin, home::firstCard), emptyHome.copy(home::firstCard), 8), 200)
        << "the home lists a draft of the killed import";
    const QStringList left = draftFolders();
    EXPECT_TRUE(left.isEmpty()) << "left in the drafts folder: " << left.join(' ').toStdString();

    keepHangReports();
    m_program.kill();
    m_program.waitForFinished(kStepMs);
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
