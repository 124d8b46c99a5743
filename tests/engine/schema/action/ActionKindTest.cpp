#include "ActionKind.h"

#include "AnimAction.pb.h"
#include "AudioTrackSlice.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

using orv::action::EnvelopeValues;
using orv::action::UnwrappedEdit;

namespace {

struct UrlCase {
    const char* url;
    const char* name;
    bool names;           // the runtime's kind test, used by undo, redo and replay
    const char* fullName; // what the timeline lookup takes
};

class TypeUrlCase : public testing::TestWithParam<UrlCase> {};

TEST_P(TypeUrlCase, KindTestAndFullName)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(orv::action::typeUrlNames(c.url, c.name), c.names);
    EXPECT_EQ(orv::action::fullNameOfTypeUrl(c.url), c.fullName);
}

INSTANTIATE_TEST_SUITE_P(
    ActionKind, TypeUrlCase,
    testing::Values(
        UrlCase{"type.googleapis.com/DrawLine", "DrawLine", true, "DrawLine"},
        UrlCase{"other.host/x/DrawLine", "DrawLine", true, "DrawLine"},
        UrlCase{"DrawLine", "DrawLine", false, "DrawLine"},
        UrlCase{"/DrawLine", "DrawLine", true, "DrawLine"},
        UrlCase{"type.googleapis.com/MyDrawLine", "DrawLine", false, "MyDrawLine"},
        UrlCase{"type.googleapis.com/ClipMaskAction.ClipMaskLayerInfo",
                "ClipMaskAction.ClipMaskLayerInfo", true, "ClipMaskAction.ClipMaskLayerInfo"},
        UrlCase{"type.googleapis.com/ClipMaskAction.ClipMaskLayerInfo",
                "ClipMaskAction_ClipMaskLayerInfo", false, "ClipMaskAction.ClipMaskLayerInfo"},
        UrlCase{"type.googleapis.com/", "", false, ""},
        UrlCase{"", "PaintMsg", false, ""}));

TEST(ActionKind, DescriptorLookupByTypeUrl)
{
    google::protobuf::Any packed;
    packed.set_type_url("type.googleapis.com/AddTrackAction");
    EXPECT_EQ(orv::action::descriptorOfPacked(packed), AddTrackAction::descriptor());
    packed.set_type_url("AddTrackAction");
    EXPECT_EQ(orv::action::descriptorOfPacked(packed), AddTrackAction::descriptor());
    packed.set_type_url("type.googleapis.com/NoSuchRecord");
    EXPECT_EQ(orv::action::descriptorOfPacked(packed), nullptr);
    packed.set_type_url("");
    EXPECT_EQ(orv::action::descriptorOfPacked(packed), nullptr);
}

class BareKind : public testing::TestWithParam<const char*> {};

TEST_P(BareKind, IsARecordOfTheSchemaFiledWithoutEnvelope)
{
    (void)PaintMsg::descriptor();
    (void)AudioDataPC::descriptor();  // links the audio schema into the pool
    EXPECT_TRUE(orv::action::isBareKind(GetParam()));
    EXPECT_NE(google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(GetParam()),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    ActionKind, BareKind,
    testing::Values("ChangeCanvasSize", "ScaleAction", "LockLayerOrGroupAction",
                    "UnlockLayerOrGroupAction", "AddFrameAction", "DeleteFrameAction",
                    "ReorderFrameAction", "LayerToFrameAction", "LayerToFrameActionV2",
                    "LayerVisibleInAllFramesAction", "SwitchTouguangtaiAction",
                    "ChangeTouguangtaiOpacityAction", "ClearSelectionArea", "ReverseSelectionArea",
                    "InitCanvasAction", "AudioDataPC"));

TEST(ActionKind, OtherKindsAreWrapped)
{
    for (const char* name : {"PaintMsg", "DrawLine", "AddLayerAction", "Action", "BaseAction",
                             "AddTrackAction", "ChangeBgVisibleActionV2", "LayerToSelAreaAction", ""})
        EXPECT_FALSE(orv::action::isBareKind(name)) << name;
}

TEST(ActionKind, FilingWrapsAllButTheBareKinds)
{
    const EnvelopeValues env{7, 0, 5};
    ChangeCanvasSize size;
    size.set_newwidth(800);
    const auto bare = orv::action::packForFiling(size, env);
    EXPECT_TRUE(bare->Is<ChangeCanvasSize>());

    ClearSelectionArea clear;
    EXPECT_TRUE(orv::action::packForFiling(clear, env)->Is<ClearSelectionArea>());

    DrawLine stroke;
    const auto wrappedStroke = orv::action::packForFiling(stroke, env);
    ASSERT_TRUE(wrappedStroke->Is<PaintMsg>());

    AddLayerAction add;
    add.set_layerid("L1");
    const auto wrapped = orv::action::packForFiling(add, env);
    ASSERT_TRUE(wrapped->Is<PaintMsg>());
    PaintMsg msg;
    ASSERT_TRUE(wrapped->UnpackTo(&msg));
    EXPECT_EQ(msg.userid(), 7);
    EXPECT_EQ(msg.frameid(), 5);
    AddLayerAction back;
    ASSERT_TRUE(msg.msg().UnpackTo(&back));
    EXPECT_EQ(back.layerid(), "L1");
}

TEST(ActionKind, UnwrapTakesTheEnvelopeValues)
{
    AddLayerMaskAction mask;
    mask.set_srcitemid("L2");
    const auto packed = orv::action::packActionToAny(mask, true, {9, 0, 7});
    UnwrappedEdit out;
    ASSERT_TRUE(orv::action::unwrapEdit(*packed, {1, 3, 0}, &out));
    EXPECT_TRUE(out.wrapped);
    EXPECT_EQ(out.envelope.userId, 9);
    EXPECT_EQ(out.envelope.key, 0);
    EXPECT_EQ(out.envelope.frameId, 7);
    EXPECT_TRUE(out.edit.Is<AddLayerMaskAction>());
}

TEST(ActionKind, UnwrapOfABareRecordKeepsTheReadersKeyAndFrameZero)
{
    ChangeCanvasSize size;
    const auto packed = orv::action::packActionToAny(size, false, {});
    UnwrappedEdit out;
    ASSERT_TRUE(orv::action::unwrapEdit(*packed, {4, 3, 8}, &out));
    EXPECT_FALSE(out.wrapped);
    EXPECT_EQ(out.envelope.userId, 4);
    EXPECT_EQ(out.envelope.key, 3);
    EXPECT_EQ(out.envelope.frameId, 0);
    EXPECT_TRUE(out.edit.Is<ChangeCanvasSize>());
}

TEST(ActionKind, EnvelopeWithoutMsgUnwrapsToAnEmptyEditOfNoKind)
{
    PaintMsg empty;
    empty.set_userid(3);
    google::protobuf::Any packed;
    packed.PackFrom(empty);
    UnwrappedEdit out;
    ASSERT_TRUE(orv::action::unwrapEdit(packed, {}, &out));
    EXPECT_TRUE(out.edit.type_url().empty());
    EXPECT_EQ(orv::action::descriptorOfPacked(out.edit), nullptr);
}

TEST(ActionKind, EnvelopeThatDoesNotParseIsRefused)
{
    google::protobuf::Any packed;
    packed.set_type_url("type.googleapis.com/PaintMsg");
    packed.set_value(std::string("\x1a\x7f", 2));  // msg claims 127 bytes, none follow
    UnwrappedEdit out;
    out.envelope.userId = 99;
    EXPECT_FALSE(orv::action::unwrapEdit(packed, {}, &out));
    EXPECT_EQ(out.envelope.userId, 99) << "left untouched";
}

} // namespace
