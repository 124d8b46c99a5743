// A repair of a damaged 5000-stroke draft in the real program, asked for as
// a painter asks for it, and the skip to the end of the whole draft's
// time-lapse, against the same 5000 strokes drawn straight through the view
// in the same run (the peer).
// The draft is painted through the view, saved, its stroke records repeated
// up to 5000, and every layer file cut short: the program cannot open it,
// and its drawing screen offers to rebuild it from its records into a new
// draft beside it. Each repeat starts the built `orvina` on a home of its
// own holding that draft, opens the draft from the home's cover with a
// click, and takes the offer with a click on its button; the repair is
// timed from that click to the last look at the screen that still showed
// the card of the long work, once the rebuilt draft is written. The card
// must show throughout the repair with its bar moving on, and the program
// must log no hang: a screenshot of the card mid-run is kept in
// ORV_BENCH_ARTIFACTS (a temporary folder by default). The skip opens the
// time-lapse from the cover's menu and clicks the window's skip to the end;
// it is timed from that click to the last change of the canvas shown, once
// the canvas has stayed the same for two seconds. The peer draws the
// strokes back to back and waits once at the end; they all take turns, round
// after round. Prints the minimum and median of the rounds
// (ORV_BENCH_REPEATS, 3), actions per second,
// the ratio to the straight drawing, and the machine's load average at
// each repeat.
// Run under Xvfb after scripts/bench.sh, as
//   tests/support/xvfb/with_display.sh /tmp/x build/bench/bench/bin/bench_repair_program
// with xdotool installed.
#include "program_env.h"
#include "replay_draft_bench.h"
#include "x_windows.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orv::bench;

constexpr int kStrokes = 5000;
constexpr int kStartMs = 180000;
constexpr int kStepMs = 120000;
constexpr int kRepairMs = 1800000;
// The card must be gone this long before the repair counts as ended: the
// screen drops it for a frame between the rebuilt draft's opening and the
// wait for its writing.
constexpr int kSettledMs = 2000;
// Looks at the screen while the repair runs, this far apart.
constexpr int kLookMs = 50;

constexpr char kStraight[] = "straight drawing (the peer)";
constexpr char kOwnCost[] = "the strokes alone (their drawing)";
constexpr char kRepair[] = "repair in the program";
constexpr char kSkip[] = "skip to the end in the program";

std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, std::vector<double>> g_load;
int g_actions = 0;
// The work root holding the damaged draft, copied for every start, and
// the one holding it whole, for its time-lapse.
QString g_damagedRoot;
QString g_intactRoot;
QString g_draftTitle;
QString g_artifacts;
QTemporaryDir* g_base = nullptr;

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readLine().split(' ').value(0).toDouble();
}

// Serves the GUI thread's events, sleeping, until the condition holds; it
// is looked at every tickMs.
bool waitLooking(const std::function<bool()>& done, int timeoutMs, int tickMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(tickMs);
        while (tick.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

std::optional<QString> xdo(const QStringList& arguments)
{
    return orv::test::xdo(arguments, kStepMs);
}

bool isDark(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }
bool isPaper(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }
// A pixel of the strokes' colours: far from grey.
bool isPainted(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 80;
}
bool isAccent(QRgb c) { return qAbs(qRed(c) - 0x00) < 40 && qAbs(qGreen(c) - 0xA2) < 40 && qAbs(qBlue(c) - 0xFF) < 40; }

int countIf(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Where things are on the screens (the home and the drawing window open at
// 1440 x 900), relative to the window.
const QRect kFirstCover(265, 120, 197, 148);
// The card of long work over the top of the canvas, inside its edges.
const QRect kBusyCard(540, 96, 360, 56);
// The progress bar along the card's foot.
const QRect kBusyBar(548, 140, 344, 12);
const QPoint kRestingPoint(760, 54);

// The program, started on a home of its own, seen and driven through X.
class Program {
public:
    using Window = orv::test::XWindow;

    bool start(const QString& home)
    {
        m_home = home;
        m_process.setProcessEnvironment(orv::test::programEnvironment(home));
        m_process.setWorkingDirectory(home);
        m_process.setStandardOutputFile(QDir(home).filePath(QStringLiteral("stdout.txt")));
        m_process.setStandardErrorFile(QDir(home).filePath(QStringLiteral("stderr.txt")));
        m_process.start(orv::test::builtProgram(), {});
        return m_process.waitForStarted(kStartMs);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(kStepMs);
    }
    ~Program() { stop(); }

    std::vector<Window> windows()
    {
        if (m_process.state() != QProcess::Running)
            return {};
        return orv::test::visibleWindowsOf(m_process.processId(), kStepMs);
    }
    std::optional<Window> named(const QString& title)
    {
        for (const Window& w : windows())
            if (w.name == title)
                return w;
        return std::nullopt;
    }

    static QImage grab(const QRect& rect)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static QImage grabIn(const Window& w, const QRect& part) { return grab(part.translated(w.rect.topLeft())); }
    static void click(const Window& w, QPoint p, int button = 1)
    {
        p += w.rect.topLeft();
        xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QString::number(button)});
    }
    static void moveTo(const Window& w, QPoint p)
    {
        p += w.rect.topLeft();
        xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    }

    QString said() const
    {
        QString out;
        for (const char* name : {"stdout.txt", "stderr.txt"}) {
            QFile f(QDir(m_home).filePath(QLatin1String(name)));
            if (f.open(QIODevice::ReadOnly))
                out += QString::fromUtf8(f.readAll().right(4000));
        }
        return out;
    }

private:
    QString m_home;
    QProcess m_process;
};

// The accept button of a dialog in the middle of the window: a block of the
// accent colour. Null when none shows.
std::optional<QRect> accentButton(const Program::Window& w)
{
    const QRect middle(w.rect.width() / 2 - 320, w.rect.height() / 2 - 220, 640, 440);
    const QImage now = Program::grabIn(w, middle);
    QRect found;
    int n = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (isAccent(now.pixel(x, y))) {
                found |= QRect(x, y, 1, 1);
                ++n;
            }
    if (n < 400 || found.width() > 400 || found.height() > 80)
        return std::nullopt;
    return found.translated(middle.topLeft());
}

bool near(QRgb c, QRgb want, int tolerance)
{
    return qAbs(qRed(c) - qRed(want)) <= tolerance && qAbs(qGreen(c) - qGreen(want)) <= tolerance
        && qAbs(qBlue(c) - qBlue(want)) <= tolerance;
}

// The card shows: mostly its surface (that of the dark theme, or the white
// of the light one with dark text on it, which no stroke here is), and not
// the amber frame of the stall notice that takes its place once it goes.
bool cardShows(const Program::Window& w)
{
    const QImage card = Program::grabIn(w, kBusyCard);
    const double all = double(card.width()) * card.height();
    if (countIf(card, [](QRgb c) { return near(c, qRgb(0xF2, 0xB8, 0x4B), 24); }) > 50)
        return false;
    if (countIf(card, [](QRgb c) { return near(c, qRgb(0x2A, 0x2B, 0x2F), 2); }) > 0.6 * all)
        return true;
    return countIf(card, [](QRgb c) { return c == qRgb(0xFF, 0xFF, 0xFF); }) > 0.6 * all && countIf(card, isDark) > 30;
}

int draftFolders(const QString& root)
{
    return int(QDir(QDir(root).filePath(QStringLiteral("drafts"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

void fail(const char* step, const Program& program)
{
    std::fprintf(stderr, "the program run stopped at: %s\n%s\n", step, qPrintable(program.said()));
}

// A copy of a work root in the run's home, named as the program's data
// root by the home's bootstrap file; empty when it could not be copied.
QString dataRootFrom(const QString& source, const QTemporaryDir& home)
{
    const QString root = home.filePath(QStringLiteral("data"));
    if (!copyFolder(source, root))
        return {};
    QSettings bootstrap(home.filePath(QStringLiteral(".orvina.ini")), QSettings::IniFormat);
    bootstrap.setValue(QStringLiteral("rootDir"), root);
    bootstrap.sync();
    return root;
}

// The started program's home once the draft's cover shows on it.
std::optional<Program::Window> homeWithCover(Program& program)
{
    std::optional<Program::Window> homeWin;
    if (!waitLooking([&] { return (homeWin = program.named(QStringLiteral("Orvina"))).has_value(); }, kStartMs, 200)
        || !waitLooking([&] {
               const QImage cover = Program::grabIn(*homeWin, kFirstCover);
               const QRgb corner = cover.pixel(0, 0);
               return countIf(cover, [corner](QRgb c) { return c != corner; }) > 2000;
           }, kStepMs, 200)) {
        fail("the home and the draft's cover", program);
        return std::nullopt;
    }
    return homeWin;
}

// One start of the program on a copy of the damaged draft's work root:
// the repair asked for from the screens and timed.
Replayed repairInProgramOnce(int repeat)
{
    Replayed out;
    QTemporaryDir home(g_base->filePath(QStringLiteral("home-XXXXXX")));
    if (!home.isValid())
        return out;
    const QString root = dataRootFrom(g_damagedRoot, home);
    if (root.isEmpty())
        return out;
    const int foldersBefore = draftFolders(root);
    Program program;
    if (!program.start(home.path())) {
        fail("start", program);
        return out;
    }
    const std::optional<Program::Window> homeWin = homeWithCover(program);
    if (!homeWin)
        return out;
    Program::click(*homeWin, kFirstCover.center());
    std::optional<Program::Window> drawWin;
    std::optional<QRect> offer;
    if (!waitLooking([&] { return (drawWin = program.named(g_draftTitle)).has_value(); }, kStepMs, 200)
        || !waitLooking([&] { return (offer = accentButton(*drawWin)).has_value(); }, kStepMs, 200)) {
        fail("the offer to repair the draft that did not open", program);
        return out;
    }
    // The dialog at rest, as a person sees it before answering.
    QImage last;
    int same = 0;
    waitLooking([&] {
        const QImage now = Program::grab(drawWin->rect);
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= 3;
    }, kStepMs, 100);
    if (!(offer = accentButton(*drawWin))) {
        fail("the offer at rest", program);
        return out;
    }
    Program::grab(drawWin->rect).save(g_artifacts + QStringLiteral("/repair-%1-offer.png").arg(repeat));

    const auto t0 = std::chrono::steady_clock::now();
    Program::click(*drawWin, offer->center());
    Program::moveTo(*drawWin, kRestingPoint);
    // From the click on, the card shows until the rebuilt draft is written;
    // a gap shorter than kSettledMs is the hand-over between its two texts.
    std::optional<std::chrono::steady_clock::time_point> goneSince;
    int looks = 0;
    int shownLooks = 0;
    int looksWhileRunning = 0;
    bool kept = false;
    // The bar's filled pixels, and how often they grew.
    int lastFill = -1;
    int rises = 0;
    const bool ended = waitLooking([&] {
        const auto now = std::chrono::steady_clock::now();
        ++looks;
        if (cardShows(*drawWin)) {
            ++shownLooks;
            looksWhileRunning = looks;
            const int fill = countIf(Program::grabIn(*drawWin, kBusyBar), isAccent);
            rises += lastFill >= 0 && fill > lastFill ? 1 : 0;
            lastFill = fill;
            goneSince.reset();
            if (!kept && now - t0 > std::chrono::seconds(3)) {
                Program::grab(drawWin->rect).save(g_artifacts + QStringLiteral("/repair-%1-progress.png").arg(repeat));
                kept = true;
            }
            return false;
        }
        if (!goneSince)
            goneSince = now;
        return shownLooks > 0 && draftFolders(root) > foldersBefore
               && now - *goneSince > std::chrono::milliseconds(kSettledMs);
    }, kRepairMs, kLookMs);
    if (!ended) {
        Program::grab(drawWin->rect).save(g_artifacts + QStringLiteral("/repair-%1-failed.png").arg(repeat));
        fail("the end of the repair", program);
        return out;
    }
    // The end: the first look without the card after the last with it.
    out.seconds = std::chrono::duration<double>(*goneSince - t0).count();
    Program::grab(drawWin->rect).save(g_artifacts + QStringLiteral("/repair-%1-repaired.png").arg(repeat));
    const double shownShare = double(shownLooks) / std::max(1, looksWhileRunning);
    std::fprintf(stderr, "repair %d: %.2f s, the card on %d of %d looks while it ran\n", repeat, out.seconds,
                 shownLooks, looksWhileRunning);
    // The card shows for the whole repair, but for the hand-over, and its
    // bar moves on while the window answers.
    out.ok = (kept || out.seconds < 3) && shownShare > 0.9;
    if (!out.ok)
        std::fprintf(stderr, "the card of the repair did not show while it ran\n");
    if (rises < 5) {
        std::fprintf(stderr, "the card's bar rose %d times during the repair\n", rises);
        out.ok = false;
    }
    program.stop();
    // What the program logged of it, beside the screenshots; the watchdog's
    // hang fails the run.
    const QDir logs(QDir(root).filePath(QStringLiteral("log")));
    for (const QFileInfo& log : logs.entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile::copy(log.filePath(), g_artifacts + QStringLiteral("/repair-%1-%2").arg(repeat).arg(log.fileName()));
        QFile text(log.filePath());
        if (text.open(QIODevice::ReadOnly) && text.readAll().contains("[HANG DETECTED]")) {
            std::fprintf(stderr, "the program logged a hang: %s\n", qPrintable(log.fileName()));
            out.ok = false;
        }
    }
    return out;
}

// The window's picture, looked at until kStillLooks looks in a row agree.
QImage stillPicture(const Program::Window& w, int timeoutMs)
{
    constexpr int kStillLooks = 3;
    QImage last;
    int same = 0;
    waitLooking([&] {
        const QImage now = Program::grab(w.rect);
        same = now == last ? same + 1 : 0;
        last = now;
        return same >= kStillLooks;
    }, timeoutMs, 100);
    return last;
}

// The time-lapse window's controls along its foot, and the part between its
// bars where the canvas shows.
QPoint endButton(const QRect& w) { return {w.width() - 8 - 96 - 4 - 48 - 4 - 18, w.height() - 28}; }
QRect lapseStage(const QRect& w) { return {0, 76, w.width(), w.height() - 76 - 56}; }

// One start of the program on a copy of the whole draft's work root: its
// time-lapse opened from the cover's menu on the home, and the window's
// skip to the end clicked and timed from the click to the last change of
// the canvas it shows, once it has stayed the same for kSettledMs.
Replayed skipInProgramOnce(int repeat)
{
    Replayed out;
    QTemporaryDir home(g_base->filePath(QStringLiteral("home-XXXXXX")));
    if (!home.isValid())
        return out;
    const QString root = dataRootFrom(g_intactRoot, home);
    if (root.isEmpty())
        return out;
    Program program;
    if (!program.start(home.path())) {
        fail("start", program);
        return out;
    }
    const std::optional<Program::Window> homeWin = homeWithCover(program);
    if (!homeWin)
        return out;
    // The cover's menu: Open, Rename | Move, Copy | Delete | then the
    // time-lapse first among the rarer actions.
    const QImage closed = stillPicture(*homeWin, kStepMs);
    const QPoint openedAt = kFirstCover.center();
    Program::click(*homeWin, openedAt, 3);
    if (!waitLooking([&] { return Program::grab(homeWin->rect) != closed; }, kStepMs, 100)) {
        fail("the cover's menu", program);
        return out;
    }
    stillPicture(*homeWin, kStepMs);
    Program::click(*homeWin, openedAt + QPoint(40, 20 + 40 * 5 + 13 * 3));
    std::optional<Program::Window> lapse;
    if (!waitLooking([&] {
            for (const Program::Window& w : program.windows())
                if (w.name.startsWith(QStringLiteral("Time-lapse")))
                    lapse = w;
            return lapse.has_value();
        }, kStepMs, 200)) {
        fail("the time-lapse window", program);
        return out;
    }
    // The window shows the draft's paper and plays at its first speed.
    const QRect stage = lapseStage(lapse->rect);
    if (!waitLooking([&] { return countIf(Program::grabIn(*lapse, stage), isPaper) > 10000; }, kStepMs, 200)) {
        fail("the time-lapse's canvas", program);
        return out;
    }
    stillPicture(*lapse, kStepMs);
    Program::grab(lapse->rect).save(g_artifacts + QStringLiteral("/skip-%1-opened.png").arg(repeat));
    const QImage before = Program::grabIn(*lapse, stage);
    const auto t0 = std::chrono::steady_clock::now();
    Program::click(*lapse, endButton(lapse->rect));
    Program::moveTo(*lapse, QPoint(lapse->rect.width() / 2, 40));
    QImage last = before;
    std::optional<std::chrono::steady_clock::time_point> changedAt;
    int changes = 0;
    const bool ended = waitLooking([&] {
        const auto now = std::chrono::steady_clock::now();
        const QImage look = Program::grabIn(*lapse, stage);
        if (look != last) {
            last = look;
            changedAt = now;
            ++changes;
            return false;
        }
        return changedAt && now - *changedAt > std::chrono::milliseconds(kSettledMs);
    }, kRepairMs, kLookMs);
    Program::grab(lapse->rect).save(g_artifacts + QStringLiteral("/skip-%1-end.png").arg(repeat));
    if (!ended) {
        fail("the end of the skip", program);
        return out;
    }
    out.seconds = std::chrono::duration<double>(*changedAt - t0).count();
    // The end shows more of the draft's strokes than the start did.
    const int paintedBefore = countIf(before, isPainted);
    const int paintedAfter = countIf(last, isPainted);
    std::fprintf(stderr, "skip %d: %.2f s, %d changes of the canvas, painted pixels %d -> %d\n", repeat,
                 out.seconds, changes, paintedBefore, paintedAfter);
    out.ok = paintedAfter > paintedBefore;
    if (!out.ok)
        std::fprintf(stderr, "the skip did not show more of the draft\n");
    program.stop();
    return out;
}

void runTimed(benchmark::State& state, const char* name, const std::function<Replayed(int)>& once)
{
    int repeat = int(g_seconds[name].size());
    for (auto _ : state) {
        const double load = loadAverage();
        const Replayed r = once(repeat++);
        if (!r.ok) {
            state.SkipWithError("the run did not end well");
            break;
        }
        state.SetIterationTime(r.seconds);
        g_seconds[name].push_back(r.seconds);
        g_load[name].push_back((load + loadAverage()) / 2);
    }
    state.counters["actions_per_s"] =
        benchmark::Counter(double(g_actions) * double(state.iterations()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["actions"] = g_actions;
}

void BM_Draw5000StrokesStraight(benchmark::State& state)
{
    g_window->show();
    runTimed(state, kStraight, [](int) { return drawStraightOnce(kStrokes); });
}

// What the peer's strokes cost drawn alone, as bench_stroke_render draws a
// stroke.
void BM_Draw5000StrokesAlone(benchmark::State& state)
{
    g_window->show();
    runTimed(state, kOwnCost, [](int) {
        const double seconds = strokesOwnCost(kStrokes);
        return Replayed{seconds >= 0, seconds};
    });
}

void BM_Repair5000StrokesInTheProgram(benchmark::State& state)
{
    // The program's windows alone on the screen.
    g_window->hide();
    runTimed(state, kRepair, repairInProgramOnce);
}

void BM_SkipToEnd5000StrokesInTheProgram(benchmark::State& state)
{
    g_window->hide();
    runTimed(state, kSkip, skipInProgramOnce);
}

int repeats()
{
    const int n = std::atoi(qgetenv("ORV_BENCH_REPEATS").constData());
    return n > 0 ? n : 3;
}

void printSummary()
{
    const std::vector<double>& peer = g_seconds[kStraight];
    std::printf("\n%-32s %8s %8s %10s %10s %8s %8s %8s\n", "run (5000 strokes, 2048x2048)", "min s", "median s",
                "min act/s", "med act/s", "x min", "x med", "load");
    for (const char* name : {kStraight, kOwnCost, kRepair, kSkip}) {
        const std::vector<double>& times = g_seconds[name];
        if (times.empty())
            continue;
        const double lo = *std::min_element(times.begin(), times.end());
        const double mid = median(times);
        const double peerLo = peer.empty() ? 0 : *std::min_element(peer.begin(), peer.end());
        const double peerMid = peer.empty() ? 0 : median(peer);
        std::printf("%-32s %8.2f %8.2f %10.0f %10.0f %8.2f %8.2f %8.1f\n", name, lo, mid, g_actions / lo,
                    g_actions / mid, peerLo > 0 ? lo / peerLo : 0.0, peerMid > 0 ? mid / peerMid : 0.0,
                    g_load[name].empty() ? -1.0 : median(g_load[name]));
    }
    const std::vector<double>& own = g_seconds[kOwnCost];
    if (!peer.empty() && !own.empty())
        std::printf("the straight drawing takes %.2fx (min) / %.2fx (median) its strokes' own drawing\n",
                    *std::min_element(peer.begin(), peer.end()) / *std::min_element(own.begin(), own.end()),
                    median(peer) / median(own));
    std::printf("screenshots of the repairs: %s\n", qPrintable(g_artifacts));
}

// Every layer file of the draft cut to half: the draft no longer opens,
// and its records can rebuild it.
bool damageLayers(DraftEntity* draft)
{
    const QDir layers(draft->getLayersDirPath());
    int cut = 0;
    for (const QFileInfo& info : layers.entryInfoList(QDir::Files)) {
        if (!QFile::resize(info.filePath(), info.size() / 2))
            return false;
        ++cut;
    }
    return cut > 0;
}

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "xdotool is missing: run scripts/install-deps.sh\n");
        return 1;
    }
    if (!QFileInfo(orv::test::builtProgram()).isExecutable()) {
        std::fprintf(stderr, "build orvina first (scripts/bench.sh): %s\n", qPrintable(orv::test::builtProgram()));
        return 1;
    }
    QTemporaryDir base;
    if (!base.isValid())
        return 1;
    g_base = &base;
    g_artifacts = qEnvironmentVariable("ORV_BENCH_ARTIFACTS", base.filePath(QStringLiteral("artifacts")));
    QDir().mkpath(g_artifacts);
    const QString root = base.filePath(QStringLiteral("data"));
    startReplayBenchEngine(root);

    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_window = &window;

    g_draftTitle = QStringLiteral("repair bench");
    DraftEntity* draft = makeReplayDraft(g_draftTitle, kStrokes, &g_actions);
    if (!draft)
        return 1;
    // The work root as the damaged draft left it, before the straight
    // drawings add drafts of their own.
    g_damagedRoot = base.filePath(QStringLiteral("damaged-root"));
    g_intactRoot = base.filePath(QStringLiteral("intact-root"));
    if (!copyFolder(root, g_intactRoot) || !damageLayers(draft) || !copyFolder(root, g_damagedRoot)) {
        std::fprintf(stderr, "the draft could not be damaged and kept\n");
        return 1;
    }

    // Round after round, the peer and the repair once each, so the
    // machine's load falls on both alike.
    for (int round = 0; round < repeats(); ++round) {
        for (auto* b :
             {benchmark::RegisterBenchmark("BM_Draw5000StrokesStraight", BM_Draw5000StrokesStraight),
              benchmark::RegisterBenchmark("BM_Draw5000StrokesAlone", BM_Draw5000StrokesAlone),
              benchmark::RegisterBenchmark("BM_Repair5000StrokesInTheProgram", BM_Repair5000StrokesInTheProgram),
              benchmark::RegisterBenchmark("BM_SkipToEnd5000StrokesInTheProgram", BM_SkipToEnd5000StrokesInTheProgram)})
            b->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
