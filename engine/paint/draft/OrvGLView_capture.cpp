// The composed picture of the current canvas key as an image: the draft's
// cover and the pictures of the exports.
#include "OrvGLView.h"

#include "CanvasParams.h"
#include "GLTexture.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvColorSpaceManager.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PooledBuffer.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <QColorSpace>
#include <QImage>

#include <algorithm>
#include <memory>

namespace {

QSize longSide(int side, int canvasW, int canvasH)
{
    const float f = std::min(float(side) / float(canvasH), float(side) / float(canvasW));
    return QSize(int(float(canvasW) * f), int(float(canvasH) * f));
}

// The picture size of a temporary-layer capture.
QSize captureSize(int sizeType, int width, int height, int canvasW, int canvasH)
{
    switch (sizeType) {
    case 1:
        return longSide(512, canvasW, canvasH);
    case 3:
        return longSide(2048, canvasW, canvasH);
    case 4:
        return QSize(width, height);
    default:
        return longSide(1024, canvasW, canvasH);
    }
}

void clearIfMade(OrvCanvas* canvas)
{
    if (canvas && canvas->hasTexture())
        canvas->clear();
}

// The picture, cropped to a band of at most 1:2 when asked.
QImage finalPicture(const QImage& full, bool limitRatio)
{
    const int w = full.width(), h = full.height();
    const float ratio = float(w) / float(h);
    if (limitRatio && ratio < 0.5f)
        return full.copy(0, int(float(h - 2 * w) * 0.5f), w, 2 * w);
    if (limitRatio && ratio > 2.0f)
        return full.copy(int(float(w - 2 * h) * 0.5f), 0, 2 * h, h);
    return full.copy();
}

} // namespace

QImage OrvGLView::captureBitmap(int sizeType, int width, int height, float scale, bool transparentOk, bool limitRatio)
{
    if (!context)
        return {};
    QImage result;
    const bool ran = context->runOnGLThreadAndWait([&] {
        PaintParams* params = context->params;
        OrvCanvas* composed = params && params->mainLayer ? params->mainLayer->getCanvas(false) : nullptr;
        if (!composed || !composed->texture || !context->viewTransform || canvasWidth <= 0 || canvasHeight <= 0) {
            qCInfo(lcOrvView) << "captureBitmap: the view cannot render";
            return;
        }
        const float s = std::clamp(scale, 0.1f, 1.0f);

        // The target: the work canvas, else a temporary layer freed on every way out.
        std::unique_ptr<Layer> temporary;
        OrvCanvas* target = nullptr;
        const bool workTarget = sizeType == 0;
        if (workTarget) {
            // The draft opener makes it at the canvas size; made here when it has not.
            if (!compositeCanvas)
                compositeCanvas = new OrvCanvas(context);
            if ((compositeCanvas->width() != canvasWidth || compositeCanvas->height() != canvasHeight
                 || !compositeCanvas->hasTexture())
                && !compositeCanvas->resize(canvasWidth, canvasHeight, RGBA8)) {
                qCInfo(lcOrvView) << "captureBitmap: work canvas not made";
                return;
            }
            target = compositeCanvas;
        } else {
            const QSize size = captureSize(sizeType, width, height, canvasWidth, canvasHeight);
            temporary.reset(Layer::create(context, false));
            if (!temporary || size.width() <= 0 || size.height() <= 0
                || !temporary->resize(size.width(), size.height(), 0)) {
                qCInfo(lcOrvView) << "captureBitmap: target not made" << size;
                return;
            }
            target = temporary->getCanvas(false);
        }
        const int targetW = target->width(), targetH = target->height();

        qCInfo(lcOrvView) << "captureBitmap 1";
        RenderAssist* assist = getRenderAssist(params->canvasKey);
        const bool selecting = assist && assist->mode == RenderAssist::ModeLayerSelection;
        if (selecting) {
            setRenderAssistRect(nullptr, params->canvasKey);
            assist->mode = RenderAssist::ModeNormal;
        }
        const std::function<void()> resumeScreen = holdScreenOnlyContent();
        renderFrame(nullptr, nullptr);
        resumeScreen();
        if (selecting)
            assist->mode = RenderAssist::ModeLayerSelection;
        qCInfo(lcOrvView) << "captureBitmap 2";

        const bool background = !transparentOk || (params->bgVisible && params->bgColor != 0);
        if (background)
            target->fillColor(params->bgColor); // also when hidden: the stored colour
        else if (workTarget)
            target->clear();
        qCInfo(lcOrvView) << "captureBitmap 3";

        // Outside sRGB the picture is drawn as the display shows it.
        OrvColorSpaceManager* spaces = OrvColorSpaceManager::get();
        bool wideGamut = spaces && spaces->isSupportWideGamut();
        const ColorTransformList* transforms = nullptr;
        if (spaces && spaces->isCurrentSrgb())
            wideGamut = false;
        else if (!params->colorTransforms.isEmpty())
            transforms = &params->colorTransforms;

        context->viewTransform->setImageFit(float(composed->width()), float(composed->height()), true);
        const GLenum filter = composed->texture->filter();
        composed->texture->setFilter(GL_NEAREST);
        PlacedDraw draw;
        draw.texture = composed->texture;
        draw.keep = background;
        draw.transforms = transforms;
        // The whole picture fits the target, shrunk by the scale.
        draw.viewportWidth = std::max(1, int(float(targetW) * s));
        draw.viewportHeight = std::max(1, int(float(targetH) * s));
        target->drawTexturePlaced(draw);
        composed->texture->setFilter(filter);
        if (selecting)
            setRenderAssistRect(nullptr, params->canvasKey);
        qCInfo(lcOrvView) << "captureBitmap 4";

        const int64_t size = int64_t(targetW) * targetH * 4;
        {
            PooledBuffer block(size, PooledBuffer::NoneWhenEmpty);
            // A target of another pixel size would not fit the block.
            if (!block.data() || target->getDataSize(nullptr) != size) {
                qCInfo(lcOrvView) << "captureBitmap: no block for" << size;
            } else if (target->getRectData(block.data(), size, nullptr)) {
                // The canvas holds premultiplied colour, with or without the
                // background; a writer that keeps transparency un-premultiplies.
                QImage wrapped(reinterpret_cast<const uchar*>(block.data()), targetW, targetH, targetW * 4,
                               QImage::Format_RGBA8888_Premultiplied);
                // Rows come back bottom-up; pictures are top-down.
                QImage picture = wrapped.mirrored(false, true);
                picture.setColorSpace(QColorSpace(wideGamut ? QColorSpace::DisplayP3 : QColorSpace::SRgb));
                result = finalPicture(picture, limitRatio);
            } else {
                qCInfo(lcOrvView) << "captureBitmap: read-back failed";
            }
            clearIfMade(strokeCanvas);
            clearIfMade(strokeMaskCanvas);
            clearIfMade(strokeCanvas2);
            clearIfMade(strokeMaskCanvas2);
            clearIfMade(strokeCanvas3);
            clearIfMade(strokeMaskCanvas3);
            if (workTarget)
                target->clear();
            qCInfo(lcOrvView) << "captureBitmap 6";
        }
    }, QStringLiteral("OrvGLView::captureBitmap"), true);
    if (!ran)
        qCInfo(lcOrvView) << "captureBitmap: the render thread did not run the job";
    return result;
}
