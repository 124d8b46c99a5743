#include "OrvGifFrame.h"

#include "GifMakeData.h"
#include "Layer.h"
#include "OrvFrameThumb.h"
#include "OrvGLView.h"
#include "PaintContext.h"

#include <QMutexLocker>

OrvGifFrame::OrvGifFrame(PaintContext* owner, int id)
    : context(owner)
    , frameId(id)
{
}

OrvGifFrame::~OrvGifFrame()
{
    delete canvas;
    canvas = nullptr;
}

int OrvGifFrame::getFrameId() { return frameId; }

OrvRender* OrvGifFrame::createFrameThumb() { return new OrvFrameThumb(context, frameId); }

namespace {

// The current view when it owns the context and takes jobs, else null.
OrvGLView* thumbViewOf(PaintContext* context)
{
    if (!isCurrentPaintContext(context))
        return nullptr;
    auto* view = dynamic_cast<OrvGLView*>(context->view);
    return view && view->canQueueEvents() ? view : nullptr;
}

} // namespace

void OrvGifFrame::getThumbImage(std::function<void(QImage&)> callback)
{
    OrvGLView* view = retired ? nullptr : thumbViewOf(context);
    if (!view || !context->gifMakeData) {
        QImage none;
        if (callback)
            callback(none);
        return;
    }
    // Frame objects live as long as the view; the view drops this job when
    // it closes or stops being current, so the capture stays valid.
    view->queueEvent(
        [this, view, callback] {
            QImage image;
            GifMakeData* model = context ? context->gifMakeData : nullptr;
            if (!retired && model) {
                int revision = 0;
                {
                    QMutexLocker lock(&model->mutex);
                    revision = model->thumbRevisions.value(frameId, 0);
                }
                if (revision == thumbRevision && !thumbImage.isNull()) {
                    image = thumbImage;
                } else {
                    const int position = model->indexOfFrame(frameId);
                    image = view->renderFrameImage(position);
                    if (!retired) {
                        thumbImage = image;
                        thumbRevision = revision;
                    }
                }
            }
            if (!callback)
                return;
            view->delay(0, [callback, image] {
                QImage copy = image;
                callback(copy);
            });
        },
        QStringLiteral("OrvGifFrame::getThumbImage"), true);
}
