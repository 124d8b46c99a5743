// The file side of the layer saver: strips compressed on the worker pool and
// written in order, the checks before a new file replaces the old one, the
// opaque bounds, and a seeded mutation run over valid files that the reader
// must survive with a clear error or a valid read.
#include "DraftIOHelpder.h"
#include "GLTexture.h"
#include "LayerFileWriter.h"
#include "SaveDraftLayersDataUtil.h"
#include "file_test_util.h"
#include "layer_file_test_util.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QtTest/QTest>

#include <chrono>
#include <cstring>
#include <future>
#include <vector>

using namespace orv::test;

namespace {
Picture noisePicture(int w, int h, int bpp, uint64_t seed)
{
    Picture p(w, h, bpp);
    fillNoise(p, 0, 0, w, h, seed);
    return p;
}

int formatOf(const Picture& picture)
{
    return picture.bytesPerPixel == 1 ? R8 : RGBA8;
}

// The strips of a block split into n columns, as the saver reads them.
std::vector<LayerStrip> stripsFor(const Picture& picture, int x, int y, int w, int h, int n,
                                  const std::shared_ptr<SaveBufferCache>& cache)
{
    std::vector<LayerStrip> strips;
    for (int i = 0, left = x; i < n; ++i) {
        const int width = i == n - 1 ? x + w - left : w / n;
        LayerStrip strip;
        strip.size = int64_t(width) * h * picture.bytesPerPixel;
        strip.bytes = cache->take(strip.size);
        for (int row = 0; row < h; ++row)
            std::memcpy(strip.bytes.get() + int64_t(row) * width * picture.bytesPerPixel, picture.at(left, y + row),
                        size_t(width) * picture.bytesPerPixel);
        strip.x = left;
        strip.y = y;
        strip.width = width;
        strip.height = h;
        strip.bytesPerPixel = picture.bytesPerPixel;
        strips.push_back(strip);
        left += width;
    }
    return strips;
}

// A job for the block without its strips.
LayerFileJob emptyJobFor(const QString& path, const Picture& picture, int w, int h, bool computeRect)
{
    LayerFileJob job;
    job.path = path;
    job.width = w;
    job.height = h;
    job.textureWidth = picture.width;
    job.textureHeight = picture.height;
    job.computeRect = computeRect;
    job.flipY = true;
    return job;
}

LayerFileJob jobFor(const QString& path, Picture& picture, int x, int y, int w, int h, int n, bool computeRect,
                    const std::shared_ptr<SaveBufferCache>& cache)
{
    LayerFileJob job = emptyJobFor(path, picture, w, h, computeRect);
    for (const LayerStrip& strip : stripsFor(picture, x, y, w, h, n, cache))
        job.strips.push_back(PackedStrip::start(strip, formatOf(picture), computeRect, cache));
    return job;
}

int64_t fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

TEST(LayerStripBudget, QuarterCanvasAboveAMegapixel)
{
    struct Case {
        int w, h;
        int64_t budget;
    };
    for (const Case& c : {Case{1, 1, 4}, Case{1000, 1000, 4000000}, Case{1023, 1024, 4 * 1023 * 1024},
                          Case{1024, 1024, 1024 * 1024}, Case{2000, 2000, 4000000}, Case{6000, 6000, 36000000},
                          Case{3, 349526, 4 * (3 * 349526 / 4)}, Case{0, 7, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(SaveDraftLayersDataUtil::stripByteBudget(c.w, c.h), c.budget);
    }
}

TEST(LayerOpaqueRect, CountsAlphaInLayersAndAnythingButFullInMasks)
{
    // 5 x 4 RGBA8 block at (10, 20): opaque pixels at (1, 1) and (3, 2).
    std::vector<uint8_t> rgba(5 * 4 * 4, 0);
    rgba[(1 * 5 + 1) * 4 + 3] = 1;
    rgba[(2 * 5 + 3) * 4 + 3] = 255;
    rgba[(3 * 5 + 4) * 4 + 0] = 200; // colour without alpha does not count
    std::optional<OrvRect> r = computeOpaqueRect(RGBA8, rgba.data(), 10, 20, 5, 4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->left, 11);
    EXPECT_EQ(r->right, 14);
    EXPECT_EQ(r->bottom, 21); // lowest row
    EXPECT_EQ(r->top, 23);    // one past the highest row

    // 9 x 3 mask: everything revealed except (8, 0) and (2, 2).
    std::vector<uint8_t> mask(9 * 3, 255);
    mask[8] = 254;
    mask[2 * 9 + 2] = 0;
    r = computeOpaqueRect(R8, mask.data(), 0, 0, 9, 3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->left, 2);
    EXPECT_EQ(r->right, 9);
    EXPECT_EQ(r->bottom, 0);
    EXPECT_EQ(r->top, 3);

    std::fill(mask.begin(), mask.end(), 255);
    EXPECT_FALSE(computeOpaqueRect(R8, mask.data(), 0, 0, 9, 3));
    std::fill(rgba.begin(), rgba.end(), 0);
    EXPECT_FALSE(computeOpaqueRect(RGBA8, rgba.data(), 0, 0, 5, 4));
    EXPECT_FALSE(computeOpaqueRect(RGBA16F, rgba.data(), 0, 0, 2, 2));
    EXPECT_FALSE(computeOpaqueRect(RGBA8, rgba.data(), 0, 0, 0, 4));
}

TEST(LayerOpaqueRect, AgreesWithAPlainScanOnRandomSparseBlocks)
{
    QRandomGenerator gen(7);
    for (int round = 0; round < 200; ++round) {
        const int w = 1 + gen.bounded(40);
        const int h = 1 + gen.bounded(40);
        const bool mask = round % 2;
        std::vector<uint8_t> block(size_t(w) * h * (mask ? 1 : 4), mask ? 255 : 0);
        int minX = w, maxX = -1, minY = h, maxY = -1;
        for (int k = gen.bounded(4); k > 0; --k) {
            const int x = gen.bounded(w);
            const int y = gen.bounded(h);
            block[mask ? size_t(y) * w + x : (size_t(y) * w + x) * 4 + 3] = uint8_t(mask ? gen.bounded(255) : 1 + gen.bounded(255));
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const std::optional<OrvRect> r = computeOpaqueRect(mask ? R8 : RGBA8, block.data(), 3, 5, w, h);
        if (maxX < 0) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->left, 3 + minX);
        EXPECT_EQ(r->right, 3 + maxX + 1);
        EXPECT_EQ(r->bottom, 5 + minY);
        EXPECT_EQ(r->top, 5 + maxY + 1);
    }
}

TEST(LayerFileWriter, StripsBecomeSectionsInOrderWithTheOpaqueBounds)
{
    const QString dir = freshDir("writer");
    auto cache = SaveBufferCache::create();
    Picture picture(37, 23, 4);
    // Content in texture rows 4..9 (GL order), columns 6..30.
    for (int y = 4; y < 10; ++y)
        for (int x = 6; x < 31; ++x)
            picture.at(x, y)[3] = uint8_t(x + y), picture.at(x, y)[0] = 9;
    const LayerFileJob job = jobFor(dir + "/L", picture, 2, 3, 33, 17, 4, true, cache);
    const LayerFileWriteResult result = writeLayerFile(job);
    ASSERT_TRUE(result.written);
    EXPECT_FALSE(QFileInfo::exists(dir + "/L_tmp"));

    DraftIOHelpder io;
    ASSERT_EQ(io.openForRead(dir + "/L"), "orv");
    EXPECT_EQ(io.version(), 2);
    EXPECT_EQ(io.width(), 37);
    EXPECT_EQ(io.height(), 23);
    EXPECT_TRUE(io.flag());
    EXPECT_FALSE(io.flipX());
    EXPECT_TRUE(io.flipY());
    // Top-down: rows 23 - 10 .. 23 - 4.
    EXPECT_EQ(io.contentRect().left, 6);
    EXPECT_EQ(io.contentRect().right, 31);
    EXPECT_EQ(io.contentRect().top, 13);
    EXPECT_EQ(io.contentRect().bottom, 19);
    io.close();

    const Loaded loaded = loadLayerFile(dir + "/L", 4);
    ASSERT_TRUE(loaded.ok) << loaded.why.toStdString();
    EXPECT_EQ(loaded.sections, 4);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const bool stored = x >= 2 && x < 35 && y >= 3 && y < 20;
            ASSERT_EQ(std::memcmp(loaded.picture.at(x, y), stored ? picture.at(x, y) : (const uint8_t*)"\0\0\0\0", 4), 0)
                << x << "," << y;
        }
}

TEST(LayerFileWriter, AFailedSectionKeepsTheOldFile)
{
    const QString dir = freshDir("writer-fail");
    auto cache = SaveBufferCache::create();
    Picture picture = noisePicture(16, 16, 1, 3);
    writeFile(dir + "/M_m", "old mask file");
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        const LayerFileJob job = jobFor(dir + "/M_m", picture, 0, 0, 16, 16, 3, false, cache);
        const LayerFileWriteResult result =
            writeLayerFile(job, [failing](const QString&, int index) { return index == failing ? 5 : 0; });
        EXPECT_TRUE(result.opened);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(readFile(dir + "/M_m"), "old mask file");
    }
    // A folder that cannot take the file: nothing opened, nothing replaced.
    const LayerFileJob job = jobFor(dir + "/missing/folder/M_m", picture, 0, 0, 16, 16, 1, false, cache);
    writeFile(dir + "/missing", "a file where the folder should be");
    EXPECT_FALSE(writeLayerFile(job).opened);
}

// The saver hands the writer its strips before it reads them back: the file
// is written as they come, the same file as from strips read beforehand; a
// read-back that stops short leaves the old file and no "_tmp" file, and is
// not a failed write.
TEST(LayerFileWriter, StripsHandedOverBeforeTheirReadBack)
{
    const QString dir = freshDir("writer-pending");
    auto cache = SaveBufferCache::create();
    // Noise that does not pack: each strip is more than a file buffer holds.
    constexpr int kW = 512, kH = 64, kStrips = 4;
    const Picture picture = noisePicture(kW, kH, 4, 5);
    Picture copy = picture;
    ASSERT_TRUE(writeLayerFile(jobFor(dir + "/ref", copy, 0, 0, kW, kH, kStrips, true, cache)).written);
    const QByteArray reference = readFile(dir + "/ref");

    struct Case {
        const char* name;
        int readBack; // strips read back before the rest are abandoned
    };
    for (const Case& c : {Case{"every strip", kStrips}, Case{"none", 0}, Case{"two of four", 2}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/L";
        writeFile(path, "old pixels");
        LayerFileJob job = emptyJobFor(path, picture, kW, kH, true);
        for (int i = 0; i < kStrips; ++i)
            job.strips.push_back(PackedStrip::pending());
        std::future<LayerFileWriteResult> writing =
            std::async(std::launch::async, [job] { return writeLayerFile(job); });
        const std::vector<LayerStrip> strips = stripsFor(picture, 0, 0, kW, kH, kStrips, cache);
        for (int i = 0; i < c.readBack; ++i) {
            job.strips[size_t(i)]->begin(strips[size_t(i)], formatOf(picture), true, cache);
            // The strip is in the file before the next is read.
            if (i == 0)
                EXPECT_TRUE(QTest::qWaitFor([&] { return fileSize(path + "_tmp") > DraftIOHelpder::kHeaderSize; },
                                            60000));
        }
        for (const std::shared_ptr<PackedStrip>& strip : job.strips)
            strip->abandon();
        ASSERT_EQ(writing.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const LayerFileWriteResult result = writing.get();
        const bool whole = c.readBack == kStrips;
        EXPECT_TRUE(result.opened);
        EXPECT_EQ(result.written, whole);
        EXPECT_EQ(result.abandoned, !whole);
        EXPECT_EQ(readFile(path), whole ? reference : QByteArray("old pixels"));
        EXPECT_FALSE(QFileInfo::exists(path + "_tmp"));
    }
}

TEST(LayerFileWriter, BuffersComeBackToTheCache)
{
    auto cache = SaveBufferCache::create();
    cache->setKeepBytes(1 << 20);
    std::shared_ptr<char> a = cache->take(1000);
    char* first = a.get();
    a.reset();
    EXPECT_EQ(cache->keptBytes(), 1000);
    std::shared_ptr<char> b = cache->take(900);
    EXPECT_EQ(b.get(), first);
    EXPECT_EQ(cache->keptBytes(), 0);
    // A buffer beyond what is kept is freed.
    std::shared_ptr<char> huge = cache->take(int64_t(64) << 20);
    huge.reset();
    EXPECT_EQ(cache->keptBytes(), 0);
    // A buffer that outlives its cache is freed by its last owner.
    cache.reset();
    b.reset();
}

// Keeps the reader's warnings about each damaged mutant out of the log.
class QuietCommonLog {
public:
    QuietCommonLog() { s_previous = QLoggingCategory::installFilter(&filter); }
    ~QuietCommonLog() { QLoggingCategory::installFilter(s_previous); }

private:
    static void filter(QLoggingCategory* category)
    {
        if (s_previous)
            s_previous(category);
        if (qstrcmp(category->categoryName(), "orv.common") == 0) {
            category->setEnabled(QtInfoMsg, false);
            category->setEnabled(QtWarningMsg, false);
        }
    }
    static inline QLoggingCategory::CategoryFilter s_previous = nullptr;
};

// Seeded truncations and byte flips of valid files: every mutant reads as a
// clear error or as a valid file whose sections fit the texture.
TEST(LayerFileMutation, EveryMutantIsAClearErrorOrAValidRead)
{
    const QuietCommonLog quiet;
    const QString dir = freshDir("mutation");
    auto cache = SaveBufferCache::create();
    struct Source {
        QString name;
        int bytesPerPixel;
    };
    std::vector<Source> sources;
    {
        Picture layer = noisePicture(48, 40, 4, 11);
        writeLayerFile(jobFor(dir + "/layer", layer, 5, 2, 40, 30, 3, true, cache));
        sources.push_back({"layer", 4});
        Picture mask = noisePicture(64, 9, 1, 12);
        writeLayerFile(jobFor(dir + "/mask", mask, 0, 0, 64, 9, 2, false, cache));
        sources.push_back({"mask", 1});
        // Version 1: LZ4 blocks.
        DraftIOHelpder io;
        ASSERT_TRUE(io.openForWrite(dir + "/lz4", 1, 20, 20, true, false, false));
        const Picture old = noisePicture(20, 20, 4, 13);
        ASSERT_EQ(io.writeNextSection(reinterpret_cast<const char*>(old.bytes.data()), int64_t(old.bytes.size()), 0,
                                      0, 20, 20),
                  0);
        io.finishWrite();
        sources.push_back({"lz4", 4});
    }
    QRandomGenerator gen(20240611);
    int errors = 0;
    int valid = 0;
    for (const Source& source : sources) {
        const QByteArray original = readFile(dir + '/' + source.name);
        ASSERT_GT(original.size(), DraftIOHelpder::kHeaderSize);
        ASSERT_TRUE(loadLayerFile(dir + '/' + source.name, source.bytesPerPixel).ok);
        for (int round = 0; round < 300; ++round) {
            QByteArray mutant = original;
            if (round % 3 == 0) {
                mutant.truncate(gen.bounded(int(original.size())));
            } else {
                for (int flips = 1 + gen.bounded(4); flips > 0; --flips) {
                    // Half the flips hit the header and section fields.
                    const int at = gen.bounded(2) ? gen.bounded(std::min<int>(int(mutant.size()), 160))
                                                  : gen.bounded(int(mutant.size()));
                    mutant[at] = char(mutant[at] ^ char(1 + gen.bounded(255)));
                }
            }
            const QString path = dir + "/mutant";
            ASSERT_TRUE(writeFile(path, mutant));
            const Loaded loaded = loadLayerFile(path, source.bytesPerPixel);
            (loaded.ok ? valid : errors) += 1;
        }
    }
    // Both kinds of outcome occur; neither crashed.
    EXPECT_GT(errors, 0);
    EXPECT_GT(valid, 0);
}
} // namespace
