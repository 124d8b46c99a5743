#include "BrushUpgrade.h"

#include <gtest/gtest.h>

namespace {

using orv::schema::upgradeBrush;

// A user brush of the given version carrying values every step may touch.
Brush oldBrush(int ver)
{
    Brush b;
    b.set_ver(ver);
    b.set_minwidth(3.0f);
    b.set_maxwidth(0.5f);
    b.set_smallbrushflowpercent(0.3f);
    b.set_smallalpha(0.9f);
    b.set_transmit(true);
    b.set_usetexoffset(true);
    b.set_rotflowfinger(true);
    b.set_enginever(1);
    b.set_texoffsetv2(0.4f);
    b.set_texoffsettype(true);
    return b;
}

struct UpgradeCase {
    int ver;
    bool builtIn;
    // expected results
    float minWidth;
    float smallAlpha;
    int contrast;
    bool transmit;
    bool flowSmooth;
    float hollowAlpha;
    bool holAlpInd;
    ShapeRotType rotType;
    float texOffset;
    float dragOffset;
};

class BrushUpgradeSteps : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(BrushUpgradeSteps, ApplyTheStepsOfTheVersion)
{
    const UpgradeCase& c = GetParam();
    Brush b = oldBrush(c.ver);
    b.set_buildin(c.builtIn);
    EXPECT_TRUE(upgradeBrush(b));
    EXPECT_EQ(b.ver(), 31);
    EXPECT_EQ(b.minwidth(), c.minWidth);
    EXPECT_EQ(b.smallalpha(), c.smallAlpha);
    EXPECT_EQ(b.contrast(), c.contrast);
    EXPECT_EQ(b.transmit(), c.transmit);
    EXPECT_EQ(b.brushflowsmooth(), c.flowSmooth);
    EXPECT_EQ(b.hollowalpha(), c.hollowAlpha);
    EXPECT_EQ(b.holalpind(), c.holAlpInd);
    EXPECT_EQ(b.shaperottype(), c.rotType);
    EXPECT_EQ(b.texoffsetv2(), c.texOffset);
    EXPECT_EQ(b.texdragoffset(), c.dragOffset);
}

// ver: min, smallAlpha, contrast, transmit, flowSmooth, hollowAlpha, holAlpInd, rot, offsets
INSTANTIATE_TEST_SUITE_P(
    Versions, BrushUpgradeSteps,
    ::testing::Values(
        UpgradeCase{5, false, 1, 0.3f, 100, false, true, 1, true, PATH_ROT, 0, 0.4f},
        UpgradeCase{5, true, 3, 0.9f, 0, true, false, 0, false, PATH_ROT, 0, 0.4f},
        UpgradeCase{9, false, 1, 0.3f, 0, false, true, 1, true, PATH_ROT, 0, 0.4f},
        UpgradeCase{11, false, 1, 0.9f, 0, false, true, 1, true, PATH_ROT, 0, 0.4f},
        UpgradeCase{15, false, 1, 0.9f, 0, true, false, 1, true, PATH_ROT, 0, 0.4f},
        UpgradeCase{22, false, 1, 0.9f, 0, true, false, 0, true, PATH_ROT, 0, 0.4f},
        UpgradeCase{28, false, 1, 0.9f, 0, true, false, 0, false, PATH_ROT, 0, 0.4f},
        UpgradeCase{29, false, 1, 0.9f, 0, true, false, 0, false, ROT, 0, 0.4f},
        UpgradeCase{30, false, 1, 0.9f, 0, true, false, 0, false, ROT, 0, 0.4f},
        UpgradeCase{40, false, 1, 0.9f, 0, true, false, 0, false, ROT, 0.4f, 0}));

TEST(BrushUpgrade, VersionFiveUserBrushGetsEveryOldStep)
{
    Brush b;
    b.set_ver(5);
    b.set_transmit(true);
    EXPECT_TRUE(upgradeBrush(b));
    EXPECT_FALSE(b.transmit());
    EXPECT_TRUE(b.brushflowsmooth());
    EXPECT_EQ(b.contrast(), 100);
    EXPECT_EQ(b.depth(), 15);
    EXPECT_EQ(b.hollowalpha(), 1.0f);
    EXPECT_EQ(b.hollowcolor(), -1);
    EXPECT_TRUE(b.holalpind());
    EXPECT_EQ(b.minwidth(), 1.0f);
    EXPECT_EQ(b.maxwidth(), 1.0f);
    EXPECT_EQ(b.ver(), 31);
}

struct TiledCase {
    int ver;
    int engineVer;
    bool useTexOffset;
    float texOffset;
    float dragOffset;
};

class TiledTextureUpgrade : public ::testing::TestWithParam<TiledCase> {};

TEST_P(TiledTextureUpgrade, OffsetsOfATiledTexture)
{
    Brush b;
    b.set_buildin(true);
    b.set_ver(GetParam().ver);
    b.set_enginever(GetParam().engineVer);
    b.set_usetex(true);
    b.set_brutexpingpu(true);
    b.set_usetexoffset(true);
    b.set_texoffsetv2(0.4f);
    b.set_texdragoffset(0.2f);
    b.set_texoffsettype(true);
    upgradeBrush(b);
    EXPECT_EQ(b.usetexoffset(), GetParam().useTexOffset);
    EXPECT_EQ(b.texoffsetv2(), GetParam().texOffset);
    EXPECT_EQ(b.texdragoffset(), GetParam().dragOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, TiledTextureUpgrade,
                         ::testing::Values(TiledCase{29, 0, false, 0.4f, 0.2f},
                                           TiledCase{29, 1, true, 0.0f, 0.0f},
                                           TiledCase{30, 1, true, 0.0f, 0.4f},
                                           TiledCase{30, 0, true, 0.4f, 0.2f},
                                           TiledCase{31, 1, true, 0.4f, 0.2f}));

TEST(BrushUpgrade, CurrentBuiltInBrushIsUnchangedAndHigherVersionsComeDown)
{
    Brush current;
    current.set_buildin(true);
    current.set_ver(31);
    EXPECT_FALSE(upgradeBrush(current));

    Brush later;
    later.set_buildin(true);
    later.set_ver(40);
    EXPECT_TRUE(upgradeBrush(later));
    EXPECT_EQ(later.ver(), 31);
}

TEST(BrushUpgrade, DualBrushIsUpgradedAndCountsAsAChange)
{
    Brush b;
    b.set_buildin(true);
    b.set_ver(31);
    b.mutable_dualbrush()->set_ver(5);
    EXPECT_TRUE(upgradeBrush(b));
    EXPECT_EQ(b.dualbrush().ver(), 31);
    EXPECT_EQ(b.dualbrush().contrast(), 100);
}

} // namespace
