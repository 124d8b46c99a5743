#pragma once

// Drafts in a hosted view for the benchmarks that save, open, export and
// import whole drafts: a host on the benchmark's window, jobs on the view's
// IO thread, and layers of content that does not compress to nothing.

#include "DraftEntity.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "TaskQueueThread.h"
#include "view_bench_host.h"

#include <QQuickWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orv::bench {

// A 1024 x 768 canvas item on window whose engine view is ready.
inline std::unique_ptr<BenchHost> newDraftBenchHost(QQuickWindow* window)
{
    auto host = std::make_unique<BenchHost>();
    host->setParentItem(window->contentItem());
    host->setSize(QSizeF(1024, 768));
    if (!waitFor([&] { return host->view.load() && host->view.load()->asyncThread.load() != 0; }, 30000))
        return nullptr;
    return host;
}

// Runs fn on the view's IO thread and waits, serving the GUI thread.
inline bool onViewIoThread(OrvGLView* view, const std::function<void()>& fn, int timeoutMs)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    view->context->ioThread->post([fn, done] {
        fn();
        *done = true;
        wakeHost();
    });
    return waitFor([&] { return done->load(); }, timeoutMs);
}

// Opens draft in the view as the view interface does.
inline bool openBenchDraft(OrvGLView* view, DraftEntity* draft, int timeoutMs)
{
    view->context->draft = draft;
    draft->paintContext = view->context;
    return onViewIoThread(view, [view] { view->initDraft_called_by_iothread(); }, timeoutMs)
           && view->draftLoaded.load();
}

// The pixels of layer `index` of side x side, RGBA8 rows bottom-up as GL
// takes them: bands of colour of its own, some transparent.
inline void benchLayerPixels(int side, int index, std::vector<uint8_t>& pixels)
{
    pixels.resize(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        uint8_t* row = pixels.data() + size_t(y) * side * 4;
        for (int x = 0; x < side; ++x) {
            const bool inside = ((x + index * 97) / 256 + y / 256) % 3 != 0;
            row[x * 4 + 0] = inside ? uint8_t(x + index * 13) : 0;
            row[x * 4 + 1] = inside ? uint8_t(y * 3) : 0;
            row[x * 4 + 2] = inside ? uint8_t(index * 40) : 0;
            row[x * 4 + 3] = inside ? 255 : 0;
        }
    }
}

// Render thread: layerCount layers of side x side, layer i holding
// benchLayerPixels(side, i).
inline bool paintBenchLayers(OrvGLView* view, int side, int layerCount)
{
    PaintContext* c = view->context;
    std::vector<uint8_t> pixels;
    while (int(c->layerManager->getLayers(0).size()) < layerCount) {
        NewLayerParams p;
        p.key = 0;
        if (!c->layerManager->createLayer(p))
            return false;
    }
    int index = 0;
    for (Layer* layer : c->layerManager->getLayers(0)) {
        benchLayerPixels(side, index, pixels);
        OrvCanvas* canvas = layer->getCanvas(false);
        if (!canvas || !canvas->setTextureData(pixels.data(), int64_t(pixels.size()), 0, 0, side, side))
            return false;
        canvas->setContentRect(OrvRect(0, 0, float(side), float(side)), true);
        canvas->setModified(true);
        ++index;
    }
    return true;
}

} // namespace orv::bench
