// The pointer path of an open free transform: the press picks a handle or
// the whole outline through the deformation controller, the moves drag it
// (snapping as the host's switches allow) and the release closes the
// gesture into the deformation's own history. While the transform tool is
// chosen and a transform is open, the input phase stays at 5.
#include "OrvGLView.h"

#include "DeformController.h"
#include "DeformImage.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "SnapAlignment.h"

#include <mutex>

DeformHostLinks OrvGLView::transformHostLinks()
{
    // The guides measure with the current view's host values, whichever
    // view's transform asks; without a current view they keep their own.
    static std::once_flag readerInstalled;
    std::call_once(readerInstalled, [] {
        setAlignHostValuesReader([] {
            OrvGLView* current = global_paint_view.load();
            OrvPaintCallback* host = current && !current->closing.load() ? current->m_callback : nullptr;
            return host ? AlignHostValues{host->alignSnapDistance(), host->alignLevelLimit()} : AlignHostValues{};
        });
    });
    DeformHostLinks links;
    links.magneticsEnable = [this] { return m_callback && m_callback->magneticsEnable(); };
    links.snappingEnable = [this] { return m_callback && m_callback->snappingEnable(); };
    links.alignGuideColor = [this] {
        return m_callback ? m_callback->alignGuideColor() : DeformHostLinks::kDefaultGuideColor;
    };
    links.isPixelCanvas = [this] { return context && context->params && context->params->pixelCanvas; };
    links.notifyUndoRedoChanged = [this] { notifyUndoRedoChanged(); };
    return links;
}

void OrvGLView::holdTransformPhase()
{
    const bool open = mDeformController && mEditState == 5;
    if (open && currentToolId == TOOL_ID_Deform_Layer)
        touchMode = 5;
    else if (touchMode == 5 && !deformPressed)
        touchMode = 0;
}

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
        if (!controller.host.snappingEnable)
            controller.setHostLinks(transformHostLinks());
        touchMode = 5;
        deformPressed = true;
        controller.touchBegin(x, y, false);
        return true;
    case ORV_ACTION_MOVE: {
        // A move without its press (the press went to another tool) is not
        // a gesture of the transform.
        ImgDeformation* d = controller.currentDeformation();
        if (!deformPressed || touchMode != 5 || !d)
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
        const bool pressed = deformPressed && touchMode == 5;
        deformPressed = false;
        if (!pressed) {
            holdTransformPhase();
            return true;
        }
        touchMode = 0;
        holdTransformPhase();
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
