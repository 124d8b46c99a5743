// Composing a 4096 x 4096 tree of 20 layers with mixed blend modes and two
// clipping chains: the whole canvas, and a small dirty region as during a
// stroke. Needs a display (xvfb-run on machines without one).
#include "CommonHelpers.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>

#include <memory>

namespace {
constexpr int kSide = 4096;
constexpr int kLayers = 20;

// The benchmark thread stands in for the render thread; no jobs are queued.
class BenchView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return thread; }
    void queueEvent(const std::function<void()>&, const QString&, bool) override {}
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
    uint32_t thread = 0;
};

struct Scene {
    BenchView view;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<ViewTransform> transform;
    std::unique_ptr<LayerManager> manager;
    std::unique_ptr<PaintParams> params;
    std::unique_ptr<OrvCanvas> work1, work2;
    std::unique_ptr<Layer> target;

    Scene()
    {
        view.thread = currentThreadId();
        context = std::make_unique<PaintContext>();
        context->view = &view;
        transform = std::make_unique<ViewTransform>(context.get());
        transform->init(kSide, kSide, kSide, kSide, 0, 0);
        context->viewTransform = transform.get();
        manager = std::make_unique<LayerManager>(context.get());
        manager->canvasState = [] { return LayerCanvasState{kSide, kSide, 0}; };
        context->layerManager = manager.get();
        params = std::make_unique<PaintParams>(context.get());
        context->params = params.get();
        params->canvasWidth = kSide;
        params->canvasHeight = kSide;
        work1 = canvas();
        work2 = canvas();
        params->workFramebuffer1 = work1.get();
        params->workFramebuffer2 = work2.get();
        target.reset(Layer::create(context.get(), false));
        target->resize(kSide, kSide, 0);
        params->mainLayer = target.get();
        params->assists.insert(0, new RenderAssist);
        buildTree();
    }

    ~Scene()
    {
        qDeleteAll(params->assists);
        params->assists.clear();
        params->mainLayer = nullptr;
        context->params = nullptr;
        params.reset();
        manager.reset();
        LayerItemRegistry::clearLayerItemRegistry(context.get());
        context->viewTransform = nullptr;
        context->view = nullptr;
    }

    std::unique_ptr<OrvCanvas> canvas()
    {
        auto c = std::make_unique<OrvCanvas>(context.get());
        c->resize(kSide, kSide, 0);
        return c;
    }

    // Plain layers in mixed modes, a group, and two chains of a base with
    // two clipped layers each.
    void buildTree()
    {
        static const int modes[] = {0, 1, 2, 0, 7, 0, 8, 3, 0, 24};
        LayerOrGroupItem* group = nullptr;
        for (int i = 0; i < kLayers; ++i) {
            NewLayerParams p;
            p.id = QStringLiteral("layer%1").arg(i);
            p.parent = i >= 14 ? group : nullptr;
            LayerOrGroupItem* item = manager->createLayer(p);
            item->setBlendMode(modes[i % 10]);
            item->layer->canvas->fillColor(0x80000000u | uint32_t(i * 0x0a0b0c));
            item->layer->canvas->setContentRect(0, 0, kSide, kSide);
            const int inChain = i % 7;
            if (i < 14 && inChain >= 4) {
                item->setClipMaskType(inChain == 4 ? 3 : inChain == 5 ? 2 : 1);
                item->setClipMaskGroupId(1 + i / 7);
            }
            if (i == 13) {
                NewGroupParams g;
                g.id = QStringLiteral("group");
                group = manager->createGroup(g);
            }
        }
    }

    void compose(const OrvRect& region)
    {
        params->assists.value(0)->updateRect = region;
        manager->composeTrees();
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
};

std::unique_ptr<Scene> g_scene;
} // namespace

static void BM_ComposeTwentyLayersWhole(benchmark::State& state)
{
    for (auto _ : state)
        g_scene->compose(OrvRect(0, 0, kSide, kSide));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLayers);
}
BENCHMARK(BM_ComposeTwentyLayersWhole)->Unit(benchmark::kMillisecond);

static void BM_ComposeTwentyLayersDirtyRegion(benchmark::State& state)
{
    const float side = float(state.range(0));
    for (auto _ : state)
        g_scene->compose(OrvRect(1000, 1000, 1000 + side, 1000 + side));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLayers);
}
BENCHMARK(BM_ComposeTwentyLayersDirtyRegion)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_scene = std::make_unique<Scene>(); }, [] { g_scene.reset(); });
}
