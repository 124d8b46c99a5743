#include "ExternalTools.h"
#include "RecordSamples.h"
#include "RecordSchemas.h"

#include "AnimData.pb.h"
#include "AudioTrackSlice.pb.h"
#include "BrushModel.pb.h"
#include "DraftLog.pb.h"
#include "DrawModel.pb.h"
#include "ExportDraftInfoModel.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using google::protobuf::Message;

const char* const kDocumentFiles[] = {"BrushModel.proto",      "AudioTrackSlice.proto",
                                      "AnimData.proto",        "DrawModel.proto",
                                      "ExportDraftInfoModel.proto", "DraftLog.proto"};

// Every record type of the document files, map entries left out.
std::vector<std::string> documentRecordTypes()
{
    orv::schema::registerRecordSchemas();
    std::vector<std::string> out;
    for (const char* file : kDocumentFiles) {
        for (const std::string& name : orv::test::messageNamesOf(file)) {
            const auto* d =
                google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(name);
            if (!d->options().map_entry())
                out.push_back(name);
        }
    }
    return out;
}

std::string fileOf(const Message& msg)
{
    return msg.GetDescriptor()->file()->name();
}

TEST(RecordWire, EveryRecordTypeSurvivesBinaryTextBinary)
{
    const std::vector<std::string> types = documentRecordTypes();
    ASSERT_EQ(types.size(), 13u + 3u + 4u + 31u + 2u + 2u);
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        auto sample = orv::test::makeSample(type);
        ASSERT_TRUE(sample);
        // Map entries come out in hash order, so records are compared, not bytes.
        const std::string wire = sample->SerializeAsString();
        EXPECT_EQ(wire.empty(), sample->GetDescriptor()->field_count() == 0);
        std::unique_ptr<Message> fromWire(sample->New());
        ASSERT_TRUE(fromWire->ParseFromString(wire));
        std::string text;
        ASSERT_TRUE(google::protobuf::TextFormat::PrintToString(*fromWire, &text));
        std::unique_ptr<Message> fromText(sample->New());
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(text, fromText.get()));
        EXPECT_TRUE(orv::test::sameRecord(*fromText, *sample));
        std::unique_ptr<Message> again(sample->New());
        ASSERT_TRUE(again->ParseFromString(fromText->SerializeAsString()));
        EXPECT_TRUE(orv::test::sameRecord(*again, *sample));
    }
}

TEST(RecordWire, AllDefaultRecordsWriteNothingAndZeroBytesReadAsDefault)
{
    for (const std::string& type : documentRecordTypes()) {
        SCOPED_TRACE(type);
        auto sample = orv::test::makeSample(type);
        std::unique_ptr<Message> empty(sample->New());
        EXPECT_EQ(empty->ByteSizeLong(), 0u);
        ASSERT_TRUE(sample->ParseFromString(std::string()));
        EXPECT_TRUE(orv::test::sameRecord(*sample, *empty));
    }
}

TEST(RecordWire, ProtocDecodesWhatWeWrite)
{
    if (orv::test::protocPath().isEmpty())
        GTEST_SKIP() << "protoc not installed";
    for (const std::string& type : documentRecordTypes()) {
        auto sample = orv::test::makeSample(type);
        if (sample->GetDescriptor()->containing_type())
            continue; // nested types are covered inside their outer records
        SCOPED_TRACE(type);
        const auto text = orv::test::protocDecode(type, fileOf(*sample), sample->SerializeAsString());
        ASSERT_TRUE(text.has_value());
        std::unique_ptr<Message> decoded(sample->New());
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(*text, decoded.get()));
        EXPECT_TRUE(orv::test::sameRecord(*decoded, *sample));
    }
}

// One field per row, set alone: the raw decoding shows its number and value.
struct FieldNumberCase {
    const char* type;
    const char* field;
    const char* expectedRaw;
};

class FieldNumberTest : public ::testing::TestWithParam<FieldNumberCase> {};

TEST_P(FieldNumberTest, RawDecodingShowsTheNumber)
{
    if (orv::test::protocPath().isEmpty())
        GTEST_SKIP() << "protoc not installed";
    orv::schema::registerRecordSchemas();
    const FieldNumberCase& c = GetParam();
    auto msg = orv::test::makeSample(c.type);
    ASSERT_TRUE(msg);
    msg->Clear();
    const auto* field = msg->GetDescriptor()->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr);
    const auto* refl = msg->GetReflection();
    switch (field->cpp_type()) {
    case google::protobuf::FieldDescriptor::CPPTYPE_BOOL:
        refl->SetBool(msg.get(), field, true);
        break;
    case google::protobuf::FieldDescriptor::CPPTYPE_INT32:
        refl->SetInt32(msg.get(), field, 7);
        break;
    case google::protobuf::FieldDescriptor::CPPTYPE_INT64:
        refl->SetInt64(msg.get(), field, 7);
        break;
    case google::protobuf::FieldDescriptor::CPPTYPE_FLOAT:
        refl->SetFloat(msg.get(), field, 7.0f);
        break;
    case google::protobuf::FieldDescriptor::CPPTYPE_STRING:
        refl->SetString(msg.get(), field, "s");
        break;
    case google::protobuf::FieldDescriptor::CPPTYPE_ENUM:
        refl->SetEnumValue(msg.get(), field, 7);
        break;
    default:
        FAIL() << "unhandled field type";
    }
    const auto raw = orv::test::protocDecode("", "", msg->SerializeAsString());
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(*raw, std::string(c.expectedRaw) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    SpotChecks, FieldNumberTest,
    ::testing::Values(FieldNumberCase{"Brush", "tiltWidth", "162: 0x40e00000"},
                      FieldNumberCase{"Brush", "pressureCurveIndependent", "164: 1"},
                      FieldNumberCase{"Brush", "texOffsetV2", "131: 0x40e00000"},
                      FieldNumberCase{"Brush", "shapeRotType", "115: 7"},
                      FieldNumberCase{"Brush", "marketSellerNick", "89: \"s\""},
                      FieldNumberCase{"BrushDiffs.BrushDiff", "smearMaxWidth", "21: 0x40e00000"},
                      FieldNumberCase{"DrawData", "coverSaved", "47: 1"},
                      FieldNumberCase{"DrawData", "maxMem", "12: 7"},
                      FieldNumberCase{"DrawData", "drawLineCount", "45: 7"},
                      FieldNumberCase{"LayerInfo", "flipY", "21: 1"},
                      FieldNumberCase{"DrawLine", "ver", "6: 7"},
                      FieldNumberCase{"MagicStickInfo", "antiAlias", "16: 1"},
                      FieldNumberCase{"ExportDraftInfo", "ownerId", "44: 7"},
                      FieldNumberCase{"ExportDraftInfo", "impExpVer", "49: 7"},
                      FieldNumberCase{"AnimData", "enablePlayInterval", "14: 1"},
                      FieldNumberCase{"AnimFrameContentListData", "activeLayerId", "12: \"s\""},
                      FieldNumberCase{"AudioTrackSliceModel", "isDel", "9: 1"},
                      FieldNumberCase{"DraftAction", "value", "4: \"s\""}));

TEST(RecordWire, ExplicitPresenceSurvivesZeroAndFalse)
{
    DrawPoint point;
    point.set_secondarypressure(0.0f);
    DrawPoint unset;
    DrawPoint back;
    ASSERT_TRUE(back.ParseFromString(point.SerializeAsString()));
    EXPECT_TRUE(back.has_secondarypressure());
    EXPECT_EQ(back.secondarypressure(), 0.0f);
    ASSERT_TRUE(back.ParseFromString(unset.SerializeAsString()));
    EXPECT_FALSE(back.has_secondarypressure());

    Brush brush;
    brush.mutable_rgbtoalpha()->set_value(false);
    Brush brushBack;
    ASSERT_TRUE(brushBack.ParseFromString(brush.SerializeAsString()));
    EXPECT_TRUE(brushBack.has_rgbtoalpha());
    EXPECT_FALSE(brushBack.rgbtoalpha().value());
}

TEST(RecordWire, FloatsZeroesNaNAndNegativeColours)
{
    // The 3.21 runtime writes -0.0 (older runtimes dropped it); either way it
    // reads back as a zero.
    Brush negativeZero;
    negativeZero.set_width(-0.0f);
    Brush zeroBack;
    ASSERT_TRUE(zeroBack.ParseFromString(negativeZero.SerializeAsString()));
    EXPECT_EQ(zeroBack.width(), 0.0f);

    Brush brush;
    brush.set_width(std::nanf(""));
    brush.set_hollowcolor(int32_t(0xFFC3C3C3u));
    Brush back;
    ASSERT_TRUE(back.ParseFromString(brush.SerializeAsString()));
    EXPECT_TRUE(std::isnan(back.width()));
    EXPECT_EQ(uint32_t(back.hollowcolor()), 0xFFC3C3C3u);

    DrawData draft;
    draft.set_bgcolor(-1);
    EXPECT_EQ(draft.ByteSizeLong(), 1u + 10u); // tag and a ten-byte varint
}

TEST(RecordWire, UnknownFieldsAndUnlistedEnumNumbersSurvive)
{
    LayerInfo layer;
    layer.set_blendmodel(LayerInfo::BlendMode(77));
    // Field 99, varint 5: written by a later version.
    const std::string later = layer.SerializeAsString() + std::string("\x98\x06\x05", 3);
    LayerInfo back;
    ASSERT_TRUE(back.ParseFromString(later));
    EXPECT_EQ(int(back.blendmodel()), 77);
    EXPECT_EQ(back.SerializeAsString(), later);
}

TEST(RecordWire, RecordedStrokeWritesVersionButNotTheCarriedTaperFields)
{
    DrawLine line;
    line.set_ver(38);
    DrawLine back;
    ASSERT_TRUE(back.ParseFromString(line.SerializeAsString()));
    EXPECT_EQ(line.SerializeAsString(), std::string("\x30\x26", 2));
}

TEST(RecordWire, EmptyPerspectiveMarkerIsPresentWithNoPayload)
{
    DrawLine line;
    line.mutable_persplineinfo()->PackFrom(PerspLineInfo());
    EXPECT_TRUE(line.persplineinfo().value().empty());
    DrawLine back;
    ASSERT_TRUE(back.ParseFromString(line.SerializeAsString()));
    EXPECT_TRUE(back.has_persplineinfo());
    PerspLineInfo marker;
    EXPECT_TRUE(back.persplineinfo().UnpackTo(&marker));
}

} // namespace
