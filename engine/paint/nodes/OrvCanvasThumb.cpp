#include "OrvCanvasThumb.h"
#include "OrvTraceLog.h"

#include "ColorWord.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "common/CommonHelpers.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

std::atomic<OrvCanvasThumb*> OrvCanvasThumb::s_current{nullptr};

CanvasThumbLinks& OrvCanvasThumb::links()
{
    static CanvasThumbLinks instance;
    return instance;
}

OrvCanvasThumb::OrvCanvasThumb() { s_current.store(this); }

OrvCanvasThumb::~OrvCanvasThumb()
{
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] canvasThumb.destroy.body"
                                << "node=" << static_cast<const void*>(this)
                                << "context=" << static_cast<const void*>(m_context)
                                << "thread=" << currentThreadId()
                                << "currentGL=" << static_cast<const void*>(QOpenGLContext::currentContext());
    OrvCanvasThumb* expected = this;
    s_current.compare_exchange_strong(expected, nullptr);
}

QSGRenderNode::StateFlags OrvCanvasThumb::changedStates() const
{
    return ViewportState | BlendState | ColorState | ScissorState;
}

void OrvCanvasThumb::setViewport(float windowHeightPx, const QRectF&, const QRectF& itemRectPx)
{
    m_windowHeight = windowHeightPx;
    m_rect = itemRectPx;
}

void OrvCanvasThumb::initializeGL()
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid()) {
        qCInfo(lcOrvView).noquote() << "OrvCanvasThumb::initializeGL skipped: no valid OpenGL context";
        return;
    }
    m_gl.initializeOpenGLFunctions();
    m_glReady = true;
}

bool OrvCanvasThumb::viewUsable()
{
    OrvGLView* view = readyPaintView();
    if (!view)
        return false;
    if (!m_context) {
        m_context = view->context;
        if (const auto& read = links().readReferenceFlags)
            m_flags = read(m_context);
    }
    if (!isCurrentPaintContext(m_context))
        return false;
    syncCanvasSize();
    return true;
}

void OrvCanvasThumb::syncCanvasSize()
{
    if (const ViewTransform* v = m_context ? m_context->viewTransform : nullptr)
        m_transform.setCanvasSize(v->canvasWidth(), v->canvasHeight());
}

void OrvCanvasThumb::repaint()
{
    if (OrvGLView* view = readyPaintView())
        view->updateView();
}

void OrvCanvasThumb::storeFlags()
{
    if (const auto& store = links().storeReferenceFlags)
        store(m_context, m_flags);
}

void OrvCanvasThumb::resize(int width, int height)
{
    const bool first = m_transform.nodeWidth() == 0;
    if (!m_transform.setNodeSize(width, height))
        return;
    if (first)
        fitView(3);
}

void OrvCanvasThumb::fitView(int mode)
{
    if (!viewUsable())
        return;
    if (m_transform.fit(mode))
        repaint();
}

void OrvCanvasThumb::setNoColor(bool noColor)
{
    if (!viewUsable())
        return;
    m_flags.noColor = noColor;
    storeFlags();
    repaint();
}

bool OrvCanvasThumb::horiFlip()
{
    if (!viewUsable())
        return false;
    m_flags.horiFlip = !m_flags.horiFlip;
    storeFlags();
    repaint();
    return m_flags.horiFlip;
}

void OrvCanvasThumb::setBgColor(uint32_t argb)
{
    m_bgColor = argb;
    repaint();
}

void OrvCanvasThumb::setScale(float scale)
{
    m_transform.setScale(scale);
    repaint();
}

void OrvCanvasThumb::setRotate(int degrees)
{
    m_transform.setRotationDegrees(float(degrees));
    repaint();
}

bool toThumbInput(const OrvEvent* event, OrvThumbInput& in)
{
    if (!event)
        return false;
    in.action = event->action;
    if (const auto* hover = dynamic_cast<const OrvHoverEvent*>(event)) {
        in.pointCount = 1;
        in.points[0] = QPointF(hover->x, hover->y);
    } else if (const auto* wheel = dynamic_cast<const OrvWheelEvent*>(event)) {
        in.wheelDelta = wheel->delta;
    } else if (const auto* touch = dynamic_cast<const OrvTouchEvent*>(event)) {
        in.pointCount = std::clamp(touch->pointCount, 0, int(OrvTouchEvent::kMaxPoints));
        for (int i = 0; i < std::min(in.pointCount, 2); ++i)
            in.points[i] = QPointF(touch->points[i].x, touch->points[i].y);
    } else {
        return false;
    }
    return true;
}

void OrvCanvasThumb::handleEvent(OrvEvent* event)
{
    OrvThumbInput in;
    if (toThumbInput(event, in))
        handleInput(in);
}

void OrvCanvasThumb::handleInput(const OrvThumbInput& event)
{
    if (!viewUsable())
        return;
    switch (event.action) {
    case 7:
    case 8:
        m_hover = event.points[0];
        return;
    case 9:
        m_hover = QPointF(-1, -1);
        return;
    case 10:
        wheelWith(event);
        return;
    default:
        m_hover = QPointF(-1, -1);
        if (event.pointCount < 2)
            panWith(event);
        else
            pinchWith(event);
    }
}

void OrvCanvasThumb::panWith(const OrvThumbInput& event)
{
    const QPointF pointer = event.points[0];
    if (event.action == 0) {
        m_panPointer = pointer;
    } else if (event.action == 2) {
        m_transform.pan(float(pointer.x() - m_panPointer.x()), float(pointer.y() - m_panPointer.y()));
        m_panPointer = pointer;
        repaint();
    }
}

void OrvCanvasThumb::pinchWith(const OrvThumbInput& event)
{
    const QPointF a = event.points[0];
    const QPointF b = event.points[1];
    const float distance = float(std::hypot(a.x() - b.x(), a.y() - b.y()));
    const QPointF centre = (a + b) / 2.0;
    if (event.action == 0 || (event.action == 2 && m_pinchDistance <= 0.0f)) {
        m_pinchCentre = centre;
        m_pinchDistance = distance;
        return;
    }
    if (event.action != 2)
        return;
    float f = distance / m_pinchDistance;
    const float zoom = m_transform.scale();
    if ((zoom < CanvasThumbTransform::kMinZoom && f < 1.0f) || (zoom > CanvasThumbTransform::kMaxZoom && f > 1.0f))
        f = 1.0f;
    m_transform.zoomAbout(float(centre.x()), float(centre.y()), f, float(centre.x() - m_pinchCentre.x()),
                          float(centre.y() - m_pinchCentre.y()));
    m_pinchCentre = centre;
    m_pinchDistance = distance;
    repaint();
}

void OrvCanvasThumb::wheelWith(const OrvThumbInput& event)
{
    if (m_hover.x() < 0 || m_hover.y() < 0)
        return;
    const int notches = std::max(int(std::fabs(event.wheelDelta)) / 120, 1);
    const float f = float(std::pow(event.wheelDelta < 0 ? 0.9 : 1.2, notches));
    const float zoomed = m_transform.canvasZoom() * f;
    if (!(zoomed > CanvasThumbTransform::kMinZoom && zoomed < CanvasThumbTransform::kMaxZoom))
        return;
    m_transform.zoomAbout(float(m_hover.x()), float(m_hover.y()), f);
    repaint();
}

bool OrvCanvasThumb::mapToCanvasPixel(float& x, float& y)
{
    if (!(x >= 0 && y >= 0 && x < m_transform.nodeWidth() && y < m_transform.nodeHeight()))
        return false;
    // The context is borrowed: it is read only while its view is current.
    if (!isCurrentPaintContext(m_context))
        return false;
    syncCanvasSize();
    const ViewTransform* v = m_context->viewTransform;
    if (!v)
        return false;
    const QPointF canvas = m_transform.nodeToCanvas(QPointF(x, y));
    const float w = v->canvasWidth();
    const float h = v->canvasHeight();
    if (!(canvas.x() >= 0 && canvas.y() >= 0 && canvas.x() < w && canvas.y() < h))
        return false;
    // The pixel under the point; mirrored after picking it, so that the
    // left edge of a mirrored picture is the canvas's last column.
    float px = std::floor(float(canvas.x()));
    if (m_flags.horiFlip)
        px = w - 1.0f - px;
    x = px;
    y = std::floor(float(canvas.y()));
    return true;
}

void OrvCanvasThumb::render(const RenderState*)
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid() || !m_glReady || !viewUsable())
        return;
    PaintParams* params = m_context->params;
    OrvCanvas* composite = params && params->mainLayer ? params->mainLayer->getCanvas(false) : nullptr;
    const ViewTransform* v = m_context->viewTransform;
    if (!composite || !v)
        return;

    const int x = int(m_rect.left());
    const int y = int(m_windowHeight - m_rect.bottom());
    const int w = int(std::ceil(m_rect.width()));
    const int h = int(std::ceil(m_rect.height()));
    float rgba[4];
    argbToPremultipliedRgba(m_bgColor, 1.0f, rgba);
    m_gl.glEnable(GL_SCISSOR_TEST);
    m_gl.glScissor(x, y, w, h);
    m_gl.glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    m_gl.glClear(GL_COLOR_BUFFER_BIT);
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glViewport(x, y, w, h);

    const bool upInterpolation = links().upInterpolation ? links().upInterpolation() : true;
    WarpedDraw draw;
    draw.opacity = 1.0f;
    draw.blendSource = 0;
    draw.matrix = m_transform.mvp();
    draw.vertices = v->canvasVertices();
    draw.texcoords = m_flags.horiFlip ? v->mirroredTexcoords() : v->canvasTexcoords();
    draw.useBottomColor = true;
    draw.bottomColor = params->bgVisible ? params->bgColor : m_bgColor;
    draw.lightTableFactor = 1.0f;
    draw.highQuality = params->pixelCanvas || !upInterpolation;
    draw.liquifyPercent = 1.0f;
    draw.grey = m_flags.noColor;
    draw.transforms = params->colorTransforms.isEmpty() ? nullptr : &params->colorTransforms;
    composite->drawCanvasWarped(draw);
}
