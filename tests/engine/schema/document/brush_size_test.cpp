#include "BrushFieldKeys.h"
#include "BrushSizeRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace orv::schema;

Brush quarterSpacingBrush()
{
    Brush brush;
    brush.set_spacing(0.25f);
    brush.set_width(50.0f);
    return brush;
}

TEST(BrushSize, AbsentScalesStandForOneAndWidthOverMaximum)
{
    Brush brush = quarterSpacingBrush();
    EXPECT_FLOAT_EQ(effectiveMaxSize(brush), 500.0f);
    EXPECT_EQ(brushFloat(brush, u"bruWMaxScale"), 1.0f);
    EXPECT_FLOAT_EQ(*brushFloat(brush, u"bruWScale"), 0.1f);
    EXPECT_FLOAT_EQ(*brushFloat(brush, u"width"), 50.0f);
    EXPECT_FLOAT_EQ(*brushFloat(brush, u"maxWidth"), 500.0f);

    EXPECT_TRUE(resetAbsentScales(BrushEdit{&brush}));
    EXPECT_EQ(brush.bruwmaxscale(), 1.0f);
    EXPECT_FLOAT_EQ(brush.bruwscale(), 0.1f);
    EXPECT_FALSE(resetAbsentScales(BrushEdit{&brush}));
}

struct MaxSizeCase {
    float spacing;
    float maxScale;
    float expected;
};

class EffectiveMaxSize : public ::testing::TestWithParam<MaxSizeCase> {};

TEST_P(EffectiveMaxSize, FollowsSpacingRootAndScale)
{
    Brush brush;
    brush.set_spacing(GetParam().spacing);
    brush.set_bruwmaxscale(GetParam().maxScale);
    EXPECT_NEAR(effectiveMaxSize(brush), GetParam().expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EffectiveMaxSize,
                         ::testing::Values(MaxSizeCase{0.0025f, 0.0f, 250.0f},
                                           MaxSizeCase{0.25f, 0.5f, 250.0f},
                                           MaxSizeCase{1.0f, 10.0f, 5000.0f},
                                           MaxSizeCase{4.0f, 20.0f, 5000.0f},
                                           MaxSizeCase{-1.0f, 1.0f, 0.0f}));

TEST(BrushSize, SettingWidthClampsToTheMaximumAndFillsTheSlot)
{
    Brush brush = quarterSpacingBrush();
    BrushToolState tool;
    prepareBrushForTool(brush, tool, ToolBrush);
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush, &tool}, u"width", 800.0f));
    EXPECT_EQ(brush.bruwscale(), 1.0f);
    EXPECT_FLOAT_EQ(brush.width(), 500.0f);
    EXPECT_FLOAT_EQ(tool.record.brushwidth(), 500.0f);
    EXPECT_FLOAT_EQ(tool.record.brushwscale(), 1.0f);
}

TEST(BrushSize, SpacingChangeKeepsTheSliderAndMovesTheMaximum)
{
    Brush brush = quarterSpacingBrush();
    const BrushEdit edit{&brush};
    ASSERT_TRUE(setBrushFloat(edit, u"width", 100.0f)); // scale 0.2 of 500
    ASSERT_TRUE(setBrushFloat(edit, u"spacing", 0.0025f));
    EXPECT_FLOAT_EQ(brush.maxwidth(), 250.0f);
    EXPECT_FLOAT_EQ(brush.bruwscale(), 0.2f);
    EXPECT_FLOAT_EQ(brush.width(), 50.0f);
    ASSERT_TRUE(setBrushFloat(edit, u"bruWMaxScale", 0.1f));
    EXPECT_FLOAT_EQ(brush.maxwidth(), 50.0f);
    EXPECT_FLOAT_EQ(brush.width(), 10.0f);
}

TEST(BrushSize, ScaleKeyTakesASize)
{
    Brush brush = quarterSpacingBrush();
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush}, u"bruWScale", 125.0f));
    EXPECT_FLOAT_EQ(brush.bruwscale(), 0.25f);
}

// Spacing 0 makes the maximum 0; the rules must not store inf or NaN.
TEST(BrushSize, ZeroSpacingGivesZeroSizesNotNaN)
{
    Brush brush;
    brush.set_width(50.0f);
    EXPECT_EQ(*brushFloat(brush, u"bruWScale"), 0.0f);
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush}, u"width", 30.0f));
    EXPECT_EQ(brush.bruwscale(), 0.0f);
    EXPECT_EQ(brush.width(), 0.0f);
    EXPECT_FALSE(std::isnan(*brushFloat(brush, u"width")));
}

TEST(BrushSize, DualBrushSizeFollowsTheMainScale)
{
    Brush main = quarterSpacingBrush();
    Brush& dual = *main.mutable_dualbrush();
    dual.set_spacing(0.0025f); // maximum 250
    dual.set_isassistbrush(true);
    ASSERT_TRUE(setBrushFloat(BrushEdit{&main}, u"width", 250.0f));
    EXPECT_FLOAT_EQ(dual.width(), 125.0f);
    EXPECT_FLOAT_EQ(*brushFloat(dual, u"width", &main), 125.0f);

    // Sizing the dual brush moves the main brush's scale.
    ASSERT_TRUE(setBrushFloat(BrushEdit{&dual, nullptr, &main}, u"width", 50.0f));
    EXPECT_FLOAT_EQ(main.bruwscale(), 0.2f);
    EXPECT_FLOAT_EQ(main.width(), 100.0f);
    EXPECT_FLOAT_EQ(dual.width(), 50.0f);
}

TEST(BrushSize, PressureMinimumsByMode)
{
    Brush brush;
    brush.set_width(40.0f);
    brush.set_maxwidth(10.0f);
    brush.set_smallwidth(12.0f);
    brush.set_smallwidthpercent(0.5f);
    brush.set_brushflow(0.8f);
    brush.set_smallbrushflow(0.3f);
    brush.set_smallbrushflowpercent(0.25f);
    brush.set_alpha(0.5f);
    brush.set_smallalpha(0.4f);

    PressureMinimums absolute = pressureMinimums(brush, 38);
    EXPECT_FLOAT_EQ(absolute.size, 10.0f);
    EXPECT_FLOAT_EQ(absolute.flow, 0.3f);
    EXPECT_FLOAT_EQ(absolute.opacity, 0.2f);

    brush.set_enginever(1);
    PressureMinimums percent = pressureMinimums(brush, 23);
    EXPECT_FLOAT_EQ(percent.size, 20.0f);
    EXPECT_FLOAT_EQ(percent.flow, 0.2f);
    EXPECT_FLOAT_EQ(percent.opacity, 0.4f);
    EXPECT_FLOAT_EQ(pressureMinimums(brush, 22).size, 10.0f);
}

TEST(BrushSize, PressureResponseBounds)
{
    EXPECT_FLOAT_EQ(pressureResponse(0.0f).lower, 0.0f);
    EXPECT_FLOAT_EQ(pressureResponse(0.0f).upper, 1.0f);
    EXPECT_FLOAT_EQ(pressureResponse(-1.0f).lower, 0.5f);
    EXPECT_FLOAT_EQ(pressureResponse(-1.0f).upper, 0.5f);
    EXPECT_FLOAT_EQ(pressureResponse(-2.0f).lower, 1.0f);
    EXPECT_FLOAT_EQ(pressureResponse(-2.0f).upper, 0.0f);
}

TEST(BrushToolSlots, EmptyDiffGetsARecordOnFirstChangeAndSlotsLoadByTool)
{
    Brush brush = quarterSpacingBrush();
    brush.set_alpha(0.9f);
    BrushToolState tool;
    prepareBrushForTool(brush, tool, ToolNone);
    EXPECT_FALSE(tool.hasRecord);
    EXPECT_FALSE(brush.eraser());

    tool.toolType = ToolBrush;
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush, &tool}, u"width", 100.0f));
    ASSERT_TRUE(tool.hasRecord);
    EXPECT_FLOAT_EQ(tool.record.eraserwidth(), 100.0f);
    EXPECT_FLOAT_EQ(tool.record.smearopacity(), 0.9f);

    tool.record.set_eraserwidth(7.0f);
    prepareBrushForTool(brush, tool, ToolEraser);
    EXPECT_TRUE(brush.eraser());
    EXPECT_EQ(brush.width(), 7.0f);

    tool.record.set_smearopacity(0.1f);
    prepareBrushForTool(brush, tool, ToolSmear);
    EXPECT_FALSE(brush.eraser());
    EXPECT_EQ(brush.alpha(), 0.1f);
}

TEST(BrushToolSlots, EraserTwoStoresIntoTheEraserSlotButLoadsNothing)
{
    Brush brush = quarterSpacingBrush();
    BrushToolState tool;
    fillAllSlots(brush, tool);
    tool.record.set_eraseropacity(0.5f);
    prepareBrushForTool(brush, tool, ToolEraser2);
    EXPECT_FALSE(brush.eraser());
    EXPECT_EQ(brush.alpha(), 0.0f);
    ASSERT_TRUE(setBrushFloat(BrushEdit{&brush, &tool}, u"alpha", 0.7f));
    EXPECT_EQ(tool.record.eraseropacity(), 0.7f);
}

} // namespace

namespace {

using namespace orv::schema;

TEST(BrushSpacingConversion, ShapeBrushesScaleSpacingIntoEverySlotOnce)
{
    Brush brush;
    brush.set_spacing(0.2f);
    brush.set_dynamicspa(0.001f);
    BrushToolState tool;
    fillAllSlots(brush, tool);
    convertOldSpacing(BrushEdit{&brush, &tool}, 4.0f);
    EXPECT_TRUE(brush.newspacecaltype());
    EXPECT_FLOAT_EQ(brush.spacing(), 0.8f);
    EXPECT_FLOAT_EQ(brush.dynamicspa(), 0.01f); // clamped up
    EXPECT_FLOAT_EQ(tool.record.eraserspacing(), 0.8f);
    EXPECT_FLOAT_EQ(tool.record.smearspacing(), 0.8f);

    convertOldSpacing(BrushEdit{&brush, &tool}, 4.0f); // already converted
    EXPECT_FLOAT_EQ(brush.spacing(), 0.8f);

    Brush round;
    round.set_spacing(0.2f);
    convertOldSpacing(BrushEdit{&round}, std::nullopt);
    EXPECT_TRUE(round.newspacecaltype());
    EXPECT_FLOAT_EQ(round.spacing(), 0.2f);
}

} // namespace
