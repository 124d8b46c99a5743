// The view's frame list model: made with the paint context, restored from
// the opened draft's record, copied into every save and rendered frame by
// frame for the frame objects' pictures.
#include "OrvGLView.h"

#include "DrawModel.pb.h"
#include "GifFrameModel.h"
#include "GifMakeData.h"
#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <QMutexLocker>

void OrvGLView::createLegacyFrameModel()
{
    if (!context || context->gifMakeData)
        return;
    GifMakeData* model = new GifMakeData(context);
    context->gifMakeData = model;
    installLegacyFrameModel(std::make_shared<GifFrameModel>(model));
    // Render-thread readers (export frames, thumbnails) take the records in
    // place; every structural change runs on that thread too.
    gifFramesProvider = [this]() -> const GifAllFrameData* {
        return context && context->gifMakeData ? &context->gifMakeData->allFrameData : nullptr;
    };
    // A clipping change alters what the frames showing those items look like.
    legacyFramesOfItemsChanged = [this](const QStringList& itemIds) {
        LayerManager* layers = context ? context->layerManager : nullptr;
        if (!layers || !context->params)
            return;
        for (const QString& id : itemIds) {
            if (LayerOrGroupItem* item = layers->getItemById(context->params->canvasKey, id, false))
                markLegacyFramesChanged(item);
        }
    };
}

void OrvGLView::releaseLegacyFrameModel()
{
    if (!context)
        return;
    GifMakeData* model = context->gifMakeData;
    if (legacyFrames) {
        auto* ours = dynamic_cast<GifFrameModel*>(legacyFrames.get());
        if (ours && ours->model() == model)
            installLegacyFrameModel(nullptr);
    }
    gifFramesProvider = nullptr;
    legacyFramesOfItemsChanged = nullptr;
    context->gifMakeData = nullptr;
    // Frame canvases are GPU objects of this thread's context.
    delete model;
}

bool OrvGLView::copyLegacyFrames(GifAllFrameData* out)
{
    if (!out || !context)
        return false;
    if (GifMakeData* model = context->gifMakeData) {
        QMutexLocker lock(&model->mutex);
        *out = model->allFrameData;
        return true;
    }
    return false;
}

void OrvGLView::restoreLegacyFrames(const GifAllFrameData* stored, bool reset)
{
    GifMakeData* model = context ? context->gifMakeData : nullptr;
    if (!model)
        return;
    if (stored)
        model->setFrameData(*stored);
    if (reset)
        model->clear();
}

QImage OrvGLView::renderFrameImage(int position)
{
    GifMakeData* model = context ? context->gifMakeData : nullptr;
    if (!model || position < 0 || position >= model->frameCount())
        return {};
    QImage image = genGifFrameBitmap(position, false, false, 0, 0, 0);
    if (!image.isNull() && image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    return image;
}
