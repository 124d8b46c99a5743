// The canvas view's side of the mirror guide: the module's wiring, its
// pointer input, its overlay, and the mirror settings of the running stroke.
#include "OrvGLView.h"

#include "DrawModel.pb.h"
#include "MirrorModule.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "common/OrvLog.h"

#include <memory>

void OrvGLView::createMirrorModule()
{
    if (!context || !context->params)
        return;
    mirrorModule = std::make_shared<MirrorModule>(context);
    MirrorModule* module = mirrorModule.get();
    context->params->mirrorModule = module;
    module->repaint = [this] { updateView(); };
    module->post = [this](const std::function<void()>& fn) { postEvent(fn); };
    module->canvasSize = [this](int* w, int* h) {
        *w = canvasWidth;
        *h = canvasHeight;
    };
    module->viewport = [this](int* port) {
        port[0] = viewportX;
        port[1] = viewportY;
        port[2] = viewportWidth;
        port[3] = viewportHeight;
    };
    // The draft stores the settings whatever the mirror's state. The save
    // may run off the render thread: it takes a locked copy.
    std::weak_ptr<MirrorModule> weak = mirrorModule;
    saveLinks.mirrorInfo = [weak](MirrorInfo* out) {
        std::shared_ptr<MirrorModule> m = weak.lock();
        if (!m || !out)
            return false;
        *out = m->infoSnapshot();
        return true;
    };
    // The resize moves the perspective guides through the same link.
    auto previous = resizeLinks.moveGuides;
    resizeLinks.moveGuides = [weak, previous](float sx, float sy, float dx, float dy) {
        if (previous)
            previous(sx, sy, dx, dy);
        if (std::shared_ptr<MirrorModule> m = weak.lock())
            m->moveCenter(sx, sy, dx, dy);
    };
}

bool OrvGLView::handleMirrorTouch(const OrvTouchEvent* event)
{
    MirrorModule* module = mirrorModule.get();
    if (!module || !event || event->pointCount < 1)
        return false;
    const float x = event->points[0].x;
    const float y = event->points[0].y;
    switch (event->action) {
    case ORV_ACTION_PRESS:
        return module->touchBegin(x, y);
    case ORV_ACTION_MOVE:
        return module->touchMove(x, y);
    case ORV_ACTION_RELEASE:
    case ORV_ACTION_CANCEL:
        return module->touchEnd();
    default:
        return false;
    }
}

void OrvGLView::drawMirrorGuide()
{
    if (MirrorModule* module = mirrorModule.get())
        module->draw();
}

void OrvGLView::stampStrokeMirror(DrawLine& line)
{
    MirrorModule* module = mirrorModule.get();
    const MirrorInfo* active = module ? module->getMirrorInfo(true) : nullptr;
    if (active && active->mirrortype() != MirrorModule::None)
        *line.mutable_mirror() = *active;
}

const MirrorInfo* OrvGLView::strokeMirror() const
{
    if (!currentLine || !currentLine->has_mirror() || currentLine->mirror().mirrortype() == MirrorModule::None)
        return nullptr;
    return &currentLine->mirror();
}

void OrvGLView::uniteMirrorCopies(OrvRect& area)
{
    MirrorModule* module = mirrorModule.get();
    const MirrorInfo* mirror = strokeMirror();
    if (!module || !mirror || area.isEmpty())
        return;
    // The renderer reports the stroke's own dabs; its copies must be
    // composed, merged and kept for undo as well.
    for (const OrvRect& copy : module->copyDirtyRects(&area, canvasWidth, canvasHeight, mirror))
        area.unite(copy);
}

void OrvGLView::mirrorToolChanged(int oldTool, int newTool, bool picking)
{
    MirrorModule* module = mirrorModule.get();
    if (!module)
        return;
    if (oldTool == TOOL_ID_Mirror && newTool != TOOL_ID_Mirror && module->isOn() && !module->isKept())
        module->setState(false, false);
    // The colour picker looks at the canvas without the guide; the liquefy
    // tool leaves it as it was.
    if (picking || newTool == TOOL_ID_Pick_Color)
        module->setHidden(true);
    else if (newTool != TOOL_ID_Liquefy)
        module->setHidden(false);
}

void OrvGLView::restoreMirrorFromDraft(const DrawData& record)
{
    if (!record.has_mirrorinfo())
        return;
    auto stored = std::make_shared<MirrorInfo>(record.mirrorinfo());
    std::weak_ptr<MirrorModule> weak = mirrorModule;
    queueEvent([weak, stored] {
        if (std::shared_ptr<MirrorModule> m = weak.lock())
            m->fromMirrorInfo(stored.get());
    }, QStringLiteral("OrvGLView::restoreMirrorFromDraft"), false);
}

void OrvGLView::beginMirrorInGLThread()
{
    if (MirrorModule* module = mirrorModule.get())
        module->setState(true, false);
    updateView();
}

void OrvGLView::setMirrorParamsInGLThread(int type, int count)
{
    if (MirrorModule* module = mirrorModule.get())
        module->setMirrorParams(type, count);
    updateView();
}

void OrvGLView::resetMirrorInGLThread()
{
    if (MirrorModule* module = mirrorModule.get()) {
        module->setCenter(float(canvasWidth) / 2, float(canvasHeight) / 2);
        module->setAngle(0);
    }
    updateView();
}

void OrvGLView::endMirrorInGLThread(bool keep)
{
    if (MirrorModule* module = mirrorModule.get())
        module->setState(keep, keep);
    updateView();
}
