// The gradient tool's GPU side: its canvases, the gradient rendered into the
// preview canvas, and the editing overlay (line band, ctrl point markers,
// confirm button).
#include "GradientModule.h"

#include "AssertsManager.h"
#include "ColorWord.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvLog.h"
#include "OrvViewLog.h"
#include "OverlayShaders.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "SelectionShaders.h"
#include "ShaderManager.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBandHalfWidth = 10.0f; // view pixels
const float kUnitQuad[8] = {-1, -1, 1, -1, 1, 1, -1, 1};

// The framebuffer and viewport of the caller, put back when a draw into a
// canvas of ours is done.
struct KeepTarget {
    explicit KeepTarget(QOpenGLExtraFunctions& f) : gl(f)
    {
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        gl.glGetIntegerv(GL_VIEWPORT, viewport);
    }
    ~KeepTarget()
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    QOpenGLExtraFunctions& gl;
    GLint framebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
};

} // namespace

GradientModule::GradientModule(PaintContext* context) : paintContext(context)
{
    ctrlSize = dp2px(16);
    okSize = dp2px(16);
    hitRadius = dp2px(20);
    tapSlop = dp2px(6);
    m_gl = context && QOpenGLContext::currentContext();
    if (!m_gl)
        return;
    initializeOpenGLFunctions();
    const QImage icon = AssertsManager::getInstance()->readImage(QStringLiteral("drawable/ok.png"), 0, 0);
    okIcon = std::make_unique<GLTexture>(context);
    if (icon.isNull() || !okIcon->loadImage(icon, false)) {
        OrvLog("engine/paint/tools/GradientModule", __LINE__, QStringLiteral("confirm icon not loaded"));
        okIcon.reset();
    }
}

GradientModule::~GradientModule() = default;

bool GradientModule::glReady() const
{
    return m_gl && paintContext && paintContext->params && QOpenGLContext::currentContext();
}

OrvCanvas* GradientModule::ensureCanvas(std::unique_ptr<OrvCanvas>& canvas, int format)
{
    if (!glReady() || !paintContext->viewTransform)
        return nullptr;
    const int w = int(paintContext->params->canvasWidth), h = int(paintContext->params->canvasHeight);
    if (w <= 0 || h <= 0)
        return nullptr;
    if (!canvas)
        canvas = std::make_unique<OrvCanvas>(paintContext);
    if (!canvas->resize(w, h, format))
        return nullptr;
    return canvas.get();
}

OrvCanvas* GradientModule::previewCanvas() { return ensureCanvas(m_preview, RGBA8); }

OrvCanvas* GradientModule::potMaskCanvas() { return ensureCanvas(m_potMask, R8); }

void GradientModule::fill(OrvCanvas* target)
{
    OrvCanvas* into = target ? target : previewCanvas();
    const bool drawable = into && into->hasTexture() && into->texture;
    const int w = drawable ? into->width() : 0, h = drawable ? into->height() : 0;
    if (ctrlPts.size() < 2) {
        area = OrvRect();
        lastArea = OrvRect();
        if (drawable) {
            KeepTarget keep(*this);
            into->texture->bindFbo();
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else {
        sortCtrlPts();
        maskType = 0;
        area = OrvRect(0, 0, float(w), float(h));
        RenderAssist* assist = paintContext && paintContext->params
            ? paintContext->params->assists.value(paintContext->params->canvasKey)
            : nullptr;
        const auto limit = [this](const OrvRect& by) {
            if (!area.intersect(by))
                area = OrvRect();
        };
        if (assist && !assist->selectionBounds.isEmpty()) {
            maskType += 1;
            limit(assist->selectionBounds);
        }
        if (potMode) {
            maskType += 2;
            limit(potRect);
        }
        lastArea = area;
        if (drawable)
            drawFill(*into, w, h);
    }
    lastArea.unite(pendingRefresh);
    pendingRefresh = OrvRect();
    repaint(&lastArea);
}

void GradientModule::drawFill(OrvCanvas& target, int w, int h)
{
    KeepTarget keep(*this);
    target.texture->bindFbo();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    if (area.isEmpty())
        return;
    GradientFillShader* shader = ShaderManager::getInstance()->getGradientFillShader();
    if (!shader || !shader->canDraw() || !shader->bind())
        return;
    // A recorded gradient may hold more stops than the program takes: the
    // first stops and the other end point are kept.
    const size_t n = std::min(ctrlPts.size(), size_t(GradientFillShader::kMaxCtrls));
    std::vector<float> percents(n), colors(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const CtrlPt& p = i + 1 == n ? ctrlPts.back() : ctrlPts[i];
        percents[i] = p.percent;
        argbToPremultipliedRgba(p.color, p.alpha, &colors[i * 4]);
    }
    // Mask textures: the pot region on unit 0, the selection on unit 1.
    RenderAssist* assist = paintContext->params->assists.value(paintContext->params->canvasKey);
    shader->setMaskType(maskType);
    if (maskType & 2) {
        OrvCanvas* pot = potMaskCanvas();
        shader->setPotMask(pot && pot->texture ? pot->texture->name() : 0);
    }
    if (maskType & 1) {
        OrvCanvas* selection = assist ? assist->selectionCanvas : nullptr;
        shader->setSelectionMask(selection && selection->texture ? selection->texture->name() : 0);
    }
    if (paintContext->viewTransform)
        shader->setUniformMatrix4(shader->mvpLocation(), paintContext->viewTransform->getCanvasMvp());
    shader->setType(fillType);
    shader->setS(ctrlPts.front().pos.x, ctrlPts.front().pos.y);
    shader->setE(ctrlPts.back().pos.x, ctrlPts.back().pos.y);
    shader->setCtrls(percents.data(), colors.data(), int(n));
    shader->setCanvas(float(w), float(h));
    shader->setOpacity(alpha);
    shader->setNeedAA(antiAlias);
    shader->bindPositions(kUnitQuad, 8);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    shader->release();
}

void GradientModule::draw()
{
    if (ctrlPts.size() < 2 || !glReady() || !paintContext->viewTransform)
        return;
    const ViewTransform& vt = *paintContext->viewTransform;
    const OrvPoint s = toView(ctrlPts.front().pos), e = toView(ctrlPts.back().pos);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // (e - s, 0) x (0, 0, -1): the line's normal in the view.
    float nx = -(e.y - s.y), ny = e.x - s.x;
    const float len = std::hypot(nx, ny);
    if (len > 0) {
        nx /= len;
        ny /= len;
    } else {
        nx = 0;
        ny = 1;
    }
    const float k = kBandHalfWidth;
    const float band[12] = {s.x - k * nx, s.y - k * ny, 0, e.x - k * nx, e.y - k * ny, 0,
                            e.x + k * nx, e.y + k * ny, 0, s.x + k * nx, s.y + k * ny, 0};
    if (ColorShader* color = ShaderManager::getInstance()->getColorShader(); color && color->bind()) {
        color->setUniformMatrix4(color->mvpLocation(), vt.getViewPixelMvp());
        color->bindPositions(band, 12);
        if (color->canDraw()) {
            color->setVColor(1, 1, 1, 1);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            color->setVColor(0, 0, 0, 1);
            glDrawArrays(GL_LINE_LOOP, 0, 4);
        }
        color->release();
    }

    GradientEditShader* edit = ShaderManager::getInstance()->getGradientEditShader();
    if (edit && edit->canDraw() && edit->bind()) {
        edit->setUniformMatrix4(edit->mvpLocation(), vt.getViewPixelMvp());
        edit->bindPositions(kUnitQuad, 8);
        std::vector<float> instances;
        instances.reserve(ctrlPts.size() * 6);
        for (const CtrlPt& p : ctrlPts) {
            const OrvPoint v = toView(p.pos);
            float rgba[4];
            // The marker shows the colour; the opacity only shapes the gradient.
            argbToPremultipliedRgba(p.color, 1.0f, rgba);
            instances.insert(instances.end(), {v.x, v.y, rgba[0], rgba[1], rgba[2], rgba[3]});
        }
        edit->setSize(ctrlSize);
        edit->setType(1);
        edit->setInstances(instances.data(), int(ctrlPts.size()));
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, GLsizei(ctrlPts.size()));
        if (okIcon) {
            const OrvPoint ok = okPos();
            const float button[6] = {ok.x, ok.y, 0, 0, 0, 0};
            edit->setType(2);
            edit->setSize(okSize);
            edit->setIcon(okIcon->name());
            edit->setInstances(button, 1);
            glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, 1);
        }
        edit->release();
    }
    glDisable(GL_BLEND);
}
