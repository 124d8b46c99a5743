#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "DisplayUnits.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvTextureManager.h"

#include <algorithm>
#include <cmath>

using namespace canvas_drawing;

namespace {
// Draws a texture over a w x h pixel target with nearest sampling, as the
// flip passes need exact texel copies.
void copyPass(BlitShader& shader, GLTexture& source, float w, float h, const float* texcoords, int blitType)
{
    source.setFilter(GL_NEAREST);
    if (shader.bindWithDefaults()) {
        shader.setSrcImage(source.name());
        shader.setSrcImgSize(float(source.width()), float(source.height()));
        shader.setUseBotColor(false);
        shader.setOneZero(0);
        shader.setOpacity(1.0f);
        shader.setBlitType(blitType);
        float vertices[18];
        ViewTransform::rectToVertices(0, 0, w, h, vertices);
        shader.setInTexcoord(texcoords, 12);
        drawSix(shader, ViewTransform::pixelOrtho(w, h), vertices);
    }
    source.setFilter(GL_LINEAR);
}

// The content rect after mirroring a W x H canvas.
OrvRect mirroredRect(const OrvRect& r, float w, float h, bool vertical)
{
    if (vertical)
        return OrvRect(std::trunc(r.left), std::trunc(h - r.bottom), std::trunc(r.right), std::trunc(h - r.top));
    return OrvRect(std::trunc(w - r.right), std::trunc(r.top), std::trunc(w - r.left), std::trunc(r.bottom));
}

// The parametric curve y = x and the identity matrix: the transform step a
// parameter set uses when no lookup image is given.
const float kIdentityCurve[7] = {1, 1, 0, 1, 0, 0, 0};
const float kIdentityMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr int kLookupKind = 1;
constexpr int kDefaultKind = 2;

// The programs take a curve as g, a, b, c, d, e, f; the steps carry it as
// a, b, c, d, e, f, g.
bool shaderCurveOfStep(const QList<float>& p, float out[7])
{
    if (p.size() != 7)
        return false;
    const float order[7] = {p[6], p[0], p[1], p[2], p[3], p[4], p[5]};
    for (int i = 0; i < 7; ++i) {
        if (!std::isfinite(order[i]))
            return false;
        out[i] = order[i];
    }
    return true;
}

// The programs only run curves forwards, so the destination's decoding
// curve goes in as its inverse, which has the same form:
// x = (a^-g (y - e))^(1/g) - b / a above c d + f, else (y - f) / c.
bool inverseShaderCurveOfStep(const QList<float>& p, float out[7])
{
    if (p.size() != 7)
        return false;
    const double a = p[0], b = p[1], c = p[2], d = p[3], e = p[4], f = p[5], g = p[6];
    if (!(a > 0.0) || g == 0.0)
        return false;
    const double scale = std::pow(a, -g);
    const bool linear = c != 0.0;
    QList<float> inverse{float(scale), float(-e * scale), linear ? float(1.0 / c) : 0.0f, float(c * d + f), float(-b / a),
                         linear ? float(-f / c) : 0.0f, float(1.0 / g)};
    return shaderCurveOfStep(inverse, out);
}

// A matrix step with usable values; nothing is set otherwise.
bool setMatrixStep(const ColorTransformEntry& entry, ColSpaPara& parameters)
{
    if (entry.matrix.size() != 9)
        return false;
    float matrix[9], source[7], destination[7];
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(entry.matrix[i]))
            return false;
        matrix[i] = entry.matrix[i];
    }
    if (!shaderCurveOfStep(entry.sourceCurve, source) || !inverseShaderCurveOfStep(entry.destinationCurve, destination))
        return false;
    parameters.setConnTransf(matrix);
    parameters.setSrcGamma(source);
    parameters.setDstGamma(destination);
    return true;
}
} // namespace

void OrvCanvas::multiplyByCanvas(const OrvCanvas& other)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !other.hasTexture() || !bind())
        return;
    BlitWithoutMaskShader* shader = ShaderManager::getInstance()->getBlitWithoutMaskShader();
    if (shader->bind()) {
        enableBlend(*this, isR8() ? GL_ONE : GL_ZERO, GL_SRC_ALPHA);
        shader->setSrcImg(other.texture->name());
        shader->setSingR(isR8());
        shader->setMSingR(other.isR8());
        shader->setInTexcoord(view->canvasTexcoords(), 12);
        drawSix(*shader, view->getCanvasMvp(), view->canvasVertices());
        glDisable(GL_BLEND);
    }
    setModified(true);
}

void OrvCanvas::invert()
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !bind())
        return;
    ColorShader* shader = ShaderManager::getInstance()->getColorShader();
    if (shader->bind()) {
        const bool r8 = isR8();
        enableBlend(*this, r8 ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_DST_ALPHA, GL_ZERO);
        float c[4];
        argbToPremultipliedRgba(r8 ? 0xFFFF0000u : 0xFF000000u, 1.0f, c);
        shader->setVColor(c[0], c[1], c[2], c[3]);
        drawSix(*shader, view->getCanvasMvp(), view->canvasVertices());
        glDisable(GL_BLEND);
    }
    setModified(true);
}

void OrvCanvas::layerToSelectArea(OrvCanvas& target, const OrvCanvas& layer, bool skip)
{
    ViewTransform* view = viewOf(target.m_owner);
    if (skip || !view || !layer.hasTexture())
        return;
    target.fillColor(0xFF000000u);
    if (!target.bind())
        return;
    LayerToSelAreaShader* shader = ShaderManager::getInstance()->getLayerToSelAreaShader();
    if (shader->bind()) {
        target.glEnable(GL_BLEND);
        target.glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        shader->setMask(layer.texture->name());
        shader->setInTexcoord(view->canvasTexcoords(), 12);
        drawSix(*shader, view->getCanvasMvp(), view->canvasVertices());
        target.glDisable(GL_BLEND);
    }
    target.setModified(true);
}

void OrvCanvas::drawColorDifference(const OrvCanvas& source, OrvCanvas& target, int tolerance, uint32_t argb,
                                    float version)
{
    ViewTransform* view = viewOf(target.m_owner);
    if (!view || !source.hasTexture() || !target.bind())
        return;
    ColorDiffShader* shader = ShaderManager::getInstance()->getColorDiffShader();
    if (shader->bind()) {
        target.glDisable(GL_BLEND);
        float c[4];
        argbToRgba(argb, 1.0f, c);
        shader->setSampTex(source.texture->name());
        shader->setOriCol(c[0], c[1], c[2], c[3]);
        shader->setTolerance(ColorDiffShader::toleranceUniform(float(tolerance)));
        shader->setVer(version);
        shader->setInTexcoord(view->canvasTexcoords(), 12);
        drawSix(*shader, view->getCanvasMvp(), view->canvasVertices());
    }
    target.setModified(true);
}

void OrvCanvas::drawSelected(const OrvCanvas& source, const OrvCanvas& selectionMask, bool selectionOn,
                             const OrvRect* rect)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !source.hasTexture() || !selectionMask.hasTexture() || !bind())
        return;
    const float w = float(width()), h = float(height());
    float vertices[18], texcoords[12];
    std::copy(view->canvasVertices(), view->canvasVertices() + 18, vertices);
    std::copy(view->canvasTexcoords(), view->canvasTexcoords() + 12, texcoords);
    if (selectionOn && rect) {
        OrvRect area(std::floor(rect->left), std::floor(rect->top), std::ceil(rect->right), std::ceil(rect->bottom));
        area.unite(source.contentRect);
        ViewTransform::rectToVertices(area.left, area.top, area.right, area.bottom, vertices);
        ViewTransform::rectToTexcoords(area, float(source.width()), float(source.height()), texcoords);
    }
    SelectionShader* shader = ShaderManager::getInstance()->getSelectionShader();
    source.texture->setFilter(GL_NEAREST);
    selectionMask.texture->setFilter(GL_NEAREST);
    if (shader->bind()) {
        glDisable(GL_BLEND);
        shader->setIsSel(selectionOn);
        shader->setTex(source.texture->name());
        shader->setTexMask(selectionMask.texture->name());
        const auto bound = SelectionShader::selBoundFor(rect, w, h);
        shader->setSelBound(bound[0], bound[1], bound[2], bound[3]);
        shader->setInTexcoord(texcoords, 12);
        drawSix(*shader, view->getCanvasMvp(), vertices);
    }
    source.texture->setFilter(GL_LINEAR);
    selectionMask.texture->setFilter(GL_LINEAR);
    setModified(true);
}

void OrvCanvas::drawEllipseSelection(OrvRect& out, const DrawPoint& first, const DrawPoint& second)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !bind())
        return;
    const float w = float(width()), h = float(height());
    const OrvRect box(std::floor(std::min(first.x(), second.x())), std::floor(std::min(first.y(), second.y())),
                      std::ceil(std::max(first.x(), second.x())), std::ceil(std::max(first.y(), second.y())));
    selectionShapeRect.set(first.x(), first.y(), second.x(), second.y());
    SelectAreaShader* shader = ShaderManager::getInstance()->getSelectAreaShader();
    if (shader->bind()) {
        enableBlend(*this, kOverSrc, kOverDst);
        shader->setMvpMat(view->getCanvasMvp());
        shader->setHowDraw(5);
        shader->setMode(0);
        shader->setDist(dp2px(4));
        // The ellipse in texture space (x / W, 1 - y / H).
        const float x0 = first.x() / w, y0 = 1 - first.y() / h, x1 = second.x() / w, y1 = 1 - second.y() / h;
        const EllipseFoci foci = ellipseFoci((x0 + x1) / 2, (y0 + y1) / 2, std::fabs(x1 - x0), std::fabs(y1 - y0));
        shader->setF1Tc(foci.f1[0], foci.f1[1]);
        shader->setF2Tc(foci.f2[0], foci.f2[1]);
        shader->setEllipseDis(foci.major);
        float corners[18], vertices[12], texcoords[12];
        ViewTransform::rectToVertices(box.left, box.top, box.right, box.bottom, corners);
        for (int i = 0; i < 6; ++i) {
            vertices[i * 2] = corners[i * 3];
            vertices[i * 2 + 1] = corners[i * 3 + 1];
        }
        ViewTransform::rectToTexcoords(box, w, h, texcoords);
        shader->bindPositions(vertices, 12);
        shader->setInTexcoord(texcoords, 12);
        if (shader->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, 6);
        shader->release();
        glDisable(GL_BLEND);
    }
    out = box;
}

void OrvCanvas::drawRectSelection(OrvRect& out, const DrawPoint& first, const DrawPoint& second, float alpha)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !bind())
        return;
    const OrvRect area(std::min(first.x(), second.x()), std::min(first.y(), second.y()),
                       std::max(first.x(), second.x()), std::max(first.y(), second.y()));
    ColorShader* shader = ShaderManager::getInstance()->getColorShader();
    if (shader->bind()) {
        enableBlend(*this, kOverSrc, kOverDst);
        shader->setVColor(1, 1, 1, alpha);
        float vertices[18];
        ViewTransform::rectToVertices(area.left, area.top, area.right, area.bottom, vertices);
        drawSix(*shader, view->getCanvasMvp(), vertices);
        glDisable(GL_BLEND);
    }
    out.set(area.left - 1, area.top - 1, area.right + 1, area.bottom + 1);
}

void OrvCanvas::drawAlphaTexture(const AlphaTextureDraw& d)
{
    OrvCanvas* target = d.target;
    ViewTransform* view = target ? viewOf(target->m_owner) : nullptr;
    if (!view || !d.texture)
        return;
    if (d.add)
        enableBlend(*target, GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    else
        target->glDisable(GL_BLEND);
    if (target->bind()) {
        BlitAlpShader* shader = ShaderManager::getInstance()->getBlitAlpShader();
        if (shader->bind()) {
            shader->setSrcImg(d.texture);
            shader->setSingR(d.singleChannel);
            shader->setRevCol(d.reverseColor);
            shader->setInTexcoord(d.flipped ? view->flippedTexcoords() : view->canvasTexcoords(), 12);
            drawSix(*shader, view->getCanvasMvp(), d.vertices ? d.vertices : view->canvasVertices());
        }
    }
    enableBlend(*target, kOverSrc, kOverDst);
    target->glFlush();
    target->setModified(true);
}

void OrvCanvas::flip(OrvCanvas& scratch, bool vertical, int blitType)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !hasTexture() || !scratch.bind())
        return;
    const float w = float(width()), h = float(height());
    if (!contentRect.isEmpty())
        contentRect = mirroredRect(contentRect, w, h, vertical);
    BlitShader* shader = blitShader();
    enableBlend(*this, GL_ONE, GL_ZERO);
    copyPass(*shader, *texture, float(scratch.width()), float(scratch.height()),
             vertical ? view->flippedTexcoords() : view->mirroredTexcoords(), 0);
    glFlush();
    if (bind()) {
        enableBlend(*this, GL_ONE, GL_ZERO);
        copyPass(*shader, *scratch.texture, w, h, view->canvasTexcoords(), blitType);
    }
    glDisable(GL_BLEND);
    glFlush();
    scratch.clear();
    m_thumbnailStale = true;
}

void OrvCanvas::applyColorTransform(const ColorTransformList* transforms, ColSpaPara& parameters)
{
    if (!transforms || transforms->isEmpty())
        return;
    OrvTextureManager* cache = m_owner ? m_owner->textureManager : nullptr;
    GLuint lookup = 0;
    int firstKind = 0, laterKind = 0;
    for (int i = 0; i < transforms->size(); ++i) {
        const ColorTransformEntry& entry = transforms->at(i);
        int kindOfStep = kDefaultKind;
        lookup = 0;
        if (cache && !entry.name.isEmpty() && !entry.image.isNull()) {
            OrvTextureManager::ImageLoadRequest request;
            request.path = entry.name;
            request.image = entry.image;
            // A first load uploads on unit 0, where the caller's source
            // texture is already bound: put that binding back.
            GLint activeUnit = GL_TEXTURE0, unitZeroTexture = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
            glActiveTexture(GL_TEXTURE0);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &unitZeroTexture);
            const TextureData* data = cache->loadTextureFromImage(request);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, GLuint(unitZeroTexture));
            glActiveTexture(GLenum(activeUnit));
            if (data && data->texture && data->texture->isValid()) {
                lookup = data->texture->name();
                kindOfStep = kLookupKind;
            }
        }
        if (kindOfStep == kDefaultKind && !setMatrixStep(entry, parameters)) {
            parameters.setConnTransf(kIdentityMatrix);
            parameters.setSrcGamma(kIdentityCurve);
            parameters.setDstGamma(kIdentityCurve);
        }
        (i == 0 ? firstKind : laterKind) = kindOfStep;
    }
    parameters.setColSpaTex(lookup);
    parameters.setColTransType(firstKind, laterKind);
}
