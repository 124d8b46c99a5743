// Undo and redo of a recorded canvas resize, reached from the undo dispatch.
#include "OrvGLView_undoStep.h"

#include "CanvasSizeChangeRet.h"
#include "LayerAction.pb.h"

namespace orv::undo_step {

bool dispatchResizeEdits(Step& s, const google::protobuf::Any& edit)
{
    return handleEdit<ChangeCanvasSize>(s, edit, [](Step& step, const ChangeCanvasSize& r) {
        CanvasSizeChangeRet c;
        c.oldWidth = r.oldwidth();
        c.oldHeight = r.oldheight();
        c.newWidth = r.newwidth();
        c.newHeight = r.newheight();
        c.srcStartX = r.srcstartx();
        c.srcStartY = r.srcstarty();
        c.imgWidth = r.imgwidth();
        c.imgHeight = r.imgheight();
        c.dstStartX = r.dststartx();
        c.dstStartY = r.dststarty();
        c.image = r.image();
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
