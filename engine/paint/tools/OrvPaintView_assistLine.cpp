// The perspective guides' slots of the view interface: the getters read the
// module at once on the caller's thread (it guards its own data), every
// change is a render-thread job.
#include "OrvPaintView.h"

#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"

#include <memory>

void OrvPaintView::beginAssistLine(AssistLineParams* params)
{
    if (!readyFor("beginAssistLine"))
        return;
    if (assistLineModule && params)
        assistLineModule->getParams(params);
    PaintContext* const owner = context;
    queueEvent([this, owner] {
        if (context != owner || !assistLineModule)
            return;
        assistLineModule->changeState(true, false);
        updateView();
    }, QStringLiteral("OrvPaintView::beginAssistLine"), true);
}

void OrvPaintView::setAssistLineParams(AssistLineParams* params)
{
    if (!readyFor("setAssistLineParams") || !params)
        return;
    auto copy = std::make_shared<AssistLineParams>(*params);
    PaintContext* const owner = context;
    queueEvent([this, owner, copy] {
        if (context != owner || !assistLineModule)
            return;
        assistLineModule->setParams(copy.get());
        markModified();
        updateView();
    }, QStringLiteral("OrvPaintView::setAssistLineParams"), true);
}

void OrvPaintView::getAssistLineParams(AssistLineParams* params)
{
    if (!readyFor("getAssistLineParams") || !params || !assistLineModule)
        return;
    assistLineModule->getParams(params);
}

void OrvPaintView::resetAssistLineRotation()
{
    if (!readyFor("resetAssistLineRotation"))
        return;
    PaintContext* const owner = context;
    queueEvent([this, owner] {
        if (context != owner || !assistLineModule)
            return;
        assistLineModule->resetRotation();
        markModified();
        updateView();
    }, QStringLiteral("OrvPaintView::resetAssistLineRotation"), true);
}

void OrvPaintView::endAssistLine(bool apply)
{
    if (!readyFor("endAssistLine"))
        return;
    PaintContext* const owner = context;
    queueEvent([this, owner, apply] {
        if (context != owner || !assistLineModule)
            return;
        assistLineModule->changeState(apply, apply);
        updateView();
        // The perspective tool gives way to the brush.
        if (currentToolId == TOOL_ID_Persp)
            backwardToolId(TOOL_ID_Persp, -1);
    }, QStringLiteral("OrvPaintView::endAssistLine"), true);
}
