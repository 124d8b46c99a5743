#include "ComposeHead.h"

#include "LayerAction.pb.h"

#include <algorithm>

namespace orv::action {

int32_t composeMemberCount(const ComposeHeadParams& params)
{
    const int64_t count = int64_t(params.closeUndoLength) + params.correction - params.openUndoLength;
    return int32_t(std::clamp<int64_t>(count, 0, INT32_MAX));
}

std::unique_ptr<google::protobuf::Any> packComposeHead(const ComposeHeadParams& params)
{
    Action head;
    head.set_actiontype(params.type);
    head.set_realactioncount(composeMemberCount(params));
    return packActionToAny(head, true, {params.userId, params.key, 0});
}

int32_t getComposeCount(const google::protobuf::Any& packed)
{
    if (!packed.Is<PaintMsg>())
        return 0;
    PaintMsg msg;
    Action head;
    if (!packed.UnpackTo(&msg) || !msg.msg().Is<Action>() || !msg.msg().UnpackTo(&head))
        return 0;
    return std::max(head.realactioncount(), 0);
}

} // namespace orv::action
