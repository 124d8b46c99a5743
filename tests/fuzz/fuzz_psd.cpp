// PSD files through the import that makes a new draft of them: the header
// and resource sections, the layer records, their channels (raw, RLE and
// ZIP), the composite, and the draft's files written from them. As in the
// program, the reading runs on the paint context's IO thread and the layer
// tree is built on the render thread, which is this one: it runs the jobs
// the reading queues for it, in a GL context of its own (Mesa's, on the
// display scripts/fuzz.sh starts).
#include "ColorSpaceManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "PsdHelper.h"
#include "common/CommonHelpers.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "fuzz_support.h"
#include "platform/machine_facts.h"
#include "psd_test_bytes.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// The render thread's queue: jobs the IO thread posts, run here while the
// reading goes on.
class RenderThreadView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return thread; }
    void queueEvent(const std::function<void()>& job, const QString&, bool) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(job);
        wake.notify_all();
    }
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}

    // Runs queued jobs until done() holds.
    void serveUntil(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            while (!jobs.empty()) {
                std::function<void()> job = std::move(jobs.front());
                jobs.pop_front();
                lock.unlock();
                job();
                lock.lock();
            }
            if (done())
                return;
            wake.wait(lock);
        }
    }
    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }

    uint32_t thread = 0;

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
};

// Adapters of 64 MiB: a file whose layers need more is refused by the
// import's own device check, as on such a machine, instead of spending the
// fuzzer's time and memory on canvases of hundreds of megabytes.
class SmallAdapterFacts : public orv::platform::MachineFacts {
public:
    SmallAdapterFacts()
        : machine(orv::platform::machineFacts())
    {
    }
    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override { return machine.globalMemoryStatus(out); }
    bool systemTimes(orv::platform::SystemTimes* out) const override { return machine.systemTimes(out); }
    bool diskFreeSpace(const QString& path, orv::platform::DiskSpace* out) const override
    {
        return machine.diskFreeSpace(path, out);
    }
    int windowsBuildNumber() const override { return machine.windowsBuildNumber(); }
    QString processorName() const override { return machine.processorName(); }
    orv::platform::AdapterMemory adapterMemory() const override { return {0, quint64(64) << 20}; }
    bool monitorFacts(orv::platform::MonitorFacts* out) const override { return machine.monitorFacts(out); }

private:
    orv::platform::MachineFacts& machine;
};

struct Harness {
    QTemporaryDir root;
    QOffscreenSurface surface;
    QOpenGLContext gl;
    RenderThreadView view;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<LayerManager> layers;
    QString spaceAtStart;
};

Harness* harness = nullptr;

QByteArray plane(int w, int h, int value)
{
    return QByteArray(w * h, char(value));
}

// PackBits rows of one value: each row one run.
QByteArray rlePlane(int w, int h, int value)
{
    PsdBytes b;
    for (int r = 0; r < h; ++r)
        b.u16(2);
    for (int r = 0; r < h; ++r)
        b.u8(257 - w).u8(value);
    return b.bytes;
}

std::vector<QByteArray> seeds()
{
    const int w = 20, h = 16;
    PsdTestLayer plain;
    plain.right = w;
    plain.bottom = h;
    plain.name = QStringLiteral("p");
    plain.channels = {{0, plane(w, h, 1)}, {1, plane(w, h, 2)}, {2, plane(w, h, 3)}, {-1, plane(w, h, 9)}};
    PsdTestLayer small = plain;
    small.name = QStringLiteral("图层 2");
    small.top = 2;
    small.left = 3;
    small.bottom = 10;
    small.right = 11;
    small.opacity = 128;
    small.blendKey = "mul ";
    small.clipping = 1;
    small.compression = 1;
    small.channels = {{0, rlePlane(8, 8, 200)}, {1, rlePlane(8, 8, 10)}, {2, rlePlane(8, 8, 90)},
                      {-1, rlePlane(8, 8, 255)}};
    PsdTestLayer masked = plain;
    masked.name = QStringLiteral("m");
    masked.channels.append({-2, plane(4, 4, 128)});
    PsdBytes mask;
    mask.u32(1).u32(1).u32(5).u32(5).u8(255).u8(0).u16(0);
    masked.maskData = mask.bytes;
    PsdTestLayer closeGroup;
    closeGroup.name = QStringLiteral("</Layer group>");
    closeGroup.dividerType = 3;
    PsdTestLayer openGroup;
    openGroup.name = QStringLiteral("g");
    openGroup.dividerType = 1;
    PsdBytes resolution;
    resolution.text("8BIM").u16(1005).u16(0).u32(16).u32(144 << 16).u16(1).u16(1).u32(144 << 16).u16(1).u16(1);
    // No layer section: the composite becomes the only layer.
    PsdBytes flat;
    flat.raw(psdHeaderBytes(w, h, 3, 3)).u32(0).u32(0).u32(0).u16(0);
    for (int c = 0; c < 3; ++c)
        flat.raw(plane(w, h, 60 * c));
    return {
        psdTestFile(w, h, {plain}),
        psdTestFile(w, h, {closeGroup, plain, small, openGroup}, {}, resolution.bytes),
        psdTestFile(w, h, {plain, masked}),
        flat.bytes,
    };
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orv::fuzz::startApplication<QGuiApplication>();
    orv::fuzz::quietProtobufUtf8Lines();
    static SmallAdapterFacts facts;
    orv::platform::setMachineFacts(&facts);
    harness = new Harness;
    Harness& h = *harness;
    orv::paths::setWorkRootPath(h.root.path());
    orv::paths::createWorkFolders();
    // As the engine library installs it when it is loaded: the database
    // also proves the colour lookup tables cached on disk, which a CMYK
    // file would otherwise build afresh each time.
    installEngineDatabase();
    Database::getInstance()->onInit();

    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(4, 1);
    h.surface.setFormat(format);
    h.surface.create();
    h.gl.setFormat(format);
    if (!h.gl.create() || !h.gl.makeCurrent(&h.surface)) {
        std::fprintf(stderr, "fuzz_psd: no OpenGL 4.1 core context (is a display available?)\n");
        std::exit(1);
    }
    h.view.thread = currentThreadId();
    h.context = std::make_unique<PaintContext>();
    h.context->view = &h.view;
    h.layers = std::make_unique<LayerManager>(h.context.get());
    h.layers->canvasState = [] {
        DraftEntity* d = harness->context->draft;
        return LayerCanvasState{d ? d->getCanvasWidth() : 0, d ? d->getCanvasHeight() : 0, 0};
    };
    h.layers->notifyUpdateLayerList = [] {};
    h.context->layerManager = h.layers.get();
    h.spaceAtStart = ColorSpaceManager::getInstance()->currentColorSpaceName();
    orv::fuzz::writeSeeds(seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = *harness;
    NewDraftParams params;
    params.createFromPsd = orv::fuzz::inputFile(data, size);
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    PaintContext* c = h.context.get();
    c->draft = draft.get();
    draft->paintContext = c;
    c->errorMessage.clear();

    std::atomic<bool> done{false};
    c->ioThread->post([&] {
        PsdHelper psd(c, params.createFromPsd);
        psd.read();
        done = true;
        h.view.finish();
    });
    h.view.serveUntil([&] { return done.load(); });

    // What an import leaves in the layer manager, the catalogue and the
    // drafts folder goes with the draft.
    h.layers->clear(true);
    LayerItemRegistry::clearLayerItemRegistry(c);
    Database::getInstance()->deleteDraft(draft->getId());
    FileHelper::deletePath(draft->getPath());
    c->draft = nullptr;
    draft.reset();
    if (ColorSpaceManager::getInstance()->currentColorSpaceName() != h.spaceAtStart)
        ColorSpaceManager::getInstance()->setColorSpace(h.spaceAtStart);
    return 0;
}
