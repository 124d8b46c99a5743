// The view interface's shape slots: render-thread jobs that set the shape
// tool's type, polygon edge count and standard constraint.
#include "OrvPaintView.h"

#include "DrawModel.pb.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShapeModule.h"

void OrvPaintView::setShapeParams(ShapeType type, int value)
{
    if (!readyFor("setShapeParams"))
        return;
    queueEvent([this, type, value] {
        ShapeModule* module = shapeModule.get();
        if (!module || !context || !context->params)
            return;
        // Brush strokes refuse shape line types, so the key takes the shape's
        // line type only while the shape tool is chosen.
        if (currentToolId == TOOL_ID_Shape)
            getRenderAssist(context->params->canvasKey)->lineType = shapeLineType(int(type));
        module->setShapeParams(type, value);
    }, QStringLiteral("OrvPaintView::setShapeParams"), true);
}

void OrvPaintView::setShapeStandard(bool standard)
{
    if (!readyFor("setShapeStandard"))
        return;
    queueEvent([this, standard] {
        if (ShapeModule* module = shapeModule.get())
            module->setStandard(standard);
    }, QStringLiteral("OrvPaintView::setShapeStandard"), true);
}

void OrvPaintView::installShapeLinks()
{
    // The open shape goes into the layer, as leaving the shape tool does.
    specialStateEnds.shapeEdit = [this](int key) { leaveShapeState(key, true); };
}
