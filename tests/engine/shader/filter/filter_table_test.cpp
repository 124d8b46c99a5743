#include "FilterPasses.h"
#include "FilterTableShaders.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace orv {
namespace {

int offsetAt(const QByteArray& table, int row)
{
    const auto* p = reinterpret_cast<const uint8_t*>(table.constData()) + row * 4;
    return (p[0] << 8 | p[1]) - 32767;
}

TEST(GaussianWeights, SizeZeroIsASingleWeightOfOne)
{
    const std::vector<float> w = gaussianWeights(0);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(w[0], 1.0f, 1e-6f);
}

TEST(GaussianWeights, SizeTwoIsToppedUpToSumOne)
{
    const std::vector<float> w = gaussianWeights(2);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 0.24077f, 1e-4f);
    EXPECT_NEAR(w[1], 0.21733f, 1e-4f);
    EXPECT_NEAR(w[2], 0.16228f, 1e-4f);
    EXPECT_NEAR(w[0] + 2 * (w[1] + w[2]), 1.0f, 1e-5f);
}

TEST(GaussianWeights, WideKernelSumsToAboutOneAndIsBounded)
{
    // Sum of the density reaches 1 before the top-up matters.
    const std::vector<float> w = gaussianWeights(20);
    double sum = w[0];
    for (size_t i = 1; i < w.size(); ++i)
        sum += 2.0 * w[i];
    EXPECT_NEAR(sum, 1.0, 1e-4);
    EXPECT_EQ(gaussianWeights(1 << 30).size(), size_t(kMaxBlurSize) + 1);
    EXPECT_EQ(gaussianWeights(-5).size(), 1u);
}

TEST(GaussianBlurExtent, GrowsWithStepsAndSizeAndIsBounded)
{
    EXPECT_EQ(gaussianBlurExtent(3, 4), 75);
    EXPECT_EQ(gaussianBlurExtent(0, 4), 0);
    EXPECT_EQ(gaussianBlurExtent(3, 0), 0);
    EXPECT_EQ(gaussianBlurExtent(-3, 4), 0);
    EXPECT_EQ(gaussianBlurExtent(2, 1), 20);
    EXPECT_EQ(gaussianBlurExtent(1 << 30, 1 << 30), kMaxBlurSteps * (kMaxBlurSize + 1) * 5);
}

TEST(EmbossKernel, StrengthZeroIsIdentity)
{
    float k[9];
    FilterPasses::embossKernel(0, k);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(k[i], i == 4 ? 1.0f : 0.0f);
    FilterPasses::embossKernel(2, k);
    const float expected[9] = {-4, -2, 0, -2, 1, 2, 0, 2, 4};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(k[i], expected[i]);
}

TEST(GlitchTable, StrengthZeroStoresTheMidValueInEveryRow)
{
    const QByteArray t = buildGlitchTable(10, 4, 0);
    ASSERT_EQ(t.size(), 40);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(uint8_t(t[row * 4]), 0x7F);
        EXPECT_EQ(uint8_t(t[row * 4 + 1]), 0xFF);
        EXPECT_EQ(t[row * 4 + 2], 0);
        EXPECT_EQ(t[row * 4 + 3], 0);
    }
}

// Reference: the same LCG written out, for one-row bands (band max 1).
TEST(GlitchTable, OneRowBandsFollowTheGenerator)
{
    const QByteArray t = buildGlitchTable(6, 1, 9);
    uint32_t u = 0;
    for (int row = 0; row < 6; ++row) {
        const uint32_t a = u * 1664525u + 1013904223u;
        const uint32_t b = a * 1664525u + 1013904223u;
        const int v = int((b >> 16) % 19u) - 9;
        EXPECT_EQ(offsetAt(t, row), v) << row;
        u = b;
    }
    EXPECT_EQ(buildGlitchTable(6, 0, 9), t);
}

TEST(GlitchTable, BandsShareOneOffsetWithinTheirBound)
{
    const QByteArray t = buildGlitchTable(200, 8, 40);
    int changes = 0;
    for (int row = 0; row < 200; ++row) {
        EXPECT_LE(std::abs(offsetAt(t, row)), 40);
        changes += row > 0 && offsetAt(t, row) != offsetAt(t, row - 1);
    }
    EXPECT_LT(changes, 199); // bands taller than one row exist
    EXPECT_EQ(buildGlitchTable(200, 8, 40), t); // same seed every call
}

TEST(GlitchTable, HostileStrengthsStayInsideTheEncoding)
{
    for (float s : {-50.0f, 1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        const QByteArray t = buildGlitchTable(64, 3, s);
        ASSERT_EQ(t.size(), 256);
        for (int row = 0; row < 64; ++row)
            EXPECT_LE(std::abs(offsetAt(t, row)), kMaxGlitchShift) << s;
    }
    for (int row = 0; row < 64; ++row)
        EXPECT_EQ(offsetAt(buildGlitchTable(64, 3, -50), row), 0);
    EXPECT_TRUE(buildGlitchTable(0, 3, 5).isEmpty());
    EXPECT_TRUE(buildGlitchTable(-4, 3, 5).isEmpty());
}

TEST(GlitchTable, ResamplingToHalfHeightAveragesRowPairs)
{
    QByteArray t(16, '\0');
    const uint8_t bytes[4][2] = {{0x10, 0x00}, {0x20, 0x80}, {0x7F, 0xFF}, {0x81, 0x01}};
    for (int r = 0; r < 4; ++r) {
        t[r * 4] = char(bytes[r][0]);
        t[r * 4 + 1] = char(bytes[r][1]);
    }
    const QByteArray half = resampleGlitchTable(t, 2);
    ASSERT_EQ(half.size(), 8);
    EXPECT_EQ(uint8_t(half[0]), (0x10 + 0x20 + 1) / 2);
    EXPECT_EQ(uint8_t(half[1]), (0x00 + 0x80 + 1) / 2);
    EXPECT_EQ(uint8_t(half[4]), (0x7F + 0x81 + 1) / 2);
    EXPECT_EQ(uint8_t(half[5]), (0xFF + 0x01 + 1) / 2);
    EXPECT_EQ(resampleGlitchTable(t, 4), t);
}

} // namespace
} // namespace orv
