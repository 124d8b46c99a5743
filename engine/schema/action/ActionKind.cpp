#include "ActionKind.h"

#include "ActionLog.h"
#include "LayerAction.pb.h"

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <array>
#include <string>

namespace orv::action {

namespace {

// Strokes (DrawLine) are bare only in the liquefy and brushed-filter modes,
// which pack them with packActionToAny themselves.
constexpr std::array<std::string_view, 16> kBareKinds = {
    "ChangeCanvasSize",
    "ScaleAction",
    "LockLayerOrGroupAction",
    "UnlockLayerOrGroupAction",
    "AddFrameAction",
    "DeleteFrameAction",
    "ReorderFrameAction",
    "LayerToFrameAction",
    "LayerToFrameActionV2",
    "LayerVisibleInAllFramesAction",
    "SwitchTouguangtaiAction",
    "ChangeTouguangtaiOpacityAction",
    "ClearSelectionArea",
    "ReverseSelectionArea",
    "InitCanvasAction",
    "AudioDataPC",
};

} // namespace

std::string_view fullNameOfTypeUrl(std::string_view typeUrl)
{
    const auto slash = typeUrl.rfind('/');
    return slash == std::string_view::npos ? typeUrl : typeUrl.substr(slash + 1);
}

bool typeUrlNames(std::string_view typeUrl, std::string_view fullName)
{
    if (fullName.empty() || typeUrl.size() <= fullName.size())
        return false;
    const auto nameStart = typeUrl.size() - fullName.size();
    return typeUrl[nameStart - 1] == '/' && typeUrl.substr(nameStart) == fullName;
}

const google::protobuf::Descriptor* descriptorOfPacked(const google::protobuf::Any& packed)
{
    const std::string name(fullNameOfTypeUrl(packed.type_url()));
    if (name.empty())
        return nullptr;
    return google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(name);
}

bool isBareKind(std::string_view fullName)
{
    return std::find(kBareKinds.begin(), kBareKinds.end(), fullName) != kBareKinds.end();
}

std::unique_ptr<google::protobuf::Any> packActionToAny(const google::protobuf::Message& record,
                                                       bool wrap, const EnvelopeValues& envelope)
{
    auto packed = std::make_unique<google::protobuf::Any>();
    if (!wrap) {
        packed->PackFrom(record);
        return packed;
    }
    PaintMsg msg;
    msg.set_userid(envelope.userId);
    msg.set_key(envelope.key);
    msg.set_frameid(envelope.frameId);
    msg.mutable_msg()->PackFrom(record);
    packed->PackFrom(msg);
    return packed;
}

std::unique_ptr<google::protobuf::Any> packForFiling(const google::protobuf::Message& record,
                                                     const EnvelopeValues& envelope)
{
    return packActionToAny(record, !isBareKind(record.GetDescriptor()->full_name()), envelope);
}

bool unwrapEdit(const google::protobuf::Any& packed, const EnvelopeValues& reader, UnwrappedEdit* out)
{
    if (!packed.Is<PaintMsg>()) {
        out->edit = packed;
        out->envelope = {reader.userId, reader.key, 0};
        out->wrapped = false;
        return true;
    }
    PaintMsg msg;
    if (!packed.UnpackTo(&msg)) {
        qCWarning(lcOrvAction) << "unwrap edit fail: PaintMsg does not parse";
        return false;
    }
    out->edit = msg.msg();
    out->envelope = {msg.userid(), msg.key(), msg.frameid()};
    out->wrapped = true;
    return true;
}

} // namespace orv::action
