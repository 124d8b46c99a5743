#pragma once

// Drives the real program from outside as a person does: X input events
// through xdotool, the screen read back from the display, the output and
// log checked for QML problems. Shared by the end-to-end walks.
#include "ApiServer.h"
#include "program_env.h"
#include "x_windows.h"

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
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using orv::test::builtProgram;

namespace e2e {

// Start-up, saving and loading share the machine with every other test.
constexpr int kStartMs = 180000;
constexpr int kStepMs = 90000;
// A click whose visible effect did not come in this time is given once more.
constexpr int kRetryMs = 30000;

inline QString artifactsDir()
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
inline std::optional<QString> xdo(const QStringList& arguments)
{
    return orv::test::xdo(arguments, kStepMs);
}

inline QStringList numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

using ProgramWindow = orv::test::XWindow;

using PixelTest = std::function<bool(QRgb)>;

inline bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90; }
inline bool isDark(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }
inline bool isPaper(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }

inline int countIf(const QImage& image, const PixelTest& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += test(line[x]) ? 1 : 0;
    }
    return n;
}

inline double shareOf(const QImage& image, const PixelTest& test)
{
    const int area = image.width() * image.height();
    return area > 0 ? double(countIf(image, test)) / area : 0.0;
}

// Pixels of a and b further apart than tolerance in any channel.
inline int differingPixels(const QImage& a, const QImage& b, int tolerance)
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
// windows with a 32 px title bar). Points are relative to the window. The
// home and the drawing window share one size, 1440 × 900 on a fresh start.
namespace home {
// The "Drafts" entry at the top of the folder column.
const QPoint draftsFolder(60, 92);
// The recycle bin entry at the bottom of the folder column.
inline QPoint recycleBin(const QRect& window) { return {60, window.height() - 26}; }
// The picture of the first cover in the grid, and its whole card.
const QRect firstCover(265, 120, 197, 148);
const QRect firstCard(253, 108, 222, 245);
// The grid's columns, 238 px apart: the picture of the cover in column i
// of the first row.
inline QRect cover(int column) { return firstCover.translated(238 * column, 0); }
// The new-canvas dialog, centred on the home: its animation choice.
const QPoint animationChoice(483, 537);
inline QPoint closeButton(const QRect& window) { return {window.width() - 23, 16}; }
} // namespace home

namespace draw {
const QPoint backButton(26, 54);
// The redo button's icon: light once there is something to redo.
const QRect redoIcon(187, 44, 20, 20);
// Free space in the top bar: the pointer rests there so that no hover or
// brush cursor shows on the canvas.
const QPoint restingPoint(760, 54);
// The panel column at the right, 288 px wide with an 8 px margin, from y 84
// to 8 px above the window's foot. Its upper part holds the brushes, the
// colours, the navigator and the reference images; their sections fold to
// 32 px headers 8 px apart, the first at y 84. The layer section below
// them keeps 384 px and takes the rest of the column when the upper part
// is short.
inline int panelLeft(const QRect& window) { return window.width() - 8 - 288; }
inline QPoint sectionHeader(const QRect& window, int foldedAbove) { return {panelLeft(window) + 144, 100 + 40 * foldedAbove}; }
inline QRect panelColumn(const QRect& window) { return {panelLeft(window), 84, 288, window.height() - 92}; }
// The foot of the upper part while its panels are taller than their place.
inline int upperPanelsBottom(const QRect& window) { return window.height() - 8 - 384 - 8; }
// The layer list starts 137 px below its section's top (below the section's
// header and the blend and opacity rows), in rows of 48 px; with all four
// upper sections folded the section starts at y 244.
constexpr int kFoldedLayerSectionTop = 244;
inline QRect layerRow(const QRect& window, int sectionTop, int row)
{
    return {panelLeft(window) + 8, sectionTop + 137 + 48 * row, 272, 48};
}
// The layer list's second row, empty while the draft has one layer, without
// its edges.
inline QRect secondLayerRow(const QRect& window) { return layerRow(window, kFoldedLayerSectionTop, 1).adjusted(0, 4, 0, -4); }
// The layer panel's buttons wrap into two rows of 28 px at the column's
// foot, "new layer" first.
inline QPoint newLayerButton(const QRect& window) { return {panelLeft(window) + 22, window.height() - 8 - 8 - 60 + 14}; }
// The current layer's row is filled with the accent at a quarter over the
// panel.
inline bool isCurrentLayerRow(QRgb c) { return qAbs(qRed(c) - 31) < 8 && qAbs(qGreen(c) - 73) < 8 && qAbs(qBlue(c) - 99) < 8; }
// The colour panel below the folded brushes.
inline QRect colourPanel(const QRect& window) { return {panelLeft(window), 156, 288, 300}; }
// Canvas only: the 800 × 600 canvas is fitted to the part of the window the
// bars, the tool bar and the panel column leave free (about x 114 to 1082,
// y 125 to 851); this lies inside it, below the tool options and above the
// short notes that show at the foot of the window.
const QRect canvasArea(200, 140, 860, 680);
// The two strokes and the pixels each must cover.
const QPoint firstFrom(300, 400), firstTo(800, 400);
const QRect firstCovers(330, 396, 440, 8);
const QPoint secondFrom(550, 250), secondTo(550, 700);
const QRect secondCovers(546, 280, 8, 390);
// Where the card of long work shows over the top of the canvas (the card
// itself starts higher, over the workspace above it).
const QRect busyCard(540, 132, 360, 50);
// Where notices show: across the top of the canvas, below the top bar.
const QRect noticeBand(150, 64, 950, 240);
} // namespace draw

// The account in the home's top bar and the sign-in window.
namespace account {
// Just left of the settings button, in the row below the 32 px title bar.
inline QPoint button(const QRect& window) { return {window.width() - 76, 64}; }
inline QRect area(const QRect& window) { return {window.width() - 260, 40, 250, 48}; }
// The account's menu below the button, and its entries: 40 px rows, a
// separator of 13 px before the third ("Sign out").
inline QRect menuArea(const QRect& window) { return {button(window).x() - 40, 84, 80, 120}; }
inline QPoint menuEntry(const QRect& window, int row) { return {button(window).x(), 48 + 32 + 40 * row + (row >= 2 ? 13 : 0) + 20}; }
// Where the sign-in window says what went wrong.
const QRect messageLine(32, 244, 356, 28);
// The "Password" choice at the right of the two ways to sign in.
const QPoint passwordChoice(307, 117);
// The top edge of the code field, in the accent colour while it has the keys.
const QRect codeFieldTop(32, 197, 198, 3);
inline bool isAccent(QRgb c)
{
    return qAbs(qRed(c) - 0x00) < 40 && qAbs(qGreen(c) - 0xA2) < 40 && qAbs(qBlue(c) - 0xFF) < 40;
}

// The check a person passes: one large button that goes on to the ticket.
constexpr char kCheckPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>check</title>
<style>html,body{margin:0;height:100%;background:#22aa77}
button{display:block;width:100%;height:100%;border:0;background:#22aa77;color:#fff;font-size:28px}</style>
</head><body><button onclick="location.href='/captcha/done?rid=ticket-42'">I am a person</button></body></html>)";
constexpr char kCheckTicket[] = "ticket-42";

inline bool isCheckGreen(QRgb c) { return qAbs(qRed(c) - 0x22) < 24 && qAbs(qGreen(c) - 0xaa) < 24 && qAbs(qBlue(c) - 0x77) < 24; }
// The red of a message that says what went wrong.
inline bool isDanger(QRgb c) { return qAbs(qRed(c) - 0xF0) < 40 && qAbs(qGreen(c) - 0x60) < 40 && qAbs(qBlue(c) - 0x5A) < 40; }

// The server serves the check's pages and asks for the check before the
// first code it sends.
inline bool askForTheCheck(orv::test::ApiServer& api)
{
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
    return api.script({{"path", "/captcha"}, {"headers", html}, {"body", QString::fromLatin1(kCheckPage)}}) &&
           api.script({{"path", "/captcha/done"}, {"headers", html}, {"body", "<p>OK</p>"}}) &&
           api.script({{"path", "/api/login/smsCode"}, {"times", 1},
                       {"json", QJsonObject{{"status", 77}, {"data", QJsonValue()}, {"msg", "请完成验证"}}}});
}
} // namespace account

// The bounds of the accent pixels whose neighbours three pixels away are
// accent too: a filled button, not a focus frame or a slider's track.
inline QRect solidAccentIn(const QImage& image)
{
    QRect found;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (account::isAccent(image.pixel(x, y)) && account::isAccent(image.pixel(x - 3, y))
                && account::isAccent(image.pixel(x + 3, y)) && account::isAccent(image.pixel(x, y - 3))
                && account::isAccent(image.pixel(x, y + 3)))
                found |= QRect(x, y, 1, 1);
    return found;
}

// Of the filled accent parts of a bar side by side (a ticked box is one
// too), the widest: a bar's highlighted button, or none.
inline std::optional<QRect> widestAccentButton(const QImage& bar)
{
    const QRect all = solidAccentIn(bar);
    QRect widest;
    int runStart = -1;
    for (int x = all.left(); all.isValid() && x <= all.right() + 1; ++x) {
        const bool filled = x <= all.right() && solidAccentIn(bar.copy(x - 3, 0, 7, bar.height())).isValid();
        if (filled && runStart < 0)
            runStart = x;
        if (!filled && runStart >= 0) {
            if (x - runStart > widest.width())
                widest = solidAccentIn(bar.copy(runStart - 3, 0, x - runStart + 6, bar.height())).translated(runStart - 3, 0);
            runStart = -1;
        }
    }
    if (widest.width() < 30 || widest.height() < 16)
        return std::nullopt;
    return widest;
}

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
        // A folder a walk: the walks run side by side, and a later one must
        // not take an earlier one's pictures of its failure away. Only this
        // run's pictures: a stale "-failed" one would mislead. An earlier
        // run's failure is moved aside, not deleted: a walk run again after
        // it failed would otherwise take the only record of the failure.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_shots = artifactsDir() + QLatin1Char('/') + QString::fromLatin1(test->test_suite_name())
            + QLatin1Char('.') + QString::fromLatin1(test->name());
        if (!QDir(m_shots).entryList({QStringLiteral("*-failed.png")}, QDir::Files).isEmpty()) {
            const QString aside = m_shots + QStringLiteral(".failed-")
                + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
            QDir().rename(m_shots, aside);
        }
        QDir(m_shots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_shots));

        // A home of its own: nothing of a user is read or touched.
        const QString home = m_home.path();
        m_env = orv::test::programEnvironment(home);
    }

    void TearDown() override
    {
        const bool ran = m_program.state() != QProcess::NotRunning;
        if (ran) {
            m_program.kill();
            m_program.waitForFinished(kStepMs);
        }
        // A failed walk keeps what the program said beside its pictures.
        if (HasFailure()) {
            // The run's own log is often all there is of a failure on
            // another machine: how the program ended and its last words.
            std::cout << "[program] " << (ran ? "was still running" : "had ended")
                      << (ran ? std::string() : ", exit code " + std::to_string(m_program.exitCode())
                                + (m_program.exitStatus() == QProcess::CrashExit ? " (crashed)" : ""))
                      << "; the last lines it wrote:\n";
            // Its own log where it wrote nothing to its error output.
            QString wrote = m_home.filePath(QStringLiteral("stderr.txt"));
            const QStringList logs = logFiles();
            if (QFileInfo(wrote).size() == 0 && !logs.isEmpty())
                wrote = logs.last();
            QFile lastWords(wrote);
            if (lastWords.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> lines = lastWords.readAll().split('\n');
                for (qsizetype i = std::max<qsizetype>(0, lines.size() - 25); i < lines.size(); ++i)
                    std::cout << "[program] " << lines[i].left(300).toStdString() << '\n';
            }
            const QStringList said = QStringList{m_home.filePath(QStringLiteral("stdout.txt")),
                                                 m_home.filePath(QStringLiteral("stderr.txt"))}
                + logFiles();
            for (const QString& path : said)
                QFile::copy(path, m_shots + QLatin1Char('/') + QFileInfo(path).fileName());
        }
    }

    // What each of the program's threads was doing when a step timed out,
    // for a hang that no picture explains; nothing without gdb.
    void saveStacks(const QString& name)
    {
        if (m_program.state() != QProcess::Running || QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
            return;
        QProcess gdb;
        gdb.setStandardOutputFile(m_shots + QLatin1Char('/') + name);
        gdb.setStandardErrorFile(QProcess::nullDevice());
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(m_program.processId()),
                                          QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-ex"),
                                          QStringLiteral("thread apply all bt")});
        if (gdb.waitForStarted(kStepMs) && !gdb.waitForFinished(kStepMs))
            gdb.kill();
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
        if (m_program.state() != QProcess::Running)
            return {};
        return orv::test::visibleWindowsOf(m_program.processId(), kStepMs);
    }

    std::optional<ProgramWindow> namedWindow(const QString& title)
    {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name == title)
                return w;
        return std::nullopt;
    }

    // The home is the window titled with the program's name.
    std::optional<ProgramWindow> homeWindow() { return namedWindow(QStringLiteral("Orvina")); }

    // The drawing window carries the draft's name; the program's other
    // windows have titles of their own (the update window, for one, opens
    // at start when the server offers a newer version).
    std::optional<ProgramWindow> drawWindow()
    {
        static const QStringList others{
            QStringLiteral("Orvina"),          QStringLiteral("Update Orvina"),     QStringLiteral("Sign in"),
            QStringLiteral("Security check"),  QStringLiteral("Profile"),           QStringLiteral("Bind phone number"),
            QStringLiteral("Settings"),        QStringLiteral("Market"),            QStringLiteral("Cloud desk"),
            QStringLiteral("Developer options"), QStringLiteral("Test tools")};
        for (const ProgramWindow& w : visibleWindows())
            if (!others.contains(w.name) && !w.name.startsWith(QLatin1String("Time-lapse")))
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
        timedOut(step);
        return false;
    }

    // Records a step that did not come: the screen, the program's threads,
    // and a failure that says where they are.
    void timedOut(const QString& step)
    {
        saveShot(step + QStringLiteral("-failed"), grab(QGuiApplication::primaryScreen()->geometry()));
        saveStacks(step + QStringLiteral("-stacks.txt"));
        ADD_FAILURE() << "timed out: " << step.toStdString() << " (screenshot in " << m_shots.toStdString() << ")";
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

    // Opens the draft under a home cover with a click, and its drawing
    // window. A click that came while the home laid its covers out again is
    // given again, as a person gives it.
    std::optional<ProgramWindow> openCover(const ProgramWindow& homeWin, QPoint cover, const QString& step)
    {
        std::optional<ProgramWindow> drawWin;
        if (!actUntil(step, [&] { click(homeWin, cover); }, [&] { return (drawWin = drawWindow()).has_value(); }))
            return std::nullopt;
        return drawWin;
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

    // A context menu opens with its top-left corner at the click that opened
    // it: 40 px entries, 13 px separators. Takes the entry in `row` with
    // `separators` above it by its place, as a person points at it: arrow
    // keys would start from wherever the menu took the resting pointer's
    // hover to be, which depends on when the hover arrived.
    // A menu still fading in takes no click: the window must have stopped
    // changing first.
    bool clickMenuEntry(const ProgramWindow& window, QPoint openedAt, int row, int separators,
                        const QString& step)
    {
        if (!waitStill(window, step))
            return false;
        click(window, openedAt + QPoint(40, 20 + 40 * row + 13 * separators));
        return true;
    }

    // Waits until a few looks at the window in a row agree.
    bool waitStill(const ProgramWindow& window, const QString& step)
    {
        QImage last;
        int same = 0;
        return waitFor(step, [&] {
            const QImage now = grab(window.rect);
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        });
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

    // A new canvas open and at rest: paper over it and no card of long work.
    // Opening the drawing screen on a loaded machine can hold the window long
    // enough to raise the stall notice over the canvas; it is closed, as a
    // person would close it.
    bool waitBlankCanvas(const ProgramWindow& window, const QString& step)
    {
        return waitFor(step, [&] {
            closeHangNotice(window);
            return shareOf(grabIn(window, draw::canvasArea), isPaper) > 0.99
                && shareOf(grabIn(window, draw::busyCard), isPaper) == 1.0;
        });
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

    // The sign-in window, opened from the home's account button once the
    // top bar is drawn.
    std::optional<ProgramWindow> openSignIn(const ProgramWindow& home, const QString& step)
    {
        const QRect area = account::area(home.rect);
        if (!waitFor(step, [&] {
                const QImage bar = grabIn(home, area);
                return countIf(bar, [&](QRgb c) { return c != bar.pixel(0, 0); }) > 200;
            }))
            return std::nullopt;
        std::optional<ProgramWindow> login;
        actUntil(step, [&] { click(home, account::button(home.rect)); },
                 [&] { return (login = namedWindow(QStringLiteral("Sign in"))).has_value(); });
        return login;
    }

    // Types the phone number and asks for its code with Enter; the server
    // asks for the check first (account::askForTheCheck), the person passes
    // it, and the code is asked for again by itself. False when a step did
    // not come.
    bool askCodeThroughTheCheck(orv::test::ApiServer& api, const ProgramWindow& login, const QString& phone,
                                const QString& step)
    {
        const int asked = int(api.requests(QStringLiteral("/api/login/smsCode")).size());
        keys(login, {QStringLiteral("ctrl+a")});
        type(phone);
        keys(login, {QStringLiteral("Return")});
        std::optional<ProgramWindow> check;
        if (!waitFor(step, [&] { return (check = namedWindow(QStringLiteral("Security check"))).has_value(); }) ||
            !waitFor(step, [&] { return shareOf(grab(check->rect), account::isCheckGreen) > 0.2; }, kStartMs))
            return false;
        shot(step, *check);
        if (!actUntil(step + QStringLiteral("-passed"),
                      [&] { click(*check, check->rect.center() - check->rect.topLeft()); },
                      [&] { return !namedWindow(QStringLiteral("Security check")).has_value(); }))
            return false;
        if (!api.waitForRequests(QStringLiteral("/api/safe/submitRid"), 1) ||
            !api.waitForRequests(QStringLiteral("/api/login/smsCode"), asked + 2))
            return false;
        // The window has the answer once it hands the code field the keys:
        // typed before, the code would go to the phone field.
        return waitFor(step + QStringLiteral("-code-field"),
                       [&] { return countIf(grabIn(login, account::codeFieldTop), account::isAccent) > 150; });
    }

    // Types the code and signs in with Enter.
    void enterCode(const ProgramWindow& login, const QString& code)
    {
        keys(login, {QStringLiteral("ctrl+a")});
        type(code);
        keys(login, {QStringLiteral("Return")});
    }

    // Opens the account's menu and takes its entry in the row (0 profile,
    // 1 phone binding, 2 sign out) until its effect shows. The menu is told
    // open by a change under the button, which a late repaint of the home (the
    // storage bar coming in, say) can fake; the row's click then finds no
    // menu, and a person would open the menu again.
    bool fromAccountMenu(const ProgramWindow& home, int row, const QString& step, const std::function<bool()>& effect)
    {
        const QRect menu = account::menuArea(home.rect);
        const auto pick = [&] {
            const QImage closed = grabIn(home, menu);
            if (!actUntil(step, [&] { click(home, account::button(home.rect)); },
                          [&] { return differingPixels(grabIn(home, menu), closed, 24) > 200; }))
                return;
            shot(step, home);
            click(home, account::menuEntry(home.rect, row));
        };
        return actUntil(step, pick, effect);
    }

    // The logs and outputs of the run below `folder` that hold any of the texts.
    static QStringList leaks(const QString& folder, const QStringList& texts)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".log")) && !path.endsWith(QLatin1String(".txt")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString content = QString::fromUtf8(file.readAll());
            for (const QString& text : texts)
                if (!text.isEmpty() && content.contains(text))
                    found << path + QStringLiteral(": ") + text;
        }
        return found;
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

    // The watchdog's lines of a hang, in the order logged ("[HANG DETECTED
    // 2000]" lines are its earlier notes of a slow turn, not hangs).
    QStringList hangReports() const
    {
        QStringList found;
        for (const QString& path : logFiles()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
                if (line.contains(QLatin1String("[HANG DETECTED]")))
                    found << line;
        }
        return found;
    }

    // The watchdog's hang lines go with the walk's pictures rather than
    // failing it: on a software renderer sharing two cores with other tests,
    // a first stroke's shader build can hold the render thread, and with it
    // the window, past the watchdog's limit. A hang that never ends fails
    // the walk's own waits.
    void keepHangReports() const
    {
        const QStringList hangs = hangReports();
        if (hangs.isEmpty())
            return;
        QFile out(m_shots + QStringLiteral("/hangs.txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(hangs.join(QLatin1Char('\n')).toUtf8());
    }

    // Lines of the output and the log that hold any of the marks, but for
    // those that hold one of `unless`.
    QStringList linesSaid(const QStringList& marks, const QStringList& unless = {}) const
    {
        const QStringList files = QStringList{m_home.filePath(QStringLiteral("stdout.txt")),
                                              m_home.filePath(QStringLiteral("stderr.txt"))} +
                                  logFiles();
        QStringList found;
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                const auto holds = [&line](const QString& mark) { return line.contains(mark); };
                if (std::any_of(marks.begin(), marks.end(), holds) && std::none_of(unless.begin(), unless.end(), holds))
                    found << line;
            }
        }
        return found;
    }

    // The characters the key trace names for the presses it saw, in order:
    // whatever the person typed into a field would read here if the trace
    // named the keys of text fields.
    QString keysNamedInTrace() const
    {
        static const QRegularExpression press(QStringLiteral("\\[ShortcutInput\\] type=6 key=([0-9]+) "));
        QString named;
        for (const QString& line : linesSaid({QStringLiteral("[ShortcutInput]")})) {
            const QRegularExpressionMatch match = press.match(line);
            const int key = match.hasMatch() ? match.captured(1).toInt() : 0;
            if (key >= 0x20 && key < 0x7f)
                named += QChar(key);
        }
        return named;
    }

    // Lines of the output and the log that tell of a QML problem. The key
    // listener's trace names each key's receiver, QML types among them.
    QStringList qmlWarnings() const
    {
        return linesSaid({QStringLiteral("qrc:/"), QStringLiteral("TypeError"), QStringLiteral("ReferenceError"),
                          QStringLiteral("is not defined"), QStringLiteral("Cannot assign"),
                          QStringLiteral("Unable to assign"), QStringLiteral("Binding loop detected"),
                          QStringLiteral("QML")},
                         {QStringLiteral("[ShortcutInput]")});
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_program;
    QString m_shots;
};

} // namespace e2e
