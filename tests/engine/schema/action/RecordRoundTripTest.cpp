#include "SampleRecords.h"

#include "AnimAction.pb.h"
#include "AudioAction.pb.h"
#include "LayerAction.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <memory>

using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::TextFormat;
using google::protobuf::util::MessageDifferencer;

namespace {

std::unique_ptr<Message> newRecord(const google::protobuf::Descriptor* d)
{
    const Message* prototype = MessageFactory::generated_factory()->GetPrototype(d);
    return std::unique_ptr<Message>(prototype ? prototype->New() : nullptr);
}

// Binary -> text -> binary over one sample of every record type: every field
// survives both forms, so each is declared with a type its values fit.
TEST(RecordRoundTrip, EveryRecordTypeThroughBinaryAndText)
{
    (void)PaintMsg::descriptor();
    (void)AddTrackAction::descriptor();
    const auto types = orv::test::actionRecordTypes();
    // The timeline records are 24 edits and the timing record.
    ASSERT_EQ(types.size(), 115u - 3u + 3u + 1u + 25u + 1u) << "map entries are left out";
    for (const auto* d : types) {
        SCOPED_TRACE(d->full_name());
        auto sample = newRecord(d);
        ASSERT_NE(sample, nullptr);
        orv::test::fillSample(sample.get());
        if (d->field_count() > 0) {
            EXPECT_GT(sample->ByteSizeLong(), 0u);
        }

        auto fromBinary = newRecord(d);
        ASSERT_TRUE(fromBinary->ParseFromString(sample->SerializeAsString()));
        EXPECT_TRUE(MessageDifferencer::Equals(*sample, *fromBinary));

        std::string text;
        ASSERT_TRUE(TextFormat::PrintToString(*fromBinary, &text));
        auto fromText = newRecord(d);
        ASSERT_TRUE(TextFormat::ParseFromString(text, fromText.get()));
        EXPECT_TRUE(MessageDifferencer::Equals(*sample, *fromText));

        auto again = newRecord(d);
        ASSERT_TRUE(again->ParseFromString(fromText->SerializeAsString()));
        EXPECT_TRUE(MessageDifferencer::Equals(*sample, *again));
    }
}

TEST(RecordRoundTrip, NestedRecordTypeUrlUsesTheDottedName)
{
    ClipMaskAction::ClipMaskLayerInfo info;
    google::protobuf::Any packed;
    packed.PackFrom(info);
    EXPECT_EQ(packed.type_url(), "type.googleapis.com/ClipMaskAction.ClipMaskLayerInfo");
}

TEST(RecordRoundTrip, DefaultsAreNotWritten)
{
    PaintMsg zeros;
    zeros.mutable_msg()->PackFrom(RedoUndoMsg());
    PaintMsg msgOnly;
    *msgOnly.mutable_msg() = zeros.msg();
    EXPECT_EQ(zeros.SerializeAsString(), msgOnly.SerializeAsString());
    PaintMsg back;
    ASSERT_TRUE(back.ParseFromString(zeros.SerializeAsString()));
    EXPECT_EQ(back.userid(), 0);
    EXPECT_EQ(back.key(), 0);
    EXPECT_EQ(back.frameid(), 0);
    EXPECT_TRUE(back.has_msg());

    RedoUndoMsg redo;
    redo.set_undo(false);
    EXPECT_EQ(redo.ByteSizeLong(), 0u);

    SetTrackAlphaAction alpha;
    alpha.set_trackid("t");
    alpha.set_newalpha(0.0f);
    SetTrackAlphaAction idOnly;
    idOnly.set_trackid("t");
    EXPECT_EQ(alpha.SerializeAsString(), idOnly.SerializeAsString());

    AddTrackAction track;
    track.set_ver(0);
    track.set_index(0);
    EXPECT_EQ(track.ByteSizeLong(), 0u);
}

TEST(RecordRoundTrip, BaseActionWritesJsonAsFieldOneAndTypeAsFieldTwo)
{
    BaseAction action;
    action.set_actiontype(4);
    action.set_actionjson("{}");
    // Fields go out in number order: 0x0a = field 1 length-delimited, 0x10 = field 2 varint.
    EXPECT_EQ(action.SerializeAsString(), std::string("\x0a\x02{}\x10\x04", 6));
}

TEST(RecordRoundTrip, UnknownFieldsAndOpenEnumsSurvive)
{
    // A later version's field 99 (varint 7) after a known field.
    const std::string wire = std::string("\x0a\x01L", 3) + std::string("\x98\x06\x07", 3);
    FlipAction flip;
    ASSERT_TRUE(flip.ParseFromString(wire));
    EXPECT_EQ(flip.layerid(), "L");
    EXPECT_EQ(flip.SerializeAsString(), wire);

    FilterAction filter;
    filter.set_type(static_cast<FilterAction::FilterType>(42));
    FilterAction back;
    ASSERT_TRUE(back.ParseFromString(filter.SerializeAsString()));
    EXPECT_EQ(int(back.type()), 42);
}

} // namespace
