// The real program driven from outside as a person drives it: X input
// events through xdotool, the screen read back from the display. A new
// canvas, a stroke, a new layer, a second stroke in another colour, undo and
// redo, save, the cover on the home, the same pixels when opened again, the
// recycle bin and back. Every step leaves a screenshot among the artifacts,
// and the run's output and log must hold no QML warning.
#include "program_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

using orv::test::builtProgram;

namespace {

// Start-up, saving and loading share the machine with every other test.
constexpr int kStartMs = 180000;
constexpr int kStepMs = 90000;
// A click whose visible effect did not come in this time is given once more.
constexpr int kRetryMs = 30000;

QString artifactsDir()
{
    const QString asked = qEnvironmentVariable("ORV_TEST_ARTIFACTS");
    if (!asked.isEmpty())
        return asked + QStringLiteral("/e2e");
    const QString binaryDir = qEnvironmentVariable("ORV_TEST_BINARY_DIR");
    if (!binaryDir.isEmpty())
        return binaryDir + QStringLiteral("/artifacts/e2e");
    return QDir::temp().filePath(QStringLiteral("orvina-e2e-artifacts"));
}

// One xdotool command line; its output, or nothing when it failed.
std::optional<QString> xdo(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(kStepMs) || !process.waitForFinished(kStepMs))
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

struct ProgramWindow {
    QString id;
    QString name;
    QRect rect;
};

using PixelTest = std::function<bool(QRgb)>;

bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; }
bool isDark(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }
bool isPaper(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }

int countIf(const QImage& image, const PixelTest& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += test(line[x]) ? 1 : 0;
    }
    return n;
}

double shareOf(const QImage& image, const PixelTest& test)
{
    const int area = image.width() * image.height();
    return area > 0 ? double(countIf(image, test)) / area : 0.0;
}

// Pixels of a and b further apart than tolerance in any channel.
int differingPixels(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int apart = std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                        std::abs(qBlue(la[x]) - qBlue(lb[x]))});
            n += apart > tolerance ? 1 : 0;
        }
    }
    return n;
}

// Where things are on the screens, from their layouts (4 px grid, frameless
// windows with a 32 px title bar). Points are relative to the window.
namespace home {
// The "Drafts" entry at the top of the folder column.
const QPoint draftsFolder(60, 92);
// The recycle bin entry at the bottom of the folder column.
QPoint recycleBin(const QRect& window) { return {60, window.height() - 26}; }
// The picture of the first cover in the grid.
const QRect firstCover(265, 117, 217, 163);
QPoint closeButton(const QRect& window) { return {window.width() - 23, 16}; }
} // namespace home

namespace draw {
const QPoint backButton(26, 54);
// The redo button's icon: light once there is something to redo.
const QRect redoIcon(187, 44, 20, 20);
// Free space in the top bar: the pointer rests there so that no hover or
// brush cursor shows on the canvas.
const QPoint restingPoint(760, 54);
// The panel column at the right, 288 px wide with an 8 px margin; its
// sections fold to 32 px headers 8 px apart, the first at y 84.
int panelLeft(const QRect& window) { return window.width() - 8 - 288; }
QPoint sectionHeader(const QRect& window, int foldedAbove) { return {panelLeft(window) + 144, 100 + 40 * foldedAbove}; }
QRect panelColumn(const QRect& window) { return {panelLeft(window), 84, 288, window.height() - 92}; }
// With brushes and colours folded the layer panel (440 px) starts at y 196;
// its buttons wrap into two rows of 28 px at its foot, "new layer" first.
QPoint newLayerButton(const QRect& window) { return {panelLeft(window) + 22, 196 + 440 - 8 - 60 + 14}; }
// The layer list's second row, empty while the draft has one layer.
QRect secondLayerRow(const QRect& window) { return {panelLeft(window) + 8, 352, 272, 40}; }
// The colour panel below the folded brushes.
QRect colourPanel(const QRect& window) { return {panelLeft(window), 156, 288, 300}; }
// Canvas only: right of the tools, left of the panels, below their bars and
// above the short notes that show at the foot of the window.
const QRect canvasArea(200, 140, 900, 680);
// The two strokes and the pixels each must cover.
const QPoint firstFrom(300, 400), firstTo(800, 400);
const QRect firstCovers(330, 396, 440, 8);
const QPoint secondFrom(550, 250), secondTo(550, 700);
const QRect secondCovers(546, 280, 8, 390);
// Where the card of long work shows, over the top of the canvas.
const QRect busyCard(540, 92, 360, 90);
// Where notices show: across the top of the canvas, below the top bar.
const QRect noticeBand(150, 64, 950, 240);
} // namespace draw

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QFileInfo(builtProgram()).isExecutable())
            << "build the target orvina first: " << builtProgram().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is missing: run scripts/install-deps.sh";
        ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
        m_shots = artifactsDir();
        // Only this run's pictures: a stale "-failed" one would mislead.
        QDir(m_shots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_shots));

        // A home of its own: nothing of a user is read or touched.
        const QString home = m_home.path();
        m_env = orv::test::programEnvironment(home);
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(kStepMs);
        }
    }

    void start()
    {
        m_program.setProcessEnvironment(m_env);
        m_program.setWorkingDirectory(m_home.path());
        m_program.setStandardOutputFile(m_home.filePath(QStringLiteral("stdout.txt")));
        m_program.setStandardErrorFile(m_home.filePath(QStringLiteral("stderr.txt")));
        m_program.start(builtProgram(), {});
    }

    std::vector<ProgramWindow> visibleWindows()
    {
        std::vector<ProgramWindow> found;
        if (m_program.state() != QProcess::Running)
            return found;
        const auto ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(m_program.processId())});
        if (!ids)
            return found;
        for (const QString& id : ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto name = xdo({QStringLiteral("getwindowname"), id});
            const auto shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            if (!name || !shell)
                continue;
            QMap<QString, int> values;
            for (const QString& line : shell->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq > 0)
                    values.insert(line.left(eq), line.mid(eq + 1).toInt());
            }
            const QRect rect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                             values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
            if (rect.width() > 1 && rect.height() > 1)
                found.push_back({id.trimmed(), name->trimmed(), rect});
        }
        return found;
    }

    // The home is the window titled with the program's name; the drawing
    // window carries the draft's name.
    std::optional<ProgramWindow> homeWindow()
    {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name == QLatin1String("Orvina"))
                return w;
        return std::nullopt;
    }

    std::optional<ProgramWindow> drawWindow()
    {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name != QLatin1String("Orvina"))
                return w;
        return std::nullopt;
    }

    QImage grab(const QRect& rect) const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QImage grabIn(const ProgramWindow& window, const QRect& part) const
    {
        return grab(part.translated(window.rect.topLeft()));
    }

    void saveShot(const QString& name, const QImage& image) const
    {
        image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    void shot(const QString& name, const ProgramWindow& window) const
    {
        saveShot(name, grab(window.rect));
    }

    // Waits for the condition; on time-out keeps the screen as it was.
    bool waitFor(const QString& step, const std::function<bool()>& condition, int ms = kStepMs)
    {
        if (QTest::qWaitFor(condition, ms))
            return true;
        saveShot(step + QStringLiteral("-failed"), grab(QGuiApplication::primaryScreen()->geometry()));
        ADD_FAILURE() << "timed out: " << step.toStdString() << " (screenshot in " << m_shots.toStdString() << ")";
        return false;
    }

    // Acts, then waits for its visible effect; acts once more when the
    // effect did not come, as a person would click again.
    bool actUntil(const QString& step, const std::function<void()>& act, const std::function<bool()>& effect)
    {
        act();
        if (QTest::qWaitFor(effect, kRetryMs))
            return true;
        act();
        return waitFor(step, effect);
    }

    void moveTo(const ProgramWindow& window, QPoint p)
    {
        p += window.rect.topLeft();
        xdo(QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()}));
    }

    void click(const ProgramWindow& window, QPoint p, int button = 1)
    {
        p += window.rect.topLeft();
        xdo(QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()}) + QStringList{QStringLiteral("click")} +
            numbers({button}));
    }

    // Button down, a straight path in short moves, button up, in one run of
    // the tool: a pause between moves (a busy machine starting one process
    // per move) is a held pen, which the canvas turns into a shape.
    void drag(const ProgramWindow& window, QPoint from, QPoint to)
    {
        from += window.rect.topLeft();
        to += window.rect.topLeft();
        QStringList path = QStringList{QStringLiteral("mousemove")} + numbers({from.x(), from.y()}) +
                           QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
        const int steps = 40;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            path += QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()});
        }
        path += QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
        xdo(path);
    }

    // The program's notice of a stall, which a loaded machine can raise over
    // the canvas: its amber frame and its Close button (the accent blue
    // inside the frame), relative to the window. Nothing when none shows.
    struct HangNotice {
        QRect frame;
        QRect closeButton;
    };
    std::optional<HangNotice> hangNotice(const ProgramWindow& window)
    {
        const QImage shot = grabIn(window, draw::noticeBand);
        const auto near = [](QRgb c, QRgb want) {
            return qAbs(qRed(c) - qRed(want)) < 24 && qAbs(qGreen(c) - qGreen(want)) < 24
                && qAbs(qBlue(c) - qBlue(want)) < 24;
        };
        QRect frame;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (near(shot.pixel(x, y), qRgb(0xF2, 0xB8, 0x4B)))
                    frame |= QRect(x, y, 1, 1);
        if (frame.width() < 200 || frame.height() < 20)
            return std::nullopt;
        QRect button;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.center().x(); x <= frame.right(); ++x)
                if (near(shot.pixel(x, y), qRgb(0x00, 0xA2, 0xFF)))
                    button |= QRect(x, y, 1, 1);
        if (button.isEmpty())
            return std::nullopt;
        return HangNotice{frame.translated(draw::noticeBand.topLeft()), button.translated(draw::noticeBand.topLeft())};
    }

    // Closes the stall notice as a person would, with its Close button, and
    // waits for it to go. Only a notice at rest below the top bar is
    // clicked: while the busy card shows, the notice sits below the card and
    // moves up when the card goes, so a click aimed at it could land on the
    // canvas instead. Once clicked, the screen keeps showing the notice until
    // the program has drawn the answer; a second click on that picture would
    // land on the bare canvas and paint a dot there. False when no notice
    // was closed.
    bool closeHangNotice(const ProgramWindow& window)
    {
        const std::optional<HangNotice> notice = hangNotice(window);
        if (!notice || notice->frame.top() > draw::busyCard.center().y())
            return false;
        const QRect frame = notice->frame;
        click(window, notice->closeButton.center());
        moveTo(window, draw::restingPoint);
        // Gone, or another notice than the one clicked (a new stall raised it
        // again, or the busy card came and moved it): either may be clicked.
        return QTest::qWaitFor(
            [&] {
                const std::optional<HangNotice> now = hangNotice(window);
                return !now || now->frame != frame;
            },
            kStepMs);
    }

    void keys(const ProgramWindow& window, const QStringList& sequence)
    {
        xdo({QStringLiteral("windowfocus"), window.id});
        xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + sequence);
    }

    void type(const QString& text)
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    }

    // The draft's folder: the one holding its "info" record.
    QString draftFolder() const
    {
        QDirIterator it(m_home.path(), {QStringLiteral("info")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.absolutePath().contains(QStringLiteral("/drafts/")))
                return info.absolutePath();
        }
        return {};
    }

    static QDateTime latestChange(const QString& folder)
    {
        QDateTime latest;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QDateTime when = QFileInfo(it.next()).lastModified();
            if (!latest.isValid() || when > latest)
                latest = when;
        }
        return latest;
    }

    QStringList logFiles() const
    {
        QStringList files;
        QDirIterator it(m_home.path(), {QStringLiteral("orvina_*.log")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // Lines of the output and the log that tell of a QML problem.
    QStringList qmlWarnings() const
    {
        static const char* const marks[] = {"qrc:/", "TypeError", "ReferenceError", "is not defined", "Cannot assign",
                                            "Unable to assign", "Binding loop detected", "QML"};
        const QStringList files = QStringList{m_home.filePath(QStringLiteral("stdout.txt")),
                                              m_home.filePath(QStringLiteral("stderr.txt"))} +
                                  logFiles();
        QStringList found;
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                // The key listener's trace names each key's receiver, QML types among them.
                if (line.contains(QLatin1String("[ShortcutInput]")))
                    continue;
                for (const char* mark : marks) {
                    if (line.contains(QLatin1String(mark))) {
                        found << line;
                        break;
                    }
                }
            }
        }
        return found;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_program;
    QString m_shots;
};

TEST_F(EndToEndTest, NewCanvasStrokesLayersUndoSaveReopenRecycleAndRecover)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();

    // The home, empty on a fresh data folder.
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    const QRect homeCover = home::firstCover;
    ASSERT_TRUE(waitFor(QStringLiteral("01-home"), [&] {
        // Drawn, and empty: no picture where the first cover would be.
        const QImage window = grab(homeWin->rect);
        const QRgb corner = window.pixel(0, 0);
        return countIf(window, [corner](QRgb c) { return c != corner; }) > 10000 &&
               countIf(grabIn(*homeWin, homeCover), isPaper) == 0;
    }));
    shot(QStringLiteral("01-home"), *homeWin);

    // New canvas from the keyboard: Ctrl+N, 800 × 600, Enter.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("02-new-canvas-dialog"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    shot(QStringLiteral("02-new-canvas-dialog"), *homeWin);
    keys(*homeWin, {QStringLiteral("Return")});

    // The drawing window opens on the white canvas.
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_GE(drawWin->rect.width(), 1440) << "the layout below expects the window's own size";
    // Loaded: the paper everywhere, the card of the opening gone.
    ASSERT_TRUE(waitFor(QStringLiteral("03-canvas"), [&] {
        return shareOf(grabIn(*drawWin, draw::canvasArea), isPaper) > 0.99 &&
               shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));
    EXPECT_FALSE(homeWindow().has_value()) << "the home hides while a draft is open";
    shot(QStringLiteral("03-canvas"), *drawWin);

    // The first stroke, in the brush's black.
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("04-first-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    shot(QStringLiteral("04-first-stroke"), *drawWin);

    // Fold the brushes and the colours, then add a layer.
    const QRect panels = draw::panelColumn(drawWin->rect);
    // These clicks toggle or add, so a late effect is waited for, never
    // clicked for again.
    for (int folded = 0; folded < 2; ++folded) {
        const QImage before = grabIn(*drawWin, panels);
        click(*drawWin, draw::sectionHeader(drawWin->rect, folded));
        moveTo(*drawWin, draw::restingPoint);
        ASSERT_TRUE(waitFor(QStringLiteral("05-fold-panels"),
                            [&] { return differingPixels(grabIn(*drawWin, panels), before, 8) > 2000; }));
    }
    shot(QStringLiteral("05-fold-panels"), *drawWin);
    // A second row joins the list, with the checkered thumbnail of its layer.
    const QRect secondRow = draw::secondLayerRow(drawWin->rect);
    const auto isLight = [](QRgb c) { return qGray(c) > 150; };
    ASSERT_EQ(countIf(grabIn(*drawWin, secondRow), isLight), 0) << "the new draft has one layer";
    click(*drawWin, draw::newLayerButton(drawWin->rect));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("06-new-layer"),
                        [&] { return countIf(grabIn(*drawWin, secondRow), isLight) > 500; }));
    shot(QStringLiteral("06-new-layer"), *drawWin);

    // Unfold the colours and take a strong red from the picker: the disc's
    // red rim lies at the right, the ring's red at the left.
    click(*drawWin, draw::sectionHeader(drawWin->rect, 1));
    moveTo(*drawWin, draw::restingPoint);
    const QRect colours = draw::colourPanel(drawWin->rect);
    QPoint red(-1, -1);
    ASSERT_TRUE(waitFor(QStringLiteral("07-colour"), [&] {
        const QImage image = grabIn(*drawWin, colours);
        red = QPoint(-1, -1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isRed(image.pixel(x, y)) && x > red.x())
                    red = QPoint(x, y);
        return red.x() > colours.width() / 2;
    }));
    click(*drawWin, colours.topLeft() + red - QPoint(6, 0));
    moveTo(*drawWin, draw::restingPoint);
    shot(QStringLiteral("07-colour"), *drawWin);

    // The second stroke crosses the first, in red and above it.
    drag(*drawWin, draw::secondFrom, draw::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("08-second-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::secondCovers), isRed) > 0.95; }));
    EXPECT_GT(shareOf(grabIn(*drawWin, draw::firstCovers), isDark), 0.9);
    shot(QStringLiteral("08-second-stroke"), *drawWin);

    // Undo takes the red stroke away and leaves the black one; redo brings
    // it back.
    keys(*drawWin, {QStringLiteral("ctrl+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("09-undo"),
                        [&] { return countIf(grabIn(*drawWin, draw::secondCovers), isRed) == 0; }));
    EXPECT_GT(shareOf(grabIn(*drawWin, draw::firstCovers), isDark), 0.95);
    shot(QStringLiteral("09-undo"), *drawWin);
    // The key acts once the window knows there is a step to redo.
    ASSERT_TRUE(waitFor(QStringLiteral("10-redo"), [&] {
        return countIf(grabIn(*drawWin, draw::redoIcon), [](QRgb c) { return qGray(c) > 180; }) > 10;
    }));
    keys(*drawWin, {QStringLiteral("ctrl+shift+z")});
    ASSERT_TRUE(waitFor(QStringLiteral("10-redo"),
                        [&] { return shareOf(grabIn(*drawWin, draw::secondCovers), isRed) > 0.95; }));
    shot(QStringLiteral("10-redo"), *drawWin);
    const QImage painted = grabIn(*drawWin, draw::canvasArea);
    saveShot(QStringLiteral("10-redo-canvas"), painted);

    // Save, and wait for the draft's files to change.
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_home.path().toStdString();
    const QDateTime before = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("11-save"), [&] { return latestChange(folder) > before; }));
    shot(QStringLiteral("11-save"), *drawWin);
    // The window takes no clicks while its saving card shows.
    ASSERT_TRUE(waitFor(QStringLiteral("11-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));

    // Back home: the cover shows the picture, both strokes.
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("12-home-cover"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("12-home-cover"), [&] {
        const QImage cover = grabIn(*homeWin, homeCover);
        return countIf(cover, isRed) > 20 && countIf(cover, isDark) > 20;
    }));
    {
        // 4:3 as typed: the paper reaches the top and the foot of the cover,
        // where a wide canvas would leave bands.
        const QImage cover = grabIn(*homeWin, homeCover);
        EXPECT_TRUE(isPaper(cover.pixel(150, 6)) && isPaper(cover.pixel(150, cover.height() - 7)));
    }
    shot(QStringLiteral("12-home-cover"), *homeWin);

    // Opened again, the canvas shows the same pixels.
    const QPoint coverCentre = homeCover.center();
    click(*homeWin, coverCentre);
    ASSERT_TRUE(waitFor(QStringLiteral("13-reopened"), [&] { return (drawWin = drawWindow()).has_value(); }));
    moveTo(*drawWin, draw::restingPoint);
    int differing = -1;
    const bool same = QTest::qWaitFor(
        [&] { return (differing = differingPixels(grabIn(*drawWin, draw::canvasArea), painted, 0)) == 0; }, kStepMs);
    saveShot(QStringLiteral("13-reopened-canvas"), grabIn(*drawWin, draw::canvasArea));
    shot(QStringLiteral("13-reopened"), *drawWin);
    ASSERT_TRUE(same) << differing << " canvas pixels differ after opening the draft again";

    // Back without changes: no question.
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("14-home-again"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("14-home-again"),
                        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) > 20; }));
    shot(QStringLiteral("14-home-again"), *homeWin);

    // To the recycle bin from the cover's menu: Open, Rename, Move, Copy,
    // then "Move to recycle bin".
    const QImage menuClosed = grab(homeWin->rect);
    click(*homeWin, coverCentre, 3);
    ASSERT_TRUE(waitFor(QStringLiteral("15-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
    shot(QStringLiteral("15-menu"), *homeWin);
    keys(*homeWin, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                    QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("16-deleted"),
                        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) == 0; }));
    shot(QStringLiteral("16-deleted"), *homeWin);

    // The bin holds it, cover and all.
    ASSERT_TRUE(actUntil(
        QStringLiteral("17-recycle-bin"), [&] { click(*homeWin, home::recycleBin(homeWin->rect)); },
        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) > 20; }));
    shot(QStringLiteral("17-recycle-bin"), *homeWin);

    // Recover from the bin's menu; it leaves the bin and is back in Drafts.
    const QImage binMenuClosed = grab(homeWin->rect);
    click(*homeWin, coverCentre);
    ASSERT_TRUE(waitFor(QStringLiteral("18-bin-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), binMenuClosed, 8) > 1000; }));
    shot(QStringLiteral("18-bin-menu"), *homeWin);
    keys(*homeWin, {QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("19-recovered"),
                        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) == 0; }));
    ASSERT_TRUE(actUntil(
        QStringLiteral("19-recovered"), [&] { click(*homeWin, home::draftsFolder); },
        [&] { return countIf(grabIn(*homeWin, homeCover), isRed) > 20; }));
    shot(QStringLiteral("19-recovered"), *homeWin);

    // Closing the home ends the program.
    click(*homeWin, home::closeButton(homeWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("20-closed"), [&] { return m_program.state() == QProcess::NotRunning; }));

    // The log took the Qt messages of the whole run.
    ASSERT_FALSE(logFiles().isEmpty()) << "no log below " << m_home.path().toStdString();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
