// The pointer path of an open free transform: the press picks a handle or
// the whole outline through the deformation controller, the moves drag it
// and the release closes the gesture into the deformation's own history.
#include "OrvGLView.h"

#include "DeformController.h"
#include "DeformImage.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"

bool OrvGLView::handleDeformTouch(QList<OrvEvent*>& events, int index)
{
    if (!mDeformController || mEditState != 5 || !context || !context->params)
        return false;
    if (index < 0 || index >= events.size())
        return false;
    auto* event = dynamic_cast<OrvTouchEvent*>(events[index]);
    if (!event || event->pointCount < 1)
        return false;
    DeformController& controller = *mDeformController;
    const float x = event->points[0].x;
    const float y = event->points[0].y;
    const int key = context->params->canvasKey;
    switch (event->action) {
    case ORV_ACTION_PRESS:
        if (!controller.currentDeformation())
            return true;
        touchMode = 5;
        controller.touchBegin(x, y, false);
        return true;
    case ORV_ACTION_MOVE: {
        // A move without its press (the press went to another tool) is not
        // a gesture of the transform.
        ImgDeformation* d = controller.currentDeformation();
        if (touchMode != 5 || !d)
            return true;
        d->touchMove(x, y);
        controller.refreshMesh();
        // Coalesced moves draw once, at the last of the batch.
        if (index + 1 == events.size())
            renderCanvas(nullptr, key);
        return true;
    }
    case ORV_ACTION_RELEASE:
    case ORV_ACTION_CANCEL: {
        ImgDeformation* d = controller.currentDeformation();
        if (touchMode != 5)
            return true;
        touchMode = 0;
        if (d) {
            if (event->action == ORV_ACTION_RELEASE && (x != d->lastX || y != d->lastY))
                d->touchMove(x, y);
            d->touchEnd();
            controller.refreshMesh();
        }
        renderCanvas(nullptr, key);
        return true;
    }
    default:
        return true;
    }
}
