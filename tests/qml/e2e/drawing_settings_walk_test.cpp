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
    click(*homeWin, home::firstCover.center());
    ASSERT_TRUE(waitFor(QStringLiteral("10-reopened"), [&] { return (drawWin = drawWindow()).has_value(); }));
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
    xdo(wave(*drawWin, false));
    QElapsedTimer held;
    held.start();
    xdo(wave(*drawWin, true));
    ASSERT_TRUE(waitFor(QStringLiteral("12-wave"), [&] { return shareOf(grabIn(*drawWin, prefs::waveCore), isDark) > 0.9; }));
    shot(QStringLiteral("12-wave"), *drawWin);
    ASSERT_TRUE(waitFor(QStringLiteral("13-shape"), [&] { return countIf(grabIn(*drawWin, prefs::waveCore), isPaper) > 30; }));
    const qint64 tookMs = held.elapsed();
    RecordProperty("strokeToShapeMs", int(tookMs));
    shot(QStringLiteral("13-shape"), *drawWin);
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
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

} // namespace
