// Undo and redo of a recorded canvas resize, reached from the undo dispatch.
#include "OrvGLView_undoStep.h"

#include "CanvasSizeChangeRet.h"
#include "LayerAction.pb.h"

CanvasSizeChangeRet canvasSizeChangeOf(const ChangeCanvasSize& r, float scale)
{
    const auto scaled = [scale](int32_t value) { return scale == 1.0f ? value : int32_t(float(value) * scale); };
    CanvasSizeChangeRet c;
    c.oldWidth = scaled(r.oldwidth());
    c.oldHeight = scaled(r.oldheight());
    c.newWidth = scaled(r.newwidth());
    c.newHeight = scaled(r.newheight());
    c.srcStartX = scaled(r.srcstartx());
    c.srcStartY = scaled(r.srcstarty());
    c.imgWidth = scaled(r.imgwidth());
    c.imgHeight = scaled(r.imgheight());
    c.dstStartX = scaled(r.dststartx());
    c.dstStartY = scaled(r.dststarty());
    c.image = r.image();
    return c;
}

namespace orv::undo_step {

bool dispatchResizeEdits(Step& s, const google::protobuf::Any& edit)
{
    return handleEdit<ChangeCanvasSize>(s, edit, [](Step& step, const ChangeCanvasSize& r) {
        const CanvasSizeChangeRet c = canvasSizeChangeOf(r);
        if (!step.view.redoUndoChangeCanvasSize(step.key, &step.fragment, c, step.isUndo, int(r.newratetype()),
                                                 int(r.oldratetype()), step.flags.replaying)) {
            step.fail(QStringLiteral("step %1: canvas size not restored").arg(step.fragment.number));
            return;
        }
        step.treeChanged = true;
        step.redraw = OrvRect(0, 0, float(step.view.canvasWidth), float(step.view.canvasHeight));
    });
}

} // namespace orv::undo_step
