// Mesh warp of a 4096 x 4096 layer: the moving-least-squares pass over the
// mesh alone, and the whole draw (mesh plus the GPU pass into a layer-sized
// target) per sample type. Needs a display (run under xvfb-run on machines
// without one).
#include "CommonHelpers.h"
#include "GLTexture.h"
#include "LayerAction.pb.h"
#include "MeshWarp.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "ViewTransform.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <memory>

namespace {
constexpr int kSize = 4096;

// The benchmark thread renders.
class BenchView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return currentThreadId(); }
    void queueEvent(const std::function<void()>&, const QString&, bool) override {}
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

struct Scene {
    BenchView view;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<ViewTransform> transform;
    std::unique_ptr<GLTexture> source;
    std::unique_ptr<GLTexture> target;
    std::unique_ptr<GLTexture> scratch;
    std::unique_ptr<AllImgDeformation> mesh;

    Scene()
    {
        context = std::make_unique<PaintContext>();
        orv::bench::makeTexturesAsTheProgram(*context);
        context->view = &view;
        transform = std::make_unique<ViewTransform>(context.get());
        transform->init(kSize, kSize, 1920, 1080, 0, 0);
        context->viewTransform = transform.get();

        QImage image(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < kSize; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < kSize; ++x) {
                line[x * 4] = uchar(x >> 4);
                line[x * 4 + 1] = uchar(y >> 4);
                line[x * 4 + 2] = uchar((x ^ y) >> 5);
                line[x * 4 + 3] = 255;
            }
        }
        source = std::make_unique<GLTexture>(context.get());
        source->loadImage(image, false);
        target = std::make_unique<GLTexture>(context.get());
        target->create(kSize, kSize, RGBA8);
        scratch = std::make_unique<GLTexture>(context.get());
        scratch->create(kSize, kSize, RGBA8);

        DeformationParams params;
        params.set_right(kSize);
        params.set_bottom(kSize);
        params.set_canvasw(kSize);
        params.set_canvash(kSize);
        params.set_bmw(kSize);
        params.set_bmh(kSize);
        params.set_reversev(true);
        params.set_type(Deformation);
        mesh = std::make_unique<AllImgDeformation>(context.get(), DeformIcons(), 14.0f, params, false);
        // A warp that moves every inner handle and two on the border.
        *mesh->points[12] += QPointF(300, 200);
        *mesh->points[13] += QPointF(-250, 150);
        *mesh->points[14] += QPointF(120, -310);
        *mesh->points[15] += QPointF(-90, -60);
        *mesh->points[2] += QPointF(0, -200);
        *mesh->points[9] += QPointF(150, 100);
    }

    ~Scene()
    {
        mesh.reset();
        source.reset();
        target.reset();
        scratch.reset();
        context->viewTransform = nullptr;
        transform.reset();
        context.reset();
    }
};

// Made in main while the context is current, and dropped before it goes.
std::unique_ptr<Scene> g_scene;

void BM_MeshWarpVertices(benchmark::State& state)
{
    AllImgDeformation& mesh = *g_scene->mesh;
    for (auto _ : state) {
        mesh.buildVertices();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["vertices"] = double(mesh.gridInitial.size());
}
BENCHMARK(BM_MeshWarpVertices)->Unit(benchmark::kMillisecond);

// Argument: the sample type (0 linear, 2 average, 3 bicubic).
void BM_MeshWarpDraw(benchmark::State& state)
{
    Scene& s = *g_scene;
    DeformDrawParams p;
    p.width = kSize;
    p.height = kSize;
    p.target = s.target.get();
    p.source = s.source.get();
    p.averageTex = s.scratch.get();
    p.clearTarget = true;
    p.blend = true;
    p.unbindFbo = true;
    p.sampleType = int(state.range(0));
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    for (auto _ : state) {
        s.mesh->draw(p);
        gl->glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_MeshWarpDraw)->Arg(0)->Arg(2)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_scene = std::make_unique<Scene>(); }, [] { g_scene.reset(); });
}
