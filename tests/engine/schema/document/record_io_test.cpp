#include "RecordIo.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"

#include <gtest/gtest.h>

namespace {

std::string goodDraft()
{
    DrawData draft;
    draft.set_canvaswidth(1000);
    draft.set_colorspace("sRGB");
    (*draft.mutable_mplayers())[0].add_layers()->set_id("abc");
    return draft.SerializeAsString();
}

// A draft whose first layer record nests `depth` levels of children.
std::string nestedLayers(int depth)
{
    LayerInfo layer;
    layer.set_id("leaf");
    for (int i = 0; i < depth; ++i) {
        LayerInfo outer;
        *outer.add_children() = layer;
        layer = outer;
    }
    DrawData draft;
    *draft.add_layers() = layer;
    return draft.SerializeAsString();
}

struct BadInput {
    const char* name;
    std::string bytes;
};

std::vector<BadInput> badInputs()
{
    const std::string good = goodDraft();
    return {
        {"truncated", good.substr(0, good.size() - 3)},
        {"garbage", std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 11)},
        {"length beyond the end", std::string("\x12\xff\xff\xff\x7f" "abc", 8)},
        {"end-group tag without start", std::string("\x0c", 1)},
        {"invalid UTF-8 in a string", std::string("\x4a\x02\xc3\x28", 4)},
        {"nesting deeper than the limit", nestedLayers(150)},
    };
}

// A failed read leaves the record that was loaded before, so a later save
// cannot write a half-filled record over good data.
TEST(RecordIo, BadBytesFailAndKeepThePreviousRecord)
{
    for (const BadInput& input : badInputs()) {
        SCOPED_TRACE(input.name);
        DrawData record;
        ASSERT_TRUE(orv::schema::parseRecord(goodDraft(), record, "paint_as.dat"));
        const std::string before = record.SerializeAsString();
        EXPECT_FALSE(orv::schema::parseRecord(input.bytes, record, "paint_as.dat"));
        EXPECT_EQ(record.SerializeAsString(), before);
    }
}

TEST(RecordIo, GoodBytesReplaceTheRecordWhole)
{
    DrawData record;
    record.set_ppi(72);
    ASSERT_TRUE(orv::schema::parseRecord(goodDraft(), record, "paint_as.dat"));
    EXPECT_EQ(record.ppi(), 0);
    EXPECT_EQ(record.canvaswidth(), 1000);
    EXPECT_EQ(record.mplayers().at(0).layers(0).id(), "abc");
}

TEST(RecordIo, EmptyBytesGiveTheDefaultRecord)
{
    DrawData record;
    record.set_ppi(72);
    EXPECT_TRUE(orv::schema::parseRecord(std::string(), record, "paint_as.dat"));
    EXPECT_EQ(record.ByteSizeLong(), 0u);
}

TEST(RecordIo, NestingWithinTheLimitReads)
{
    DrawData draft;
    EXPECT_TRUE(orv::schema::parseRecord(nestedLayers(50), draft, "paint_as.dat"));
    EXPECT_EQ(draft.layers(0).children_size(), 1);
}

} // namespace
