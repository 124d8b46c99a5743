#include "OrvBrushPreview.h"
#include "OrvTraceLog.h"

#include "CanvasDrawing.h"
#include "CompositionShaders.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvCanvasSalix.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "common/CommonHelpers.h"
#include "common/OrvRandom.h"

#include "BrushModel.pb.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

std::atomic<OrvBrushPreview*> OrvBrushPreview::s_current{nullptr};

namespace {

bool hasDualBrush(const Brush& brush)
{
    return brush.usedualbrush() && brush.has_dualbrush() && &brush != &Brush::default_instance();
}

PreviewBrush engineBrush(PaintContext* context)
{
    PaintEngine* engine = PaintEngine::existingInstance();
    if (!engine || !context || !context->params)
        return {};
    return PreviewBrush{engine->getBrush(context->params->getCanvasKey(), -1), 0, 0};
}

// Logs how long a redraw took once it got past its checks.
struct ElapsedLine {
    QElapsedTimer timer;
    ElapsedLine() { timer.start(); }
    ~ElapsedLine() { qCInfo(lcOrvView).noquote() << "OrvBrushPreview::redrawThumb elapsed" << timer.elapsed(); }
};
} // namespace

BrushPreviewLinks& OrvBrushPreview::links()
{
    static BrushPreviewLinks instance;
    return instance;
}

OrvBrushPreview::OrvBrushPreview()
{
    s_current.store(this);
    path.seed(randomInt(), false, 0);
    qCInfo(lcOrvView).noquote() << "OrvBrushPreview::OrvBrushPreview";
}

OrvBrushPreview::~OrvBrushPreview()
{
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] brushPreview.destroy.begin"
                                << "node=" << static_cast<const void*>(this)
                                << "context=" << static_cast<const void*>(context.load())
                                << "canvas=" << static_cast<const void*>(strokeCanvas)
                                << "canvas2=" << static_cast<const void*>(secondCanvas)
                                << "thread=" << currentThreadId()
                                << "currentGL=" << static_cast<const void*>(QOpenGLContext::currentContext());
    OrvBrushPreview* expected = this;
    s_current.compare_exchange_strong(expected, nullptr);
    delete strokeCanvas;
    strokeCanvas = nullptr;
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] brushPreview.canvas.destroyed"
                                << "node=" << static_cast<const void*>(this);
    delete secondCanvas;
    secondCanvas = nullptr;
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] brushPreview.canvas2.destroyed"
                                << "node=" << static_cast<const void*>(this);
    path.reset();
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] brushPreview.destroy.bodyEnd"
                                << "node=" << static_cast<const void*>(this);
    qCInfo(lcOrvView).noquote() << "OrvBrushPreview::~OrvBrushPreview";
}

OrvGLView* OrvBrushPreview::usableView()
{
    OrvGLView* view = global_paint_view.load();
    return view && view->isReadyAndInited() ? view : nullptr;
}

QSGRenderNode::StateFlags OrvBrushPreview::changedStates() const { return ViewportState | BlendState; }

void OrvBrushPreview::setViewport(float windowHeightPx, const QRectF&, const QRectF& itemRectPx)
{
    windowHeight = windowHeightPx;
    rect = itemRectPx;
}

void OrvBrushPreview::initializeGL()
{
    if (!QOpenGLContext::currentContext())
        return; // a later call, with the render context current, succeeds
    gl.initializeOpenGLFunctions();
    glReady = true;
}

QSize OrvBrushPreview::previewSizeFor(const QRectF& r)
{
    return QSize(int(std::ceil(r.width()) + 1), int(std::ceil(r.height()) + 1));
}

float OrvBrushPreview::sizeScaleFor(const Brush& brush, int previewHeight)
{
    const float s = std::min(brush.maxwidth(), brush.width());
    const float l = 0.35f * float(previewHeight);
    return s > l ? l / s : 1.0f;
}

void OrvBrushPreview::fillPath(OrvPath& p, int w, int h, bool leaf, float leafAmplitude)
{
    const float m = 0.1f * float(w);
    const float r = float(w) - 2.0f * m;
    const float c = 0.5f * float(h);
    const float leafA = leafAmplitude > 0.0f ? leafAmplitude : float(w) * 12.0f / float(std::max(h, 1));
    const float a = leaf ? leafA : std::min(0.1f * r, 0.16f * float(h));
    constexpr int last = kSamples - 1;
    struct Sample {
        float x, y, pressure, tilt;
    };
    const auto sample = [&](int i) {
        Sample s;
        s.x = float(i) / last * r + m;
        if (leaf) {
            s.y = c + a * float(std::sin(2.0 * M_PI * (1.16 * i / last - 0.08)));
            s.pressure = i < 20 ? float(4 * i + 20) : i <= 40 ? 100.0f : float(4 * (60 - i) + 20);
            s.tilt = 0.0f;
        } else {
            s.y = c + a * float(std::sin(2.0 * M_PI * i / last));
            const float d = float(std::min(i, last - i));
            const float s1 = std::min(d / 20.0f, 1.0f);
            const float s2 = std::min(d / 29.0f, 1.0f);
            s.pressure = 20.0f + 80.0f * s1 * s1 * (3.0f - 2.0f * s1);
            s.tilt = 90.0f * s2 * s2 * (3.0f - 2.0f * s2);
        }
        return s;
    };
    Sample previous = sample(0);
    p.setStartPoint(previous.x, previous.y, previous.pressure, 0.0f, 1, previous.tilt, -1.0f);
    for (int i = 1; i < kSamples; ++i) {
        const Sample s = sample(i);
        const float midX = (previous.x + s.x) / 2.0f;
        const float midY = (previous.y + s.y) / 2.0f;
        if (i == 1) {
            p.addPoint(midX, midY, 0.0f, OrvGLView::kLineVersion, s.pressure, s.tilt, -1.0f);
        } else {
            PathCurvePoint curve;
            curve.controlX = previous.x;
            curve.controlY = previous.y;
            curve.endX = midX;
            curve.endY = midY;
            curve.pressure = s.pressure;
            curve.mode = OrvGLView::kLineVersion;
            curve.tilt = s.tilt;
            p.addCurvePoint(curve);
        }
        previous = s;
    }
    p.addPoint(previous.x, previous.y, 0.0f, OrvGLView::kLineVersion, previous.pressure, previous.tilt, -1.0f);
}

void OrvBrushPreview::setPixelSpace()
{
    PaintContext* owner = context.load();
    ViewTransform* v = owner ? owner->viewTransform : nullptr;
    if (!v)
        return;
    v->previewMatrix = ViewTransform::pixelOrtho(float(previewSize.width()), float(previewSize.height()));
    ViewTransform::rectToVertices(0, 0, float(previewSize.width()), float(previewSize.height()), v->previewVertices);
}

void OrvBrushPreview::buildPath()
{
    OrvGLView* view = current() == this ? usableView() : nullptr;
    if (!view || !view->context)
        return;
    context = view->context;
    const QSize size = previewSizeFor(rect);
    const bool leaf = view->currentToolId == TOOL_ID_Leaf;
    if (size == previewSize && leaf == leafLayout)
        return;
    previewSize = size;
    leafLayout = leaf;
    setPixelSpace();
    path.reset();
    fillPath(path, size.width(), size.height(), leaf);
}

void OrvBrushPreview::resize(int width, int height)
{
    if (width == 0 || height == 0 || QSize(width, height) == requestedSize)
        return;
    requestedSize = QSize(width, height);
    buildPath();
    redrawThumb();
}

void OrvBrushPreview::requestUpdate()
{
    OrvBrushPreview* node = current();
    OrvGLView* view = usableView();
    if (!node || !view || !isCurrentPaintContext(node->context.load()))
        return;
    if (currentThreadId() == view->renderThreadId()) {
        node->updateOnRenderThread();
        return;
    }
    view->queueEventUnique([] {
        // The node may be gone by the time the job runs.
        OrvBrushPreview* target = current();
        if (target && usableView() && isCurrentPaintContext(target->context.load()))
            target->updateOnRenderThread();
    }, QStringLiteral("OrvBrushPreview::requestUpdate"), false);
}

void OrvBrushPreview::updateOnRenderThread()
{
    const int64_t now = links().nowMs ? links().nowMs() : QDateTime::currentMSecsSinceEpoch();
    if (now - lastRedrawMs.load() < kRedrawIntervalMs)
        return;
    buildPath();
    const bool drew = redrawThumb();
    lastRedrawMs = now;
    if (drew) {
        if (OrvGLView* view = usableView())
            view->updateView();
    }
}

bool OrvBrushPreview::prepareCanvases()
{
    const int w = previewSize.width();
    const int h = previewSize.height();
    if (strokeCanvas && (strokeCanvas->width() != w || strokeCanvas->height() != h)) {
        delete strokeCanvas;
        delete secondCanvas;
        strokeCanvas = secondCanvas = nullptr;
    }
    for (OrvCanvas** canvas : {&strokeCanvas, &secondCanvas}) {
        if (!*canvas) {
            *canvas = new OrvCanvas(context.load());
            (*canvas)->init(nullptr, 2, false);
            if (!(*canvas)->resize(w, h, RGBA8))
                return false;
        }
        // New textures start undefined, so a fresh canvas is cleared too.
        (*canvas)->clear();
    }
    return true;
}

bool OrvBrushPreview::redrawThumb()
{
    OrvGLView* view = current() == this ? usableView() : nullptr;
    if (!view || !view->context || previewSize.width() <= 0 || previewSize.height() <= 0)
        return false;
    PaintContext* owner = view->context;
    context = owner;
    ElapsedLine elapsed;
    setPixelSpace();
    const PreviewBrush source = links().lastSetBrush ? links().lastSetBrush() : engineBrush(owner);
    if (!source.brush) {
        qCInfo(lcOrvView).noquote() << "OrvBrushPreview::redrawThumb lastsetBrush is null";
        return false;
    }
    const Brush& brush = *source.brush;
    const uint32_t color = uint32_t(brush.color());
    // A resized preview or a switch to or from the leaf layout redraws even
    // with the same brush: the canvases no longer fit the path.
    const bool leaf = view->currentToolId == TOOL_ID_Leaf;
    const bool fits = strokeCanvas && strokeCanvas->width() == previewSize.width()
        && strokeCanvas->height() == previewSize.height() && m_drawnLeaf == leaf;
    if (fits && lastBrush == &brush && lastBrushChangeMs == source.changedMs && lastColor == color) {
        qCInfo(lcOrvView).noquote() << "OrvBrushPreview::redrawThumb not changed";
        return false;
    }
    lastBrush = &brush;
    lastBrushChangeMs = source.changedMs;
    lastColor = color;
    if (!prepareCanvases())
        return false;

    path.resetStrokeState(true);
    path.seed(randomInt(), brush.usetexoffset(), brush.ver());
    path.applyPreviewTaper({brush.opentaper(), brush.taperheadlength() / 24.0f, brush.tapertaillength() / 24.0f,
                            1.0f / 3.0f, 1.0f / 3.0f});
    drawStrokes(brush, leaf, owner->params && owner->params->pixelCanvas);
    m_drawnLeaf = leaf;
    return true;
}

void OrvBrushPreview::drawLeaf(OrvCanvas& target, OrvCanvas* outlineCanvas, OrvPath& leafPath, const Brush& brush,
                               bool pixelCanvas)
{
    const Brush* outline = brush.has_strokebrush() && &brush != &Brush::default_instance()
        ? &brush.strokebrush()
        : (links().managerStrokeBrush ? links().managerStrokeBrush() : nullptr);
    // The outline is drawn at the brush's stroke width; a copy keeps the
    // user's brush record as it is.
    Brush outlineCopy;
    if (outline) {
        outlineCopy = *outline;
        outlineCopy.set_width(brush.strokewidth());
    }
    SalixLeafParams leafParams;
    leafParams.lineType = kSalixLeafSolid;
    leafParams.brush = &brush;
    leafParams.path = &leafPath;
    leafParams.strokeBrush = outline ? &outlineCopy : nullptr;
    leafParams.outlineCanvas = outlineCanvas;
    leafParams.closed = true;
    leafParams.lineVersion = OrvGLView::kLineVersion;
    leafParams.fill = true;
    leafParams.outlineSizeScale = 1.0f / (brush.strokewidth() / 100.0f + 1.0f);
    leafParams.pixelCanvas = pixelCanvas;
    target.drawMirroredStroke(leafParams, {});
}

void OrvBrushPreview::drawStrokes(const Brush& brush, bool leaf, bool pixelCanvas)
{
    if (leaf) {
        drawLeaf(*strokeCanvas, secondCanvas, path, brush, pixelCanvas);
        return;
    }
    StrokeArgs args;
    args.path = &path;
    args.brush = &brush;
    args.sizeScale = sizeScaleFor(brush, previewSize.height());
    args.pixelCanvas = pixelCanvas;
    args.liquifyVersion = 0;
    args.lineVersion = OrvGLView::kLineVersion;
    path.selectBrushState(true);
    if (hasDualBrush(brush)) {
        Brush dual = brush.dualbrush();
        dual.set_color(brush.color());
        dual.set_hollowcolor(brush.hollowcolor());
        args.fixedPressure = true;
        secondCanvas->drawStroke(args, {});
        path.selectBrushState(false);
        path.applyPreviewTaper({dual.opentaper(), dual.taperheadlength() / 24.0f, dual.tapertaillength() / 24.0f,
                                1.0f / 3.0f, 1.0f / 3.0f});
        args.brush = &dual;
        strokeCanvas->drawStroke(args, {});
        path.selectBrushState(true);
        return;
    }
    args.fixedPressure = false;
    strokeCanvas->drawStroke(args, {});
}

void OrvBrushPreview::render(const RenderState*)
{
    if (!glReady || current() != this || !usableView() || !strokeCanvas)
        return;
    buildPath();
    PaintContext* owner = context.load();
    ViewTransform* v = owner ? owner->viewTransform : nullptr;
    if (!v)
        return;
    // Other small canvases of the view share the pixel-space slot.
    setPixelSpace();
    const int w = previewSize.width();
    const int h = previewSize.height();
    gl.glViewport(int(rect.left()), int(windowHeight - rect.bottom()), w, h);
    gl.glDisable(GL_BLEND);
    if (BgShader* background = ShaderManager::getInstance()->getBgShader(); background->bind()) {
        const float transparent[4] = {0, 0, 0, 0};
        background->setColor(transparent);
        background->setBgVisible(false);
        background->setUnitSize(float(h) / 5.0f);
        background->setType(1);
        canvas_drawing::drawSix(*background, v->previewMatrix, v->previewVertices);
    }

    OrvGLView* view = usableView();
    const PreviewBrush source = links().lastSetBrush ? links().lastSetBrush() : engineBrush(owner);
    if (!view || !source.brush || !strokeCanvas)
        return;
    const Brush& brush = *source.brush;
    const int tool = view->currentToolId;
    const bool withSecond = (tool != TOOL_ID_Tumo && hasDualBrush(brush)) || tool == TOOL_ID_Leaf;
    StrokeBufferDraw draw;
    draw.dualCanvas = withSecond ? secondCanvas : nullptr;
    draw.brush = &brush;
    draw.color = uint32_t(brush.color());
    draw.opacity = brush.alpha();
    draw.lineVersion = brush.ver();
    draw.eraser = brush.eraser();
    draw.leafLine = tool == TOOL_ID_Leaf;
    draw.pixelCanvas = owner->params && owner->params->pixelCanvas;
    draw.path = &path;
    draw.matrix = v->previewMatrix;
    draw.vertices = v->previewVertices;
    draw.texcoords = v->canvasTexcoords();
    strokeCanvas->drawStrokeBuffer(draw);
}
