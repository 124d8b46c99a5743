// Drawing of an image deformation: the deformed source into a target, and
// the handles, outline and snapping guides over the canvas.
#include "DeformImage.h"

#include "ColorWord.h"
#include "DisplayUnits.h"
#include "GLTexture.h"
#include "LayerAction.pb.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace {
// Second pass of AVERAGE: the averaged first pass copied onto the target.
constexpr int kAverageCopyPass = 6;

// The Mitchell-Netravali kernel of (B, C) as the coefficients of x^3, x^2,
// x and 1, for |x| < 1 (near) and 1 <= |x| < 2 (far).
void cubicKernel(double b, double c, float near[4], float far[4])
{
    near[0] = float((12 - 9 * b - 6 * c) / 6);
    near[1] = float((-18 + 12 * b + 6 * c) / 6);
    near[2] = 0;
    near[3] = float((6 - 2 * b) / 6);
    far[0] = float((-b - 6 * c) / 6);
    far[1] = float((6 * b + 30 * c) / 6);
    far[2] = float((-12 * b - 48 * c) / 6);
    far[3] = float((8 * b + 24 * c) / 6);
}

// (B, C) of the bicubic sample types; false for the others.
bool kernelOf(int sampleType, double& b, double& c)
{
    switch (sampleType) {
    case BICUBIC: // Mitchell-Netravali
        b = 1.0 / 3;
        c = 1.0 / 3;
        return true;
    case BICUBIC_SMOOTH: // cubic B-spline
        b = 1;
        c = 0;
        return true;
    case BICUBIC_SHARP: // Catmull-Rom
        b = 0;
        c = 0.5;
        return true;
    default:
        return false;
    }
}

void setFilterIf(GLTexture* texture, GLenum filter)
{
    if (texture && texture->isValid())
        texture->setFilter(filter);
}
} // namespace

void ImgDeformation::draw(const DeformDrawParams& p)
{
    Q_ASSERT(!context || context->isGLThread());
    buildVertices();
    ViewTransform* vt = view();
    if (!p.source || !vt)
        return;
    const bool pixelCanvas = host.isPixelCanvas && host.isPixelCanvas();
    const bool average = p.sampleType == AVERAGE && !pixelCanvas;
    const bool averagePass = average && p.target && p.averageTex && p.averageTex->isValid();

    if (p.target && p.clearTarget)
        p.target->clear();
    const GLenum sourceFilter = p.source->isValid() ? p.source->filter() : GLenum(GL_LINEAR);
    const GLenum averageFilter = p.averageTex ? p.averageTex->filter() : GLenum(GL_LINEAR);
    const bool nearest = pixelCanvas || p.sampleType == NEAREST || (p.sampleType >= BICUBIC && p.sampleType <= BICUBIC_SHARP);
    const GLenum filter = nearest ? GL_NEAREST : GL_LINEAR;
    setFilterIf(p.source, filter);
    setFilterIf(p.selMask, filter);
    setFilterIf(p.averageTex, filter);

    if (p.target) {
        if (averagePass)
            p.averageTex->bindFbo(p.width, p.height);
        else
            p.target->bindFbo(p.width, p.height);
    }
    const float zoom = vt->getScale();
    const float offs = std::min(zoom < 1 ? 0.0f : (zoom - 1) / 10, 1.0f);

    ShaderManager::BlitSwitches switches;
    switches.colorSpaceTransform = p.colorTransforms && !p.colorTransforms->isEmpty();
    switches.selectionMask = p.selMask != nullptr;
    switches.sampleType = pixelCanvas ? NEAREST : p.sampleType;
    BlitShader* shader = ShaderManager::getInstance()->getBlitShader(switches);
    if (p.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (shader->bindWithDefaults()) {
        if (switches.colorSpaceTransform)
            OrvCanvas(context).applyColorTransform(p.colorTransforms, *shader);
        shader->setUniformMatrix4(shader->mvpLocation(), mvpMatrix());
        shader->setSrcImage(p.source->name());
        shader->setSrcImgSize(float(p.source->width()), float(p.source->height()));
        shader->setOpacity(p.opacity);
        shader->setBlitType(0);
        shader->bindPositions(vertices.data(), int(vertices.size()));
        shader->setInTexcoord(texcoords.data(), int(texcoords.size()));
        shader->setUseBotColor(false);
        shader->setOneZero(0);
        shader->setSapTyp(pixelCanvas ? NEAREST : p.sampleType);
        shader->setOffs(offs);
        double b = 0, c = 0;
        if (kernelOf(p.sampleType, b, c)) {
            float caa[4], cbb[4];
            cubicKernel(b, c, caa, cbb);
            shader->setCaaCbb(caa, cbb);
        }
        shader->setUseLayerMask(p.layerMask != nullptr);
        shader->setImgPosFixed(p.imgPosFixed);
        if (p.selMask) {
            shader->setSelMask(p.selMask->name());
            shader->setReverseMask(false);
            // The program samples the selection in target pixels over this size.
            shader->setMaskImgSize(float(p.selMask->width()), float(p.selMask->height()));
        }
        if (p.layerMask) {
            shader->setLayerMask(p.layerMask->name());
            shader->setMaskImgSize(float(p.layerMask->width()), float(p.layerMask->height()));
        }
        if (shader->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 3));
    }
    shader->release();

    if (averagePass && p.target->bindFbo()) {
        ShaderManager::BlitSwitches copySwitches;
        copySwitches.sampleType = kAverageCopyPass;
        BlitShader* copy = ShaderManager::getInstance()->getBlitShader(copySwitches);
        if (copy->bindWithDefaults()) {
            copy->setUniformMatrix4(copy->mvpLocation(), vt->getCanvasMvp());
            copy->setSrcImage(p.averageTex->name());
            copy->setSrcImgSize(float(p.averageTex->width()), float(p.averageTex->height()));
            copy->setOpacity(1.0f);
            copy->setBlitType(0);
            copy->bindPositions(vt->canvasVertices(), 18);
            copy->setInTexcoord(vt->canvasTexcoords(), 12);
            copy->setUseBotColor(false);
            copy->setOneZero(0);
            copy->setSapTyp(kAverageCopyPass);
            copy->setOffs(offs);
            if (copy->canDraw())
                glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        copy->release();
    }

    if (p.blend)
        glDisable(GL_BLEND);
    if (p.target) {
        if (averagePass)
            p.averageTex->clear();
        // Clearing binds the scratch: leave the framebuffer as asked.
        if (p.unbindFbo)
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        else if (averagePass)
            p.target->bindFbo(p.width, p.height);
    }
    setFilterIf(p.source, sourceFilter);
    setFilterIf(p.selMask, sourceFilter);
    setFilterIf(p.averageTex, averageFilter);
}

void ImgDeformation::drawWithSample(const DeformDrawParams& p, bool untransformedFlag)
{
    untransformed = untransformedFlag;
    draw(p);
}

void ImgDeformation::buildHandles()
{
    handleVertices.clear();
    handleTexcoords.clear();
    handlePointIndex.clear();
    handleTexType.clear();
    static const float kCorners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static const float kUv[12] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    const float s = handleSize;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF pv = toView(*points[i]);
        const int key = handleTypes.value(i, 4);
        const float a = handleAngle(i);
        const float ca = std::cos(a), sa = std::sin(a);
        for (const auto& corner : kCorners) {
            const float ox = corner[0] * s, oy = corner[1] * s;
            handleVertices.insert(handleVertices.end(),
                                  {float(pv.x()) + ox * ca - oy * sa, float(pv.y()) + ox * sa + oy * ca, 0.0f});
            handlePointIndex.push_back(float(i));
            handleTexType.push_back(float(key == 5 ? 3 : key));
        }
        handleTexcoords.insert(handleTexcoords.end(), kUv, kUv + 12);
    }
}

void ImgDeformation::drawControls()
{
    Q_ASSERT(!context || context->isGLThread());
    ViewTransform* vt = view();
    if (!vt)
        return;
    buildHandles();
    buildOutline();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    ControllerShader* controller = ShaderManager::getInstance()->getControllerShader();
    if (controller->bind()) {
        controller->setUniformMatrix4(controller->mvpLocation(), vt->getViewPixelMvp());
        controller->setPressIndex(pickedIndex);
        controller->setScaTex(icons.value(0));
        controller->setVscaTex(icons.value(1));
        controller->setHscaTex(icons.value(2));
        controller->setRotTex(icons.value(3));
        controller->setCommonTex(icons.value(4));
        controller->setAPtIndex(handlePointIndex.data(), int(handlePointIndex.size()));
        controller->setATexType(handleTexType.data(), int(handleTexType.size()));
        controller->bindPositions(handleVertices.data(), int(handleVertices.size()));
        controller->setInTexcoord(handleTexcoords.data(), int(handleTexcoords.size()));
        controller->setIconAlp(1.0f);
        if (controller->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * points.size()));
    }
    controller->release();

    DotLineShader* dots = ShaderManager::getInstance()->getDotLineShader();
    if (dots->bind()) {
        dots->setUniformMatrix4(dots->mvpLocation(), vt->getViewPixelMvp());
        dots->bindPositions(outlineVertices.data(), int(outlineVertices.size()));
        dots->setVColor(outlineColor[0], outlineColor[1], outlineColor[2], outlineColor[3]);
        dots->setVColor2(outlineColor[0], outlineColor[1], outlineColor[2], outlineColor[3]);
        dots->setDist(dp2px(6));
        dots->setLineK(1.0f);
        glLineWidth(dp2px(1));
        if (dots->canDraw())
            drawOutline();
        glLineWidth(1);
    }
    dots->release();

    if (guideCount > 0) {
        const uint32_t color =
            host.alignGuideColor ? host.alignGuideColor() : DeformHostLinks::kDefaultGuideColor;
        float rgba[4];
        argbToPremultipliedRgba(color, 1.0f, rgba);
        if (dots->bind()) {
            dots->setUniformMatrix4(dots->mvpLocation(), vt->getViewMvp());
            dots->bindPositions(guideVertices.data(), int(guideVertices.size()));
            dots->setVColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            dots->setVColor2(rgba[0], rgba[1], rgba[2], rgba[3]);
            dots->setDist(dp2px(6));
            dots->setLineK(1.0f);
            glLineWidth(dp2px(1));
            if (dots->canDraw())
                glDrawArrays(GL_LINES, 0, GLsizei(2 * guideCount));
            glLineWidth(1);
        }
        dots->release();
    }
    glDisable(GL_BLEND);
}
