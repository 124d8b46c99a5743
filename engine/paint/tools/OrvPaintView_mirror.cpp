// The view interface's mirror slots: the getter reads the module on the
// caller's thread, the rest run as render-thread jobs.
#include "OrvPaintView.h"

#include "DrawModel.pb.h"
#include "MirrorModule.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"

#include <algorithm>

void OrvPaintView::getMirrorInfo(int* type, int* count, int* daturaCount)
{
    if (!readyFor("getMirrorInfo"))
        return;
    MirrorModule* module = mirrorModule.get();
    if (!module)
        return;
    const MirrorInfo m = module->infoSnapshot();
    if (type)
        *type = m.mirrortype();
    if (count)
        *count = std::clamp(m.sectioncount(), MirrorModule::kMinSections, MirrorModule::kMaxSections);
    if (daturaCount)
        *daturaCount = std::clamp(m.daturacount(), MirrorModule::kMinDatura, MirrorModule::kMaxDatura);
}

void OrvPaintView::beginMirror()
{
    if (!readyFor("beginMirror"))
        return;
    queueEvent([this] { beginMirrorInGLThread(); }, QStringLiteral("OrvPaintView::beginMirror"), true);
}

void OrvPaintView::setMirrorParams(MirrorType type, int count)
{
    if (!readyFor("setMirrorParams"))
        return;
    const int kind = int(type);
    queueEvent([this, kind, count] { setMirrorParamsInGLThread(kind, count); },
               QStringLiteral("OrvPaintView::setMirrorParams"), true);
}

void OrvPaintView::resetMirror()
{
    if (!readyFor("resetMirror"))
        return;
    queueEvent([this] { resetMirrorInGLThread(); }, QStringLiteral("OrvPaintView::resetMirror"), true);
}

void OrvPaintView::endMirror(bool keep)
{
    if (!readyFor("endMirror"))
        return;
    queueEvent([this, keep] {
        endMirrorInGLThread(keep);
        // The mirror tool gives way to the brush.
        if (currentToolId == TOOL_ID_Mirror)
            backwardToolId(TOOL_ID_Mirror, -1);
    }, QStringLiteral("OrvPaintView::endMirror"), true);
}
