#include "OrvGLView_undoStep.h"

namespace orv::undo_step {

bool dispatchCopyDeleteEdits(Step&, const google::protobuf::Any&)
{
    return false;
}

} // namespace orv::undo_step
