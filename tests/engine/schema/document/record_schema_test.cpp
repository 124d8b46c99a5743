#include "RecordSamples.h"
#include "RecordSchemas.h"

#include "AnimData.pb.h"
#include "BrushModel.pb.h"
#include "DraftLog.pb.h"
#include "DrawModel.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using google::protobuf::DescriptorPool;
using orv::schema::recordSchemaFiles;
using orv::schema::registerRecordSchemas;

struct SchemaFileFacts {
    const char* name;
    std::vector<std::string> imports;
    int classCount; // messages, nested messages and map entries
};

const std::vector<SchemaFileFacts> kFiles = {
    {"BrushModel.proto", {"google/protobuf/wrappers.proto"}, 15},
    {"AudioTrackSlice.proto", {}, 3},
    {"AnimData.proto", {"DrawModel.proto"}, 5},
    {"DrawModel.proto", {"google/protobuf/any.proto", "BrushModel.proto", "ActionFragment.proto"}, 38},
    {"LayerAction.proto", {"google/protobuf/any.proto", "DrawModel.proto", "BrushModel.proto"}, 115},
    {"ActionFragment.proto", {"google/protobuf/any.proto"}, 3},
    {"AudioAction.proto", {"google/protobuf/any.proto"}, 1},
    {"ExportDraftInfoModel.proto", {}, 2},
    // The 24 timeline edit records and the timeline's timing record.
    {"AnimAction.proto",
     {"google/protobuf/any.proto", "DrawModel.proto", "BrushModel.proto", "AnimData.proto"},
     25},
    {"ComposeAction.proto", {"google/protobuf/any.proto"}, 1},
    {"DraftLog.proto", {"google/protobuf/any.proto"}, 3},
};

TEST(RecordSchemas, RegistersElevenFilesInTheGivenOrderWithTheirImports)
{
    registerRecordSchemas();
    ASSERT_EQ(recordSchemaFiles().size(), kFiles.size());
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        SCOPED_TRACE(kFiles[i].name);
        EXPECT_EQ(recordSchemaFiles()[i], kFiles[i].name);
        const auto* file = DescriptorPool::generated_pool()->FindFileByName(kFiles[i].name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->package(), "");
        EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
        EXPECT_EQ(file->options().optimize_for(), google::protobuf::FileOptions::SPEED);
        std::vector<std::string> imports;
        for (int d = 0; d < file->dependency_count(); ++d)
            imports.push_back(file->dependency(d)->name());
        EXPECT_EQ(imports, kFiles[i].imports);
    }
}

// Only the document files are ours to check in full; the edit files are
// counted the same way as a check of the shared table.
TEST(RecordSchemas, EachFileGeneratesTheListedNumberOfClasses)
{
    registerRecordSchemas();
    for (const SchemaFileFacts& facts : kFiles) {
        SCOPED_TRACE(facts.name);
        EXPECT_EQ(int(orv::test::messageNamesOf(facts.name).size()), facts.classCount);
    }
}

TEST(RecordSchemas, RegisteringAgainLeavesThePoolUnchanged)
{
    registerRecordSchemas();
    const auto* before = DescriptorPool::generated_pool()->FindFileByName("DrawModel.proto");
    registerRecordSchemas();
    EXPECT_EQ(DescriptorPool::generated_pool()->FindFileByName("DrawModel.proto"), before);
}

TEST(RecordSchemas, FullNamesCarryNoPackage)
{
    EXPECT_EQ(DrawLine::descriptor()->full_name(), "DrawLine");
    EXPECT_EQ(AnimData::descriptor()->FindNestedTypeByName("LayerAndRootIdMapEntry")->full_name(),
              "AnimData.LayerAndRootIdMapEntry");
    EXPECT_EQ(DraftLog::descriptor()->FindNestedTypeByName("MetaEntry")->full_name(),
              "DraftLog.MetaEntry");
    EXPECT_EQ(BrushDiffs::BrushDiff::descriptor()->full_name(), "BrushDiffs.BrushDiff");
}

TEST(RecordSchemas, BrushHasFields1To164Without70AndDeclaresTiltWidthLast)
{
    const auto* brush = Brush::descriptor();
    ASSERT_EQ(brush->field_count(), 163);
    for (int n = 1; n <= 164; ++n)
        EXPECT_EQ(brush->FindFieldByNumber(n) == nullptr, n == 70) << n;
    EXPECT_EQ(brush->field(brush->field_count() - 1)->name(), "tiltWidth");
    EXPECT_EQ(brush->field(brush->field_count() - 1)->number(), 162);
}

TEST(RecordSchemas, OnlyTheListedFieldsHaveExplicitPresence)
{
    // proto3 `optional` scalars and the one wrapper field.
    EXPECT_TRUE(DrawPoint::descriptor()->FindFieldByName("secondaryPressure")->has_presence());
    EXPECT_TRUE(DrawLine::descriptor()->FindFieldByName("touchStartRot")->has_presence());
    EXPECT_TRUE(DrawLine::descriptor()->FindFieldByName("selectCombine")->has_presence());
    EXPECT_TRUE(LayerInfo::descriptor()->FindFieldByName("hasPixels")->has_presence());
    EXPECT_EQ(Brush::descriptor()->FindFieldByName("rgbToAlpha")->message_type()->full_name(),
              "google.protobuf.BoolValue");
    for (const char* fileName : {"BrushModel.proto", "AudioTrackSlice.proto", "AnimData.proto",
                                 "DrawModel.proto", "ExportDraftInfoModel.proto", "DraftLog.proto"}) {
        for (const std::string& name : orv::test::messageNamesOf(fileName)) {
            const auto* d = DescriptorPool::generated_pool()->FindMessageTypeByName(name);
            for (int i = 0; i < d->field_count(); ++i) {
                const auto* f = d->field(i);
                if (f->is_repeated() || f->cpp_type() == f->CPPTYPE_MESSAGE)
                    continue;
                const bool listed = f->full_name() == "DrawPoint.secondaryPressure"
                                    || f->full_name() == "DrawLine.touchStartRot"
                                    || f->full_name() == "DrawLine.selectCombine"
                                    || f->full_name() == "LayerInfo.hasPixels";
                EXPECT_EQ(f->has_presence(), listed) << f->full_name();
            }
        }
    }
}

struct TypeUrlCase {
    const char* url;
    bool isDrawLine;
};

class AnyTypeTest : public ::testing::TestWithParam<TypeUrlCase> {};

TEST_P(AnyTypeTest, MatchesTheNameAfterASlash)
{
    EXPECT_EQ(orv::schema::typeUrlNames(GetParam().url, "DrawLine"), GetParam().isDrawLine);
}

INSTANTIATE_TEST_SUITE_P(Urls, AnyTypeTest,
                         ::testing::Values(TypeUrlCase{"type.googleapis.com/DrawLine", true},
                                           TypeUrlCase{"x.y/DrawLine", true},
                                           TypeUrlCase{"/DrawLine", true},
                                           TypeUrlCase{"DrawLine", false},
                                           TypeUrlCase{"type.googleapis.com/XDrawLine", false},
                                           TypeUrlCase{"type.googleapis.com/DrawLine2", false},
                                           TypeUrlCase{"", false}));

TEST(AnyType, PackedRecordsTestAgainstTheirOwnTypeAndShowTheirBareName)
{
    google::protobuf::Any any;
    any.PackFrom(DrawLine());
    EXPECT_EQ(any.type_url(), "type.googleapis.com/DrawLine");
    EXPECT_TRUE(orv::schema::anyHolds(any, "DrawLine"));
    EXPECT_FALSE(orv::schema::anyHolds(any, "DrawPoint"));
    EXPECT_EQ(orv::schema::anyTypeName(any), QStringLiteral("DrawLine"));
}

} // namespace
