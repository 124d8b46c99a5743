// The colour quantizer on its own: sampling, palette, lookup.
#include "NeuQuant.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Pixels (b, g, r) repeating the given colours in runs of `run` pixels.
QByteArray quantizerPixels(const std::vector<std::array<int, 3>>& colours, int pixels, int run = 7)
{
    QByteArray data(pixels * 3, '\0');
    for (int i = 0; i < pixels; ++i) {
        const auto& c = colours[(i / run) % colours.size()];
        data[3 * i] = char(c[0]);
        data[3 * i + 1] = char(c[1]);
        data[3 * i + 2] = char(c[2]);
    }
    return data;
}

std::array<int, 3> nqPaletteEntry(const QByteArray& palette, int index)
{
    return {uchar(palette[3 * index]), uchar(palette[3 * index + 1]), uchar(palette[3 * index + 2])};
}

int nqColourDistance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

} // namespace

TEST(NeuQuant, SamplingStepAvoidsThePrimePeriods)
{
    struct Case {
        qint64 bytes;
        int step;
    };
    const Case cases[] = {
        {0, 3},
        {1508, 3},
        {1509, 1497},
        {1996, 1473},                       // 4 x 499
        {499LL * 491, 1461},                // multiple of 499 and 491
        {499LL * 491 * 487, 1509},          // of all three
        {499LL * 491 * 487 * 3 * 10, 1509}, // past 2^32
        {4LL * 1000 * 1000 * 1000 + 1, 1497},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeuQuant::samplingStep(c.bytes), c.step) << c.bytes;
}

// How much a pass looks at: small inputs learn from every pixel whatever
// the requested factor; phases are at least one sample long.
TEST(NeuQuant, SamplingOfOneBuffer)
{
    struct Case {
        int bytes;
        int factor;
        qint64 samplePixels;
        qint64 delta;
        int step;
        int usedFactor;
    };
    const Case cases[] = {
        {300, 10, 100, 1, 3, 1},
        {1506, 10, 502, 1, 3, 1},
        {3000, 10, 100, 1, 1497, 10},
        {5988, 1, 1996, 4, 1473, 1}, // a multiple of 499
        {1350000, 1, 450000, 1000, 1497, 1},
        {1350000, 10, 45000, 100, 1497, 10},
    };
    for (const Case& c : cases) {
        QByteArray pixels = quantizerPixels({{10, 20, 30}, {200, 100, 50}}, c.bytes / 3);
        NeuQuant quantizer;
        quantizer.bindPixels(&pixels, c.bytes, c.factor);
        std::unique_ptr<QByteArray> palette(quantizer.buildPalette());
        ASSERT_TRUE(palette);
        EXPECT_EQ(palette->size(), 768);
        const NeuQuant::LearnStats& s = quantizer.lastLearnStats();
        EXPECT_EQ(s.samplePixels, c.samplePixels) << c.bytes;
        EXPECT_EQ(s.delta, c.delta) << c.bytes;
        EXPECT_EQ(s.step, c.step) << c.bytes;
        EXPECT_EQ(s.sampleFactor, c.usedFactor) << c.bytes;
    }
}

TEST(NeuQuant, NothingBoundGivesNoPalette)
{
    NeuQuant quantizer;
    EXPECT_EQ(quantizer.buildPalette(), nullptr);
}

// A few distinct colours are each learned closely and looked up to an entry
// that holds them; a buffer shorter than announced reads as black.
TEST(NeuQuant, LearnsTheColoursOfTheInput)
{
    const std::vector<std::array<int, 3>> colours{
        {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {128, 128, 128}, {255, 255, 255}, {30, 60, 90}};
    for (int factor : {1, 10}) {
        QByteArray pixels = quantizerPixels(colours, 128 * 128);
        NeuQuant quantizer;
        quantizer.bindPixels(&pixels, pixels.size() + 3000, factor);
        std::unique_ptr<QByteArray> palette(quantizer.buildPalette());
        ASSERT_TRUE(palette);
        for (const auto& c : colours) {
            const int index = quantizer.lookup(c[0], c[1], c[2]);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 256);
            EXPECT_LE(nqColourDistance(nqPaletteEntry(*palette, index), c), 6)
                << "factor " << factor << " colour " << c[0] << "," << c[1] << "," << c[2];
        }
    }
}

// With a transparent colour set, a visible colour never maps to a neuron
// that holds exactly the transparent colour; the colour itself may.
TEST(NeuQuant, LookupKeepsVisibleColoursOffTheTransparentOne)
{
    struct Case {
        quint32 transparent; // 0x00RRGGBB
        std::array<int, 3> visible; // b, g, r
    };
    const Case cases[] = {
        {0x000000, {2, 2, 2}},
        {0x000000, {0, 0, 5}},
        {0xFF8040, {66, 128, 255}},
        {0xFF8040, {64, 129, 255}},
    };
    for (const Case& c : cases) {
        const std::array<int, 3> t{int(c.transparent & 0xFF), int((c.transparent >> 8) & 0xFF),
                                   int((c.transparent >> 16) & 0xFF)};
        QByteArray pixels = quantizerPixels({t, c.visible, {200, 10, 10}, {10, 200, 10}}, 64 * 64);
        NeuQuant quantizer;
        quantizer.bindPixels(&pixels, pixels.size(), 1);
        std::unique_ptr<QByteArray> palette(quantizer.buildPalette());
        ASSERT_TRUE(palette);
        const int slot = quantizer.lookup(t[0], t[1], t[2]);
        ASSERT_GE(slot, 0);
        quantizer.setNeuronColor(slot, t[0], t[1], t[2]);
        const NeuQuant::Transparent transparent{true, c.transparent};

        // Without the transparent colour set the neighbour may land on it.
        const int visible = quantizer.lookup(c.visible[0], c.visible[1], c.visible[2], transparent);
        ASSERT_GE(visible, 0);
        EXPECT_NE(visible, slot) << std::hex << c.transparent;
        if (visible != slot) {
            EXPECT_NE(nqPaletteEntry(*palette, visible), t) << "another neuron holding the transparent colour";
        }
        const int itself = quantizer.lookup(t[0], t[1], t[2], transparent);
        EXPECT_TRUE(itself == slot || nqPaletteEntry(*palette, itself) == t);
    }
}

// setNeuronColor names a neuron by its palette index; an index no neuron
// has changes nothing.
TEST(NeuQuant, SetNeuronColorByPaletteIndex)
{
    QByteArray pixels = quantizerPixels({{0, 0, 0}, {90, 90, 90}, {180, 180, 180}, {250, 250, 250}}, 64 * 64, 1);
    NeuQuant quantizer;
    quantizer.bindPixels(&pixels, pixels.size(), 1);
    std::unique_ptr<QByteArray> palette(quantizer.buildPalette());
    ASSERT_TRUE(palette);
    auto lookups = [&] {
        std::vector<int> all;
        for (int v = 0; v < 256; v += 5)
            for (int w = 0; w < 256; w += 51)
                all.push_back(quantizer.lookup(v, w, 255 - v));
        return all;
    };
    const std::vector<int> before = lookups();
    for (int missing : {-1, 256, 1000}) {
        quantizer.setNeuronColor(missing, 1, 2, 3);
        EXPECT_EQ(lookups(), before) << missing;
    }
    const int index = quantizer.lookup(250, 250, 250);
    quantizer.setNeuronColor(index, 7, 99, 201);
    EXPECT_EQ(quantizer.lookup(7, 99, 201), index);
}
