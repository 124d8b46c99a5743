#include "OrvFrameThumb.h"

#include "CanvasParams.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "GifMakeData.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvColorSpaceManager.h"
#include "OrvGLView.h"
#include "OrvGifFrame.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

Q_LOGGING_CATEGORY(lcOrvFrameThumbViewport, "orv.legacyAnimation.viewport.engine", QtWarningMsg)

namespace {

const void* addressOf(const void* p) { return p; }

bool canvasOfSize(const OrvGifFrame* frame, int w, int h)
{
    return frame && frame->canvas && frame->canvas->getWidth() == w && frame->canvas->getHeight() == h;
}

// The frame's state as the model holds it, read under its lock. The record
// is copied only when the canvas must be drawn: a current canvas is the
// common case of every frame the strip shows.
struct FrameThumbSnapshot {
    bool hasData = false;
    bool current = false;
    GifFrameData data;
    OrvGifFrame* frame = nullptr;
    int expectedRevision = 0;
    quint64 generation = 0;
};

FrameThumbSnapshot readFrameThumbSnapshot(GifMakeData& model, int frameId, int w, int h)
{
    FrameThumbSnapshot s;
    QMutexLocker lock(&model.mutex);
    const GifFrameData* data = model.getFrameData(frameId);
    s.hasData = data != nullptr;
    s.frame = model.getFrame(frameId);
    s.expectedRevision = model.getFrameThumbRevision(frameId);
    s.current = canvasOfSize(s.frame, w, h) && s.frame->canvasRevision == s.expectedRevision;
    if (!data || !s.frame || s.current)
        return s;
    s.data = *data;
    s.generation = model.getFrameContentGeneration(frameId);
    return s;
}

} // namespace

OrvFrameThumb::OrvFrameThumb(PaintContext* context, int frameId) : m_context(context), m_frameId(frameId) {}

OrvFrameThumb::~OrvFrameThumb() { m_view = nullptr; }

QSGRenderNode::StateFlags OrvFrameThumb::changedStates() const
{
    return ViewportState | BlendState | ColorState | ScissorState;
}

void OrvFrameThumb::setViewport(float windowHeight, const QRectF& listRect, const QRectF& viewRect)
{
    m_windowHeight = windowHeight;
    m_listRect = listRect;
    m_viewRect = viewRect;
    ++m_viewportSerial;
    m_loggedSinceViewport = false;
    if (lcOrvFrameThumbViewport().isDebugEnabled())
        qCDebug(lcOrvFrameThumbViewport) << "stage=VIEWPORT_SET" << "node" << addressOf(this) << "view"
                                         << addressOf(m_view) << "frameId" << m_frameId << "viewportSerial"
                                         << m_viewportSerial << "windowHeight" << m_windowHeight << "listRect"
                                         << m_listRect << "viewRect" << m_viewRect;
}

void OrvFrameThumb::initializeGL()
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid())
        return;
    m_gl.initializeOpenGLFunctions();
    m_glReady = true;
}

void OrvFrameThumb::resize(int width, int height)
{
    if (width == 0 || height == 0 || (width == m_width && height == m_height))
        return;
    m_width = width;
    m_height = height;
}

bool OrvFrameThumb::contextUsable() const
{
    return isCurrentPaintContext(m_context) && readyPaintView() != nullptr;
}

QByteArray OrvFrameThumb::contentKey(int canvasWidth, int canvasHeight, const GifFrameData& frame, bool displayFlag,
                                     qint64 colorSpaceRevision)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(canvasWidth) << qint32(canvasHeight) << qint8(frame.bgvisible() ? 1 : 0)
        << qint8(displayFlag ? 1 : 0) << qint64(colorSpaceRevision);
    const auto& map = frame.allvislayersinfo();
    // The stored map has no order of its own; raw bytes order the ids.
    std::vector<const std::string*> ids;
    ids.reserve(map.size());
    for (const auto& entry : map)
        ids.push_back(&entry.first);
    std::sort(ids.begin(), ids.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    out << qint32(ids.size());
    for (const std::string* id : ids) {
        const VisLayerInfo& vis = map.at(*id);
        out << QByteArray(id->data(), qsizetype(id->size())) << qint8(vis.visible() ? 1 : 0) << float(vis.opacity());
    }
    return key;
}

QRectF OrvFrameThumb::fitContent(float contentWidth, float contentHeight, int canvasWidth, int canvasHeight)
{
    const float W = float(canvasWidth), H = float(canvasHeight);
    const float a = contentWidth / std::fabs(contentHeight);
    if (a > W / H) {
        const float t = H / 2 - W / (2 * a);
        return QRectF(QPointF(0, t), QPointF(W, H - t));
    }
    const float l = W / 2 - a * H / 2;
    return QRectF(QPointF(l, 0), QPointF(W - l, H));
}

void OrvFrameThumb::redraw()
{
    if (!contextUsable()) {
        m_lastRedrawResult = QStringLiteral("draft-invalid");
        return;
    }
    GifMakeData* model = m_context->gifMakeData;
    if (m_frameId < 0 || !model || m_width <= 0 || m_height <= 0) {
        m_lastRedrawResult = QStringLiteral("invalid-state");
        return;
    }
    // Thumbnails are drawn at four times the item size.
    const int W = 4 * m_width, H = 4 * m_height;
    const FrameThumbSnapshot s = readFrameThumbSnapshot(*model, m_frameId, W, H);
    if (!s.hasData) {
        m_lastRedrawResult = QStringLiteral("frame-data-missing");
        return;
    }
    OrvGifFrame* frame = s.frame;
    if (!frame) {
        m_lastRedrawResult = QStringLiteral("frame-missing");
        return;
    }
    if (s.current) {
        model->touchFrameCanvas(m_frameId);
        m_lastRedrawResult = QStringLiteral("cache-hit");
        return;
    }

    PaintParams* params = m_context->params;
    OrvColorSpaceManager* colorSpaces = OrvColorSpaceManager::get();
    const QByteArray key = contentKey(W, H, s.data, params && params->bgVisible,
                                      colorSpaces ? qint64(colorSpaces->getRevision()) : 0);
    const int source = model->findSharedCanvas(s.generation, key, m_frameId);

    if (!canvasOfSize(frame, W, H)) {
        // The model counts the canvas from its next touch; drop the old
        // count with the old canvas.
        {
            QMutexLocker lock(&model->mutex);
            model->evictFrameCanvas(frame);
        }
        Layer* canvas = Layer::create(m_context, false);
        canvas->resize(W, H, 0);
        if (OrvCanvas* pixels = canvas->getCanvas(false); pixels && pixels->texture)
            pixels->texture->setFilter(GL_NEAREST);
        frame->canvas = canvas;
        frame->canvasRevision = -1;
    }
    OrvCanvas* target = frame->canvas->getCanvas(false);

    OrvGifFrame* sourceFrame = source >= 0 ? model->getFrame(source) : nullptr;
    if (sourceFrame && canvasOfSize(sourceFrame, W, H) && target) {
        target->blitFrom(*sourceFrame->canvas->getCanvas(false), OrvIntRect(0, 0, W, H), OrvIntRect(0, 0, W, H),
                         GL_NEAREST);
        frame->canvasRevision = s.expectedRevision;
        model->touchFrameCanvas(m_frameId);
        model->rememberSharedCanvas(s.generation, key, m_frameId, s.expectedRevision);
        m_lastRedrawResult = QStringLiteral("shared-cache-hit");
        if (lcOrvFrameThumbViewport().isDebugEnabled())
            qCDebug(lcOrvFrameThumbViewport) << "stage=THUMB_REDRAW" << "result=shared-cache-hit" << "frameId"
                                             << m_frameId << "sourceFrameId" << source << "contentGeneration"
                                             << s.generation;
        return;
    }
    drawFrame(frame, s.data, W, H);
    frame->canvasRevision = s.expectedRevision;
    model->rememberSharedCanvas(s.generation, key, m_frameId, s.expectedRevision);
    model->touchFrameCanvas(m_frameId);
}

void OrvFrameThumb::drawFrame(OrvGifFrame* frame, const GifFrameData& data, int W, int H)
{
    OrvCanvas* target = frame->canvas ? frame->canvas->getCanvas(false) : nullptr;
    OrvGLView* view = readyPaintView();
    PaintParams* params = m_context->params;
    LayerManager* layers = m_context->layerManager;

    // What the frame shows: its visible layers' content, within the canvas.
    OrvRect content;
    if (params && layers) {
        const int key = params->canvasKey;
        for (const auto& entry : data.allvislayersinfo()) {
            if (!entry.second.visible() || !(entry.second.opacity() > 0))
                continue;
            LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(entry.first), false);
            if (!item || !item->layer || !layers->compositor->itemVisible(item, &data))
                continue;
            // A layer inside a group the frame hides shows nothing.
            LayerOrGroupItem* parent = item->parent;
            if (parent && !parent->isRoot() && !layers->compositor->chainVisible(parent, &data, nullptr))
                continue;
            if (const OrvCanvas* pixels = item->layer->getCanvas(false))
                content.unite(pixels->contentRect);
        }
    }
    if (view && !content.intersect(0, 0, float(view->canvasWidth), float(view->canvasHeight)))
        content = OrvRect();

    if (target)
        target->clear();
    if (content.isEmpty() || !view || !target) {
        m_lastRedrawResult = QStringLiteral("empty-content");
        return;
    }
    QElapsedTimer timer;
    timer.start();

    view->prepareFrameCompositeLayer();
    Layer* composite = view->frameCompositeLayer.get();
    OrvCanvas* composed = composite ? composite->getCanvas(false) : nullptr;
    if (composed && composite->getWidth() == view->canvasWidth && composite->getHeight() == view->canvasHeight) {
        // The frame's visibility for this render only; whatever frame the
        // parameters carried comes back after it.
        std::optional<GifFrameData> savedFrame;
        if (params->frameData)
            savedFrame = *params->frameData;
        params->setFrameData(&data);
        const bool savedRenderingFrame = params->renderingFrame;
        params->renderingFrame = true;
        view->renderFrame(composite, nullptr);
        params->renderingFrame = savedRenderingFrame;
        params->setFrameData(savedFrame ? &*savedFrame : nullptr);

        const QRectF placed = fitContent(content.right - content.left, content.bottom - content.top, W, H);
        OrvRect to(float(placed.left()), float(placed.top()), float(placed.right()), float(placed.bottom()));
        target->drawTextureRegion(*composed->texture, composed->isR8(), content, to, false, nullptr);
    }
    m_lastRedrawResult = QStringLiteral("redrawn");
    if (lcOrvFrameThumbViewport().isDebugEnabled())
        qCDebug(lcOrvFrameThumbViewport) << "stage=THUMB_REDRAW" << "result=redrawn" << "frameId" << m_frameId
                                         << "contentGeneration" << m_context->gifMakeData->getFrameContentGeneration(
                                                m_frameId)
                                         << "elapsedMs" << timer.elapsed();
}

void OrvFrameThumb::render(const RenderState*)
{
    const bool log = lcOrvFrameThumbViewport().isDebugEnabled() && !m_loggedSinceViewport;
    if (log)
        m_loggedSinceViewport = true;
    if (!contextUsable()) {
        if (log)
            qCDebug(lcOrvFrameThumbViewport) << "stage=RENDER" << "result=draft-invalid" << "node" << addressOf(this)
                                             << "view" << addressOf(m_view) << "frameId" << m_frameId
                                             << "viewportSerial" << m_viewportSerial;
        return;
    }
    if (!m_view) {
        if (log)
            qCDebug(lcOrvFrameThumbViewport) << "stage=RENDER" << "result=view-missing" << "node" << addressOf(this)
                                             << "frameId" << m_frameId << "viewportSerial" << m_viewportSerial;
        return;
    }
    GifMakeData* model = m_context->gifMakeData;
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (m_frameId < 0 || !model || !m_glReady || !gl) {
        if (log)
            qCDebug(lcOrvFrameThumbViewport) << "stage=RENDER" << "result=render-state-invalid" << "node"
                                             << addressOf(this) << "view" << addressOf(m_view) << "frameId"
                                             << m_frameId << "viewportSerial" << m_viewportSerial << "gifData"
                                             << addressOf(model) << "glInitialized" << m_glReady;
        return;
    }

    const int x = int(m_viewRect.left());
    const int y = int(m_windowHeight - m_viewRect.bottom());
    const int w = int(std::ceil(m_viewRect.width()));
    const int h = int(std::ceil(m_viewRect.height()));
    int sx = x, sw = w;
    const int L = int(m_listRect.left());
    const int R = int(m_listRect.right());
    const char* clipped = nullptr;
    if (L >= 1 && L < R) {
        if (x < L) {
            sx = L;
            sw = w + x - L;
            if (sw < 1)
                clipped = "result=clipped-left";
        } else if (R < x + w) {
            sw = R - x;
            if (sw < 1)
                clipped = "result=clipped-right";
        }
    }
    if (clipped) {
        if (log)
            qCDebug(lcOrvFrameThumbViewport) << "stage=RENDER" << clipped << "node" << addressOf(this) << "view"
                                             << addressOf(m_view) << "frameId" << m_frameId << "viewportSerial"
                                             << m_viewportSerial << "viewport" << x << y << w << h << "scissor" << sx
                                             << y << sw << h << "listRect" << m_listRect;
        return;
    }

    const void* canvasBefore = nullptr;
    int revisionBefore = -1;
    int expected = 0;
    if (log) {
        if (OrvGifFrame* f = model->getFrame(m_frameId)) {
            canvasBefore = f->canvas;
            revisionBefore = f->canvasRevision;
        }
        expected = model->getFrameThumbRevision(m_frameId);
    }
    redraw();
    OrvGifFrame* frame = model->getFrame(m_frameId);
    Layer* canvas = frame ? frame->canvas : nullptr;
    if (log)
        qCDebug(lcOrvFrameThumbViewport) << "stage=RENDER" << "result" << (canvas ? "ready" : "canvas-unavailable")
                                         << "redraw" << m_lastRedrawResult << "node" << addressOf(this) << "view"
                                         << addressOf(m_view) << "frameId" << m_frameId << "viewportSerial"
                                         << m_viewportSerial << "engineRevision" << model->revision()
                                         << "expectedThumbRevision" << expected << "cachedThumbRevisionBefore"
                                         << revisionBefore << "cachedThumbRevisionAfter"
                                         << (frame ? frame->canvasRevision : -1) << "frameExists"
                                         << (frame != nullptr) << "canvasBefore" << canvasBefore << "canvasAfter"
                                         << addressOf(canvas) << "canvasBytes" << (frame ? frame->canvasBytes : 0)
                                         << "viewport" << x << y << w << h << "scissor" << sx << y << sw << h
                                         << "listRect" << m_listRect;
    OrvCanvas* pixels = canvas ? canvas->getCanvas(false) : nullptr;
    if (!pixels)
        return;

    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
    m_gl.glEnable(GL_SCISSOR_TEST);
    m_gl.glScissor(sx, y, sw, h);
    m_gl.glViewport(x, y, w, h);
    const float W = float(pixels->width()), H = float(pixels->height());
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(0, 0, float(w), float(h), vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, W, H), W, H, texcoords);
    WarpedDraw draw;
    draw.opacity = 1.0f;
    draw.premultiplied = true; // what the thumbnail leaves transparent shows the strip
    draw.matrix = ViewTransform::pixelOrtho(float(w), float(h));
    draw.vertices = vertices;
    draw.texcoords = texcoords;
    pixels->drawCanvasWarped(draw);
    m_gl.glDisable(GL_SCISSOR_TEST);
}
