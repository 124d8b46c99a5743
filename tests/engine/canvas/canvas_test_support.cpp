#include "canvas_test_support.h"

#include <cstdlib>

namespace orv::test {

void CanvasGLTest::SetUp()
{
    ShaderGLTest::SetUp();
    view = std::make_unique<ViewTransform>(&context);
    view->init(kW, kH, kW, kH, 0, 0);
    context.viewTransform = view.get();
}

void CanvasGLTest::TearDown()
{
    gl()->glDisable(GL_BLEND);
    gl()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    context.viewTransform = nullptr;
    ShaderGLTest::TearDown();
}

std::unique_ptr<OrvCanvas> CanvasGLTest::makeCanvas(int w, int h, int format, bool mask)
{
    auto canvas = std::make_unique<OrvCanvas>(&context);
    canvas->isMask = mask;
    EXPECT_TRUE(canvas->resize(w, h, format));
    return canvas;
}

std::unique_ptr<GLTexture> CanvasGLTest::makeTexture(int w, int h, std::array<int, 4> (*colour)(int x, int y))
{
    // Texture row i is GL row i, i.e. canvas row h - 1 - i.
    QImage rows(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y) {
        uchar* line = rows.scanLine(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const auto c = colour(x, y);
            for (int i = 0; i < 4; ++i)
                line[x * 4 + i] = uchar(c[size_t(i)]);
        }
    }
    auto texture = std::make_unique<GLTexture>(&context);
    uploadRows(*texture, rows);
    return texture;
}

std::unique_ptr<GLTexture> CanvasGLTest::solidTexture(int w, int h, std::array<int, 4> rgba)
{
    static std::array<int, 4> s_colour;
    s_colour = rgba;
    return makeTexture(w, h, [](int, int) { return s_colour; });
}

std::array<int, 4> CanvasGLTest::at(OrvCanvas& canvas, int x, int y)
{
    const QImage rows = readTextureRows(*canvas.texture);
    return bytesAt(rows, x, canvas.height() - 1 - y);
}

::testing::AssertionResult nearBytes(const std::array<int, 4>& a, const std::array<int, 4>& e, int tolerance)
{
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(a[i] - e[i]) > tolerance)
            return ::testing::AssertionFailure()
                << "got (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ") expected (" << e[0] << ", "
                << e[1] << ", " << e[2] << ", " << e[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

std::unique_ptr<OrvCanvas> CanvasGLTest::canvasOf(std::array<int, 4> (*colour)(int x, int y), int format, bool mask)
{
    auto texture = makeTexture(kW, kH, colour);
    auto canvas = makeCanvas(kW, kH, format, mask);
    view->setImageFit(kW, kH, false);
    PlacedDraw d;
    d.texture = texture.get();
    canvas->drawTexturePlaced(d);
    return canvas;
}

void CanvasGLTest::checkBlendLayerCompositesOnlyTheGeometrysRegion()
{
    for (int version : {20, 40}) {
        SCOPED_TRACE(version);
        auto target = makeCanvas();
        target->fillColor(0xFF0000FFu);
        auto backdrop = makeCanvas();
        auto source = makeCanvas();
        source->fillColor(0x80FF0000u);
        float vertices[18], texcoords[12];
        // The left half of the canvas.
        ViewTransform::rectToVertices(0, 0, kW / 2, kH, vertices);
        ViewTransform::rectToTexcoords(OrvRect(0, 0, kW / 2, kH), kW, kH, texcoords);
        BlendLayerParams p;
        p.source = source.get();
        p.backdrop = backdrop.get();
        p.geometry.vertices = vertices;
        p.geometry.width = kW;
        p.geometry.height = kH;
        p.texcoords = texcoords;
        p.creationVersion = version;
        target->blendLayer(p);
        EXPECT_TRUE(nearBytes(at(*target, 1, 3), {128, 0, 127, 255}, 3));
        EXPECT_TRUE(nearBytes(at(*target, 6, 3), {0, 0, 255, 255}, 0));
    }
}

} // namespace orv::test
