// Palette extraction from image files: exact colours when few, the cut and
// the pruning of small nodes, and the same palette for the same image.

#include "PaletteExtraction.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <random>

namespace {

class PaletteExtractionTest : public ::testing::Test {
protected:
    // Writes rows of colours (0xAARRGGBB), each `repeat` pixels wide, as a PNG.
    QString save(const QString& name, const std::vector<std::vector<uint32_t>>& rows, int repeat = 1)
    {
        QImage image(int(rows[0].size()) * repeat, int(rows.size()), QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, rows[size_t(y)][size_t(x / repeat)]);
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PaletteExtractionTest, FewColoursComeBackExactlyNewestFirst)
{
    const uint32_t a = 0xFF123456u, b = 0xFF123457u, c = 0xFFA0B0C0u;
    const QString path = save("three.png", {{a, a, b}, {c, a, b}});
    EXPECT_EQ(extractPalette(path, 8), (QList<uint32_t>{c, b, a}));
    EXPECT_EQ(extractPalette(path, 3), (QList<uint32_t>{c, b, a}));
}

TEST_F(PaletteExtractionTest, CountOneKeepsTheLargerOfTwoDistantColours)
{
    const uint32_t dark = 0xFF102030u;
    const uint32_t red = 0xFFF02030u; // differs in the top bit of red
    EXPECT_EQ(extractPalette(save("more_red.png", {{dark, red, red}}), 1), QList<uint32_t>{red});
    EXPECT_EQ(extractPalette(save("more_dark.png", {{red, dark, dark, dark}}), 1), QList<uint32_t>{dark});
    // Equal areas: the newer node goes, so the colour met first stays.
    EXPECT_EQ(extractPalette(save("equal_dark.png", {{dark, red}, {red, dark}}), 1), QList<uint32_t>{dark});
    EXPECT_EQ(extractPalette(save("equal_red.png", {{red, dark}, {dark, red}}), 1), QList<uint32_t>{red});
}

TEST_F(PaletteExtractionTest, CountOneAveragesColoursOfOneOctant)
{
    // Same top bit in all channels: one node at the first level, weighted.
    const QString path = save("close.png", {{0xFF102030u, 0xFF102030u, 0xFF405060u}});
    const uint32_t r = (0x10 * 2 + 0x40) / 3, g = (0x20 * 2 + 0x50) / 3, b = (0x30 * 2 + 0x60) / 3;
    EXPECT_EQ(extractPalette(path, 1), QList<uint32_t>{0xFF000000u | r << 16 | g << 8 | b});
}

TEST_F(PaletteExtractionTest, LeastPopulatedNodesAreDroppedNotMerged)
{
    const uint32_t c1 = 0xFF101010u, c2 = 0xFFF01010u, c3 = 0xFF10F010u, c4 = 0xFF1010F0u;
    // Areas 5, 1, 3, 2 in order of appearance.
    const QString path = save("four.png", {{c1, c1, c1, c1, c1, c2, c3, c3, c3, c4, c4}});
    EXPECT_EQ(extractPalette(path, 2), (QList<uint32_t>{c3, c1}));
    EXPECT_EQ(extractPalette(path, 3), (QList<uint32_t>{c4, c3, c1}));
}

TEST_F(PaletteExtractionTest, TransparentPixelsStillCount)
{
    const QString path = save("clear.png", {{0x00FF0000u, 0x0000FF00u}});
    EXPECT_EQ(extractPalette(path, 4), (QList<uint32_t>{0xFF00FF00u, 0xFFFF0000u}));
}

TEST_F(PaletteExtractionTest, NothingForNoCountOrNoImage)
{
    const QString path = save("one.png", {{0xFF336699u}});
    EXPECT_TRUE(extractPalette(path, 0).isEmpty());
    EXPECT_TRUE(extractPalette(path, -3).isEmpty());
    EXPECT_TRUE(extractPalette(dir.filePath("missing.png"), 4).isEmpty());
    QFile text(dir.filePath("not_an_image.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, not pixels");
    text.close();
    EXPECT_TRUE(extractPalette(text.fileName(), 4).isEmpty());
}

TEST_F(PaletteExtractionTest, SameImageAndSeedGiveTheSamePalette)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        QImage image(300, 200, QImage::Format_RGB32);
        // Blobs of a few base colours with noise, so every level is used.
        std::vector<uint32_t> bases(6);
        for (uint32_t& c : bases)
            c = 0xFF000000u | (rng() & 0xFFFFFFu);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const uint32_t base = bases[size_t((x / 50 + y / 40) % 6)];
                const int n = int(rng() % 9) - 4;
                const auto ch = [&](int shift) { return uint32_t(std::clamp(int((base >> shift) & 0xFF) + n, 0, 255)); };
                image.setPixel(x, y, 0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0));
            }
        }
        const QString first = dir.filePath(QStringLiteral("noise_%1.png").arg(seed));
        const QString copy = dir.filePath(QStringLiteral("noise_%1_copy.png").arg(seed));
        ASSERT_TRUE(image.save(first, "PNG"));
        ASSERT_TRUE(QFile::copy(first, copy));
        for (const int count : {1, 5, 16, 64}) {
            const QList<uint32_t> palette = extractPalette(first, count);
            EXPECT_FALSE(palette.isEmpty());
            EXPECT_LE(palette.size(), count);
            EXPECT_EQ(extractPalette(first, count), palette) << seed << " " << count;
            EXPECT_EQ(extractPalette(copy, count), palette) << seed << " " << count;
            for (uint32_t c : palette)
                EXPECT_EQ(c >> 24, 0xFFu);
        }
    }
}

TEST_F(PaletteExtractionTest, LargeImagesAreScaledDownFirst)
{
    // 3000 x 10 of one colour scales to 1000 x 3 (or so): still one colour.
    QImage image(3000, 10, QImage::Format_RGB32);
    image.fill(0xFF204060u);
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    EXPECT_EQ(extractPalette(path, 4), QList<uint32_t>{0xFF204060u});
}
