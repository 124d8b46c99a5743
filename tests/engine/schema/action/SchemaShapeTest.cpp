#include "SampleRecords.h"

#include "ActionFragment.pb.h"
#include "AnimAction.pb.h"
#include "AudioAction.pb.h"
#include "ComposeAction.pb.h"
#include "LayerAction.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

const FileDescriptor* schemaFile(const std::string& name)
{
    // Linking the classes registers their files; take one class of each.
    (void)PaintMsg::descriptor();
    (void)ActionFragmentProto::descriptor();
    (void)BaseAction::descriptor();
    (void)AddTrackAction::descriptor();
    (void)Action::descriptor();
    return DescriptorPool::generated_pool()->FindFileByName(name);
}

int classCount(const Descriptor* d)
{
    int n = 1;
    for (int i = 0; i < d->nested_type_count(); ++i)
        n += classCount(d->nested_type(i));
    return n;
}

struct FileShape {
    const char* file;
    int classes;
    std::vector<std::string> imports;
};

class SchemaFileShape : public testing::TestWithParam<FileShape> {};

TEST_P(SchemaFileShape, ClassesImportsAndOptions)
{
    const FileShape& shape = GetParam();
    const FileDescriptor* file = schemaFile(shape.file);
    ASSERT_NE(file, nullptr) << shape.file;

    int classes = 0;
    for (int i = 0; i < file->message_type_count(); ++i)
        classes += classCount(file->message_type(i));
    EXPECT_EQ(classes, shape.classes);

    std::vector<std::string> imports;
    for (int i = 0; i < file->dependency_count(); ++i)
        imports.push_back(file->dependency(i)->name());
    EXPECT_EQ(imports, shape.imports);

    google::protobuf::FileDescriptorProto proto;
    file->CopyTo(&proto);
    EXPECT_EQ(proto.syntax(), "proto3");
    EXPECT_EQ(proto.package(), "");
    EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ActionSchema, SchemaFileShape,
    testing::Values(
        FileShape{"LayerAction.proto", 115,
                  {"google/protobuf/any.proto", "DrawModel.proto", "BrushModel.proto"}},
        FileShape{"ActionFragment.proto", 3, {"google/protobuf/any.proto"}},
        FileShape{"AudioAction.proto", 1, {"google/protobuf/any.proto"}},
        // With the timeline's timing record beside the 24 of the timeline edits.
        FileShape{"AnimAction.proto", 25,
                  {"google/protobuf/any.proto", "DrawModel.proto", "BrushModel.proto",
                   "AnimData.proto"}},
        FileShape{"ComposeAction.proto", 1, {"google/protobuf/any.proto"}}));

struct FieldShape {
    const char* message;
    const char* field;
    int number;
    FieldDescriptor::Type type;
    bool repeated;
    const char* typeName;  // full name of a message or enum type, else ""
};

class SchemaFieldShape : public testing::TestWithParam<FieldShape> {};

TEST_P(SchemaFieldShape, NumberTypeAndLabel)
{
    const FieldShape& s = GetParam();
    schemaFile("LayerAction.proto");
    const Descriptor* d = DescriptorPool::generated_pool()->FindMessageTypeByName(s.message);
    ASSERT_NE(d, nullptr) << s.message;
    const FieldDescriptor* f = d->FindFieldByName(s.field);
    ASSERT_NE(f, nullptr) << s.message << "." << s.field;
    EXPECT_EQ(f->number(), s.number);
    EXPECT_EQ(f->type(), s.type);
    EXPECT_EQ(f->is_repeated(), s.repeated);
    EXPECT_FALSE(f->has_presence() && !f->message_type()) << "proto3 scalars have no presence";
    std::string typeName;
    if (f->message_type())
        typeName = f->message_type()->full_name();
    else if (f->enum_type())
        typeName = f->enum_type()->full_name();
    EXPECT_EQ(typeName, s.typeName);
}

constexpr auto I32 = FieldDescriptor::TYPE_INT32;
constexpr auto I64 = FieldDescriptor::TYPE_INT64;
constexpr auto U32 = FieldDescriptor::TYPE_UINT32;
constexpr auto F = FieldDescriptor::TYPE_FLOAT;
constexpr auto B = FieldDescriptor::TYPE_BOOL;
constexpr auto S = FieldDescriptor::TYPE_STRING;
constexpr auto E = FieldDescriptor::TYPE_ENUM;
constexpr auto M = FieldDescriptor::TYPE_MESSAGE;

INSTANTIATE_TEST_SUITE_P(
    ActionSchema, SchemaFieldShape,
    testing::Values(
        // Envelope and shared pieces.
        FieldShape{"PaintMsg", "msg", 3, M, false, "google.protobuf.Any"},
        FieldShape{"PaintMsg", "frameId", 4, I32, false, ""},
        FieldShape{"MPSendMsg", "brushMsgs", 3, M, true, "BrushMsg"},
        FieldShape{"LineAndBrush", "brush", 2, M, false, "Brush"},
        FieldShape{"CanNotRedoInfos", "name", 4, S, false, ""},
        FieldShape{"ClipMaskAction.ClipMaskLayerInfo", "newType", 5, E, false, "LayerInfo.ClipMaskType"},
        // Layer tree and properties.
        FieldShape{"CopyGroupAction", "subItemCopyAction", 3, M, true, "CopyLayerAction"},
        FieldShape{"CopyGroupAction", "clipMasklayerInfos", 6, M, true, "ClipMaskAction.ClipMaskLayerInfo"},
        FieldShape{"DeleteItemsAction", "clipMaskLayerInfo", 4, M, true, "ClipMaskAction.ClipMaskLayerInfo"},
        FieldShape{"MergeLayerDownAction", "dstLayerMaskState", 8, I32, false, ""},
        FieldShape{"MergeItemsActionV2", "ver", 7, I32, false, ""},
        FieldShape{"MoveItemsToNewGroupAction", "groupInfo", 2, M, false, "LayerInfo"},
        FieldShape{"HideShowActionV2", "isHide", 3, B, false, ""},
        FieldShape{"UnlockLayerOrGroupAction", "modifyItemIds", 2, S, true, ""},
        FieldShape{"ModifyGroupNameActV2", "oldName", 3, S, false, ""},
        FieldShape{"ChangeLayerTagColorAction", "oldColor", 3, I32, false, ""},
        // Masks, background and canvas.
        FieldShape{"ChangeCanvasSize", "newRateType", 12, E, false, "DrawData.CanvasRateType"},
        FieldShape{"ChangeCanvasSize", "image", 13, B, false, ""},
        FieldShape{"InitCanvasAction", "bgPaper", 5, M, false, "BgPaperData"},
        FieldShape{"ScaleAction", "skewY", 6, F, false, ""},
        // Placement, selection, fill, filter and frames.
        FieldShape{"PlacePhotoAction", "width", 7, F, false, ""},
        FieldShape{"PlacePhotoActionV3", "canNotRedoInfos", 17, M, false, "CanNotRedoInfos"},
        FieldShape{"DeformationParams", "type", 10, E, false, "PhotoDeformationType"},
        FieldShape{"DeformationAction", "sampleType", 15, E, false, "PhotoDeformationSampleType"},
        FieldShape{"ColorSpaceTrans", "destinationGammaParams", 3, F, true, ""},
        FieldShape{"LayerSelectionMoveV2", "sourceDrawHeigh", 16, I32, false, ""},
        FieldShape{"LayerSelectionDeformation", "moveParams", 2, M, false, "DeformationAction"},
        FieldShape{"ClearSelectionArea", "doubleUndo", 5, B, false, ""},
        FieldShape{"PaintPotAction", "inLayerMask", 16, B, false, ""},
        FieldShape{"GradientFill", "fillType", 3, E, false, "GradientFill.FillType"},
        FieldShape{"LiquefyAction", "allActions", 2, M, true, "google.protobuf.Any"},
        FieldShape{"FilterAction", "type", 2, E, false, "FilterAction.FilterType"},
        FieldShape{"FilterAction.ColorElementsParams", "ver", 5, U32, false, ""},
        FieldShape{"FilterAction.CurvesParams", "rgb", 1, F, true, ""},
        FieldShape{"FilterAction.StrokeOutsideParams", "color", 3, I32, false, ""},
        FieldShape{"AddFrameAction", "visLayersInfo", 3, M, true, "AddFrameAction.VisLayersInfoEntry"},
        FieldShape{"AddFrameAction.VisLayersInfoEntry", "value", 2, M, false, "VisLayerInfo"},
        FieldShape{"LayerVisibleInAllFramesAction", "frameIds", 2, I32, true, ""},
        FieldShape{"LayerToFrameActionV2", "frames", 2, M, true, "AddFrameAction"},
        // Stored history, composed edits, audio edits.
        FieldShape{"ActionFragmentProto", "subActionFragments", 2, M, true, "ActionFragmentProto"},
        FieldShape{"ActionFragmentProto", "cacheSize", 16, I64, false, ""},
        FieldShape{"ActionFragmentProto", "oldNumber", 17, I32, false, ""},
        FieldShape{"ActionFragmentProtoUndoRedo4Reopen", "actionIndex", 4, I32, false, ""},
        FieldShape{"AFRect", "bottom", 4, I32, false, ""},
        FieldShape{"BaseAction", "actionType", 2, I32, false, ""},
        FieldShape{"BaseAction", "actionJson", 1, S, false, ""},
        FieldShape{"Action", "actionType", 1, E, false, "ComposeActionType"},
        // Timeline.
        FieldShape{"AddTrackAction", "index", 4, I32, false, ""},
        FieldShape{"DeleteTrackAction", "data", 3, M, false, "AnimTrackData"},
        FieldShape{"CopyFrameContentListAction", "ver", 5, I32, false, ""},
        FieldShape{"PasteFrameContentListsAction", "frameContents", 1, M, true, "AnimFrameContentListData"},
        FieldShape{"MoveFrameContentListAction", "newNextNodeDistance", 10, I32, false, ""},
        FieldShape{"CutFrameContentListAction", "changes", 2, M, true, "DeleteFrameContentChange"},
        FieldShape{"SetTrackAlphaAction", "oldAlpha", 3, F, false, ""},
        FieldShape{"SetActiveTrackAndFrameIndexAction", "frameIndex", 2, I32, false, ""},
        FieldShape{"SetAnimTimingAction", "oldTotalTimeSec", 4, F, false, ""}));

// Full names are what packed edits and handler lookups carry: every record
// of the index keeps its exact name, nested ones under their outer record.
TEST(SchemaNames, EveryIndexedRecordIsInThePool)
{
    schemaFile("LayerAction.proto");
    const char* const names[] = {
        "PaintMsg", "RedoUndoMsg", "MPSendMsg", "LineAndBrush", "CanNotRedoInfos", "ClipMaskAction",
        "ClipMaskAction.ClipMaskLayerInfo", "AddLayerAction", "AddGroupAction", "CopyLayerAction",
        "CopyGroupAction", "MergeLayerDownAction", "DeleteLayerAction", "DeleteItemsAction",
        "MoveItemsAction", "MoveItemsChangedParentAction", "MoveItemsToNewGroupAction",
        "ReleaseGroupAction", "GroupAndSubs", "MergeItemsAction", "MergeItemsActionV2",
        "MergeAllToNewLayerAction", "ReorderLayerAction", "ClearLayerAction", "ClearLayerWigglyAction",
        "ChangeLayerOpacityAction", "ChangeGroupOpacityAction", "ChangeLayerBlendModelAction",
        "HideShowAction", "HideShowActionV2", "GroupHideShowAction", "GroupHideShowActionV2",
        "FlipAction", "LockLayerAlphaAction", "LockLayerAlphaActionV2", "LockLayerOrGroupAction",
        "UnlockLayerOrGroupAction", "ChangeReferLayerAction", "ModifyLayerNameAct",
        "ModifyLayerNameActV2", "ModifyGroupNameAct", "ModifyGroupNameActV2", "ChangeLayerTagColorAction",
        "AddLayerMaskAction",
        "DeleteLayerMaskAction", "StopLayerMaskAction", "CombineLayerMaskAction",
        "ReverseLayerMaskAction", "ClearLayerMaskAction", "ChangeBgColorAction", "BgPaperAction",
        "ChangeBgPaperAction", "ChangeBgVisibleAction", "ChangeBgVisibleActionV2", "ChangeCanvasSize",
        "ChangeLayerRateAction", "ScaleAction", "WindowSizeChangeAction", "InitCanvasAction",
        "SwitchTouguangtaiAction", "ChangeTouguangtaiOpacityAction", "PlacePhotoAction",
        "PlacePhotoActionV2", "PlacePhotoActionV3", "MsgPoint", "DeformationParams", "ColorSpaceTrans",
        "DeformationAction", "DeformationMultiLayersAction", "LayerSelectionMove",
        "LayerSelectionMoveV2", "LayerSelectionDeformation", "MultiLayersSelectionDeformation",
        "ClearSelectionArea", "ReverseSelectionArea", "LayerToSelAreaAction", "PaintPotAction",
        "GradientFill", "GradientFill.CtrlPtInfo", "LiquefyAction", "LiquefyReset", "LiquefyRecreate",
        "FilterAction", "FilterAction.NoneParams", "FilterAction.SimpleParams",
        "FilterAction.GaussianBlurParams", "FilterAction.MosaicParams", "FilterAction.SharpenParams",
        "FilterAction.GridParams", "FilterAction.ColorElementsParams", "FilterAction.GrainParams",
        "FilterAction.BloomParams", "FilterAction.DispersionParams", "FilterAction.ColorBalanceParams",
        "FilterAction.CurvesParams", "FilterAction.GradientParams", "FilterAction.MotionBlurParams",
        "FilterAction.PerspBlurParams", "FilterAction.NoiseBlurParams", "FilterAction.HalftoneParams",
        "FilterAction.FindEdgeParams", "FilterAction.GlitchParams", "FilterAction.StrokeOutsideParams",
        "AddFrameAction", "AddFrameAction.VisLayersInfoEntry", "CopyFrame", "CopyFrame.VisLayersInfoEntry",
        "CopyFramesAction", "DeleteFrameAction", "DeleteFrameAction.VisLayersInfoEntry",
        "DeleteFrameActions", "ReorderFrameAction", "LayerVisibleInAllFramesAction",
        "LayerToFrameAction", "LayerToFrameActionV2", "CreateTrackAction", "AddTrackAction",
        "DeleteTrackAction", "CopyTrackAction", "PasteTrackAction", "MoveTrackAction", "CutTrackAction",
        "CreateFrameContentListAction", "AddFrameContentListAction", "DeleteFrameContentListAction",
        "CopyFrameContentListAction", "PasteFrameContentListsAction", "ExpandFrameContentListAction",
        "MoveFrameContentListAction", "CutFrameContentListAction", "SetFrameContentListEnableAction",
        "SetTrackEnableAction", "SetTrackNameAction", "DeleteFrameContentChange",
        "DeleteTrackPosAction", "CreateTrackPosesAction", "DeleteTrackPosesAction",
        "SetTrackAlphaAction", "SetActiveTrackAndFrameIndexAction", "SetAnimTimingAction", "AFRect", "ActionFragmentProto",
        "ActionFragmentProtoUndoRedo4Reopen", "BaseAction", "Action"};
    for (const char* name : names)
        EXPECT_NE(DescriptorPool::generated_pool()->FindMessageTypeByName(name), nullptr) << name;
    for (const char* name : {"FilterAction.FilterType", "GradientFill.FillType", "PhotoDeformationType",
                             "PhotoDeformationSampleType", "ComposeActionType"})
        EXPECT_NE(DescriptorPool::generated_pool()->FindEnumTypeByName(name), nullptr) << name;
}

// Field numbers with gaps that the schema fixes.
TEST(SchemaGaps, UnusedNumbersStayFree)
{
    EXPECT_EQ(PlacePhotoAction::descriptor()->FindFieldByNumber(5), nullptr);
    EXPECT_EQ(PlacePhotoAction::descriptor()->FindFieldByNumber(6), nullptr);
    EXPECT_EQ(AddTrackAction::descriptor()->FindFieldByNumber(3), nullptr);
    EXPECT_EQ(CopyFrameContentListAction::descriptor()->FindFieldByNumber(4), nullptr);
    EXPECT_EQ(MergeItemsAction::descriptor()->FindFieldByNumber(7), nullptr);
    EXPECT_EQ(SetTrackAlphaAction::descriptor()->field_count(), 3);
}

// BaseAction declares field 2 before field 1; declaration order is schema.
TEST(SchemaGaps, BaseActionDeclaresTypeBeforeJson)
{
    const Descriptor* d = BaseAction::descriptor();
    EXPECT_EQ(d->field(0)->name(), "actionType");
    EXPECT_EQ(d->field(1)->name(), "actionJson");
}

struct EnumValue {
    const char* enumName;
    const char* valueName;
    int number;
};

class SchemaEnumValue : public testing::TestWithParam<EnumValue> {};

TEST_P(SchemaEnumValue, NumberedAsDeclared)
{
    schemaFile("LayerAction.proto");
    const auto* e = DescriptorPool::generated_pool()->FindEnumTypeByName(GetParam().enumName);
    ASSERT_NE(e, nullptr);
    const auto* v = e->FindValueByName(GetParam().valueName);
    ASSERT_NE(v, nullptr) << GetParam().valueName;
    EXPECT_EQ(v->number(), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    ActionSchema, SchemaEnumValue,
    testing::Values(EnumValue{"FilterAction.FilterType", "ColorElements", 0},
                    EnumValue{"FilterAction.FilterType", "DISPERSION", 9},
                    EnumValue{"FilterAction.FilterType", "STROKE_OUTSIDE", 21},
                    EnumValue{"GradientFill.FillType", "Radial", 1},
                    EnumValue{"PhotoDeformationType", "Deformation", 3},
                    EnumValue{"PhotoDeformationSampleType", "BICUBIC_SHARP", 5},
                    EnumValue{"ComposeActionType", "SeperateSoundFrameAction", 7},
                    EnumValue{"ComposeActionType", "PotFillAction", 11}));

} // namespace
