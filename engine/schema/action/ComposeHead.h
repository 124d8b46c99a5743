#pragma once

#include "ActionKind.h"
#include "ComposeAction.pb.h"

#include <google/protobuf/any.pb.h>

#include <cstdint>
#include <memory>

// The head entry of a composed edit: an Action record, wrapped in PaintMsg
// with frame 0, that counts the entries filed before it as its members.
namespace orv::action {

struct ComposeHeadParams {
    ComposeActionType type = AddNewTrack;
    int openUndoLength = 0;   // undo-list length when the composed edit opened
    int closeUndoLength = 0;  // undo-list length when it closes
    int correction = 0;       // members the operation filed outside the open span
    int32_t userId = 0;
    int32_t key = 0;
};

// Members counted by a head closed with these values; never below 0.
int32_t composeMemberCount(const ComposeHeadParams& params);

// The packed head record for the closing of a composed edit.
std::unique_ptr<google::protobuf::Any> packComposeHead(const ComposeHeadParams& params);

// realActionCount of a packed PaintMsg holding an Action; 0 for any other
// edit, a bare Action, an empty Any, or a count below 0.
int32_t getComposeCount(const google::protobuf::Any& packed);

} // namespace orv::action
