#pragma once

#include "GLTexture.h"
#include "CorePaintContext.h"
#include "GLCapabilities.h"
#include "gl_fixture.h"

#include <QMatrix4x4>
#include <array>

#include <QString>
#include <QStringList>

namespace orv::test {

// A GL test with one vertex array bound (the core profile draws nothing
// without one); each test ends with the probed driver flags restored.
class ShaderGLTest : public GLTest {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
};

// A paint context on the test thread, which counts as the render thread.
class TestPaintContext : public CorePaintContext {
public:
    bool isGLThread() const override { return true; }
    LayerOrGroupItem* getActiveItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

// Stands in other driver flags for the programs built while it lives.
class DriverFlagsOverride {
public:
    DriverFlagsOverride(bool extFetch, bool armFetch, bool loadStore);
    ~DriverFlagsOverride();

private:
    GLCapabilities m_saved;
};

// The texture's pixels as RGBA8, row i = texture row i (GL order).
QImage readTextureRows(GLTexture& texture);

// The stored bytes R, G, B, A of a pixel (no unpremultiplying).
std::array<int, 4> bytesAt(const QImage& rows, int x, int y);

// Uploads premultiplied RGBA8 pixels given in GL row order.
void uploadRows(GLTexture& texture, const QImage& rowsRgba8Premultiplied);

// A quad covering a w x h target in pixel space, with texture coordinates
// that keep the source's orientation.
struct FullQuad {
    FullQuad(float w, float h);
    float vertices[18];
    float texcoords[12];
    QMatrix4x4 mvp;
};

// Collects the Qt messages written while it lives.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    QStringList lines() const;
    int count(const QString& needle) const;
};

} // namespace orv::test
