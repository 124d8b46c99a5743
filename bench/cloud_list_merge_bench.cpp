// The cloud's list answer of 32,000 drafts, fetched from the loopback API
// server and reconciled with the local records by the sync manager, as the
// home does at every refresh. What counts is how long the GUI thread stood
// still meanwhile (the longest gap between ticks of a 2 ms timer on it),
// beside the whole reconcile's time: the stall the window had when the
// merge ran on the GUI thread. The ratio stall / whole is the share of the
// merge that still holds the window.

#include "ApiServer.h"
#include "LargeDraftList.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "component/Network.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <OrvEngine.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kListBenchDrafts = 32000;
constexpr int kListBenchUser = 5150;

struct ListBench {
    QTemporaryDir root;
    orv::test::ApiServer api{orv::test::ApiServer::Options{false, {QStringLiteral("draft")}}};
    int version = 1;
    std::vector<double> stallMs;
    std::vector<double> wholeMs;
};

ListBench* listBench = nullptr;

// The answer: every draft with a new title, under a new list version, so
// that each run reconciles all of them.
QJsonObject listAnswer(int version)
{
    return orv::test::largeDraftListAnswer(kListBenchUser, kListBenchDrafts, version, 100000, QStringLiteral("bench-draft-"));
}

bool listBenchSetUp()
{
    listBench = new ListBench;
    QString error;
    if (!listBench->root.isValid() || !listBench->api.start(&error)) {
        std::fprintf(stderr, "cloud list bench: %s\n", qPrintable(error));
        return false;
    }
    SettingsHelper::instance()->setRootDir(listBench->root.path());
    OrvEngine::setWorkRootPath(listBench->root.path());
    AppInfo::instance()->setBaseUrl(listBench->api.baseUrl());
    UserHelper* session = UserHelper::instance();
    session->setUser(QJsonObject{{QStringLiteral("id"), kListBenchUser},
                                 {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), QStringLiteral("bench")}}}});
    session->setIsLogin(true);
    orv::app::CommonParams::instance()->setUserSession(session);
    orv::app::CloudDraftImplManager::instance()->init();
    // A generous bound for the one large answer.
    Network::instance()->setMaxReplyBytes(512LL * 1024 * 1024);
    return true;
}

// One fetch, waited for on the GUI thread while a timer measures its gaps.
void BM_CloudListMerge32000(benchmark::State& state)
{
    orv::app::CloudDraftImplManager* sync = orv::app::CloudDraftImplManager::instance();
    for (auto _ : state) {
        state.PauseTiming();
        ++listBench->version;
        listBench->api.clearScripts();
        listBench->api.script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/draft/info")},
                                          {QStringLiteral("json"), listAnswer(listBench->version)}});
        state.ResumeTiming();

        double worstGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            worstGap = std::max(worstGap, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        bool ended = false;
        bool announced = false;
        NetworkCallable callable;
        QObject::connect(&callable, &NetworkCallable::finish, [&] { ended = true; });
        const auto lists = QObject::connect(sync, &orv::app::CloudDraftImplManager::draftAndFolderListChanged,
                                            [&] { announced = true; });
        // The fetch starts inside the timed loop, so that what it does on the
        // GUI thread before the request goes out counts too.
        QElapsedTimer whole;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ended)
                loop.quit();
        });
        poll.start(5);
        whole.start();
        sinceTick.start();
        ticker.start();
        QTimer::singleShot(0, [&] { sync->getDraftAndFolders(&callable); });
        loop.exec();
        ticker.stop();
        QObject::disconnect(lists);
        if (!announced) {
            state.SkipWithError("the list was not announced");
            return;
        }
        listBench->stallMs.push_back(worstGap);
        listBench->wholeMs.push_back(whole.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_CloudListMerge32000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

double minOf(std::vector<double> v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!listBenchSetUp())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    const double stall = medianOf(listBench->stallMs);
    const double whole = medianOf(listBench->wholeMs);
    std::printf("\n%-34s %10s %10s\n", "32,000 drafts", "min ms", "median ms");
    std::printf("%-34s %10.1f %10.1f\n", "longest GUI-thread stall", minOf(listBench->stallMs), stall);
    std::printf("%-34s %10.1f %10.1f\n", "whole fetch and merge", minOf(listBench->wholeMs), whole);
    std::printf("stall / whole: %.3f   goal: stall under 50 ms: %s\n", whole > 0 ? stall / whole : 0.0,
                stall < 50.0 ? "met" : "NOT met");
    orv::app::CloudDraftImplManager::instance()->stop();
    delete listBench;
    benchmark::Shutdown();
    return stall < 50.0 ? 0 : 2;
}
