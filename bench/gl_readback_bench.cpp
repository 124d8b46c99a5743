// Read-back of a full framebuffer into host memory. Needs a display
// (run under xvfb-run on machines without one).
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <vector>

static void BM_ReadFramebuffer(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    QOpenGLFramebufferObject fbo(size, size);
    fbo.bind();
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    gl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> pixels(size_t(size) * size * 4);
    for (auto _ : state) {
        gl->glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
    fbo.release();
}
BENCHMARK(BM_ReadFramebuffer)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return orv::bench::runWithGLContext(argc, argv); }
