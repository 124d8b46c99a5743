#include "wiring_check.pb.h"

#include <gtest/gtest.h>

// The generated classes serialize to the protobuf wire format, keep wrapper
// presence, and pack into Any with their full type name.
TEST(RecordCodegen, RoundTripKeepsValuesPresenceAndAny)
{
    orvtest::WiringNote inner;
    inner.set_name("inner");

    orvtest::WiringNote note;
    note.set_name("layer");
    note.set_count(3);
    note.mutable_scale()->set_value(0.0f);  // present although zero
    note.add_blobs(std::string("\0\1\2", 3));
    note.mutable_payload()->PackFrom(inner);

    const std::string wire = note.SerializeAsString();
    // Field 1, length-delimited, "layer": the wire format, byte for byte.
    ASSERT_GE(wire.size(), 7u);
    EXPECT_EQ(wire.substr(0, 7), std::string("\x0a\x05layer", 7));

    orvtest::WiringNote back;
    ASSERT_TRUE(back.ParseFromString(wire));
    EXPECT_EQ(back.name(), "layer");
    EXPECT_EQ(back.count(), 3);
    EXPECT_TRUE(back.has_scale());
    EXPECT_EQ(back.blobs(0), std::string("\0\1\2", 3));
    EXPECT_EQ(back.payload().type_url(), "type.googleapis.com/orvtest.WiringNote");
    orvtest::WiringNote unpacked;
    ASSERT_TRUE(back.payload().UnpackTo(&unpacked));
    EXPECT_EQ(unpacked.name(), "inner");
}

TEST(RecordCodegen, GarbageIsRefused)
{
    orvtest::WiringNote note;
    // A length-delimited field that claims more bytes than follow.
    EXPECT_FALSE(note.ParseFromString(std::string("\x0a\x7f" "abc", 5)));
}
