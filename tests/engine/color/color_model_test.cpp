// The analytic colour-space model and its connectors.
#include "color/ColorManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ColorManager;

namespace {

std::shared_ptr<RgbColorSpace> rgb(int index)
{
    return std::dynamic_pointer_cast<RgbColorSpace>(LocalColorSpace::get(index));
}

void expectNear(const QList<float>& actual, const QList<float>& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

} // namespace

TEST(ColorSpaceRegistry, HoldsSixteenNamedSpacesOnce)
{
    const char* names[] = {"sRGB IEC61966-2.1",
                           "sRGB IEC61966-2.1 (Linear)",
                           "scRGB-nl IEC 61966-2-2:2003",
                           "scRGB IEC 61966-2-2:2003",
                           "Rec. ITU-R BT.709-5",
                           "Rec. ITU-R BT.2020-1",
                           "SMPTE RP 431-2-2007 DCI (P3)",
                           "Display P3",
                           "NTSC (1953)",
                           "SMPTE-C RGB",
                           "Adobe RGB (1998)",
                           "ROMM RGB ISO 22028-2:2013",
                           "SMPTE ST 2065-1:2012 ACES",
                           "Academy S-2014-004 ACEScg",
                           "Generic XYZ",
                           "Generic L*a*b*"};
    for (int i = 0; i < LocalColorSpace::kNamedCount; ++i) {
        const auto space = LocalColorSpace::get(i);
        ASSERT_TRUE(space);
        EXPECT_EQ(space->name(), QString::fromLatin1(names[i]));
        EXPECT_EQ(space->id(), i);
        EXPECT_EQ(space->model(), i == 14 ? 1 : (i == 15 ? 2 : 0));
        EXPECT_EQ(space.get(), LocalColorSpace::get(i).get()) << "one object per index";
    }
}

TEST(ColorSpaceRegistry, SrgbMatrixFromPrimariesAndD65)
{
    expectNear(rgb(0)->toXyzMatrix(),
               {0.412386f, 0.212637f, 0.019331f, 0.357592f, 0.715183f, 0.119197f, 0.180451f, 0.072180f, 0.950373f},
               1e-6f);
    // The inverse really is one.
    expectNear(multiply3x3(rgb(0)->fromXyzMatrix(), rgb(0)->toXyzMatrix()), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-5f);
}

TEST(ColorSpaceRegistry, WideGamutAndSrgbFlags)
{
    struct Case {
        int index;
        bool wide;
        bool srgb;
    };
    const Case cases[] = {{0, false, true}, {1, false, false}, {3, true, false},  {4, false, false},
                          {7, true, false}, {10, true, false}, {14, true, false}, {15, true, false}};
    for (const Case& c : cases) {
        const auto space = LocalColorSpace::get(c.index);
        EXPECT_EQ(space->isWideGamut(), c.wide) << space->name().toStdString();
        EXPECT_EQ(space->isSrgb(), c.srgb) << space->name().toStdString();
    }
}

TEST(ColorSpaceRegistry, RangesAndTransferParameters)
{
    EXPECT_FLOAT_EQ(rgb(2)->getMinValue(0), -0.799f);
    EXPECT_FLOAT_EQ(rgb(2)->getMaxValue(2), 2.399f);
    EXPECT_DOUBLE_EQ(rgb(11)->transferParameters().d, 0.031248);
    EXPECT_DOUBLE_EQ(rgb(10)->transferParameters().g, 2.2);
    EXPECT_FLOAT_EQ(LocalColorSpace::get(15)->getMinValue(0), 0.0f);
    EXPECT_FLOAT_EQ(LocalColorSpace::get(15)->getMaxValue(1), 128.0f);
    EXPECT_FLOAT_EQ(LocalColorSpace::get(14)->getMinValue(1), -2.0f);
}

TEST(ColorSpaceModel, TransferFunctions)
{
    const auto srgb = rgb(0);
    // sRGB: 0.5 encoded is about 0.214 linear, and the two functions invert.
    EXPECT_NEAR(srgb->eotf()(0.5), 0.21404, 1e-5);
    for (double x : {0.0, 0.001, 0.04, 0.2, 0.7, 1.0})
        EXPECT_NEAR(srgb->oetf()(srgb->eotf()(x)), x, 1e-9) << x;
    // The clamped forms keep inputs and outputs inside the range.
    EXPECT_DOUBLE_EQ(srgb->clampedEotf()(2.0), 1.0);
    EXPECT_DOUBLE_EQ(srgb->clampedOetf()(-0.5), 0.0);
    // Extended sRGB is odd-symmetric.
    const auto scrgb = rgb(2);
    EXPECT_DOUBLE_EQ(scrgb->eotf()(-0.5), -scrgb->eotf()(0.5));
    EXPECT_DOUBLE_EQ(scrgb->oetf()(-0.3), -scrgb->oetf()(0.3));
    // A pure power law of 2.2, and the identity for gamma 1.
    EXPECT_NEAR(rgb(10)->eotf()(0.5), std::pow(0.5, 2.2), 1e-12);
    EXPECT_DOUBLE_EQ(rgb(1)->eotf()(0.37), 0.37);
    EXPECT_THROW(DoubleUnaryOperator()(1.0), std::bad_function_call);
}

TEST(ColorSpaceModel, XyzAndLabConversions)
{
    // sRGB white is the D65 white.
    expectNear(rgb(0)->toXyz({1, 1, 1}), {0.9505f, 1.0f, 1.089f}, 1e-3f);
    // Out of gamut comes back clamped, and a fourth component passes.
    const QList<float> back = rgb(0)->fromXyz({2.0f, -1.0f, 0.1f, 0.25f});
    ASSERT_EQ(back.size(), 4);
    EXPECT_FLOAT_EQ(back[0], 1.0f);
    EXPECT_FLOAT_EQ(back[1], 0.0f);
    EXPECT_FLOAT_EQ(back[3], 0.25f);
    expectNear(LocalColorSpace::get(14)->toXyz({3, -3, 1}), {2, -2, 1}, 0);

    const auto lab = LocalColorSpace::get(15);
    expectNear(lab->fromXyz(labReferenceWhite), {100, 0, 0}, 1e-3f);
    // toXyz clamps L, a, b first: (150, 200, -300) reads as (100, 128, -128).
    expectNear(lab->toXyz({150, 200, -300}), lab->toXyz({100, 128, -128}), 0);
    // A round trip through Lab.
    expectNear(lab->fromXyz(lab->toXyz({53.0f, 20.0f, -30.0f})), {53.0f, 20.0f, -30.0f}, 1e-3f);
}

TEST(ColorConnectors, KindsByTheirSpaces)
{
    const auto srgb = LocalColorSpace::get(0);
    auto identity = LocalColorSpace::connect(srgb, srgb, 0);
    EXPECT_TRUE(dynamic_cast<IdentityConnector*>(identity.get()));
    expectNear(identity->transform({-0.5f, 2.0f, 0.3f}), {-0.5f, 2.0f, 0.3f}, 0);

    // Same id, name and model on another object is still the identity.
    auto twin = std::make_shared<RgbColorSpace>(srgb->name(), srgbPrimaries, whitePointD65, nullptr,
                                                &srgbTransferParameters, 0);
    EXPECT_TRUE(dynamic_cast<IdentityConnector*>(LocalColorSpace::connect(srgb, twin, 0).get()));

    EXPECT_TRUE(dynamic_cast<RgbConnector*>(LocalColorSpace::connect(srgb, LocalColorSpace::get(7), 0).get()));
    auto generic = LocalColorSpace::connect(LocalColorSpace::get(15), LocalColorSpace::get(14), 3);
    EXPECT_FALSE(dynamic_cast<RgbConnector*>(generic.get()));
    EXPECT_TRUE(generic->scale().isEmpty()) << "no RGB side, no absolute scale";
    // Lab white through the generic connector is the XYZ of D50.
    expectNear(generic->transform({100, 0, 0}), labReferenceWhite, 1e-4f);
}

TEST(ColorConnectors, SrgbToDisplayP3)
{
    const auto srgb = rgb(0), p3 = rgb(7);
    auto c = std::dynamic_pointer_cast<RgbConnector>(LocalColorSpace::connect(srgb, p3, 0));
    ASSERT_TRUE(c);
    expectNear(c->matrix(), multiply3x3(p3->fromXyzMatrix(), srgb->toXyzMatrix()), 1e-7f);
    expectNear(c->transform({1, 1, 1}), {1, 1, 1}, 1e-5f);
    expectNear(c->transform(1, 1, 1), c->transform({1, 1, 1}), 0);
    // Intent 3 between two D65 spaces gives the same matrix.
    auto absolute = std::dynamic_pointer_cast<RgbConnector>(LocalColorSpace::connect(srgb, p3, 3));
    expectNear(absolute->matrix(), c->matrix(), 0);
    // sRGB red in P3 is about (0.9175, 0.2003, 0.1387).
    expectNear(c->transform({1, 0, 0}), {0.9175f, 0.2003f, 0.1387f}, 2e-3f);
    // A source value of 2 counts as 1.
    expectNear(c->transform({2, 0, 0}), c->transform({1, 0, 0}), 0);
    // Alpha passes.
    EXPECT_FLOAT_EQ(c->transform({0.2f, 0.4f, 0.6f, 0.5f})[3], 0.5f);
}

TEST(ColorConnectors, AdaptsWhitesWithBradford)
{
    // sRGB to ROMM (D50): only the source is adapted; ROMM's own inverse stays.
    const auto srgb = rgb(0), romm = rgb(11);
    auto c = std::dynamic_pointer_cast<RgbConnector>(LocalColorSpace::connect(srgb, romm, 0));
    ASSERT_TRUE(c);
    // White stays white through the adaptation (within the literals' rounding).
    expectNear(c->transform({1, 1, 1}), {1, 1, 1}, 2e-3f);
    // The matrix maps linear white to D50 in ROMM's linear RGB, i.e. (1,1,1).
    const QList<float> white = multiply3x3Vector(c->matrix(), {1, 1, 1});
    expectNear(white, {1, 1, 1}, 2e-3f);
    // DCI (white 0.314, 0.351) to Display P3 (D65): adapted on both sides.
    auto dci = std::dynamic_pointer_cast<RgbConnector>(LocalColorSpace::connect(rgb(6), rgb(7), 0));
    ASSERT_TRUE(dci);
    expectNear(dci->transform({1, 1, 1}), {1, 1, 1}, 3e-3f);
}

TEST(ColorSpaceHelpers, TrianglesAndMatrices)
{
    EXPECT_TRUE(containsTriangle(rgb(7)->primaries(), srgbPrimaries));
    EXPECT_FALSE(containsTriangle(srgbPrimaries, rgb(7)->primaries()));
    expectNear(multiply3x3Diagonal({2, 3, 4}, {1, 1, 1, 1, 1, 1, 1, 1, 1}), {2, 3, 4, 2, 3, 4, 2, 3, 4}, 0);
    expectNear(xyToXyz(whitePointD50), {0.9642f, 1.0f, 0.8249f}, 1e-3f);
}
