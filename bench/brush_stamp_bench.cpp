// Stamping 10,000 dabs of the default round brush, 16, 64 and 256 px across,
// onto a 4096 x 4096 RGBA8 canvas in one batch, with the program and blend
// path the stroke renderer picks on this driver. Reports dabs per second.
// Needs a display (run under xvfb-run on machines without one).
#include "BrushDabBatch.h"
#include "BrushModel.pb.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "ShaderManager.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <cmath>
#include <memory>

namespace {
constexpr int kSize = 4096;
constexpr int kDabs = 10000;

using orv::bench::BenchPaintContext;

struct Canvas {
    BenchPaintContext context;
    GLTexture texture{&context};
    Canvas() { texture.create(kSize, kSize, RGBA8); }
};

// Made in main while the context is current, and dropped before it goes.
std::unique_ptr<Canvas> g_canvas;

void BM_StampDabs(benchmark::State& state)
{
    const float diameter = float(state.range(0));
    Brush brush;
    brush.set_alpha(1);
    brush.set_color(int32_t(0xFF2060C0u));
    const BrushStampDecision decision = decideBrushStamp(brush, {}, glCapabilities());
    BrushStampRequest switches;
    switches.strokeVersion = 40;
    switches.shaderBlend = decision.shaderBlend;
    switches.imageFormat = decision.imageFormat;
    switches.needReturn = decision.needReturn;
    switches.mipmapLevel0 = true;
    switches.calculateOutsideCircle = true;
    BrushShader2* shader = ShaderManager::getInstance()->getBrushShader2(brush, switches);
    if (!shader->isBuilt()) {
        state.SkipWithError("program did not build");
        return;
    }
    // A zig-zag stroke over the whole canvas, dabs overlapping as in a stroke.
    BrushDabBatch batch;
    for (int i = 0; i < kDabs; ++i) {
        const float t = float(i) / kDabs;
        const float x = diameter + (kSize - 2 * diameter) * (0.5f + 0.5f * std::sin(t * 40));
        batch.add({x, diameter + t * (kSize - 2 * diameter), diameter / 2, t * 6.28f, 0.5f, 1});
    }
    QMatrix4x4 mvp;
    mvp.ortho(0, kSize, 0, kSize, -1, 1);
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    for (auto _ : state) {
        g_canvas->texture.bindFbo();
        gl->glClear(GL_COLOR_BUFFER_BIT);
        if (decision.needReturn) {
            gl->glEnable(GL_BLEND);
            gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            gl->glDisable(GL_BLEND);
        }
        shader->bind();
        shader->setUniformMatrix4(shader->mvpLocation(), mvp);
        shader->setBrushUniforms(brush, 40, false);
        shader->setFloat(BrushShader2::Hardness, 0.5f);
        shader->setFloat(BrushShader2::Roundness, 1);
        batch.upload(*shader);
        shader->draw(GL_TRIANGLES, 0, batch.vertexCount());
        shader->release();
        gl->glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDabs);
}
BENCHMARK(BM_StampDabs)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_canvas = std::make_unique<Canvas>(); }, [] { g_canvas.reset(); });
}
