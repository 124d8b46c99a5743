#include "deform_test_support.h"

#include "CommonHelpers.h"
#include "DisplayUnits.h"
#include "GLTexture.h"

#include <algorithm>
#include <cmath>

namespace orv::test {

uint32_t FakeDeformView::renderThreadId() const { return currentThreadId(); }

void DeformTest::SetUpTestSuite()
{
    ShaderGLTest::SetUpTestSuite();
    setScreenDpiQuery([](double* dpi) {
        *dpi = 160;
        return true;
    });
}

void DeformTest::TearDownTestSuite()
{
    setScreenDpiQuery(nullptr);
    ShaderGLTest::TearDownTestSuite();
}

void DeformTest::SetUp()
{
    ShaderGLTest::SetUp();
    context = std::make_unique<PaintContext>();
    context->view = &fakeView;
    textures = std::make_unique<OrvTextureManager>();
    textures->setContext(context.get());
    context->textureManager = textures.get();
    makeView(200, 200, 400, 400);
}

void DeformTest::TearDown()
{
    textures.reset();
    context->viewTransform = nullptr;
    transform.reset();
    context.reset();
    ShaderGLTest::TearDown();
}

void DeformTest::makeView(float canvasW, float canvasH, float viewW, float viewH)
{
    transform = std::make_unique<ViewTransform>(context.get());
    transform->init(canvasW, canvasH, viewW, viewH, 0, 0);
    context->viewTransform = transform.get();
}

DeformationParams DeformTest::rectParams(float l, float t, float r, float b, float canvasW, float canvasH, int type)
{
    DeformationParams p;
    p.set_left(l);
    p.set_top(t);
    p.set_right(r);
    p.set_bottom(b);
    p.set_canvasw(canvasW);
    p.set_canvash(canvasH);
    p.set_bmw(canvasW);
    p.set_bmh(canvasH);
    p.set_reversev(true);
    p.set_type(static_cast<PhotoDeformationType>(type));
    return p;
}

QPointF DeformTest::viewOf(const QPointF& c) const
{
    const OrvPoint v = transform->canvasToView(float(c.x()), float(c.y()));
    return {v.x, v.y};
}

QPointF DeformTest::canvasOf(const QPointF& v) const
{
    const OrvPoint c = transform->viewToCanvas(float(v.x()), float(v.y()));
    return {c.x, c.y};
}

void DeformTest::pressAndMove(ImgDeformation& d, const QPointF& from, const QPointF& to, int steps)
{
    const QPointF a = viewOf(from), b = viewOf(to);
    d.touchBegin(float(a.x()), float(a.y()));
    for (int i = 1; i <= steps; ++i) {
        const QPointF p = a + (b - a) * (double(i) / steps);
        d.touchMove(float(p.x()), float(p.y()));
    }
}

void DeformTest::drag(ImgDeformation& d, const QPointF& from, const QPointF& to, int steps)
{
    pressAndMove(d, from, to, steps);
    d.touchEnd();
}

DeformHostLinks DeformTest::links(bool magnetics, bool snapping)
{
    DeformHostLinks l;
    l.magneticsEnable = [magnetics] { return magnetics; };
    l.snappingEnable = [snapping] { return snapping; };
    l.notifyUndoRedoChanged = [this] { ++historyNotices; };
    return l;
}

QImage canvasImage(GLTexture& texture) { return readTextureRows(texture).mirrored(false, true); }

QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7 + 91) % 256));
    return image;
}

std::unique_ptr<GLTexture> uploadImage(CorePaintContext* context, const QImage& image)
{
    auto texture = std::make_unique<GLTexture>(context);
    texture->loadImage(image, false);
    return texture;
}

int maxChannelDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(ca.red() - cb.red()), std::abs(ca.green() - cb.green()),
                              std::abs(ca.blue() - cb.blue()), std::abs(ca.alpha() - cb.alpha())});
        }
    }
    return worst;
}

bool allFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace orv::test
