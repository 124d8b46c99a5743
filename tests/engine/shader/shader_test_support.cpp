#include "shader_test_support.h"

#include "OrvGeometry.h"
#include "ViewTransform.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLVertexArrayObject>
#include <memory>
#include <vector>

namespace orv::test {
namespace {
std::unique_ptr<QOpenGLVertexArrayObject> g_vao;
QMutex g_messagesMutex;
QStringList g_messages; // under g_messagesMutex
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&g_messagesMutex);
    g_messages << message;
}
} // namespace

void ShaderGLTest::SetUpTestSuite()
{
    GLTest::SetUpTestSuite();
    if (context() && !g_vao) {
        g_vao = std::make_unique<QOpenGLVertexArrayObject>();
        g_vao->create();
        // Runs before the shared test context goes away.
        qAddPostRoutine([] { g_vao.reset(); });
    }
}

void ShaderGLTest::SetUp()
{
    GLTest::SetUp();
    g_vao->bind();
    while (gl()->glGetError() != GL_NO_ERROR) {
    }
}

DriverFlagsOverride::DriverFlagsOverride(bool extFetch, bool armFetch, bool loadStore)
{
    // Probed now, or the first program built would probe the driver and
    // put its flags back over these.
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        probeGLCapabilities(context->extraFunctions());
    m_saved = glCapabilities();
    GLCapabilities& caps = glCapabilities();
    caps.extFetch = extFetch;
    caps.armFetch = armFetch;
    caps.loadStore = loadStore;
}

DriverFlagsOverride::~DriverFlagsOverride() { glCapabilities() = m_saved; }

QImage readTextureRows(GLTexture& texture)
{
    QImage rows(texture.width(), texture.height(), QImage::Format_RGBA8888_Premultiplied);
    rows.fill(Qt::transparent);
    if (!texture.bindFbo())
        return rows;
    QOpenGLExtraFunctions* f = GLTest::gl();
    const bool r8 = texture.format() == R8;
    std::vector<uint8_t> red;
    if (r8) {
        red.resize(size_t(texture.width() * texture.height()));
        f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        f->glReadPixels(0, 0, texture.width(), texture.height(), GL_RED, GL_UNSIGNED_BYTE, red.data());
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (int y = 0; y < texture.height(); ++y)
            for (int x = 0; x < texture.width(); ++x) {
                const uint8_t v = red[size_t(y * texture.width() + x)];
                rows.setPixelColor(x, y, QColor(v, 0, 0, 255));
            }
    } else {
        f->glReadPixels(0, 0, texture.width(), texture.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return rows;
}

std::array<int, 4> bytesAt(const QImage& rows, int x, int y)
{
    const uchar* p = rows.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void uploadRows(GLTexture& texture, const QImage& rows)
{
    QImage image = rows;
    image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    texture.loadImage(image, false);
}

FullQuad::FullQuad(float w, float h) : mvp(ViewTransform::pixelOrtho(w, h))
{
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, w, h), w, h, texcoords);
}

MessageCapture::MessageCapture()
{
    {
        QMutexLocker lock(&g_messagesMutex);
        g_messages.clear();
    }
    g_previous = qInstallMessageHandler(collect);
}

MessageCapture::~MessageCapture() { qInstallMessageHandler(g_previous); }

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&g_messagesMutex);
    return g_messages;
}

int MessageCapture::count(const QString& needle) const
{
    int n = 0;
    for (const QString& line : lines())
        n += line.contains(needle) ? 1 : 0;
    return n;
}

} // namespace orv::test
