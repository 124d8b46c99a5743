// Layer thumbnails, item and legacy frame bitmaps, and read-backs of canvas
// regions into images.
#include "OrvGLView.h"

#include "AnimController.h"
#include "CanvasDrawing.h"
#include "CompositionShaders.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PooledBuffer.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr int kLayerThumbSize = 280;

// Reads the GL rect (rows bottom-up) into a top-down image when mirrored.
QImage readCanvas(OrvCanvas& canvas, int x, int y, int width, int height, bool mirror, QImage::Format format)
{
    const int64_t size = int64_t(width) * height * 4;
    PooledBuffer block(size);
    if (!block.data() || !canvas.getTextureData(block.data(), size, x, y, width, height))
        return {};
    QImage wrapped(reinterpret_cast<const uchar*>(block.data()), width, height, width * 4, format);
    return mirror ? wrapped.mirrored(false, true) : wrapped.copy();
}

OrvRect layersContent(LayerManager& manager, LayerOrGroupItem* item)
{
    OrvRect bounds;
    manager.preorderTraversal(item, [&](LayerOrGroupItem* node) {
        if (OrvCanvas* canvas = node->getLayerCanvas(false))
            bounds.unite(canvas->contentRect);
        return true;
    }, true);
    return bounds;
}
} // namespace

QRectF OrvGLView::layerThumbRect(float w, float h)
{
    if (!(w > 0) || !(h > 0))
        return {};
    const float half = kLayerThumbSize / 2.0f;
    const float r = w / h;
    if (r <= 1)
        return QRectF(half - half * r, 0, 2 * half * r, kLayerThumbSize);
    return QRectF(0, half - half / r, kLayerThumbSize, 2 * half / r);
}

// The frame composite layer at the canvas size; null when it cannot be sized.
static Layer* frameTarget(OrvGLView& view)
{
    view.prepareFrameCompositeLayer();
    Layer* target = view.frameCompositeLayer.get();
    if (target->getWidth() != view.canvasWidth || target->getHeight() != view.canvasHeight)
        return nullptr;
    return target;
}

// Hides the background for one render: the render pass copies the draft's
// own switch into the paint parameters, so both are set and put back.
class BackgroundHidden {
public:
    BackgroundHidden(OrvGLView& view, bool hide)
        : m_params(view.context->params)
        , m_draft(view.draftSettings ? &*view.draftSettings : nullptr)
        , m_savedVisible(m_params->bgVisible)
        , m_savedHide(m_draft && m_draft->bgIsHide)
    {
        if (!hide)
            return;
        m_params->bgVisible = false;
        if (m_draft)
            m_draft->bgIsHide = true;
    }
    ~BackgroundHidden()
    {
        m_params->bgVisible = m_savedVisible;
        if (m_draft)
            m_draft->bgIsHide = m_savedHide;
    }
    BackgroundHidden(const BackgroundHidden&) = delete;
    BackgroundHidden& operator=(const BackgroundHidden&) = delete;

private:
    PaintParams* m_params;
    OrvGLView::DraftSettings* m_draft;
    bool m_savedVisible;
    bool m_savedHide;
};

// Composes the items alone into the frame composite layer; restores every
// paint parameter it touched. Null when the view cannot render.
static Layer* composeItemsAlone(OrvGLView& view, const QList<LayerOrGroupItem*>& items, bool hideBackground)
{
    PaintParams* params = view.context->params;
    Layer* target = frameTarget(view);
    if (!target)
        return nullptr;
    RenderAssist* assist = view.getRenderAssist(params->canvasKey);
    const int savedMode = assist->mode;
    if (savedMode == RenderAssist::ModeShapeEditing)
        assist->mode = RenderAssist::ModeNormal;
    const BackgroundHidden background(view, hideBackground);
    // Frame mode would compose the shown frame's tree instead of the items.
    const bool savedKeepLists = params->keepCallerLists;
    params->keepCallerLists = true;
    params->itemsOnly = true;
    params->itemsOnlyList = items;
    QMap<int, QList<LayerOrGroupItem*>> table;
    table.insert(params->canvasKey, items);
    view.renderFrame(target, &table);
    params->itemsOnly = false;
    params->itemsOnlyList.clear();
    params->keepCallerLists = savedKeepLists;
    assist->mode = savedMode;
    return target;
}

// The whole tree with the frame's visibility into the frame composite layer.
static Layer* composeFrame(OrvGLView& view, const GifFrameData* frame, bool hideBackground, bool animationFrame)
{
    PaintParams* params = view.context->params;
    Layer* target = frameTarget(view);
    if (!target)
        return nullptr;
    const BackgroundHidden background(view, hideBackground);
    params->setFrameData(frame);
    params->animationFrame = animationFrame;
    view.renderFrame(target, nullptr);
    params->animationFrame = false;
    params->setFrameData(nullptr);
    return target;
}

QImage OrvGLView::getLayerThumbImage(LayerOrGroupItem* item, bool mask)
{
    if (!item || !item->isValid() || !context || !context->params || !context->layerManager)
        return {};
    OrvCanvas* source = nullptr;
    OrvRect content;
    if (item->isGroup()) {
        if (mask) {
            source = item->getGroupMaskCanvas();
        } else if (Layer* composed = composeItemsAlone(*this, context->layerManager->getItemsFromItem(item), true)) {
            source = composed->getCanvas(false);
            content = layersContent(*context->layerManager, item);
        }
    } else {
        source = item->getLayerCanvas(mask);
    }
    if (!source || !source->hasTexture())
        return {};
    if (!item->isGroup() || mask)
        content = source->contentRect;
    content.intersect(0, 0, float(source->width()), float(source->height()));

    QImage image;
    OrvEngine::closeNewHandlerOnce();
    try {
        if (!layerThumbCanvas) {
            layerThumbCanvas = std::make_shared<OrvCanvas>(context);
            layerThumbCanvas->resize(kLayerThumbSize, kLayerThumbSize, RGBA8);
        }
        OrvCanvas& thumb = *layerThumbCanvas;
        glDisable(GL_BLEND);
        thumb.clear();
        if (!thumb.texture->bindFbo(kLayerThumbSize, kLayerThumbSize))
            throw std::bad_alloc();
        glViewport(0, 0, kLayerThumbSize, kLayerThumbSize);
        const QMatrix4x4 pixels = ViewTransform::pixelOrtho(float(kLayerThumbSize), float(kLayerThumbSize));
        float vertices[18], texcoords[12];
        // The transparency checker the layer panel shows under the picture.
        if (BgShader* background = ShaderManager::getInstance()->getBgShader(); background->bind()) {
            const float transparent[4] = {0, 0, 0, 0};
            background->setColor(transparent);
            background->setBgVisible(false);
            background->setUnitSize(40);
            background->setType(1);
            ViewTransform::rectToVertices(0, 0, float(kLayerThumbSize), float(kLayerThumbSize), vertices);
            canvas_drawing::drawSix(*background, pixels, vertices);
        }
        // A canvas holding only a part of itself is read from the part,
        // which a thumbnail does not make grow; one holding nothing shows
        // nothing.
        const GLTexture& held = *source->texture;
        const OrvIntRect part = held.part();
        // The part in canvas pixels (y down).
        const OrvRect inPart(float(part.left), float(source->height() - part.bottom), float(part.right),
                             float(source->height() - part.top));
        const bool waits = held.isLater()
            && (!held.hasPart()
                || (content.left >= inPart.left && content.top >= inPart.top && content.right <= inPart.right
                    && content.bottom <= inPart.bottom));
        const OrvRect partRect = waits ? inPart : OrvRect(0, 0, float(source->width()), float(source->height()));
        const OrvRect sampled(content.left - partRect.left, content.top - partRect.top,
                              content.right - partRect.left, content.bottom - partRect.top);
        BlitShader* blit = canvas_drawing::blitShader();
        if (!content.isEmpty() && (!waits || held.hasPart()) && blit->bindWithDefaults()) {
            const QRectF placed = layerThumbRect(content.right - content.left, content.bottom - content.top);
            ViewTransform::rectToVertices(float(placed.left()), float(placed.top()), float(placed.right()),
                                          float(placed.bottom()), vertices);
            const float sw = partRect.right - partRect.left, sh = partRect.bottom - partRect.top;
            ViewTransform::rectToTexcoords(sampled, sw, sh, texcoords);
            canvas_drawing::enableBlend(*this, canvas_drawing::kOverSrc, canvas_drawing::kOverDst);
            blit->setSrcImage(waits ? held.partName() : held.name());
            blit->setSrcImgSize(sw, sh);
            blit->setUseBotColor(false);
            blit->setOneZero(0);
            blit->setOpacity(1.0f);
            blit->setBlitType(0);
            blit->setSrcR8(source->isR8());
            blit->setInTexcoord(texcoords, 12);
            canvas_drawing::drawSix(*blit, pixels, vertices);
            glDisable(GL_BLEND);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        image = readCanvas(thumb, 0, 0, kLayerThumbSize, kLayerThumbSize, true, QImage::Format_RGBA8888);
    } catch (const std::bad_alloc&) {
        qCInfo(lcOrvView) << "getLayerThumbImage exception";
        image = QImage();
    }
    OrvEngine::resetNewHandler();
    return image;
}

QImage OrvGLView::getLayerThumbnail(LayerOrGroupItem* item, bool mask)
{
    if (!item || !item->isValid())
        return {};
    OrvCanvas* edited = item->isGroup() ? (mask ? item->getGroupMaskCanvas() : nullptr) : item->getLayerCanvas(mask);
    QImage*& kept = mask ? item->maskThumbImage : item->thumbImage;
    // A group's picture depends on its children, so it is always redrawn.
    if (kept && edited && !edited->isThumbnailStale())
        return *kept;
    const QImage image = getLayerThumbImage(item, mask);
    if (image.isNull())
        return image;
    if (kept)
        *kept = image;
    else
        kept = new QImage(image);
    if (edited)
        edited->setThumbnailStale(false);
    return image;
}

QImage OrvGLView::getTextureDataToImage(OrvCanvas* canvas, int x, int y, int width, int height, bool mirror)
{
    if (!canvas || width <= 0 || height <= 0)
        return {};
    QImage image;
    OrvEngine::closeNewHandlerOnce();
    try {
        image = readCanvas(*canvas, x, y, width, height, mirror, QImage::Format_RGBA8888_Premultiplied);
    } catch (const std::bad_alloc&) {
        qCInfo(lcOrvView) << "getTextureDataToImage exception1";
        image = QImage();
    }
    OrvEngine::resetNewHandler();
    return image;
}

QImage OrvGLView::genItemBitmap(LayerOrGroupItem* item, bool wholeCanvas)
{
    if (!item || !item->isValid() || !context || !context->params || !context->layerManager || canvasWidth <= 0
        || canvasHeight <= 0)
        return {};
    LayerManager& manager = *context->layerManager;
    Layer* composed = composeItemsAlone(*this, manager.getItemsFromItem(item), false);
    if (!composed)
        return {};
    OrvRect crop = wholeCanvas ? OrvRect() : layersContent(manager, item);
    if (crop.isEmpty())
        crop = OrvRect(0, 0, float(canvasWidth), float(canvasHeight));
    const int layerW = composed->getWidth(), layerH = composed->getHeight();
    const float factor = float(layerW) / float(canvasWidth);
    const int x = int(crop.left * factor);
    const int y = int(float(layerH) - crop.bottom * factor);
    const int w = std::min(layerW - x, int(std::lround((crop.right - crop.left) * factor)));
    const int h = std::min(layerH - y, int(std::lround((crop.bottom - crop.top) * factor)));
    if (w <= 0 || h <= 0)
        return {};
    return getTextureDataToImage(composed->getCanvas(false), x, y, w, h, true);
}

QImage OrvGLView::genGifFrameThumbBitmap(int index)
{
    const GifAllFrameData* frames = gifFramesProvider ? gifFramesProvider() : nullptr;
    if (!frames || index < 0 || index >= frames->datas_size() || !context || !context->params)
        return {};
    Layer* composed = composeFrame(*this, &frames->datas(index), true, false);
    if (!composed)
        return {};
    return getTextureDataToImage(composed->getCanvas(false), 0, 0, composed->getWidth(), composed->getHeight(), true);
}

// The cover of the draft is the frame's picture when the frame is the cover
// frame and the caller asked for it (kinds 1 and 2 only).
static void saveDraftCover(PaintContext* context, const QImage& image, bool isCover, bool saveCover, int kind,
                           const char* format, int quality)
{
    if (!isCover || !saveCover || (kind != 1 && kind != 2) || !context || !context->draft)
        return;
    const QString path = context->draft->getCoverPath();
    if (path.isEmpty() || !image.save(path, format, quality))
        qCInfo(lcOrvView).noquote() << "frame cover not saved:" << path;
}

QImage OrvGLView::genGifFrameBitmap(int index, bool saveCover, bool watermark, int kind, int, int)
{
    qCDebug(lcOrvView).noquote() << "genGifFrameBitmap start index = " << index;
    const GifAllFrameData* frames = gifFramesProvider ? gifFramesProvider() : nullptr;
    // Without frames there is no last frame to fall back to.
    if (!frames || frames->datas_size() == 0 || !context || !context->params)
        return {};
    const int frameIndex = std::clamp(index, 0, frames->datas_size() - 1);
    Layer* composed = composeFrame(*this, &frames->datas(frameIndex), false, true);
    if (!composed)
        return {};
    QImage image
        = getTextureDataToImage(composed->getCanvas(false), 0, 0, composed->getWidth(), composed->getHeight(), true);
    if (image.isNull())
        return image;
    if (watermark)
        drawWatermark(image, 0, 0, float(image.width()), float(image.width()));
    const int cover = frames->coverpos() >= 0 && frames->coverpos() < frames->datas_size() ? frames->coverpos() : 0;
    saveDraftCover(context, image, index == cover, saveCover, kind, nullptr, -1);
    qCDebug(lcOrvView).noquote() << "genGifFrameBitmap end index = " << index;
    return image;
}

QImage OrvGLView::genAnimFrameBitmap(int frameIndex, bool saveCover, bool watermark, int kind, int width, int height)
{
    AnimController* c = animController.get();
    if (!c || !context || !context->params || frameIndex < 0)
        return {};
    Layer* target = frameTarget(*this);
    if (!target)
        return {};
    // The timeline's frame without onion frames, whatever the canvas shows;
    // the next screen pass puts the shown frame back.
    RenderAssist* assist = getRenderAssist(context->params->canvasKey);
    const int savedMode = assist ? assist->mode : RenderAssist::ModeNormal;
    if (assist)
        assist->mode = RenderAssist::ModeNormal;
    c->renderFrame(frameIndex, false, false);
    context->params->animationFrame = true;
    renderFrame(target, nullptr);
    context->params->animationFrame = false;
    if (assist)
        assist->mode = savedMode;
    QImage image = getTextureDataToImage(target->getCanvas(false), 0, 0, target->getWidth(), target->getHeight(), true);
    if (image.isNull())
        return image;
    if (width > 0 && height > 0 && image.size() != QSize(width, height))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (watermark)
        drawWatermark(image, 0, 0, float(image.width()), float(image.width()));
    const int last = c->lastFrameOfLength();
    const int active = c->activeFrameIndex >= 0 && c->activeFrameIndex <= last ? c->activeFrameIndex : 0;
    saveDraftCover(context, image, frameIndex == active, saveCover, kind, "JPEG", 95);
    return image;
}

void OrvGLView::endAnimExport()
{
    animExporting = false;
    // The frame bitmaps compose with a frame of their own and leave the
    // parameters' frame data clear (and the screen pass asks the timeline
    // for its shown frame), so the canvas needs only a pass.
    renderCanvas(nullptr, currentCanvasKey());
}

bool OrvGLView::isAnimationDraft()
{
    DraftEntity* draft = context ? context->draft : nullptr;
    return draft && animController && draft->isAnimPro();
}

QRectF OrvGLView::watermarkRect(float w, float px, float py, float pictureWidth, float wmW, float wmH)
{
    if (!(wmW > 0) || !(wmH > 0))
        return {};
    const float width = 0.15f * w;
    return QRectF(px + 0.97f * pictureWidth - width, py + 0.03f * w, width, width * wmH / wmW);
}

void OrvGLView::drawWatermark(QImage& image, float px, float py, float pictureWidth, float outputWidth)
{
    if (!watermarkLoaded) {
        watermarkLoaded = true;
        QImage loaded(QStringLiteral(":/orveng/raw/video_watermark.png"));
        if (!loaded.isNull())
            watermarkImage = std::make_shared<QImage>(std::move(loaded));
    }
    if (!watermarkImage)
        return;
    const QRectF placed = watermarkRect(outputWidth, px, py, pictureWidth, float(watermarkImage->width()),
                                        float(watermarkImage->height()));
    QPainter painter(&image);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, *watermarkImage);
}

QRectF OrvGLView::videoFrameRect(float fw, float fh, float w, float h)
{
    if (!(fw > 0) || !(fh > 0) || !(w > 0) || !(h > 0))
        return {};
    const float aspect = fw / fh;
    if (aspect > w / h) {
        const float drawnH = w / aspect;
        return QRectF(0, (h - drawnH) / 2, w, drawnH);
    }
    const float drawnW = h * aspect;
    return QRectF((w - drawnW) / 2, 0, drawnW, h);
}

QImage OrvGLView::genVideoFrameBitmap(OrvCanvas* canvas, int width, int height, bool watermark)
{
    if (!canvas || !canvas->hasTexture() || width <= 0 || height <= 0)
        return {};
    const QImage frame = getTextureDataToImage(canvas, 0, 0, canvas->width(), canvas->height(), true);
    if (frame.isNull())
        return frame;
    QImage out(width, height, QImage::Format_RGBA8888);
    out.fill(Qt::black);
    const QRectF placed = videoFrameRect(float(frame.width()), float(frame.height()), float(width), float(height));
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placed, frame);
    }
    if (watermark)
        drawWatermark(out, float(placed.left()), float(placed.top()), float(placed.width()), float(width));
    return out;
}
