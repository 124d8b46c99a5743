// The drawing preferences in the real program, driven from outside with X
// input: the Settings window's drawing page shows the defaults; three are
// changed there (the stroke-to-shape delay, canvas rotation, the brush
// cursor); after a restart the page shows them kept and the canvas works by
// them, and a change made while a draft is open is in force at once. The
// undo history of a draft saved, closed and opened again reaches back past
// the opening. Every step leaves a screenshot; the output and log must hold
// no QML warning.
#include "e2e_driver.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

using namespace e2e;

namespace prefs {
// The home's top bar: the settings button at its right end.
inline QPoint settingsButton(const QRect& window) { return {window.width() - 31, 64}; }
// The settings window's entry of the drawing page.
const QPoint drawingEntry(96, 148);
// The page's scrolled part, where the wheel is turned; each notch moves it
// 60 px.
const QRect page(200, 32, 600, 608);
// The brush cursor's list at the top of the page.
const QPoint brushCursorChoice(640, 163);
// Ten notches down: the canvas's rotation box and the hold before a stroke
// becomes a shape.
constexpr int kCanvasNotches = 10;
const QRect rotationBox(229, 163, 18, 18);
const QPoint delayField(592, 467);
constexpr int kDelayMs = 2500;
// The drawing screen's top bar: its settings button at the right end.
inline QPoint drawSettingsButton(const QRect& window) { return {window.width() - 26, 54}; }
// The rotate tool's button on the tool bar, 38 px a button.
const QPoint rotateTool(30, 106 + 38 * 12);
inline QRect around(QPoint p) { return {p.x() - 14, p.y() - 14, 28, 28}; }
// A wave across the canvas, 7 px up and down every 40 px. The brush's
// stroke covers its core whatever the wave does; the shape made of it
// shows its handles there, white squares on the black.
const QPoint waveFrom(300, 400), waveTo(780, 400);
constexpr int kWaveHalf = 7;
const QRect waveCore(300, 397, 480, 6);
// A drag round the canvas's middle: a third of a right angle.
const QPoint turnFrom(900, 480), turnTo(900, 680);
// Corners of the canvas area, on the paper while the canvas is upright.
const QRect cornerSpots[] = {{204, 144, 6, 6}, {1050, 144, 6, 6}, {204, 810, 6, 6}, {1050, 810, 6, 6}};
} // namespace prefs

namespace shortcuts {
// The settings window's entry of the shortcuts page, below Help.
const QPoint entry(96, 280);
// The sets row at the top of the page: the name field and Reset; the first
// kept set's Use button below them.
const QPoint setName(360, 202);
const QPoint reset(684, 202);
const QPoint firstSetUse(650, 242);
// The key of "Hide or show the panels", the fifth action; a kept set's row
// above the actions moves them down.
inline QPoint panelsKey(int keptSets) { return {595, 427 + 40 * keptSets}; }
// The brush rows of the drawing window's brush panel, 52 px apart; a
// row's menu opens where it was clicked, "Set shortcut…" its second entry.
inline QRect brushRow(const QRect& window, int index) { return {draw::panelLeft(window) + 8, 200 + 52 * index, 272, 48}; }
inline QPoint menuAt(const QRect& window, int index) { return brushRow(window, index).topLeft() + QPoint(30, 24); }
// The top bar's button that hides the panels and its tip under it, which
// names the panels' key.
inline QPoint panelsButton(const QRect& window) { return {window.width() - 67, 54}; }
inline QRect panelsTip(const QRect& window) { return {window.width() - 320, 76, 320, 48}; }
// The panel column, which the panels' key hides.
inline QRect panels(const QRect& window) { return {draw::panelLeft(window), 100, 288, 300}; }
} // namespace shortcuts

class EndToEndDrawingSettings : public EndToEndTest {
protected:
    std::optional<ProgramWindow> settingsWindow() { return namedWindow(QStringLiteral("Settings")); }

    // The window drawn and at rest.
    bool waitDrawn(const ProgramWindow& window, const QString& step)
    {
        return waitFor(step, [&] {
                   const QImage now = grab(window.rect);
                   return countIf(now, [&](QRgb c) { return c != now.pixel(now.width() / 2, now.height() / 2); }) > 2000;
               }) && waitStill(window, step);
    }

    bool clickUntilChanged(const ProgramWindow& window, QPoint at, const QRect& watched, const QString& step,
                           int least = 200)
    {
        const QImage before = grabIn(window, watched);
        return actUntil(step, [&] { click(window, at); },
                        [&] { return differingPixels(grabIn(window, watched), before, 16) > least; });
    }

    // Turns the wheel over the drawing page, notches down (or up when
    // negative), and waits for the page to settle.
    bool scrollPage(const ProgramWindow& window, int notches, const QString& step)
    {
        moveTo(window, prefs::page.center());
        const QString button = notches > 0 ? QStringLiteral("5") : QStringLiteral("4");
        for (int i = 0; i < std::abs(notches); ++i)
            xdo({QStringLiteral("click"), button});
        return waitStill(window, step);
    }

    // The Settings window, opened with the button, on its drawing page.
    std::optional<ProgramWindow> openDrawingPage(const ProgramWindow& from, QPoint button, const QString& step)
    {
        std::optional<ProgramWindow> settings;
        if (!actUntil(step, [&] { click(from, button); }, [&] { return (settings = settingsWindow()).has_value(); }) ||
            !waitDrawn(*settings, step) ||
            !clickUntilChanged(*settings, prefs::drawingEntry, prefs::page, step) || !waitStill(*settings, step))
            return std::nullopt;
        shot(step, *settings);
        return settings;
    }

    // A check box of the page, ticked: filled with the accent.
    bool checked(const ProgramWindow& settings, const QRect& box)
    {
        return shareOf(grabIn(settings, box.adjusted(2, 2, -2, -2)), account::isAccent) > 0.5;
    }

    // The wave's path, in one run of the tool, with the button down and a
    // short rest at each move so that each reaches the canvas; the first part
    // presses and goes all but the last step, the second takes the last step.
    QStringList wave(const ProgramWindow& window, bool lastStep) const
    {
        const QPoint origin = window.rect.topLeft();
        QList<QPoint> points;
        for (int x = prefs::waveFrom.x(); x <= prefs::waveTo.x(); x += 4) {
            const int phase = (x - prefs::waveFrom.x()) % 80;
            const int offset = phase < 40 ? -prefs::kWaveHalf + phase * 2 * prefs::kWaveHalf / 40
                                          : prefs::kWaveHalf - (phase - 40) * 2 * prefs::kWaveHalf / 40;
            points.append(QPoint(x, prefs::waveFrom.y() + offset) + origin);
        }
        if (lastStep) {
            const QPoint p = points.last() + QPoint(6, 0);
            return QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()});
        }
        QStringList path = QStringList{QStringLiteral("mousemove")} + numbers({points[0].x(), points[0].y()})
            + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
        for (const QPoint& p : points)
            path += QStringList{QStringLiteral("mousemove")} + numbers({p.x(), p.y()})
                + QStringList{QStringLiteral("sleep"), QStringLiteral("0.01")};
        return path;
    }

    // The corners of the canvas area show the paper.
    bool upright(const ProgramWindow& window)
    {
        for (const QRect& spot : prefs::cornerSpots)
            if (shareOf(grabIn(window, spot), isPaper) < 1.0)
                return false;
        return true;
    }

    QString stored(const QString& key) const
    {
        const QString file = settingsFile();
        return file.isEmpty() ? QString() : QSettings(file, QSettings::IniFormat).value(key).toString();
    }

    // A file of the configuration folder, read as JSON; empty while missing.
    QJsonObject configJson(const QString& name) const
    {
        QDirIterator it(m_home.path(), {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral("/config/") + name))
                continue;
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        }
        return {};
    }

    QJsonArray keptKeys(const char* action) const
    {
        return configJson(QStringLiteral("shortcut.json")).value(QStringLiteral("keys")).toObject()
            .value(QLatin1String(action)).toArray();
    }

    // A new 800 × 600 canvas from the home, from the keyboard.
    std::optional<ProgramWindow> newCanvas(const ProgramWindow& home, const QString& step)
    {
        const QImage plainHome = grab(home.rect);
        if (!actUntil(step, [&] { keys(home, {QStringLiteral("ctrl+n")}); },
                      [&] { return differingPixels(grab(home.rect), plainHome, 0) > 10000; }))
            return std::nullopt;
        keys(home, {QStringLiteral("ctrl+a")});
        type(QStringLiteral("800"));
        keys(home, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("600"));
        keys(home, {QStringLiteral("Return")});
        std::optional<ProgramWindow> drawWin;
        if (!waitFor(step, [&] { return (drawWin = drawWindow()).has_value(); }) || !waitBlankCanvas(*drawWin, step))
            return std::nullopt;
        return drawWin;
    }

    QString settingsFile() const
    {
        QDirIterator it(m_home.path(), {QStringLiteral("settings.ini")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/config/settings.ini")))
                return path;
        }
        return {};
    }
};

TEST_F(EndToEndDrawingSettings, ChangedPreferencesAreKeptAcrossARestartAndInForce)
{
    // The first start: the page shows the file's defaults.
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitDrawn(*homeWin, QStringLiteral("01-home")));
    std::optional<ProgramWindow> settings = openDrawingPage(*homeWin, prefs::settingsButton(homeWin->rect),
                                                            QStringLiteral("02-defaults"));
    ASSERT_TRUE(settings);
    shot(QStringLiteral("02-defaults-cursors"), *settings);

    // Three changes: no brush cursor, no rotation, a longer hold before a
    // stroke becomes a shape.
    const QImage closedList = grabIn(*settings, prefs::page);
    click(*settings, prefs::brushCursorChoice);
    ASSERT_TRUE(waitFor(QStringLiteral("03-brush-cursor"),
                        [&] { return differingPixels(grabIn(*settings, prefs::page), closedList, 16) > 500; }));
    shot(QStringLiteral("03-brush-cursor-list"), *settings);
    keys(*settings, {QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("03-brush-cursor"), [&] { return stored("brushCusorType") == "0"; }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("03-brush-cursor")));
    shot(QStringLiteral("03-brush-cursor"), *settings);

    ASSERT_TRUE(scrollPage(*settings, prefs::kCanvasNotches, QStringLiteral("04-rotation")));
    ASSERT_TRUE(checked(*settings, prefs::rotationBox));
    ASSERT_TRUE(actUntil(QStringLiteral("04-rotation"), [&] { click(*settings, prefs::rotationBox.center()); },
                         [&] { return !checked(*settings, prefs::rotationBox); }));
    ASSERT_TRUE(waitFor(QStringLiteral("04-rotation"), [&] { return stored("canvasCanRotate") == "false"; }));

    click(*settings, prefs::delayField);
    keys(*settings, {QStringLiteral("ctrl+a")});
    type(QString::number(prefs::kDelayMs));
    keys(*settings, {QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("05-delay"),
                        [&] { return stored("line2ShapeDelayMs") == QString::number(prefs::kDelayMs); }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("05-delay")));
    shot(QStringLiteral("05-changed"), *settings);

    // The settings closed, then the home: the program ends.
    click(*settings, home::closeButton(settings->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("06-closed"), [&] { return !settingsWindow().has_value(); }));
    click(*homeWin, home::closeButton(homeWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("06-closed"), [&] { return m_program.state() == QProcess::NotRunning; }));

    // The second start: the page shows what was chosen.
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("07-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitDrawn(*homeWin, QStringLiteral("07-home")));
    settings = openDrawingPage(*homeWin, prefs::settingsButton(homeWin->rect), QStringLiteral("07-kept"));
    ASSERT_TRUE(settings);
    shot(QStringLiteral("07-kept-cursors"), *settings);
    ASSERT_TRUE(scrollPage(*settings, prefs::kCanvasNotches, QStringLiteral("07-kept")));
    EXPECT_FALSE(checked(*settings, prefs::rotationBox)) << "rotation kept off";
    EXPECT_EQ(stored("brushCusorType"), "0");
    EXPECT_EQ(stored("line2ShapeDelayMs"), QString::number(prefs::kDelayMs));
    EXPECT_EQ(stored("canvasCanRotate"), "false");
    shot(QStringLiteral("07-kept-canvas"), *settings);
    click(*settings, home::closeButton(settings->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("07-kept"), [&] { return !settingsWindow().has_value(); }));

    // A new canvas from the keyboard: Ctrl+N, 800 × 600, Enter.
    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("08-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    keys(*homeWin, {QStringLiteral("Return")});
    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("08-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("08-canvas")));

    // A stroke, saved; the draft closed and opened again: undo still takes
    // the stroke away.
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("08-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    shot(QStringLiteral("08-stroke"), *drawWin);
    const QString folder = draftFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QDateTime unsaved = latestChange(folder);
    keys(*drawWin, {QStringLiteral("ctrl+s")});
    ASSERT_TRUE(waitFor(QStringLiteral("09-saved"), [&] { return latestChange(folder) > unsaved; }));
    ASSERT_TRUE(waitFor(QStringLiteral("09-saved"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("09-home"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("09-home"),
                        [&] { return countIf(grabIn(*homeWin, home::firstCover), isDark) > 20; }));
    ASSERT_TRUE(drawWin = openCover(*homeWin, home::firstCover.center(), QStringLiteral("10-reopened")));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("10-reopened"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95
            && shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));
    shot(QStringLiteral("10-reopened"), *drawWin);
    ASSERT_TRUE(actUntil(QStringLiteral("11-undo-after-reopen"), [&] { keys(*drawWin, {QStringLiteral("ctrl+z")}); },
                         [&] { return countIf(grabIn(*drawWin, draw::firstCovers), isDark) == 0; }));
    shot(QStringLiteral("11-undo-after-reopen"), *drawWin);

    // A wavy stroke held still becomes a shape, and not before the
    // hold chosen: the clock starts before the last move reaches the canvas.
    // The moves go out 10 ms apart. When the input tool itself paused for
    // the hold or longer on the way (a crowded machine), the program rightly
    // took the stroke as held there, and the time says nothing: that stroke
    // is undone and drawn again.
    qint64 tookMs = 0;
    for (int attempt = 1;; ++attempt) {
        const QStringList path = wave(*drawWin, false);
        QElapsedTimer sending;
        sending.start();
        xdo(path);
        const qint64 sentMs = sending.elapsed();
        QElapsedTimer held;
        held.start();
        xdo(wave(*drawWin, true));
        ASSERT_TRUE(waitFor(QStringLiteral("12-wave"), [&] { return shareOf(grabIn(*drawWin, prefs::waveCore), isDark) > 0.9; }));
        shot(QStringLiteral("12-wave"), *drawWin);
        ASSERT_TRUE(waitFor(QStringLiteral("13-shape"), [&] { return countIf(grabIn(*drawWin, prefs::waveCore), isPaper) > 30; }));
        tookMs = held.elapsed();
        shot(QStringLiteral("13-shape"), *drawWin);
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        const qint64 pausesMs = qint64(path.count(QStringLiteral("sleep"))) * 10;
        if (sentMs < pausesMs + prefs::kDelayMs * 95 / 100 || attempt == 3)
            break;
        std::fprintf(stderr, "the moves took %lld ms to send: the stroke is drawn again\n", sentMs);
        ASSERT_TRUE(actUntil(QStringLiteral("13-undone"), [&] { keys(*drawWin, {QStringLiteral("ctrl+z")}); },
                             [&] { return countIf(grabIn(*drawWin, prefs::waveCore), isDark) == 0; }));
    }
    RecordProperty("strokeToShapeMs", int(tookMs));
    // A coarse timer may end a twentieth early.
    EXPECT_GE(tookMs, prefs::kDelayMs * 95 / 100) << "the stroke became a shape after " << tookMs << " ms";
    moveTo(*drawWin, draw::restingPoint);

    // Rotation is off: the rotate tool leaves the canvas upright.
    ASSERT_TRUE(actUntil(QStringLiteral("14-rotate-tool"), [&] { click(*drawWin, prefs::rotateTool); },
                         [&] { return countIf(grabIn(*drawWin, prefs::around(prefs::rotateTool)), account::isAccent) > 20; }));
    ASSERT_TRUE(upright(*drawWin));
    drag(*drawWin, prefs::turnFrom, prefs::turnTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("14-not-rotated")));
    shot(QStringLiteral("14-not-rotated"), *drawWin);
    EXPECT_TRUE(upright(*drawWin));

    // Rotation switched on from the drawing screen's settings: in force at once.
    settings = openDrawingPage(*drawWin, prefs::drawSettingsButton(drawWin->rect), QStringLiteral("15-settings"));
    ASSERT_TRUE(settings);
    ASSERT_TRUE(scrollPage(*settings, prefs::kCanvasNotches, QStringLiteral("15-settings")));
    ASSERT_TRUE(actUntil(QStringLiteral("15-rotation-on"), [&] { click(*settings, prefs::rotationBox.center()); },
                         [&] { return checked(*settings, prefs::rotationBox); }));
    shot(QStringLiteral("15-rotation-on"), *settings);
    click(*settings, home::closeButton(settings->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("15-rotation-on"), [&] { return !settingsWindow().has_value(); }));
    ASSERT_TRUE(actUntil(QStringLiteral("16-rotated"), [&] {
        drag(*drawWin, prefs::turnFrom, prefs::turnTo);
        moveTo(*drawWin, draw::restingPoint);
    }, [&] { return !upright(*drawWin); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("16-rotated")));
    shot(QStringLiteral("16-rotated"), *drawWin);
    EXPECT_EQ(stored("canvasCanRotate"), "true");

    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The keyboard shortcuts in the real program: on the Settings window's
// Shortcuts page the panels' key becomes P and the keys are saved as a set;
// the open drawing window's tip of the panels' button names P at once; a
// brush row's menu gives the second brush the key 7. Each file is written;
// after a restart P hides the panels, Tab no longer does, 7 makes the second
// brush current, and the set, used after a reset to the defaults, brings P
// back.
TEST_F(EndToEndDrawingSettings, ChangedShortcutsASetAndABrushKeyAreKeptAcrossARestartAndInForce)
{
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("k01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitDrawn(*homeWin, QStringLiteral("k01-home")));
    std::optional<ProgramWindow> drawWin = newCanvas(*homeWin, QStringLiteral("k02-canvas"));
    ASSERT_TRUE(drawWin);
    const QRect w = drawWin->rect;
    const auto current = [&](int row) { return countIf(grabIn(*drawWin, shortcuts::brushRow(w, row)), account::isAccent) > 30; };
    ASSERT_TRUE(waitFor(QStringLiteral("k02-canvas"), [&] { return current(0) || current(1); }));
    shot(QStringLiteral("k02-canvas"), *drawWin);

    // The panels' button's tip, shown once the pointer rests on it.
    const QImage noTip = grabIn(*drawWin, shortcuts::panelsTip(w));
    const auto panelsTipShown = [&](const QString& step) {
        moveTo(*drawWin, shortcuts::panelsButton(w));
        return waitFor(step, [&] { return differingPixels(grabIn(*drawWin, shortcuts::panelsTip(w)), noTip, 16) > 150; })
            && waitStill(*drawWin, step);
    };
    ASSERT_TRUE(panelsTipShown(QStringLiteral("k02-panels-tip")));
    const QImage tabTip = grabIn(*drawWin, shortcuts::panelsTip(w));
    shot(QStringLiteral("k02-panels-tip"), *drawWin);
    moveTo(*drawWin, draw::restingPoint);

    // The Shortcuts page, from the drawing window's settings button.
    std::optional<ProgramWindow> settings;
    ASSERT_TRUE(actUntil(QStringLiteral("k03-page"), [&] { click(*drawWin, prefs::drawSettingsButton(w)); },
                         [&] { return (settings = settingsWindow()).has_value(); }));
    ASSERT_TRUE(waitDrawn(*settings, QStringLiteral("k03-page")));
    ASSERT_TRUE(clickUntilChanged(*settings, shortcuts::entry, prefs::page, QStringLiteral("k03-page")));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("k03-page")));
    shot(QStringLiteral("k03-page"), *settings);

    // The panels' key: a click, then P.
    const QRect key(shortcuts::panelsKey(0) - QPoint(80, 14), QSize(160, 28));
    ASSERT_TRUE(clickUntilChanged(*settings, shortcuts::panelsKey(0), key, QStringLiteral("k04-panels-key"), 40));
    shot(QStringLiteral("k04-waiting"), *settings);
    keys(*settings, {QStringLiteral("p")});
    ASSERT_TRUE(waitFor(QStringLiteral("k04-panels-key"), [&] { return keptKeys("togglePanels") == QJsonArray{"P"}; }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("k04-panels-key")));
    shot(QStringLiteral("k04-panels-key"), *settings);

    // Kept as the set "Walk".
    // The field's frame takes the focus colour before the name is typed.
    const QRect field(shortcuts::setName - QPoint(136, 17), QSize(274, 34));
    ASSERT_TRUE(clickUntilChanged(*settings, shortcuts::setName, field, QStringLiteral("k05-set"), 100));
    type(QStringLiteral("Walk"));
    keys(*settings, {QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("k05-set"), [&] {
        const QJsonArray sets = configJson(QStringLiteral("shortcut_presets.json")).value(QStringLiteral("presets")).toArray();
        return sets.size() == 1 && sets.at(0).toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Walk")
            && sets.at(0).toObject().value(QStringLiteral("keys")).toObject().value(QStringLiteral("togglePanels")).toArray()
                   == QJsonArray{"P"};
    }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("k05-set")));
    shot(QStringLiteral("k05-set"), *settings);
    click(*settings, home::closeButton(settings->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("k05-set"), [&] { return !settingsWindow().has_value(); }));

    // The open drawing window's tip names the new key at once.
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("k05-panels-tip"),
                        [&] { return differingPixels(grabIn(*drawWin, shortcuts::panelsTip(w)), noTip, 16) < 20; }));
    ASSERT_TRUE(panelsTipShown(QStringLiteral("k05-panels-tip")));
    shot(QStringLiteral("k05-panels-tip"), *drawWin);
    EXPECT_GT(differingPixels(grabIn(*drawWin, shortcuts::panelsTip(w)), tabTip, 16), 60);
    moveTo(*drawWin, draw::restingPoint);

    // The second brush's key, from its row's menu: 7.
    const int target = current(0) ? 1 : 0;
    const QRect menu(shortcuts::menuAt(w, target), QSize(160, 120));
    const QImage noMenu = grabIn(*drawWin, menu);
    ASSERT_TRUE(actUntil(QStringLiteral("k06-brush-menu"), [&] { click(*drawWin, shortcuts::menuAt(w, target), 3); },
                         [&] { return differingPixels(grabIn(*drawWin, menu), noMenu, 16) > 2000; }));
    // The dialog dims the canvas while it waits for the key.
    ASSERT_TRUE(actUntil(QStringLiteral("k06-brush-key"),
                         [&] { clickMenuEntry(*drawWin, shortcuts::menuAt(w, target), 1, 0, QStringLiteral("k06-brush-key")); },
                         [&] { return shareOf(grabIn(*drawWin, draw::canvasArea), isPaper) < 0.5; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("k06-brush-key")));
    shot(QStringLiteral("k06-brush-dialog"), *drawWin);
    keys(*drawWin, {QStringLiteral("7")});
    QString brushId;
    ASSERT_TRUE(waitFor(QStringLiteral("k06-brush-key"), [&] {
        const QJsonArray kept = configJson(QStringLiteral("brush_shortcut.json")).value(QStringLiteral("brushes")).toArray();
        if (kept.size() != 1 || kept.at(0).toObject().value(QStringLiteral("key")).toString() != QStringLiteral("7"))
            return false;
        brushId = kept.at(0).toObject().value(QStringLiteral("brush")).toString();
        return true;
    }));
    EXPECT_FALSE(brushId.isEmpty());
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("k06-brush-key")));
    shot(QStringLiteral("k06-brush-key"), *drawWin);
    // The dialog took the key: the brush in use is still the one before.
    EXPECT_FALSE(current(target));

    // Back home over the untouched canvas, and the program ends.
    click(*drawWin, draw::backButton);
    ASSERT_TRUE(waitFor(QStringLiteral("k07-closed"),
                        [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); }));
    click(*homeWin, home::closeButton(homeWin->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("k07-closed"), [&] { return m_program.state() == QProcess::NotRunning; }));

    // The second start: the keys as kept.
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("k08-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitDrawn(*homeWin, QStringLiteral("k08-home")));
    drawWin = newCanvas(*homeWin, QStringLiteral("k08-canvas"));
    ASSERT_TRUE(drawWin);
    ASSERT_EQ(drawWin->rect.size(), w.size());
    const int other = target == 0 ? 1 : 0;
    ASSERT_TRUE(actUntil(QStringLiteral("k08-canvas"), [&] { click(*drawWin, shortcuts::brushRow(w, other).center()); },
                         [&] { return current(other) && !current(target); }));
    moveTo(*drawWin, draw::restingPoint);
    shot(QStringLiteral("k08-canvas"), *drawWin);

    // 7 makes the brush of the key current.
    keys(*drawWin, {QStringLiteral("7")});
    ASSERT_TRUE(waitFor(QStringLiteral("k09-brush-key"), [&] { return current(target) && !current(other); }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("k09-brush-key")));
    shot(QStringLiteral("k09-brush-key"), *drawWin);

    // Tab no longer hides the panels; P does, and shows them again.
    const QImage shown = grabIn(*drawWin, shortcuts::panels(w));
    keys(*drawWin, {QStringLiteral("Tab")});
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("k10-tab")));
    EXPECT_LT(differingPixels(grabIn(*drawWin, shortcuts::panels(w)), shown, 16), 2000);
    keys(*drawWin, {QStringLiteral("p")});
    ASSERT_TRUE(waitFor(QStringLiteral("k10-hidden"),
                        [&] { return differingPixels(grabIn(*drawWin, shortcuts::panels(w)), shown, 16) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("k10-hidden")));
    shot(QStringLiteral("k10-hidden"), *drawWin);
    keys(*drawWin, {QStringLiteral("p")});
    ASSERT_TRUE(waitFor(QStringLiteral("k11-shown"),
                        [&] { return differingPixels(grabIn(*drawWin, shortcuts::panels(w)), shown, 16) < 2000; }));

    // The kept set after a reset to the defaults: P again.
    ASSERT_TRUE(actUntil(QStringLiteral("k12-page"), [&] { click(*drawWin, prefs::drawSettingsButton(w)); },
                         [&] { return (settings = settingsWindow()).has_value(); }));
    ASSERT_TRUE(waitDrawn(*settings, QStringLiteral("k12-page")));
    ASSERT_TRUE(clickUntilChanged(*settings, shortcuts::entry, prefs::page, QStringLiteral("k12-page")));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("k12-page")));
    shot(QStringLiteral("k12-page"), *settings);
    click(*settings, shortcuts::reset);
    ASSERT_TRUE(waitFor(QStringLiteral("k13-reset"), [&] { return keptKeys("togglePanels") == QJsonArray{"Tab"}; }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("k13-reset")));
    shot(QStringLiteral("k13-reset"), *settings);
    click(*settings, shortcuts::firstSetUse);
    ASSERT_TRUE(waitFor(QStringLiteral("k14-set-used"), [&] { return keptKeys("togglePanels") == QJsonArray{"P"}; }));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("k14-set-used")));
    shot(QStringLiteral("k14-set-used"), *settings);
    click(*settings, home::closeButton(settings->rect));
    ASSERT_TRUE(waitFor(QStringLiteral("k14-set-used"), [&] { return !settingsWindow().has_value(); }));
    keys(*drawWin, {QStringLiteral("p")});
    ASSERT_TRUE(waitFor(QStringLiteral("k15-hidden"),
                        [&] { return differingPixels(grabIn(*drawWin, shortcuts::panels(w)), shown, 16) > 20000; }));
    ASSERT_TRUE(waitStill(*drawWin, QStringLiteral("k15-hidden")));
    shot(QStringLiteral("k15-hidden"), *drawWin);

    keepHangReports();
    const QStringList warnings = qmlWarnings();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
