// Throughput of the canvas view's job queue: no-op jobs posted from the GUI
// thread and run on a real Qt Quick render thread. Run under Xvfb.
#include "OrvGLView.h"
#include "OrvPaintCallback.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

namespace {

class BenchCallback : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return false; }
    bool canDiscardWhenExit() override { return false; }
};

class BenchView : public OrvGLView {
public:
    explicit BenchView(OrvPaintCallback* callback) : OrvGLView(callback) { becomeCurrentView(); }
    ~BenchView() override { releaseCurrentView(); }
    void resetToolId(int) override {}
    void backwardToolId(int, int) override {}
};

class BenchHost : public QQuickItem {
public:
    BenchHost() { setFlag(ItemHasContents, true); }
    std::atomic<BenchView*> view{nullptr};
    BenchCallback callback;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* node = static_cast<BenchView*>(old);
        if (!node) {
            node = new BenchView(&callback);
            view = node;
        }
        node->setQuickItem(this);
        node->resizeGL(int(width()), int(height()));
        return node;
    }
};

BenchHost* g_host = nullptr;

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_ViewJobThroughput(benchmark::State& state)
{
    OrvGLView* view = g_host->view.load();
    const int jobs = int(state.range(0));
    std::atomic<int> ran{0};
    for (auto _ : state) {
        ran = 0;
        for (int i = 0; i < jobs; ++i)
            view->queueEvent([&ran] { ++ran; }, QStringLiteral("bench-noop"), false);
        if (!waitFor([&] { return ran.load() == jobs; }, 30000)) {
            state.SkipWithError("jobs did not run");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_ViewJobThroughput)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QSG_RENDER_LOOP", "threaded");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(256, 256);
    BenchHost host;
    host.setParentItem(window.contentItem());
    host.setSize(QSizeF(256, 256));
    window.show();
    g_host = &host;
    if (!waitFor([&] { return host.view.load() && host.view.load()->asyncThread.load() != 0; }, 10000))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    host.setParentItem(nullptr);
    return 0;
}
