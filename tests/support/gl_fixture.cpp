#include "gl_fixture.h"

#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QSurfaceFormat>

namespace orv::test {
namespace {
std::unique_ptr<QOpenGLContext> g_context;
std::unique_ptr<QOffscreenSurface> g_surface;

// Runs while the application object is still alive.
void releaseContext()
{
    if (g_context)
        g_context->doneCurrent();
    g_context.reset();
    g_surface.reset();
}
} // namespace

void GLTest::SetUpTestSuite()
{
    if (g_context)
        return;
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(4, 1);
    g_surface = std::make_unique<QOffscreenSurface>();
    g_surface->setFormat(format);
    g_surface->create();
    qAddPostRoutine(releaseContext);
    g_context = std::make_unique<QOpenGLContext>();
    g_context->setFormat(format);
    if (!g_context->create() || !g_context->makeCurrent(g_surface.get())) {
        g_context.reset();
        return;
    }
}

void GLTest::TearDownTestSuite()
{
    // The context lives until the application object goes: shader and
    // texture caches of the code under test may outlive a single suite.
}

QOpenGLContext* GLTest::context() { return g_context.get(); }

QOpenGLExtraFunctions* GLTest::gl() { return g_context ? g_context->extraFunctions() : nullptr; }

void GLTest::SetUp()
{
    ASSERT_NE(g_context, nullptr) << "no OpenGL 4.1 core context (is a display available?)";
    ASSERT_TRUE(g_context->makeCurrent(g_surface.get()));
    const QSurfaceFormat f = g_context->format();
    ASSERT_GE(f.majorVersion() * 10 + f.minorVersion(), 41);
}

QImage GLTest::readFramebuffer(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    gl()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl()->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();
}

void saveImageForFailure(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORV_TEST_BINARY_DIR", QDir::tempPath()) +
                        QStringLiteral("/test-failures");
    QDir().mkpath(dir);
    image.save(dir + '/' + name + QStringLiteral(".png"));
}

} // namespace orv::test
