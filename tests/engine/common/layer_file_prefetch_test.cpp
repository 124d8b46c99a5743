// Layer pixel files read ahead on the worker pool: the same sections as the
// file reader gives, in the order asked for, damaged and missing files told
// apart, and a cancel that ends the reading.
#include "LayerFilePrefetch.h"

#include "layer_file_test_util.h"
#include "zstd_frames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

using orv::test::Picture;

constexpr int kW = 96;
constexpr int kH = 40;
constexpr int kStrips = 4; // sections of kH / kStrips rows

// Writes a file of kStrips sections of seeded noise; the picture written.
Picture writeNoiseFile(const QString& path, uint64_t seed, int bytesPerPixel = 4)
{
    Picture picture(kW, kH, bytesPerPixel);
    orv::test::fillNoise(picture, 0, 0, kW, kH, seed);
    DraftIOHelpder io;
    EXPECT_TRUE(io.openForWrite(path, DraftIOHelpder::kCurrentVersion, kW, kH, true, seed % 2 == 1, false));
    const int rows = kH / kStrips;
    const int64_t bytes = int64_t(kW) * rows * bytesPerPixel;
    for (int i = 0; i < kStrips; ++i)
        EXPECT_EQ(io.writeNextSection(reinterpret_cast<const char*>(picture.at(0, i * rows)), bytes, 0, i * rows, kW,
                                      rows),
                  0);
    io.setContentRect(OrvRect(1, 2, 30, 20));
    io.finishWrite();
    return picture;
}

// The sections of a read file laid into a picture.
Picture assemble(const DecodedLayerFile& file, int bytesPerPixel)
{
    Picture picture(file.width, file.height, bytesPerPixel);
    for (const DraftSection& s : file.sections) {
        const int64_t rowBytes = int64_t(s.w) * bytesPerPixel;
        for (int row = 0; row < s.h; ++row)
            std::memcpy(picture.at(s.x, s.y + row), s.data + row * rowBytes, size_t(rowBytes));
    }
    return picture;
}

// What a streamed file handed out, laid into a picture.
struct Streamed {
    bool ok = false;
    int bands = 0;
    std::vector<LayerFileBand> given;
    Picture picture;
};
Streamed stream(DecodedLayerFile& file, const std::atomic<bool>* cancel)
{
    Streamed out;
    out.picture = Picture(file.width, file.height, file.bytesPerPixel);
    const int bpp = file.bytesPerPixel;
    out.ok = file.streamBands([&](const LayerFileBand& band, const char* rows) {
        for (int row = 0; row < band.h; ++row)
            std::memcpy(out.picture.at(band.x, band.y + row), rows + int64_t(row) * band.w * bpp, size_t(band.w) * bpp);
        ++out.bands;
        out.given.push_back(band);
    }, cancel);
    return out;
}

class LayerFilePrefetchTest : public ::testing::Test {
protected:
    QString path(int i) const { return dir.filePath(QStringLiteral("layer%1").arg(i)); }
    QTemporaryDir dir;
};

TEST_F(LayerFilePrefetchTest, FilesComeBackWholeInTheOrderAskedFor)
{
    // More files than are read ahead, so the window moves along.
    const int count = LayerFilePrefetch::defaultAhead() * 2 + 3;
    std::vector<Picture> written;
    std::vector<QString> paths;
    for (int i = 0; i < count; ++i) {
        const bool mask = i % 3 == 2;
        written.push_back(writeNoiseFile(path(i), uint64_t(i + 1), mask ? 1 : 4));
        paths.push_back(path(i));
    }
    LayerFilePrefetch prefetch(paths, 2, nullptr);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<DecodedLayerFile> file = prefetch.take(path(i));
        ASSERT_NE(file, nullptr) << i;
        EXPECT_EQ(file->magic, QStringLiteral("orv"));
        EXPECT_EQ(file->width, kW);
        EXPECT_EQ(file->height, kH);
        EXPECT_EQ(file->flipX, (i + 1) % 2 == 1);
        EXPECT_EQ(file->contentRect.left, 1.0f);
        EXPECT_EQ(file->contentRect.top, 2.0f);
        EXPECT_EQ(file->contentRect.right, 30.0f);
        EXPECT_EQ(file->contentRect.bottom, 20.0f);
        EXPECT_FALSE(file->damaged);
        EXPECT_FALSE(file->cancelled);
        ASSERT_EQ(file->sections.size(), size_t(kStrips)) << i;
        EXPECT_EQ(assemble(*file, written[size_t(i)].bytesPerPixel).bytes, written[size_t(i)].bytes) << i;
        // Taken once: the second time the caller reads it itself.
        EXPECT_EQ(prefetch.take(path(i)), nullptr);
    }
}

// A file whose sections tile its texture (bands of rows, strips of columns
// as the saver writes them) waits packed when the reader is asked for that
// pixel size, and streams band by band into the texture's place; a file
// that does not tile it, or another pixel size, comes back in sections.
TEST_F(LayerFilePrefetchTest, FilesTilingTheirTextureStreamInBandsWhenAsked)
{
    const auto writeStrips = [&](const QString& p, const Picture& picture, int strips) {
        DraftIOHelpder io;
        ASSERT_TRUE(io.openForWrite(p, DraftIOHelpder::kCurrentVersion, kW, kH, true, false, false));
        const int bpp = picture.bytesPerPixel;
        for (int i = 0, x = 0; i < strips; ++i) {
            const int w = i == strips - 1 ? kW - x : kW / strips;
            std::vector<uint8_t> block(size_t(w) * kH * bpp);
            for (int row = 0; row < kH; ++row)
                std::memcpy(block.data() + size_t(row) * w * bpp, picture.at(x, row), size_t(w) * bpp);
            ASSERT_EQ(io.writeNextSection(reinterpret_cast<const char*>(block.data()), int64_t(block.size()), x, 0, w,
                                          kH),
                      0);
            x += w;
        }
        io.finishWrite();
    };
    struct Case {
        const char* name;
        int bytesPerPixel;
        int strips; // 0: bands of rows
        int asked;
        bool streamed;
    };
    const Case cases[] = {
        {"strips of columns", 4, 3, 4, true},  {"bands of rows", 4, 0, 4, true},
        {"a mask", 1, 3, 1, true},             {"another pixel size", 4, 3, 1, false},
        {"not asked", 4, 3, 0, false},
    };
    RecycledBlocks blocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(kW, kH, c.bytesPerPixel);
        orv::test::fillNoise(picture, 0, 0, kW, kH, 17);
        if (c.strips > 0) {
            writeStrips(path(0), picture, c.strips);
        } else {
            picture = writeNoiseFile(path(0), 17, c.bytesPerPixel);
        }
        std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(path(0), nullptr, &blocks, c.asked);
        ASSERT_FALSE(file->damaged);
        if (!c.streamed) {
            EXPECT_FALSE(file->streamed);
            EXPECT_EQ(assemble(*file, c.bytesPerPixel).bytes, picture.bytes);
            continue;
        }
        ASSERT_TRUE(file->streamed);
        EXPECT_TRUE(file->sections.empty());
        EXPECT_EQ(file->bytesPerPixel, c.bytesPerPixel);
        const Streamed got = stream(*file, nullptr);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.bands, c.strips > 0 ? c.strips : kStrips);
        EXPECT_EQ(got.picture.bytes, picture.bytes);
    }
    // Sections that leave part of the texture out are not whole.
    {
        DraftIOHelpder io;
        ASSERT_TRUE(io.openForWrite(path(1), DraftIOHelpder::kCurrentVersion, kW, kH, true, false, false));
        const std::vector<char> block(size_t(kW) * (kH - 1) * 4, 7);
        ASSERT_EQ(io.writeNextSection(block.data(), int64_t(block.size()), 0, 0, kW, kH - 1), 0);
        io.finishWrite();
    }
    std::unique_ptr<DecodedLayerFile> part = DecodedLayerFile::read(path(1), nullptr, &blocks, 4);
    EXPECT_FALSE(part->streamed);
    EXPECT_EQ(part->sections.size(), 1u);
}

// A band that does not unpack ends the stream: the file is marked damaged
// and no band is handed out after it was seen, while the ones handed out
// hold what was written. A cancel ends it before any band.
TEST_F(LayerFilePrefetchTest, ABandThatDoesNotUnpackOrACancelEndsTheStream)
{
    // Pixels that pack into compressed blocks, in kStrips sections.
    Picture picture(kW, kH, 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 4; ++c)
                picture.at(x, y)[c] = uint8_t((x / 3 + y * c) & 0x3F);
    {
        DraftIOHelpder io;
        ASSERT_TRUE(io.openForWrite(path(0), DraftIOHelpder::kCurrentVersion, kW, kH, true, false, false));
        const int rows = kH / kStrips;
        for (int i = 0; i < kStrips; ++i)
            ASSERT_EQ(io.writeNextSection(reinterpret_cast<const char*>(picture.at(0, i * rows)),
                                          int64_t(kW) * rows * 4, 0, i * rows, kW, rows),
                      0);
        io.finishWrite();
    }
    // The third section's one frame gets garbage after its first block's
    // header: its frame table stays readable, its pixels do not.
    QFile file(path(0));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_EQ(orv::test::garbleFirstBlockOfFrame(bytes, 2), QString());
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    RecycledBlocks blocks;
    std::unique_ptr<DecodedLayerFile> damaged = DecodedLayerFile::read(path(0), nullptr, &blocks, 4);
    ASSERT_TRUE(damaged->streamed);
    const Streamed got = stream(*damaged, nullptr);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(damaged->damaged);
    EXPECT_FALSE(damaged->cancelled);
    EXPECT_LT(got.bands, kStrips);
    for (const LayerFileBand& band : got.given)
        for (int row = band.y; row < band.y + band.h; ++row)
            EXPECT_EQ(std::memcmp(got.picture.at(band.x, row), picture.at(band.x, row), size_t(band.w) * 4), 0);
    damaged.reset();

    writeNoiseFile(path(1), 22);
    std::unique_ptr<DecodedLayerFile> cancelled = DecodedLayerFile::read(path(1), nullptr, &blocks, 4);
    ASSERT_TRUE(cancelled->streamed);
    const std::atomic<bool> cancel{true};
    const Streamed none = stream(*cancelled, &cancel);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_EQ(none.bands, 0);
}

TEST_F(LayerFilePrefetchTest, SkippedAndUnknownFilesAreNotHandedOut)
{
    std::vector<QString> paths;
    for (int i = 0; i < 5; ++i) {
        writeNoiseFile(path(i), uint64_t(i + 1));
        paths.push_back(path(i));
    }
    LayerFilePrefetch prefetch(paths, 1, nullptr);
    EXPECT_EQ(prefetch.take(dir.filePath(QStringLiteral("other"))), nullptr);
    // Taking the fourth lets the first three go; they are not handed out later.
    std::unique_ptr<DecodedLayerFile> fourth = prefetch.take(path(3));
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->sections.size(), size_t(kStrips));
    EXPECT_EQ(prefetch.take(path(0)), nullptr);
    EXPECT_EQ(prefetch.take(path(2)), nullptr);
    EXPECT_NE(prefetch.take(path(4)), nullptr);
    // The fifth file is never taken: the prefetch lets it go when it ends.
}

TEST_F(LayerFilePrefetchTest, MissingLegacyAndDamagedFilesAreToldApart)
{
    writeNoiseFile(path(0), 7);
    // A legacy file: raw pixels, no header.
    QFile legacy(path(1));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(QByteArray(kW * kH * 4, 'x'));
    legacy.close();
    // Cut in the middle of the third section.
    writeNoiseFile(path(2), 9);
    QFile cut(path(2));
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(cut.size() - 40));
    cut.close();

    LayerFilePrefetch prefetch({path(0), path(1), path(2), path(3)}, 4, nullptr);
    EXPECT_EQ(prefetch.take(path(0))->sections.size(), size_t(kStrips));
    std::unique_ptr<DecodedLayerFile> old = prefetch.take(path(1));
    ASSERT_NE(old, nullptr);
    EXPECT_NE(old->magic, QStringLiteral("orv"));
    EXPECT_FALSE(old->magic.isEmpty());
    EXPECT_TRUE(old->sections.empty());
    std::unique_ptr<DecodedLayerFile> damaged = prefetch.take(path(2));
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->damaged);
    // The sections before the damage are there, as written.
    ASSERT_EQ(damaged->sections.size(), size_t(kStrips - 1));
    EXPECT_EQ(damaged->sections[1].y, kH / kStrips);
    std::unique_ptr<DecodedLayerFile> missing = prefetch.take(path(3));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->magic.isEmpty());
    EXPECT_TRUE(missing->sections.empty());
    EXPECT_FALSE(missing->damaged);
}

TEST_F(LayerFilePrefetchTest, ACancelStopsTheReadingAndEveryFileComesBackMarked)
{
    std::vector<QString> paths;
    for (int i = 0; i < 12; ++i) {
        writeNoiseFile(path(i), uint64_t(i + 1));
        paths.push_back(path(i));
    }
    std::atomic<bool> cancel{false};
    LayerFilePrefetch prefetch(paths, 3, &cancel);
    ASSERT_NE(prefetch.take(path(0)), nullptr);
    cancel = true;
    // Files read after the cancel carry no sections; a file the workers
    // had finished before it may still come whole. Either way none hangs.
    int marked = 0;
    for (int i = 1; i < 12; ++i) {
        std::unique_ptr<DecodedLayerFile> file = prefetch.take(path(i));
        ASSERT_NE(file, nullptr) << i;
        if (file->cancelled) {
            ++marked;
            EXPECT_LE(file->sections.size(), size_t(kStrips));
        } else {
            EXPECT_EQ(file->sections.size(), size_t(kStrips)) << i;
        }
    }
    // At most the files in flight at the cancel were read whole.
    EXPECT_GE(marked, 11 - 4);
}

TEST_F(LayerFilePrefetchTest, AnUnfinishedPrefetchEndsWithItsOwner)
{
    std::vector<QString> paths;
    for (int i = 0; i < 8; ++i) {
        writeNoiseFile(path(i), uint64_t(i + 1));
        paths.push_back(path(i));
    }
    for (int round = 0; round < 20; ++round) {
        LayerFilePrefetch prefetch(paths, 4, nullptr);
        if (round % 2 == 0)
            ASSERT_NE(prefetch.take(path(1)), nullptr);
    }
}

} // namespace

namespace {

TEST(RecycledBlocksTest, BlocksGivenBackAreLentAgainSmallestFirst)
{
    RecycledBlocks blocks;
    char* big = blocks.take(4096);
    char* small = blocks.take(1024);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    blocks.giveBack(big);
    blocks.giveBack(small);
    // The smallest free block that is large enough.
    EXPECT_EQ(blocks.take(512), small);
    EXPECT_EQ(blocks.take(2000), big);
    EXPECT_EQ(blocks.made(), 2);
    // Nothing free fits: a new one.
    char* third = blocks.take(100);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(blocks.made(), 3);
    blocks.giveBack(third);
    blocks.giveBack(small);
    blocks.giveBack(big);
}

TEST_F(LayerFilePrefetchTest, ReadingFileAfterFileReusesTheSameBlocks)
{
    for (int i = 0; i < 6; ++i)
        writeNoiseFile(path(i), uint64_t(i + 1));
    RecycledBlocks blocks;
    for (int i = 0; i < 6; ++i) {
        std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(path(i), nullptr, &blocks);
        ASSERT_EQ(file->sections.size(), size_t(kStrips));
    }
    // One file's sections and their packed bytes, not six files' worth.
    EXPECT_LE(blocks.made(), 2 * kStrips);
}

} // namespace
