#include "OrvCanvasSalix.h"

#include "BrushModel.pb.h"
#include "CanvasDrawing.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "MirrorSymmetry.h"
#include "OrvCanvas.h"
#include "OrvPath.h"

#include <QPointF>
#include <algorithm>
#include <cmath>

using namespace canvas_drawing;

namespace {
// Stencil program passes.
constexpr int kAccumulate = 1;
constexpr int kResolve = 2;
constexpr int kFetchFill = 3;

int mirrorType(const MirrorInfo* mirror) { return mirror ? int(mirror->mirrortype()) : 0; }

int copyCountOf(const MirrorInfo* mirror) { return mirror ? orv::schema::mirrorCopyCount(*mirror) : 1; }

std::vector<QPointF> copiesOf(const MirrorInfo* mirror, const OrvPoint& p)
{
    if (!mirror)
        return {QPointF(p.x, p.y)};
    return orv::schema::mirrorCopies(*mirror, QPointF(p.x, p.y));
}

void pushVertex(std::vector<float>& strip, const QPointF& p)
{
    strip.push_back(float(p.x()));
    strip.push_back(float(p.y()));
    strip.push_back(0.0f);
}
} // namespace

bool salixCopyMirrored(int copy, int lineVersion, const MirrorInfo* mirror)
{
    if (lineVersion < 13)
        return copy != 0 || lineVersion == 12;
    switch (mirrorType(mirror)) {
    case 1:
    case 2:
        return copy % 2 == 1;
    case 3:
        return copy == 1 || copy == 2;
    case 4:
        return true;
    case 5:
        return copy >= orv::schema::effectiveDaturaCount(*mirror);
    default:
        return false;
    }
}

OrvRect OrvCanvas::drawMirroredStroke(const SalixLeafParams& p, StrokeCallbacks callbacks)
{
    assertRenderThread();
    if (!p.path || !p.brush)
        return {};
    OrvPath& path = *p.path;
    const int copies = copyCountOf(p.mirror);
    const int first = path.firstUnrendered(path.mainStateSelected());
    const int n = path.publishedCount();
    if (n <= 0 || first >= n)
        return {};
    SalixLeafStrips strips;
    strips.copies.resize(size_t(copies));
    const std::vector<QPointF> origins = copiesOf(p.mirror, path.point(0));
    const QPointF& o = origins.front();
    // Points are empty rects, so the bounds grow by hand.
    float left = float(o.x()), top = float(o.y()), right = left, bottom = top;
    // A later call starts at the last point drawn, so its first fan triangle
    // joins the previous call's.
    int points = 0;
    for (int k = std::max(0, first - 1); k < n; ++k, ++points) {
        const std::vector<QPointF> images = copiesOf(p.mirror, path.point(k));
        for (int c = 0; c < copies && c < int(images.size()); ++c) {
            std::vector<float>& strip = strips.copies[size_t(c)];
            if (!strip.empty())
                pushVertex(strip, origins[size_t(c)]);
            pushVertex(strip, images[size_t(c)]);
        }
        const QPointF& q = images.front();
        left = std::min(left, float(q.x()));
        top = std::min(top, float(q.y()));
        right = std::max(right, float(q.x()));
        bottom = std::max(bottom, float(q.y()));
    }
    const OrvRect result(std::floor(left), std::floor(top), std::ceil(right), std::ceil(bottom));
    strips.vertexCount = 2 * points - 1;
    if (points < 2)
        strips.vertexCount = 0;
    return drawSalixLeafCopy(p, strips, std::move(callbacks), result);
}

OrvRect OrvCanvas::drawSalixLeafCopy(const SalixLeafParams& p, const SalixLeafStrips& strips,
                                     StrokeCallbacks callbacks, OrvRect result)
{
    if (p.fill && strips.vertexCount >= 3)
        fillSalixLeaf(p, strips);
    OrvPath& path = *p.path;
    const Brush* outline = p.strokeBrush;
    const bool outlined = outline && !p.brush->nousestroke() && outline->width() > 0 && p.outlineCanvas;
    if (!outlined) {
        path.setFirstUnrendered(path.publishedCount());
        return result;
    }
    StrokeArgs args;
    args.path = &path;
    args.brush = outline;
    args.sizeScale = p.outlineSizeScale;
    args.renderDabs = outline->isvisible() && p.fill;
    args.pixelCanvas = p.pixelCanvas;
    args.lineVersion = p.lineVersion;
    args.endCount = -1;
    args.mirror = p.mirror;
    args.brushType = kBruNormal;
    args.fixedPressure = true;
    result.unite(p.outlineCanvas->drawStroke(args, callbacks));
    if (p.closed && path.publishedCount() >= 2)
        result.unite(drawSalixClosingSegment(p, callbacks));
    return result;
}

OrvRect OrvCanvas::drawSalixClosingSegment(const SalixLeafParams& p, const StrokeCallbacks& callbacks)
{
    const OrvPath& path = *p.path;
    const OrvPoint& a = path.point(0);
    const OrvPoint& b = path.point(path.publishedCount() - 1);
    OrvPath segment;
    segment.seed(path.randomSeed(), false, p.lineVersion);
    segment.setStartPoint(a.x, a.y, 100.0f, 0.0f, 1, 0.0f, -1.0f);
    segment.addPoint(b.x, b.y, 0.0f, 0, 100.0f, 0.0f, -1.0f);
    // Old brushes close their leaves with a fixed 5 px line.
    Brush outline = *p.strokeBrush;
    if (p.brush->ver() <= 2) {
        outline.set_width(5);
        outline.set_smallwidth(5);
    }
    StrokeArgs args;
    args.path = &segment;
    args.brush = &outline;
    args.sizeScale = p.outlineSizeScale;
    args.renderDabs = outline.isvisible() && p.fill;
    args.pixelCanvas = p.pixelCanvas;
    args.lineVersion = p.lineVersion;
    args.mirror = p.mirror;
    args.brushType = kBruNormal;
    args.fixedPressure = true;
    return p.outlineCanvas->drawStroke(args, callbacks);
}

void OrvCanvas::fillSalixLeaf(const SalixLeafParams& p, const SalixLeafStrips& strips)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !hasTexture())
        return;
    const QMatrix4x4 mvp = dabMatrix();
    const int count = strips.vertexCount;
    auto drawStrip = [&](Shader& shader, const std::vector<float>& strip) {
        shader.setUniformMatrix4(shader.mvpLocation(), mvp);
        shader.bindPositions(strip.data(), count * 3);
        if (shader.canDraw())
            glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    };
    const bool solid = p.lineType == kSalixLeafSolid;
    const bool outlineReady = p.outlineCanvas && p.outlineCanvas->hasTexture();
    const int copies = int(strips.copies.size());
    if (solid && Shader::framebufferFetchAvailable()) {
        StencilShader* stencil = ShaderManager::getInstance()->getStencilShader();
        if (!bind() || !stencil->bind())
            return;
        enableBlend(*this, GL_ONE, GL_ZERO);
        if (outlineReady)
            view->setTextureFilter(p.outlineCanvas->texture->name(), GL_NEAREST);
        for (int c = 0; c < copies; ++c) {
            stencil->setMType(kFetchFill);
            stencil->setMirror(salixCopyMirrored(c, p.lineVersion, p.mirror));
            drawStrip(*stencil, strips.copies[size_t(c)]);
        }
        stencil->release();
        if (outlineReady)
            view->setTextureFilter(p.outlineCanvas->texture->name(), GL_LINEAR);
    } else if (solid) {
        if (!outlineReady)
            return;
        StencilShader* stencil = ShaderManager::getInstance()->getStencilShader();
        const GLuint outlineTexture = p.outlineCanvas->texture->name();
        for (int c = 0; c < copies; ++c) {
            const bool mirrored = salixCopyMirrored(c, p.lineVersion, p.mirror);
            // Union of the copy's fan in the outline canvas, then resolved here.
            if (!p.outlineCanvas->bind() || !stencil->bind())
                break;
            enableBlend(*this, GL_ONE, GL_ONE);
            stencil->setMType(kAccumulate);
            stencil->setMirror(p.lineVersion > 12 && mirrored);
            drawStrip(*stencil, strips.copies[size_t(c)]);
            stencil->release();
            glBlendFunc(GL_ONE, GL_ZERO);
            view->setTextureFilter(outlineTexture, GL_NEAREST);
            if (bind() && stencil->bind()) {
                stencil->setTex(outlineTexture);
                stencil->setMType(kResolve);
                stencil->setMirror(mirrored);
                drawStrip(*stencil, strips.copies[size_t(c)]);
                stencil->release();
            }
            view->setTextureFilter(outlineTexture, GL_LINEAR);
        }
    } else {
        ColorShader* color = ShaderManager::getInstance()->getColorShader();
        if (!bind() || !color->bind())
            return;
        // Every triangle of the fan toggles the alpha it covers: even-odd.
        enableBlend(*this, GL_ONE_MINUS_DST_ALPHA, GL_ZERO);
        color->setVColor(0, 0, 0, 1);
        for (const std::vector<float>& strip : strips.copies)
            drawStrip(*color, strip);
        color->release();
    }
    glBlendFunc(kOverSrc, kOverDst);
    glDisable(GL_BLEND);
    setModified(true);
}
