#include "PaintContext.h"

#include "BrushModel.pb.h"
#include "common/CommonHelpers.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"
#include "common/thread_facts.h"
#include "gl_fixture.h"


#include <future>
#include <mutex>
#include <thread>

using orv::test::GLTest;

namespace {
// The canvas view: the test thread is its render thread; queued jobs wait
// until the test runs or drops them.
class FakeView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return m_renderThread; }
    void queueEvent(const std::function<void()>& job, const QString& name, bool trace) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(job);
        m_names.append(name);
    }
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}

    // Pumps jobs as the render thread does until `until` is ready.
    void runJobsUntil(std::future<void>& until, bool drop = false)
    {
        while (until.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            std::vector<std::function<void()>> jobs;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                jobs.swap(m_jobs);
            }
            if (!drop) {
                for (auto& job : jobs)
                    job();
            }
        }
    }
    QStringList names() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }
    size_t queued() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_jobs.size();
    }

private:
    uint32_t m_renderThread = orv::platform::GetCurrentThreadId();
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_jobs;
    QStringList m_names;
};

// The host: GUI-thread jobs wait until the test runs them.
class FakeHost : public PaintHostLink {
public:
    void postEvent(const std::function<void()>& fn) override { m_posted.push_back(fn); }
    void onDraftProgress(const QString& text, int percent) override { reports.push_back({text, percent}); }
    void runPosted()
    {
        auto posted = std::move(m_posted);
        m_posted.clear();
        for (auto& fn : posted)
            fn();
    }
    std::vector<std::pair<QString, int>> reports;

private:
    std::vector<std::function<void()>> m_posted;
};

class PaintContextTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        context = std::make_unique<PaintContext>();
        context->view = &view;
        context->callback = &host;
    }
    void TearDown() override { context.reset(); }

    // Runs fn on the context's IO thread and hands back its future.
    std::future<void> onIOThread(std::function<void()> fn)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> f = done->get_future();
        context->ioThread->post([fn, done] {
            fn();
            done->set_value();
        });
        return f;
    }

    FakeView view;
    FakeHost host;
    std::unique_ptr<PaintContext> context;
};
} // namespace

TEST_F(PaintContextTest, OnTheRenderThreadGLWorkRunsInlineAndIOWaitIsRefused)
{
    bool ran = false;
    context->runOnGLThreadAndWait([&ran] { ran = true; }, "inline", false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(view.queued(), 0u);

    bool ioRan = false;
    EXPECT_FALSE(context->runOnIOThreadAndWait([&ioRan] { ioRan = true; }));
    // Had the refused job been posted, it would run before this one.
    onIOThread([] {}).wait();
    EXPECT_FALSE(ioRan);
}

TEST_F(PaintContextTest, TheIOThreadWaitsForItsJobOnTheRenderThread)
{
    std::atomic<uint32_t> ranOn{0};
    std::future<void> done = onIOThread([this, &ranOn] {
        context->runOnGLThreadAndWait([&ranOn] { ranOn = orv::platform::GetCurrentThreadId(); }, "upload", true);
    });
    view.runJobsUntil(done);
    EXPECT_EQ(ranOn, orv::platform::GetCurrentThreadId());
    EXPECT_EQ(view.names(), QStringList{"upload"});
}

TEST_F(PaintContextTest, AJobTheViewDropsStillReleasesTheIOThread)
{
    std::atomic<bool> ran{false};
    std::future<void> done = onIOThread([this, &ran] {
        context->runOnGLThreadAndWait([&ran] { ran = true; }, "dropped", false);
    });
    view.runJobsUntil(done, /*drop=*/true);
    EXPECT_FALSE(ran);
}

TEST_F(PaintContextTest, OtherThreadsCannotRunGLWork)
{
    bool ran = false;
    std::thread([&] { context->runOnGLThreadAndWait([&ran] { ran = true; }, "stray", false); }).join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(view.queued(), 0u);
}

TEST_F(PaintContextTest, IOWorkRunsOnTheIOThreadUntilItIsClosed)
{
    std::atomic<uint32_t> ranOn{0};
    bool result = false;
    std::thread([&] {
        result = context->runOnIOThreadAndWait([&ranOn] { ranOn = orv::platform::GetCurrentThreadId(); });
    }).join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, context->ioThread->threadId());

    bool inline_ = false;
    onIOThread([&] { inline_ = context->runOnIOThreadAndWait([] {}); }).wait();
    EXPECT_TRUE(inline_);

    context->ioThread->stopAcceptNewAndClear();
    bool ran = false;
    std::thread([&] { result = context->runOnIOThreadAndWait([&ran] { ran = true; }); }).join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
}

TEST_F(PaintContextTest, WorkerThreadsCarryTheirNames)
{
    std::wstring io;
    onIOThread([&io] { io = orv::platform::GetThreadDescription(); }).wait();
    EXPECT_EQ(io, L"OrvPaint-IO-Thread");
    std::promise<std::wstring> async;
    context->asyncThread->post(0, [&async] { async.set_value(orv::platform::GetThreadDescription()); }, "probe");
    EXPECT_EQ(async.get_future().get(), L"OrvPaint-AsyncCall-Thread");
}

TEST_F(PaintContextTest, ProgressNeverGoesBackwardsAndStopsWhenCancelled)
{
    context->beginProgress(PaintContext::kProgressExport, QStringLiteral("导出"));
    for (int p : {10, 5, 120})
        context->showProgress(p);
    host.runPosted();
    context->cancelExport = true;
    context->showProgress(100);
    host.runPosted();

    const std::vector<std::pair<QString, int>> expected = {
        {QStringLiteral("导出(10%)"), 10}, {QStringLiteral("导出(10%)"), 10}, {QStringLiteral("导出(100%)"), 100}};
    EXPECT_EQ(host.reports, expected);
    EXPECT_EQ(context->progressPercent(), 100);

    host.reports.clear();
    context->beginProgress(PaintContext::kProgressLoad, QStringLiteral("load"));
    context->showProgress(-4); // export's cancel flag does not stop loading
    host.runPosted();
    context->cancelLoad = true;
    context->showProgress(50);
    host.runPosted();
    EXPECT_EQ(host.reports, (std::vector<std::pair<QString, int>>{{QStringLiteral("load(0%)"), 0}}));
}

// Counts told while the progress is held reach the host only at its release,
// as the highest of them; a new progress is never held by the last one.
TEST_F(PaintContextTest, AHeldProgressTellsItsHighestCountAtTheRelease)
{
    context->beginProgress(PaintContext::kProgressLoad, QStringLiteral("修复"));
    context->holdProgress();
    for (int p : {25, 60, 40})
        context->showProgress(p);
    host.runPosted();
    EXPECT_TRUE(host.reports.empty());
    context->releaseProgress();
    context->releaseProgress(); // a second release tells nothing more
    context->showProgress(100);
    host.runPosted();
    EXPECT_EQ(host.reports, (std::vector<std::pair<QString, int>>{{QStringLiteral("修复(60%)"), 60},
                                                                 {QStringLiteral("修复(100%)"), 100}}));

    // A hold whose release never came (its wait was dropped) ends with it.
    host.reports.clear();
    context->holdProgress();
    context->beginProgress(PaintContext::kProgressExport, QStringLiteral("导出"));
    context->showProgress(10);
    host.runPosted();
    EXPECT_EQ(host.reports, (std::vector<std::pair<QString, int>>{{QStringLiteral("导出(10%)"), 10}}));
}

TEST_F(PaintContextTest, AProgressReportThatArrivesAfterTheContextIsIgnored)
{
    context->beginProgress(PaintContext::kProgressLoad, QStringLiteral("load"));
    context->showProgress(30);
    context.reset();
    host.runPosted();
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(PaintContextTest, FramebuffersRenderIntoTexturesOnlyOnTheRenderThread)
{
    auto* f = gl();
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    for (bool useB : {false, true}) {
        context->useFboB = useB;
        ASSERT_TRUE(context->bindTextureFbo(texture, 4, 3));
        GLint bound = 0;
        f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), useB ? context->fboB : context->fboA);
        f->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        f->glClear(GL_COLOR_BUFFER_BIT);
        const QImage pixels = orv::test::GLTest::readFramebuffer(4, 3);
        EXPECT_EQ(pixels.pixel(2, 1), qRgba(255, 0, 0, 255));
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);

    int32_t a = 0, b = 0;
    context->getFbos(a, b);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_FALSE(context->attachTextureToFbo(0, texture, 4, 3));
    EXPECT_FALSE(context->attachTextureToFbo(context->fboA, 0, 4, 3)); // nothing attached: incomplete
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);

    bool boundOffThread = true;
    onIOThread([&] {
        context->getFbos(a, b);
        boundOffThread = context->bindTextureFbo(texture, 4, 3);
    }).wait();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(boundOffThread);
    f->glDeleteTextures(1, &texture);
}

TEST_F(PaintContextTest, OwnedBrushesGoWithTheContext)
{
    context->ownedBrushes.append(new Brush());
    context->ownedBrushes.append(new Brush());
    context.reset(); // leak checks of the sanitizer builds watch this
    SUCCEED();
}

TEST_F(PaintContextTest, AJobNoFrameTakesIsGivenUpAndNeverRunsLater)
{
    context->glWaitTimeoutMs = 30;
    std::atomic<bool> ran{false};
    std::atomic<bool> result{true};
    // Nobody pumps the render thread's jobs: the waiter must come back alone.
    std::future<void> done = onIOThread([&] {
        result = context->runOnGLThreadAndWait([&ran] { ran = true; }, "no-frames", false);
    });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(result);
    EXPECT_EQ(view.queued(), 1u);

    // Frames resume: the job given up runs first in the queue but must not
    // call into the waiter's gone state; the next job runs as usual.
    context->glWaitTimeoutMs = 120000;
    std::atomic<bool> nextRan{false};
    std::future<void> next = onIOThread([&] {
        context->runOnGLThreadAndWait([&nextRan] { nextRan = true; }, "after", false);
    });
    view.runJobsUntil(next);
    EXPECT_TRUE(nextRan);
    EXPECT_FALSE(ran);
}

TEST_F(PaintContextTest, AJobThatStartedIsAwaitedPastTheLimit)
{
    // The limit only drops once the job runs, however late it starts under
    // load; the job then outlasts the limit and a wait slice of the waiter.
    context->glWaitTimeoutMs = 120000;
    std::atomic<bool> result{false};
    std::atomic<bool> finished{false};
    std::future<void> done = onIOThread([&] {
        result = context->runOnGLThreadAndWait([&finished, this] {
            context->glWaitTimeoutMs = 20;
            std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the job's own work
            finished = true;
        }, "slow", false);
    });
    view.runJobsUntil(done);
    EXPECT_TRUE(result);
    EXPECT_TRUE(finished);
}
