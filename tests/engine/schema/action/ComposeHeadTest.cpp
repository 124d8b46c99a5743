#include "ComposeHead.h"

#include "AudioAction.pb.h"
#include "LayerAction.pb.h"

#include <gtest/gtest.h>

namespace {

TEST(ComposeHead, HeadIsWrappedWithFrameZeroAndCountsItsMembers)
{
    orv::action::ComposeHeadParams params;
    params.type = AddNewAnimFrame;
    params.openUndoLength = 4;
    params.closeUndoLength = 6;
    params.correction = 1;  // the audio edit filed just before the group opened
    params.userId = 12;
    params.key = 0;
    const auto packed = orv::action::packComposeHead(params);

    PaintMsg msg;
    ASSERT_TRUE(packed->UnpackTo(&msg));
    EXPECT_EQ(msg.userid(), 12);
    EXPECT_EQ(msg.frameid(), 0);
    Action head;
    ASSERT_TRUE(msg.msg().UnpackTo(&head));
    EXPECT_EQ(head.actiontype(), AddNewAnimFrame);
    EXPECT_EQ(head.realactioncount(), 3);
    EXPECT_EQ(orv::action::getComposeCount(*packed), 3);
}

TEST(ComposeHead, CountNeverGoesBelowZero)
{
    orv::action::ComposeHeadParams params;
    params.openUndoLength = 5;
    params.closeUndoLength = 2;  // the undo list was trimmed while the group was open
    EXPECT_EQ(orv::action::composeMemberCount(params), 0);
}

google::protobuf::Any wrapped(const google::protobuf::Message& record)
{
    PaintMsg msg;
    msg.mutable_msg()->PackFrom(record);
    google::protobuf::Any packed;
    packed.PackFrom(msg);
    return packed;
}

TEST(ComposeHead, OnlyAWrappedActionIsAHead)
{
    Action head;
    head.set_realactioncount(2);
    google::protobuf::Any bare;
    bare.PackFrom(head);
    EXPECT_EQ(orv::action::getComposeCount(wrapped(head)), 2);
    EXPECT_EQ(orv::action::getComposeCount(bare), 0);
    EXPECT_EQ(orv::action::getComposeCount(google::protobuf::Any()), 0);
    BaseAction audio;
    EXPECT_EQ(orv::action::getComposeCount(wrapped(audio)), 0);

    head.set_realactioncount(-4);
    EXPECT_EQ(orv::action::getComposeCount(wrapped(head)), 0);
}

} // namespace
