#include "BrushFieldKeys.h"
#include "OrvBrushKeys.h"

#include <google/protobuf/descriptor.h>

#include <gtest/gtest.h>

#include <set>

namespace {

using google::protobuf::FieldDescriptor;
using namespace orv::schema;

bool typeMatches(BrushKeyType type, const FieldDescriptor* f)
{
    switch (type) {
    case BrushKeyType::Bool:
        return f->cpp_type() == FieldDescriptor::CPPTYPE_BOOL
               || (f->message_type() && f->message_type()->full_name() == "google.protobuf.BoolValue");
    case BrushKeyType::Int:
        return f->cpp_type() == FieldDescriptor::CPPTYPE_INT32
               || f->cpp_type() == FieldDescriptor::CPPTYPE_ENUM;
    case BrushKeyType::Float:
        return f->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT;
    case BrushKeyType::String:
        return f->cpp_type() == FieldDescriptor::CPPTYPE_STRING || f->name() == "pressureCurvePoints";
    }
    return false;
}

TEST(BrushKeys, EveryKeyNamesOneFieldOfItsValueType)
{
    std::set<int> numbers;
    for (const BrushKey& key : brushKeys()) {
        const FieldDescriptor* field = brushFieldForKey(key.name);
        ASSERT_NE(field, nullptr) << key.name.toString().toStdString();
        EXPECT_TRUE(typeMatches(key.type, field)) << field->name();
        EXPECT_TRUE(numbers.insert(field->number()).second) << field->name();
    }
    // The fields without a key are the five the brush record lists.
    std::set<std::string> unkeyed;
    for (int i = 0; i < Brush::descriptor()->field_count(); ++i) {
        if (!numbers.count(Brush::descriptor()->field(i)->number()))
            unkeyed.insert(Brush::descriptor()->field(i)->name());
    }
    EXPECT_EQ(unkeyed, (std::set<std::string>{"mpSend", "previewImg", "sortIndex", "dualBrush",
                                              "strokeBrush"}));
}

struct KeyFieldCase {
    const char16_t* key;
    const char* field;
};

class KeyNamesOtherField : public ::testing::TestWithParam<KeyFieldCase> {};

TEST_P(KeyNamesOtherField, KeyDiffersFromFieldName)
{
    const FieldDescriptor* f = brushFieldForKey(QStringView(GetParam().key));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name(), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNamesOtherField,
    ::testing::Values(KeyFieldCase{u"visible", "isVisible"}, KeyFieldCase{u"buildin", "buildIn"},
                      KeyFieldCase{u"roundnessHori", "roundNessHori"},
                      KeyFieldCase{u"hollowAlp", "hollowAlpha"}, KeyFieldCase{u"hollowCol", "hollowColor"},
                      KeyFieldCase{u"sellerId", "marketSellerId"},
                      KeyFieldCase{u"borderStren", "borderStrength"},
                      KeyFieldCase{u"borderBlendType", "borderBlendMode"},
                      KeyFieldCase{u"texPingpu", "bruTexPingpu"},
                      KeyFieldCase{u"waterBorderDepth", "waterColorDepth"},
                      KeyFieldCase{u"colPreMinP", "colorPresMinP"},
                      KeyFieldCase{u"texOffsetVal", "texOffsetV2"},
                      KeyFieldCase{u"fingerPressureFade", "fingerPressuFade"},
                      KeyFieldCase{u"widthPressFun", "widthPressFunc"},
                      KeyFieldCase{u"assistBrush", "isAssistBrush"},
                      KeyFieldCase{u"texOffsetLineRand", "texOffsetLineRnd"},
                      KeyFieldCase{u"strokeBru", "isStrokeBru"}, KeyFieldCase{u"tiltW", "tiltWidth"}));

TEST(BrushKeys, GettersAnswerOnlyForKnownKeysOfTheirType)
{
    Brush brush;
    brush.set_hollowcolor(int32_t(0xFFC3C3C3u));
    brush.set_roundnesshori(true);
    brush.set_blendtype(MULTIPLY);
    brush.set_name("笔");
    EXPECT_EQ(brushInt(brush, u"hollowCol"), int32_t(0xFFC3C3C3u));
    EXPECT_EQ(brushBool(brush, u"roundnessHori"), true);
    EXPECT_EQ(brushInt(brush, u"blendType"), 1);
    EXPECT_EQ(brushString(brush, u"name"), QStringLiteral("笔"));
    EXPECT_EQ(brushBool(brush, u"rgbToAlpha"), false);
    EXPECT_FALSE(brushFloat(brush, u"hollowCol").has_value());
    EXPECT_FALSE(brushBool(brush, u"noSuchKey").has_value());
    EXPECT_FALSE(brushBool(brush, u"RoundnessHori").has_value());
}

TEST(BrushKeys, ReadOnlyKeysAndWrongTypesAreRefused)
{
    Brush brush;
    const BrushEdit edit{&brush};
    for (const char16_t* key : {u"visible", u"eraser", u"pixelPen", u"buildin"})
        EXPECT_FALSE(setBrushBool(edit, QStringView(key), true));
    EXPECT_FALSE(setBrushInt(edit, u"ver", 3));
    EXPECT_FALSE(setBrushString(edit, u"id", QStringLiteral("x")));
    EXPECT_FALSE(setBrushFloat(edit, u"useTex", 1.0f));
    EXPECT_FALSE(setBrushFloat(edit, u"noSuchKey", 1.0f));
    EXPECT_EQ(brush.ByteSizeLong(), 0u);
}

TEST(BrushKeys, SettersStoreThroughTheNamedField)
{
    Brush brush;
    const BrushEdit edit{&brush};
    EXPECT_TRUE(setBrushBool(edit, u"rgbToAlpha", false));
    EXPECT_TRUE(brush.has_rgbtoalpha());
    EXPECT_TRUE(setBrushInt(edit, u"shapeRotType", START_ROT));
    EXPECT_EQ(brush.shaperottype(), START_ROT);
    EXPECT_TRUE(setBrushString(edit, u"creator", QStringLiteral("匿名画师")));
    EXPECT_EQ(brush.creator(), "匿名画师");
    EXPECT_TRUE(setBrushFloat(edit, u"waterBorderDepth", 0.25f));
    EXPECT_EQ(brush.watercolordepth(), 0.25f);
    EXPECT_TRUE(setBrushString(edit, u"pressureCurvePoints", QStringLiteral("[{\"x\":0,\"y\":10},{\"x\":100,\"y\":90}]")));
    EXPECT_EQ(brush.pressurecurvepoints_size(), 2);
    EXPECT_EQ(brushString(brush, u"pressureCurvePoints"), QStringLiteral("[{\"x\":0,\"y\":10},{\"x\":100,\"y\":90}]"));
}

struct ClampCase {
    const char16_t* key;
    float given;
    float stored;
};

class TiltClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(TiltClamp, SetterClamps)
{
    Brush brush;
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush}, QStringView(GetParam().key), GetParam().given));
    EXPECT_EQ(brushFloat(brush, QStringView(GetParam().key)), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Keys, TiltClamp,
                         ::testing::Values(ClampCase{u"tiltActiveAngle", 120.0f, 90.0f},
                                           ClampCase{u"tiltActiveAngle", -5.0f, 0.0f},
                                           ClampCase{u"tiltFlow", 1.5f, 1.0f},
                                           ClampCase{u"tiltGradient", -1.0f, 0.0f},
                                           ClampCase{u"tiltSpread", 0.4f, 0.4f},
                                           ClampCase{u"tiltW", 2.0f, 1.0f},
                                           ClampCase{u"smearTaper", -2.5f, -2.5f}));

TEST(BrushKeys, KeyedFloatChangesGoIntoTheCurrentToolSlot)
{
    Brush brush;
    brush.set_spacing(0.25f);
    BrushToolState tool;
    prepareBrushForTool(brush, tool, ToolEraser);
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush, &tool}, u"alpha", 0.3f));
    EXPECT_EQ(tool.record.eraseropacity(), 0.3f);
    EXPECT_EQ(tool.record.brushopacity(), 0.0f);
}

} // namespace

namespace {

bool derivedOrRuled(QStringView key)
{
    for (const char16_t* k : {u"width", u"maxWidth", u"bruWScale", u"bruWMaxScale", u"spacing",
                              u"pressureCurvePoints", u"tiltActiveAngle", u"tiltFlow",
                              u"tiltGradient", u"tiltSpread", u"tiltW"}) {
        if (key == QStringView(k))
            return true;
    }
    return false;
}

// Every plain settable key stores what it is given and reads it back.
TEST(BrushKeys, EveryPlainKeyRoundTrips)
{
    int checked = 0;
    for (const BrushKey& key : brushKeys()) {
        if (!key.settable || derivedOrRuled(key.name))
            continue;
        SCOPED_TRACE(key.name.toString().toStdString());
        Brush brush;
        const BrushEdit edit{&brush};
        const int n = brushFieldForKey(key.name)->number();
        switch (key.type) {
        case BrushKeyType::Bool:
            ASSERT_TRUE(setBrushBool(edit, key.name, true));
            EXPECT_EQ(brushBool(brush, key.name), true);
            break;
        case BrushKeyType::Int:
            ASSERT_TRUE(setBrushInt(edit, key.name, -n));
            EXPECT_EQ(brushInt(brush, key.name), -n);
            break;
        case BrushKeyType::Float:
            ASSERT_TRUE(setBrushFloat(edit, key.name, n + 0.5f));
            EXPECT_EQ(brushFloat(brush, key.name), n + 0.5f);
            break;
        case BrushKeyType::String:
            ASSERT_TRUE(setBrushString(edit, key.name, QStringLiteral("v%1").arg(n)));
            EXPECT_EQ(brushString(brush, key.name), QStringLiteral("v%1").arg(n));
            break;
        }
        // Exactly the named field was written.
        std::vector<const FieldDescriptor*> set;
        brush.GetReflection()->ListFields(brush, &set);
        ASSERT_EQ(set.size(), 1u);
        EXPECT_EQ(set[0], brushFieldForKey(key.name));
        ++checked;
    }
    EXPECT_GT(checked, 130);
}

} // namespace
