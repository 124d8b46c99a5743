// The colour quantizer on its own: sampling, palette, lookup.
#include "GifColourSearch.h"
#include "NeuQuant.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>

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

// How many pixels a frame learns from: the factor's share up to frames of
// 640x512, that many divided by the factor beyond; tiny inputs learn from
// every pixel, small ones from at least 16384.
TEST(NeuQuant, SamplesFollowTheFrameSize)
{
    struct Case {
        qint64 pixels;
        int factor;
        qint64 samples;
    };
    const Case cases[] = {
        {100, 10, 100},                   // under 1509 bytes: every pixel
        {1000, 10, 1000},                 // fewer pixels than the least samples
        {20000, 10, 16384},
        {640 * 480, 10, 30720},           // the factor's share
        {640 * 480, 1, 640 * 480},        // every pixel
        {1920 * 1080, 10, 32768},         // 640 x 512 / 10
        {1920 * 1080, 1, 640 * 512},
        {1920 * 1080, 40, 16384},
        {4096LL * 4096 * 4, 1, 640 * 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeuQuant::samplePixelsOf(c.pixels, c.factor), c.samples) << c.pixels << " / " << c.factor;
}

// How much a pass looks at: small inputs learn from every pixel whatever
// the requested factor; phases are at least one sample long; a part of the
// samples is kept for refining the palette.
TEST(NeuQuant, SamplingOfOneBuffer)
{
    struct Case {
        int bytes;
        int factor;
        qint64 samplePixels;
        qint64 delta;
        int usedFactor;
    };
    const Case cases[] = {
        {300, 10, 100, 1, 1},
        {1506, 10, 502, 1, 1},
        {3000, 10, 1000, 2, 10},
        {5988, 1, 1996, 4, 1},
        {1350000, 1, 327680, 728, 1},
        {1350000, 10, 32768, 72, 10},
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
        EXPECT_EQ(s.sampleFactor, c.usedFactor) << c.bytes;
        EXPECT_GT(s.keptSamples, 0) << c.bytes;
        EXPECT_LE(s.keptSamples, std::min<qint64>(c.samplePixels, 2 * NeuQuant::kRefineSamples)) << c.bytes;
        EXPECT_EQ(s.refinePasses, NeuQuant::kRefinePasses) << c.bytes;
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

// The mapping's search answers the nearest entry by squared distance, the
// lowest index of equally near ones, whatever the hint; with a colour
// excluded, no other colour gets an entry that holds it.
TEST(GifColourSearch, AnswersTheNearestEntry)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const int count = round == 0 ? 1 : 1 + int(random() % 256);
        std::vector<uchar> palette(size_t(3 * count));
        for (uchar& c : palette)
            c = uchar(round % 2 ? random() % 256 : 64 + random() % 8 * 16); // odd rounds spread, even rounds on a grid
        const bool exclude = round % 3 == 1;
        const int excluded = int(random() % count);
        const quint32 excludedRgb = quint32(palette[3 * excluded]) | quint32(palette[3 * excluded + 1]) << 8 |
                                    quint32(palette[3 * excluded + 2]) << 16;
        GifColourSearch search;
        search.build(palette.data(), count, exclude, excludedRgb);
        for (int q = 0; q < 400; ++q) {
            const int b = int(random() % 256), g = int(random() % 256), r = int(random() % 256);
            int want = -1;
            int wantDistance = 0;
            for (int i = 0; i < count; ++i) {
                const uchar* c = &palette[size_t(3 * i)];
                if (exclude && c[0] == palette[3 * excluded] && c[1] == palette[3 * excluded + 1] &&
                    c[2] == palette[3 * excluded + 2])
                    continue;
                const int d = (c[0] - b) * (c[0] - b) + (c[1] - g) * (c[1] - g) + (c[2] - r) * (c[2] - r);
                if (want < 0 || d < wantDistance)
                    want = i, wantDistance = d;
            }
            int distance = -1;
            EXPECT_EQ(search.nearest(b, g, r), want) << "round " << round;
            EXPECT_EQ(search.nearest(b, g, r, int(random() % count), &distance), want) << "round " << round;
            if (want >= 0) {
                EXPECT_EQ(distance, wantDistance);
            }
        }
    }
}

// The learned colours end at the centres of the pixels they stand for: a
// few flat colours come back exactly, and no entry stays unused while
// pixels have none of their own.
TEST(NeuQuant, RefinedPaletteHoldsFlatColoursExactly)
{
    std::vector<std::array<int, 3>> colours;
    for (int i = 0; i < 300; ++i)
        colours.push_back({(i * 37) % 256, (i * 91) % 256, (i * 13 + 40) % 256});
    const std::vector<std::array<int, 3>> few(colours.begin(), colours.begin() + 40);
    const std::vector<std::array<int, 3>>& all = colours;
    for (const auto* set : {&few, &all}) {
        QByteArray pixels = quantizerPixels(*set, 200 * 200, 5);
        NeuQuant quantizer;
        quantizer.bindPixels(&pixels, pixels.size(), 10);
        std::unique_ptr<QByteArray> palette(quantizer.buildPalette());
        ASSERT_TRUE(palette);
        std::vector<int> uses(256, 0);
        int exact = 0;
        for (const auto& c : *set) {
            GifColourSearch search;
            search.build(reinterpret_cast<const uchar*>(palette->constData()), 256);
            const int i = search.nearest(c[0], c[1], c[2]);
            ++uses[size_t(i)];
            exact += nqPaletteEntry(*palette, i) == c ? 1 : 0;
        }
        if (set == &few) {
            EXPECT_EQ(exact, 40) << "fewer colours than entries: each kept as it is";
        } else {
            EXPECT_EQ(std::count(uses.begin(), uses.end(), 0), 0) << "every entry serves some colour";
            EXPECT_GE(exact, 200);
        }
    }
}
