// The time-lapse replay of a 2000-stroke draft on a 2048 x 2048 canvas,
// driven through the view interface as the time-lapse window drives it: its
// skip to the end (a seek to the end from the start, paused there), its 8x
// speed played through as a person watches it, its seek back of a tenth
// from the end, and a repair of the draft. The peer is the same 2000 strokes
// drawn straight through the view with the pen, given back to back and
// waited for once at the end, in the same run. The runs take turns: every
// round runs each once, so the machine's load falls on all of them alike.
// Reports the recorded actions replayed per second, and at the end the
// minimum and median of the rounds of each with their ratios to the
// straight drawing and the machine's load average over its rounds. A skip
// or a seek is timed from the request to its frame shown. The draft is
// painted once through the view (a few dozen strokes of three widths and
// colours), saved, and its stroke records repeated up to 2000.
// ORV_BENCH_REPEATS sets the rounds (5). Run under Xvfb.
#include "OrvReplayListener.h"
#include "ReplayManager.h"
#include "replay_draft_bench.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orv::bench;

constexpr int kStrokes = 2000;
// The fastest of the window's speeds (1, 2, 4, 8).
constexpr int kWatchedSpeed = 8;
constexpr int kWaitMs = kReplayWaitMs;

// The seconds of every repeat, by benchmark, for the closing table, and
// the machine's load average over each.
std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, std::vector<double>> g_load;

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readLine().split(' ').value(0).toDouble();
}

DraftEntity* g_draft = nullptr;
int g_actions = 0;

// The draft's files as the repeats start: a repair saves its result over
// them, and the next repair begins from the same files again.
QString g_draftBackup;

// Opens the draft, repairs it from its records, and times the repair from
// the request to the rebuilt canvas.
Replayed repairOnce()
{
    Replayed out;
    if (!copyFolder(g_draftBackup, g_draft->getPath()))
        return out;
    Host host;
    if (!host.start())
        return out;
    if (!host.paint->openDraft(g_draft) || !waitFor([&] { return host.callback->inits.load() > 0; }, kWaitMs)
        || host.callback->initCode.load() != 0)
        return out;
    runJob(host.view, [] {});
    const auto t0 = std::chrono::steady_clock::now();
    host.paint->fixOrvDraft();
    out.ok = waitFor([&] {
        return host.callback->waitingShown.load() > 0 && host.callback->waitingCleared.load() > 0;
    }, kWaitMs);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The repaired draft is saved before the view closes.
    waitFor([&] { return !host.view->draftRepairing && !host.view->replayRebuilding.load(); }, kWaitMs);
    runJob(host.view, [] {});
    host.close();
    return out;
}

// What a replay's listener heard: its end, whether it failed, and when.
struct ReplayEnd {
    std::atomic<bool> done{false};
    std::atomic<bool> error{false};
    std::atomic<int64_t> atNs{0};
};

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Opens the draft for its replay in a new view, held at the start, at the
// window's fastest speed.
bool openForReplay(Host& host, OrvReplayListener& listener, const std::shared_ptr<ReplayEnd>& end)
{
    if (!host.start())
        return false;
    listener.onReplayComplete = [end](bool isError, QString) {
        end->error = isError;
        end->atNs = steadyNs();
        end->done = true;
        wakeHost();
    };
    host.paint->setReplayListener(&listener);
    if (!host.paint->openDraftForReplay(g_draft, false, QString(), true, false))
        return false;
    if (!waitFor([&] { return host.view->replayManager.load() != nullptr || end->done.load(); }, kWaitMs))
        return false;
    host.paint->pauseReplay();
    host.paint->setReplaySpeed(kWatchedSpeed);
    runJob(host.view, [] {});
    return true;
}

// The window's skip to the end (a seek to the end, paused there), timed
// from the request to the first frame composed after the replay ended.
Replayed skipToEnd(Host& host, const std::shared_ptr<ReplayEnd>& end)
{
    Replayed out;
    const int64_t startNs = steadyNs();
    host.paint->seekReplay(1.0, false);
    int64_t shownNs = 0;
    out.ok = waitFor([&] {
        if (!end->done.load())
            return false;
        runJob(host.view, [&] { shownNs = host.view->lastRenderNs; });
        return shownNs >= end->atNs.load();
    }, kWaitMs) && !end->error.load();
    out.seconds = double(shownNs - startNs) / 1e9;
    std::fprintf(stderr, "skip to the end: ended after %.3f s, its frame shown after %.3f s\n",
                 double(end->atNs.load() - startNs) / 1e9, out.seconds);
    return out;
}

// A seek as the window asks for it (paused at the target), timed from the
// request to the first frame composed after the replay reached the target.
// actionsRun: the actions it played.
Replayed seekShown(Host& host, double share, int64_t* actionsRun)
{
    Replayed out;
    int64_t runBefore = 0;
    runJob(host.view, [&] { runBefore = host.view->replayManager.load()->mActionsRun; });
    const auto t0 = std::chrono::steady_clock::now();
    host.paint->seekReplay(share, false);
    int64_t shownNs = 0;
    int64_t reachedNs = 0;
    const auto shown = [&] {
        bool there = false;
        runJob(host.view, [&] {
            const ReplayManager* m = host.view->replayManager.load();
            there = m && m->mState == ReplayManager::kPaused && m->mSeekTarget < 0 && m->mSeekDoneNs > 0
                    && host.view->lastRenderNs >= m->mSeekDoneNs;
            if (there) {
                shownNs = host.view->lastRenderNs;
                reachedNs = m->mSeekDoneNs;
                *actionsRun = m->mActionsRun - runBefore;
            }
        });
        return there;
    };
    out.ok = waitFor(shown, kWaitMs);
    const int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count();
    out.seconds = double(shownNs - startNs) / 1e9;
    std::fprintf(stderr, "seek to %.3f: at its action after %.3f s, its frame shown after %.3f s, %lld actions\n",
                 share, double(reachedNs - startNs) / 1e9, out.seconds, (long long)*actionsRun);
    return out;
}

// The window's skip to the end from the start of the replay.
Replayed skipToEndOnce()
{
    Host host;
    OrvReplayListener listener;
    auto end = std::make_shared<ReplayEnd>();
    if (!openForReplay(host, listener, end))
        return {};
    Replayed out = skipToEnd(host, end);
    host.close();
    return out;
}

// The window's 8x played from the start to the end, as a person watches it.
Replayed watchedOnce()
{
    Replayed out;
    Host host;
    OrvReplayListener listener;
    auto end = std::make_shared<ReplayEnd>();
    if (!openForReplay(host, listener, end))
        return out;
    const auto t0 = std::chrono::steady_clock::now();
    host.paint->startReplay();
    out.ok = waitFor([&] { return end->done.load(); }, kWaitMs) && !end->error.load();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    host.close();
    return out;
}

// Skips to the end (untimed), then seeks back to share of the replay and
// times that seek. keep false: the replay keeps no states, so the seek
// plays from the start, as it did before states were kept (the peer).
Replayed seekBackOnce(double share, bool keep, int64_t* actionsRun)
{
    Host host;
    OrvReplayListener listener;
    auto end = std::make_shared<ReplayEnd>();
    if (!openForReplay(host, listener, end))
        return {};
    runJob(host.view, [&] {
        if (!keep)
            host.view->replayManager.load()->mKeepEvery = 0;
    });
    if (!skipToEnd(host, end).ok)
        return {};
    int64_t keptBytes = 0;
    size_t kept = 0;
    runJob(host.view, [&] {
        const ReplayManager* m = host.view->replayManager.load();
        keptBytes = m->keptBytes();
        kept = m->mKept.size();
    });
    std::fprintf(stderr, "kept states at the end: %zu, %.0f MB\n", kept, double(keptBytes) / (1 << 20));
    Replayed out = seekShown(host, share, actionsRun);
    host.close();
    return out;
}

void runTimed(benchmark::State& state, const char* name, const std::function<Replayed()>& once)
{
    for (auto _ : state) {
        const double load = loadAverage();
        const Replayed r = once();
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

int repeats()
{
    const int n = std::atoi(qgetenv("ORV_BENCH_REPEATS").constData());
    return n > 0 ? n : 5;
}

void BM_Draw2000StrokesStraight(benchmark::State& state) { runTimed(state, "straight drawing (the peer)", [] { return drawStraightOnce(kStrokes); }); }

// What the peer's strokes cost drawn alone, as bench_stroke_render draws a
// stroke.
constexpr char kOwnCost[] = "the strokes alone (their drawing)";
void BM_Draw2000StrokesAlone(benchmark::State& state)
{
    runTimed(state, kOwnCost, [] {
        const double seconds = strokesOwnCost(kStrokes);
        return Replayed{seconds >= 0, seconds};
    });
}

void BM_SkipToEnd2000Strokes(benchmark::State& state) { runTimed(state, "skip to the end", skipToEndOnce); }

void BM_Replay2000StrokesWatched8x(benchmark::State& state) { runTimed(state, "watched 8x, start to end", watchedOnce); }

void BM_Repair2000Strokes(benchmark::State& state) { runTimed(state, "repair", repairOnce); }

// Back a tenth from the end: to the action at 90%, and to one just past the
// nearest kept state below it (the worst case the spacing of the kept
// states allows is a gap's worth of actions more).
void seekBack(benchmark::State& state, const char* name, double share, bool keep)
{
    int64_t rerun = 0;
    runTimed(state, name, [&] { return seekBackOnce(share, keep, &rerun); });
    state.counters["actions_rerun"] = double(rerun);
    std::fprintf(stderr, "%s: %lld actions played again\n", name, (long long)rerun);
}
void BM_SeekBack10Percent(benchmark::State& state) { seekBack(state, "seek back 10% (to 90%)", 0.9, true); }
void BM_SeekBack10PercentOffState(benchmark::State& state)
{
    seekBack(state, "seek back 10% (to 89.5%)", 0.895, true);
}
void BM_SeekBack10PercentFromStart(benchmark::State& state)
{
    seekBack(state, "seek back 10%, from the start (peer)", 0.9, false);
}

// Round after round, each run once in every round.
void registerBenchmarks()
{
    for (int round = 0; round < repeats(); ++round) {
        for (auto* b : {benchmark::RegisterBenchmark("BM_Draw2000StrokesStraight", BM_Draw2000StrokesStraight),
                        benchmark::RegisterBenchmark("BM_Draw2000StrokesAlone", BM_Draw2000StrokesAlone),
                        benchmark::RegisterBenchmark("BM_SkipToEnd2000Strokes", BM_SkipToEnd2000Strokes),
                        benchmark::RegisterBenchmark("BM_Repair2000Strokes", BM_Repair2000Strokes),
                        benchmark::RegisterBenchmark("BM_SeekBack10Percent", BM_SeekBack10Percent),
                        benchmark::RegisterBenchmark("BM_SeekBack10PercentOffState", BM_SeekBack10PercentOffState),
                        benchmark::RegisterBenchmark("BM_SeekBack10PercentFromStart", BM_SeekBack10PercentFromStart),
                        benchmark::RegisterBenchmark("BM_Replay2000StrokesWatched8x", BM_Replay2000StrokesWatched8x)})
            b->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
    }
}

// Minimum and median of each, actions per second, and the ratio of each
// to the straight drawing of the same strokes.
void printSummary()
{
    const std::vector<double> peer = g_seconds["straight drawing (the peer)"];
    const auto& byBench = g_seconds;
    std::printf("\n%-44s %8s %8s %10s %10s %8s %8s %8s\n", "run (2000 strokes, 2048x2048)", "min s", "median s",
                "min act/s", "med act/s", "x min", "x med", "load");
    for (const auto& [name, times] : byBench) {
        if (times.empty())
            continue;
        const double lo = *std::min_element(times.begin(), times.end());
        const double mid = median(times);
        const double peerLo = peer.empty() ? 0 : *std::min_element(peer.begin(), peer.end());
        const double peerMid = peer.empty() ? 0 : median(peer);
        std::printf("%-44s %8.2f %8.2f %10.0f %10.0f %8.2f %8.2f %8.1f\n", name.c_str(), lo, mid, g_actions / lo,
                    g_actions / mid, peerLo > 0 ? lo / peerLo : 0.0, peerMid > 0 ? mid / peerMid : 0.0,
                    g_load[name].empty() ? -1.0 : median(g_load[name]));
    }
    // The peer against what its strokes cost drawn alone.
    const std::vector<double> own = g_seconds[kOwnCost];
    if (!peer.empty() && !own.empty())
        std::printf("the straight drawing takes %.2fx (min) / %.2fx (median) its strokes' own drawing\n",
                    *std::min_element(peer.begin(), peer.end()) / *std::min_element(own.begin(), own.end()),
                    median(peer) / median(own));
    // The seeks against the seek that plays from the start.
    const std::vector<double> fromStart = g_seconds["seek back 10%, from the start (peer)"];
    if (fromStart.empty())
        return;
    std::printf("\n%-44s %8s %8s %12s %12s\n", "seek back 10% of 2000 actions", "min s", "median s",
                "x start min", "x start med");
    for (const char* name : {"seek back 10% (to 90%)", "seek back 10% (to 89.5%)", "seek back 10%, from the start (peer)"}) {
        const auto it = byBench.find(name);
        if (it == byBench.end() || it->second.empty())
            continue;
        const double lo = *std::min_element(it->second.begin(), it->second.end());
        const double mid = median(it->second);
        const double startLo = *std::min_element(fromStart.begin(), fromStart.end());
        std::printf("%-44s %8.3f %8.3f %12.3f %12.3f\n", name, lo, mid, lo / startLo, mid / median(fromStart));
    }
}

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    startReplayBenchEngine(root.path());

    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_window = &window;

    DraftEntity* draft = makeReplayDraft(QStringLiteral("replay bench"), kStrokes, &g_actions);
    if (!draft)
        return 1;
    g_draft = draft;
    g_draftBackup = root.filePath(QStringLiteral("draft-as-painted"));
    if (!copyFolder(draft->getPath(), g_draftBackup)) {
        std::fprintf(stderr, "the draft could not be kept for the repairs\n");
        return 1;
    }

    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    g_draft = nullptr;
    return 0;
}
