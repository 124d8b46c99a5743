#include "OrvNavigator.h"
#include "OrvTraceLog.h"

#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "SelectionShaders.h"
#include "ShaderManager.h"
#include "ViewTransform.h"
#include "common/CommonHelpers.h"

#include <QOpenGLContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRunnable>

#include <algorithm>
#include <cmath>

namespace {
double cross(const QPointF& a, const QPointF& b, const QPointF& p)
{
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}
} // namespace

OrvNavigator::OrvNavigator() : m_alive(std::make_shared<std::atomic<bool>>(true)) {}

OrvNavigator::~OrvNavigator()
{
    m_alive->store(false);
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] navigator.destroy.body"
                                << "node=" << static_cast<const void*>(this)
                                << "context=" << static_cast<const void*>(m_context)
                                << "thread=" << currentThreadId()
                                << "currentGL=" << static_cast<const void*>(QOpenGLContext::currentContext());
}

OrvNavigator::Fit OrvNavigator::fitOf(float cw, float ch, float nw, float nh)
{
    Fit f;
    if (cw <= 0 || ch <= 0 || nw <= 0 || nh <= 0)
        return f;
    if (cw / ch > nw / nh) {
        f.scale = nw / cw;
        f.offsetY = (nh - ch * nw / cw) / 2;
    } else {
        f.scale = nh / ch;
        f.offsetX = (nw - cw * nh / ch) / 2;
    }
    return f;
}

QSGRenderNode::StateFlags OrvNavigator::changedStates() const
{
    return ViewportState | BlendState | ColorState | ScissorState;
}

void OrvNavigator::setViewport(float windowHeightPx, const QRectF&, const QRectF& itemRectPx)
{
    m_windowHeight = windowHeightPx;
    m_rect = itemRectPx;
}

void OrvNavigator::initializeGL()
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid()) {
        qCInfo(lcOrvView).noquote() << "OrvNavigator::initializeGL skipped: no valid OpenGL context";
        return;
    }
    initializeOpenGLFunctions();
    m_glReady = true;
}

void OrvNavigator::resize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool OrvNavigator::viewUsable()
{
    OrvGLView* view = readyPaintView();
    if (!view)
        return false;
    if (!m_context)
        m_context = view->context;
    return isCurrentPaintContext(m_context) && m_context->viewTransform;
}

void OrvNavigator::repaint()
{
    if (!viewUsable())
        return;
    if (OrvGLView* view = readyPaintView())
        view->updateView();
}

void OrvNavigator::setBgColor(unsigned int argb)
{
    if (argb == m_bgColor)
        return;
    m_bgColor = argb;
    repaint();
}

void OrvNavigator::setOperationFrameColor(unsigned int argb)
{
    if (argb == m_frameColor)
        return;
    m_frameColor = argb;
    repaint();
}

void OrvNavigator::schedule(std::function<void()> work)
{
    QQuickWindow* window = m_item ? m_item->window() : nullptr;
    if (!window)
        return;
    auto alive = m_alive;
    window->scheduleRenderJob(QRunnable::create([alive, work] {
                                  if (alive->load())
                                      work();
                              }),
                              QQuickWindow::NoStage);
}

void OrvNavigator::setScale(float scale)
{
    schedule([this, scale] { applyScale(scale); });
}

void OrvNavigator::setRotate(int degrees)
{
    schedule([this, degrees] { applyRotate(degrees); });
}

void OrvNavigator::applyScale(float scale)
{
    if (!viewUsable())
        return;
    ViewTransform* vt = m_context->viewTransform;
    const float target = std::clamp(scale, vt->minZoom(), vt->maxZoom());
    const float current = vt->getScale();
    if (current <= 0)
        return;
    vt->scaleAround(vt->viewWidth() / 2, vt->viewHeight() / 2, target / current);
    OrvGLView* view = readyPaintView();
    view->updateView();
    // A rotation of 180 degrees is reported as -180.
    view->notifyScrollValueChanged(false, 1);
}

void OrvNavigator::applyRotate(int degrees)
{
    if (!viewUsable())
        return;
    ViewTransform* vt = m_context->viewTransform;
    const float target = float(-degrees * M_PI / 180.0);
    vt->rotateAround(target - vt->getRotation(), 0, 0);
    OrvGLView* view = readyPaintView();
    view->updateView();
    view->notifyScrollValueChanged(false, degrees > 0 ? 1 : -1);
}

void OrvNavigator::viewCornersInNode(QPointF out[4], const Fit& fit)
{
    const ViewTransform* vt = m_context->viewTransform;
    const float w = vt->viewWidth(), h = vt->viewHeight();
    const float corners[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    for (int i = 0; i < 4; ++i) {
        const OrvPoint c = vt->viewToCanvas(corners[i][0], corners[i][1]);
        out[i] = QPointF(c.x * fit.scale + fit.offsetX, c.y * fit.scale + fit.offsetY);
    }
}

void OrvNavigator::handleEvent(OrvEvent* event)
{
    const auto* touch = dynamic_cast<const OrvTouchEvent*>(event);
    if (!touch || touch->pointCount < 1)
        return;
    handlePointer(touch->action, QPointF(touch->points[0].x, touch->points[0].y));
}

void OrvNavigator::handlePointer(int action, const QPointF& point)
{
    if ((action != 0 && action != 1 && action != 2) || m_width <= 0 || m_height <= 0 || !viewUsable())
        return;
    if (action == 1)
        return;
    ViewTransform* vt = m_context->viewTransform;
    const Fit fit = fitOf(vt->canvasWidth(), vt->canvasHeight(), float(m_width), float(m_height));
    if (fit.scale <= 0)
        return;
    QPointF target = point;
    if (action == 0) {
        QPointF q[4];
        viewCornersInNode(q, fit);
        bool allNonNegative = true, allNonPositive = true;
        for (int i = 0; i < 4; ++i) {
            const double c = cross(q[i], q[(i + 1) % 4], point);
            allNonNegative = allNonNegative && c >= 0;
            allNonPositive = allNonPositive && c <= 0;
        }
        if (allNonNegative || allNonPositive) {
            m_dragOffset = (q[0] + q[2]) / 2.0 - point;
            return;
        }
        m_dragOffset = QPointF();
    } else {
        target = point + m_dragOffset;
    }
    const float cx = float((target.x() - fit.offsetX) / fit.scale);
    const float cy = float((target.y() - fit.offsetY) / fit.scale);
    const OrvPoint now = vt->canvasToView(cx, cy);
    vt->translateBy(vt->viewWidth() / 2 - now.x, vt->viewHeight() / 2 - now.y);
    OrvGLView* view = readyPaintView();
    view->updateView();
    view->notifyScrollValueChanged(true, 0);
}

void OrvNavigator::render(const RenderState*)
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid() || !m_glReady || !viewUsable() || m_width <= 0 || m_height <= 0)
        return;
    PaintParams* params = m_context->params;
    OrvCanvas* composite = params && params->mainLayer ? params->mainLayer->getCanvas(false) : nullptr;
    const ViewTransform* vt = m_context->viewTransform;
    const int x = int(m_rect.left());
    const int y = int(m_windowHeight - m_rect.bottom());
    const int w = int(std::ceil(m_rect.width()));
    const int h = int(std::ceil(m_rect.height()));
    float rgba[4];
    argbToPremultipliedRgba(m_bgColor, 1.0f, rgba);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glViewport(x, y, w, h);
    if (!composite)
        return;

    const Fit fit = fitOf(vt->canvasWidth(), vt->canvasHeight(), float(m_width), float(m_height));
    QMatrix4x4 place;
    place.translate(fit.offsetX, fit.offsetY);
    place.scale(fit.scale, fit.scale, 1);
    const QMatrix4x4 mvp = ViewTransform::pixelOrtho(float(m_width), float(m_height)) * place;
    WarpedDraw draw;
    draw.opacity = 1.0f;
    draw.blendSource = 0;
    draw.matrix = mvp;
    draw.vertices = vt->canvasVertices();
    draw.texcoords = vt->canvasTexcoords();
    draw.useBottomColor = true;
    draw.bottomColor = params->bgVisible ? params->bgColor : m_bgColor;
    draw.lightTableFactor = 1.0f;
    draw.liquifyPercent = 1.0f;
    composite->drawCanvasWarped(draw);

    // The outline of what the view shows.
    QPointF q[4];
    viewCornersInNode(q, fit);
    const float loop[12] = {float(q[0].x()), float(q[0].y()), 0, float(q[1].x()), float(q[1].y()), 0,
                            float(q[2].x()), float(q[2].y()), 0, float(q[3].x()), float(q[3].y()), 0};
    ColorShader* shader = ShaderManager::getInstance()->getColorShader();
    if (!shader || !shader->bind())
        return;
    glViewport(x, y, w, h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    argbToPremultipliedRgba(m_frameColor, 1.0f, rgba);
    shader->setVColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    shader->setUniformMatrix4(shader->mvpLocation(), ViewTransform::pixelOrtho(float(m_width), float(m_height)));
    shader->bindPositions(loop, 12);
    glLineWidth(1.5f);
    if (shader->canDraw())
        shader->glDrawArrays(GL_LINE_LOOP, 0, 4);
    glLineWidth(1.0f);
    shader->release();
}
