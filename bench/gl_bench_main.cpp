#include "gl_bench_main.h"

#include "platform/large_pages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>

namespace orv::bench {

int runWithGLContext(int argc, char** argv, const std::function<void()>& setUp,
                     const std::function<void()>& tearDown)
{
    // As the program runs.
    orv::platform::restartWithLargePages(argv);
    QGuiApplication app(argc, argv);
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(4, 1);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface))
        return 1;
    QOpenGLVertexArrayObject vao;
    vao.create();
    vao.bind();
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown)
        tearDown();
    return 0;
}

} // namespace orv::bench
