// Compositing one 4096 x 4096 RGBA8 layer onto another with each blend mode
// through the general layer program. Needs a display (run under xvfb-run on
// machines without one).
#include "BlendShaders.h"
#include "GLTexture.h"
#include "ViewTransform.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <memory>

namespace {
constexpr int kSize = 4096;

using orv::bench::BenchPaintContext;

// Source, destination and target surfaces, made once for all modes.
struct Surfaces {
    BenchPaintContext context;
    GLTexture src{&context};
    GLTexture dst{&context};
    GLTexture out{&context};

    Surfaces()
    {
        QImage gradient(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < kSize; ++y) {
            uchar* line = gradient.scanLine(y);
            for (int x = 0; x < kSize; ++x) {
                line[x * 4] = uchar(x >> 4);
                line[x * 4 + 1] = uchar(y >> 4);
                line[x * 4 + 2] = uchar((x ^ y) >> 5);
                line[x * 4 + 3] = 255;
            }
        }
        src.loadImage(gradient, false);
        dst.loadImage(gradient.mirrored(true, false), false);
        out.create(kSize, kSize, RGBA8);
    }
};

// Made in main while the context is current, and dropped before it goes.
std::unique_ptr<Surfaces> g_surfaces;

void BM_CompositeLayer(benchmark::State& state)
{
    const int mode = int(state.range(0));
    Surfaces& s = *g_surfaces;
    BlendLayerRequest request;
    request.fragmentDefines = blendLayerVariant(mode, false).fragmentDefines;
    BlendV2Layer shader(request);
    if (!shader.isBuilt()) {
        state.SkipWithError("program did not build");
        return;
    }
    float vertices[18];
    float texcoords[12];
    ViewTransform::rectToVertices(0, 0, kSize, kSize, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, kSize, kSize), kSize, kSize, texcoords);
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    for (auto _ : state) {
        s.out.bindFbo();
        gl->glDisable(GL_BLEND);
        shader.bindWithDefaults();
        shader.setUniformMatrix4(shader.mvpLocation(), ViewTransform::pixelOrtho(kSize, kSize));
        shader.setSrcLayerTex(s.src.name());
        shader.setDstLayerTex(s.dst.name());
        shader.setSrcLayerOpacity(0.8f);
        shader.setDstLayerOpacity(1);
        shader.setCanvSiz(kSize, kSize);
        shader.bindPositions(vertices, 18);
        shader.setInTexcoord(texcoords, 12);
        if (shader.canDraw())
            gl->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        gl->glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_CompositeLayer)->DenseRange(0, kBlendModeCount - 1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_surfaces = std::make_unique<Surfaces>(); }, [] { g_surfaces.reset(); });
}
