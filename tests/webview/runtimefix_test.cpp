// Destroying a runtime view while its scripts are still running, also from
// inside one of its own answers: nothing of that view may reach freed
// objects or the caller afterwards.
#include "webview_test_support.h"

#include "LivicoreApi.h"
#include "RuntimeLibrary.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTest>

using namespace orv::webview;
using namespace orv::webview::test;

namespace {

constexpr char kProfile[] = "orvwebview-memory:teardown";
constexpr char kBaseUrl[] = "http://127.0.0.1/";

// Counts what reaches the caller for one view.
struct Seen {
    int prepared = 0;
    int finished = 0;
    int answers = 0;
    int consoles = 0;
    bool destroyed = false;
    int afterDestroy = 0;

    void note()
    {
        if (destroyed)
            ++afterDestroy;
    }
};

// A prepared view on the shared memory profile showing an empty page.
mbWebView openView(const LivicoreApi& api, Seen& seen)
{
    mbWebView view = api.mbCreateWebView();
    if (!view)
        return nullptr;
    api.mbOnLoadingFinish(view,
                          [](mbWebView, void* param, mbWebFrameHandle, const char*, int, const char*) {
                              auto* s = static_cast<Seen*>(param);
                              s->note();
                              ++s->finished;
                          },
                          &seen);
    api.mbOnConsole(view,
                    [](mbWebView, void* param, int, const char*, const char*, unsigned, const char*) {
                        auto* s = static_cast<Seen*>(param);
                        s->note();
                        ++s->consoles;
                    },
                    &seen);
    api.qsv_prepare_view(view, kProfile, kProfile, nullptr, nullptr);
    api.mbResize(view, 120, 80);
    api.mbLoadHtmlWithBaseUrl(view, "<html><body>teardown</body></html>", kBaseUrl);
    (void)QTest::qWaitFor([&] { return seen.finished > 0; }, kRuntimeDeadlineMs);
    return view;
}

void runCounted(const LivicoreApi& api, mbWebView view, const QByteArray& script, Seen& seen)
{
    api.mbRunJs(view, LIVICORE_MAIN_FRAME, script.constData(), false,
                [](mbWebView, void* param, mbJsExecState, mbJsValue) {
                    auto* s = static_cast<Seen*>(param);
                    s->note();
                    ++s->answers;
                },
                &seen, nullptr);
}

// The text a script gives in a live view, or "<timeout>".
QString evaluate(const LivicoreApi& api, mbWebView view, const QByteArray& script)
{
    struct Result {
        bool done = false;
        QString text;
        const LivicoreApi* api = nullptr;
    } result;
    result.api = &api;
    api.mbRunJs(view, LIVICORE_MAIN_FRAME, script.constData(), false,
                [](mbWebView, void* param, mbJsExecState es, mbJsValue value) {
                    auto* r = static_cast<Result*>(param);
                    r->text = es ? QString::fromUtf8(r->api->mbJsToString(es, value)) : QStringLiteral("<none>");
                    r->done = true;
                },
                &result, nullptr);
    if (!QTest::qWaitFor([&] { return result.done; }, kRuntimeDeadlineMs))
        return QStringLiteral("<timeout>");
    return result.text;
}

// Destroys its view from inside the first answer, the way a handler that
// closes the page does, while the other scripts' answers are still coming.
struct DestroyOnFirstAnswer {
    const LivicoreApi* api = nullptr;
    Seen* seen = nullptr;
};

TEST(RuntimeViewTeardown, ScriptsInFlightOutliveTheirDestroyedView)
{
    const LivicoreApi& api = builtRuntimeApi();
    ASSERT_TRUE(api.mbCreateWebView) << "runtime not loaded";

    // A second view on the same profile: a script run in it after the
    // destroyed views' answers were sent comes back after them.
    Seen watcherSeen;
    mbWebView watcher = openView(api, watcherSeen);
    ASSERT_NE(watcher, nullptr);
    ASSERT_GT(watcherSeen.finished, 0);

    constexpr int kRounds = 4;
    constexpr int kQueued = 24;
    Seen seen[kRounds];
    DestroyOnFirstAnswer closer[kRounds];
    for (int round = 0; round < kRounds; ++round) {
        mbWebView view = openView(api, seen[round]);
        ASSERT_NE(view, nullptr);
        ASSERT_GT(seen[round].finished, 0) << "round " << round;
        closer[round] = {&api, &seen[round]};
        // The first answer destroys the view; the rest are queued behind it
        // and each logs, so console lines are in flight as well.
        api.mbRunJs(view, LIVICORE_MAIN_FRAME, "'first'", false,
                    [](mbWebView view, void* param, mbJsExecState, mbJsValue) {
                        auto* c = static_cast<DestroyOnFirstAnswer*>(param);
                        ++c->seen->answers;
                        c->seen->destroyed = true;
                        c->api->mbDestroyWebView(view);
                    },
                    &closer[round], nullptr);
        for (int i = 0; i < kQueued; ++i) {
            runCounted(api,
                       view,
                       "console.log('queued " + QByteArray::number(i) + "'); ({ n: " + QByteArray::number(i) +
                           ", list: [1, 2, 3] })",
                       seen[round]);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen[round].destroyed; }, kRuntimeDeadlineMs)) << "round " << round;
    }

    // Let every late answer arrive and be dealt with.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(api, watcher, "'settled'") == "settled"; },
        kRuntimeDeadlineMs));
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(seen[round].answers, 1) << "round " << round;
        EXPECT_EQ(seen[round].afterDestroy, 0) << "round " << round;
    }

    // The last one is destroyed with its scripts still running and left to
    // the end of the process.
    Seen lastSeen;
    mbWebView last = openView(api, lastSeen);
    ASSERT_NE(last, nullptr);
    runCounted(api, last, "(function(){ var t = Date.now(); while (Date.now() - t < 400) {} return 1; })()", lastSeen);
    for (int i = 0; i < kQueued; ++i)
        runCounted(api, last, "[" + QByteArray::number(i) + "]", lastSeen);
    lastSeen.destroyed = true;
    api.mbDestroyWebView(last);
    EXPECT_EQ(evaluate(api, watcher, "'still here'"), "still here");
    EXPECT_EQ(lastSeen.afterDestroy, 0);

    watcherSeen.destroyed = true;
    api.mbDestroyWebView(watcher);
    EXPECT_EQ(watcherSeen.afterDestroy, 0);
}

} // namespace
