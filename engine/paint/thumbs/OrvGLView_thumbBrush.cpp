// Brush thumbnails: a sample stroke of a brush read back into an image.
#include "OrvGLView.h"

#include "BrushManager.h"
#include "BrushModel.pb.h"
#include "BrushThumbs.h"
#include "BrushWraper.h"
#include "CanvasParams.h"
#include "EngineServices.h"
#include "GLTexture.h"
#include "OrvBrushPreview.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvGLView_brushHooks.h"
#include "OrvMemBlocks.h"
#include "OrvPath.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "StrokeRenderState.h"
#include "ViewTransform.h"
#include "common/OrvRandom.h"

#include <QImage>

#include <algorithm>
#include <new>

namespace {
constexpr int kThumbW = 266;
constexpr int kThumbH = 88;
constexpr uint32_t kSampleColor = 0xffc3c3c3u;
constexpr uint32_t kSampleHollowColor = 0xff636363u;
// How far the leaf tool's sample wave swings about the strip's middle.
constexpr float kLeafAmplitude = 18.0f;

bool usesDualBrush(const Brush& brush) { return brush.usedualbrush() && brush.has_dualbrush(); }

// The brush objects' thumbnail requests reach the current view through the
// brush manager's view hooks: the request is handed to the view on its
// asynchronous-call thread, where the view is still the current one.
bool requestThumbFromCurrentView(BrushWraper* wrapper, int type, const QString& name,
                                 std::function<void(const QImage&)> deliver)
{
    const BrushViewHooks& hooks = BrushManager::viewHooks();
    if (!hooks.postToView || !hooks.isViewReady || !hooks.isViewReady())
        return false;
    hooks.postToView(0, [wrapper, type, name, deliver] {
        if (OrvGLView* view = global_paint_view.load())
            view->asyncGenBrushThumb(wrapper, type, name, deliver);
    });
    return true;
}

const bool thumbRendererInstalled = [] {
    setBrushThumbRenderer(requestThumbFromCurrentView);
    return true;
}();
} // namespace

void OrvGLView::applyBrushThumbSettings(Brush& brush)
{
    const float oldWidth = std::max(brush.width(), 1.0f);
    const float width = std::clamp(brush.maxwidth(), 1.0f, 60.0f);
    brush.set_width(width);
    brush.set_smallwidth(1.0f);
    brush.set_eraser(false);
    brush.set_tiltopened(false);
    brush.set_color(int32_t(kSampleColor));
    brush.set_hollowcolor(int32_t(kSampleHollowColor));
    if (usesDualBrush(brush)) {
        Brush* dual = brush.mutable_dualbrush();
        dual->set_eraser(false);
        dual->set_tiltopened(false);
        dual->set_color(int32_t(kSampleColor));
        dual->set_hollowcolor(int32_t(kSampleHollowColor));
        dual->set_smallwidth(1.0f);
        dual->set_width(std::clamp(dual->width() * width / oldWidth, 1.0f, std::max(brush.maxwidth(), 1.0f)));
    }
    if (brush.has_strokebrush()) {
        Brush* stroke = brush.mutable_strokebrush();
        stroke->set_eraser(false);
        stroke->set_color(int32_t(kSampleColor));
        stroke->set_hollowcolor(int32_t(kSampleHollowColor));
    }
}

QImage OrvGLView::getBrushThumbImage(const Brush& source, int brushType)
{
    PaintParams* params = context ? context->params : nullptr;
    ViewTransform* view = context ? context->viewTransform : nullptr;
    // Types 4 and 5 are the leaf tool's: the brush's leaf, filled and
    // outlined.
    if (!params || !view || brushType < 1 || brushType > 5)
        return {};
    const bool leaf = brushType >= 4;
    Brush brush = source;
    if (&source != &Brush::default_instance())
        applyBrushThumbSettings(brush);

    QImage image;
    OrvEngine::closeNewHandlerOnce();
    try {
        for (int i = 0; i < 3; ++i) {
            if (!brushThumbCanvases[i]) {
                auto canvas = std::make_shared<OrvCanvas>(context);
                if (i < 2)
                    canvas->init(nullptr, 2, false); // drawn in the preview's pixel space
                if (!canvas->resize(kThumbW, kThumbH, RGBA8))
                    throw std::bad_alloc();
                brushThumbCanvases[i] = canvas;
            }
        }
        OrvCanvas& strokeCanvas = *brushThumbCanvases[0];
        OrvCanvas& dualCanvas = *brushThumbCanvases[1];
        OrvCanvas& picture = *brushThumbCanvases[2];
        strokeCanvas.clear();
        const bool dual = !leaf && usesDualBrush(brush);
        if (dual || leaf)
            dualCanvas.clear();

        // The pen preview shares the pixel-space slot; set it for this size.
        view->previewMatrix = ViewTransform::pixelOrtho(float(kThumbW), float(kThumbH));
        ViewTransform::rectToVertices(0, 0, float(kThumbW), float(kThumbH), view->previewVertices);
        OrvPath path;
        OrvBrushPreview::fillPath(path, kThumbW, kThumbH, leaf, kLeafAmplitude);
        path.resetStrokeState(true);
        path.seed(randomInt(), brush.usetexoffset(), brush.ver());
        // A leaf is never tapered.
        path.applyPreviewTaper({brush.opentaper() && !leaf, brush.taperheadlength() / 24.0f,
                                brush.tapertaillength() / 24.0f, 1.0f / 3.0f, 1.0f / 3.0f});

        if (leaf) {
            OrvBrushPreview::drawLeaf(strokeCanvas, &dualCanvas, path, brush, params->pixelCanvas);
        } else {
            StrokeArgs args;
            args.path = &path;
            args.brush = &brush;
            const float s = std::min(brush.width(), brush.maxwidth());
            args.sizeScale = s > 44 ? 44 / s : 1;
            args.pixelCanvas = params->pixelCanvas;
            args.lineVersion = lineVersion;
            path.selectBrushState(true);
            Brush dualBrush;
            if (dual) {
                dualBrush = brush.dualbrush();
                args.fixedPressure = true;
                dualCanvas.drawStroke(args, {});
                path.selectBrushState(false);
                path.applyPreviewTaper({dualBrush.opentaper(), dualBrush.taperheadlength() / 24.0f,
                                        dualBrush.tapertaillength() / 24.0f, 1.0f / 3.0f, 1.0f / 3.0f});
                args.brush = &dualBrush;
            }
            args.fixedPressure = dual;
            strokeCanvas.drawStroke(args, {});
            path.selectBrushState(true);
        }

        // The stroke laid over a transparent picture, as the canvas shows it.
        picture.clear();
        if (!picture.texture->bindFbo(kThumbW, kThumbH))
            throw std::bad_alloc();
        glViewport(0, 0, kThumbW, kThumbH);
        StrokeBufferDraw draw;
        draw.dualCanvas = dual || leaf ? &dualCanvas : nullptr;
        draw.leafLine = leaf;
        draw.brush = &brush;
        draw.color = uint32_t(brush.color());
        draw.opacity = brush.alpha();
        draw.lineVersion = brush.ver();
        draw.pixelCanvas = params->pixelCanvas;
        draw.path = &path;
        draw.matrix = view->previewMatrix;
        draw.vertices = view->previewVertices;
        draw.texcoords = view->canvasTexcoords();
        strokeCanvas.drawStrokeBuffer(draw);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        const int64_t size = int64_t(kThumbW) * kThumbH * 4;
        void* block = OrvMemBlocks::getOne(size);
        if (block && picture.getTextureData(block, size, 0, 0, kThumbW, kThumbH))
            image = QImage(static_cast<const uchar*>(block), kThumbW, kThumbH, kThumbW * 4,
                           QImage::Format_RGBA8888_Premultiplied)
                        .mirrored(false, true);
        if (block)
            OrvMemBlocks::putBack(block);
    } catch (const std::bad_alloc&) {
        qCInfo(lcOrvView) << "getBrushThumbImage exception";
        image = QImage();
    }
    OrvEngine::resetNewHandler();
    return image;
}

void OrvGLView::asyncGenBrushThumb(BrushWraper* wrapper, int type, const QString& key,
                                   std::function<void(const QImage&)> callback)
{
    if (!isReadyAndInited())
        return;
    queueEvent([this, wrapper, type, key, callback] {
        BrushLibrary* library = brushLibrary();
        const Brush* current = library ? library->brushOf(wrapper) : nullptr;
        if (!current)
            return;
        auto copy = std::make_shared<Brush>(*current);
        // Drawn as the type's tool draws it. Only the engine's own brush
        // objects carry per-type values; a host's stand-in stays opaque.
        if (orv::view::engineBrushManager())
            wrapper->applyTypeValuesTo(*copy, type);
        int found = -1;
        for (int i = 0; i < brushThumbRequests.size() && found < 0; ++i) {
            if (brushThumbRequests[i].key == key)
                found = i;
        }
        if (found >= 0) {
            BrushThumbRequest request = brushThumbRequests.takeAt(found);
            request.callbacks.append(callback);
            request.brush = copy;
            request.type = type;
            brushThumbRequests.prepend(request);
            qCInfo(lcOrvView).noquote() << "asyncGenBrushThumb 1" << QString::fromStdString(copy->name());
        } else {
            brushThumbRequests.append({key, type, copy, {callback}});
            qCInfo(lcOrvView).noquote() << "asyncGenBrushThumb 0" << QString::fromStdString(copy->name());
        }
        handleBrushThumbJobs();
    }, QStringLiteral("asyncGenBrushThumb"), false);
}

void OrvGLView::handleBrushThumbJobs()
{
    if (!isReadyAndInited() || brushThumbBusy)
        return;
    brushThumbBusy = true;
    delay(pointerDown ? 200 : 50, [this] {
        queueEvent([this] { runBrushThumbJob(); }, QStringLiteral("handleBrushThumbJobs"), false);
    });
}

void OrvGLView::runBrushThumbJob()
{
    if (brushThumbRequests.isEmpty() || !isReadyAndInited()) {
        brushThumbBusy = false;
        return;
    }
    const BrushThumbRequest request = brushThumbRequests.takeFirst();
    qCInfo(lcOrvView).noquote() << "getBrushThumbImage" << QString::fromStdString(request.brush->name());
    const QImage image = getBrushThumbImage(*request.brush, request.type);
    const QList<std::function<void(const QImage&)>> callbacks = request.callbacks;
    postEvent([callbacks, image] {
        for (const auto& callback : callbacks)
            callback(image);
    });
    brushThumbBusy = false;
    handleBrushThumbJobs();
}
