#include "OrvGLView_undoStep.h"

namespace orv::undo_step {

bool dispatchAttributeEdits(Step&, const google::protobuf::Any&)
{
    return false;
}

} // namespace orv::undo_step
