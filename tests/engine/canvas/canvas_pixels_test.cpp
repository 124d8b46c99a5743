#include "canvas_test_support.h"

#include <QtCore/qfloat16.h>

#include <cstring>
#include <vector>

namespace orv {
namespace {

using test::nearBytes;
using test::pixelPattern;
using Bytes = std::array<int, 4>;

class CanvasPixelsTest : public test::CanvasGLTest {
protected:
};

struct FormatCase {
    int format;
    int bytesPerPixel;
    const char* shortMessage;
};

const FormatCase kFormats[] = {
    {RGBA8, 4, "getTextureData RGBA size not enough"},
    {RGBA16F, 8, "getTextureData RGBA16F size not enough"},
    {R8, 1, "getTextureData R8 size not enough"},
    {RG32F, 8, "getTextureData RG32F size not enough"},
};

TEST_F(CanvasPixelsTest, GetTextureDataChecksTheBufferOfEveryFormat)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        // Odd sides make R8 rows unaligned.
        auto canvas = makeCanvas(3, 3, c.format);
        canvas->fillColor(0xFFFFFFFFu);
        const int needed = 3 * 3 * c.bytesPerPixel;
        EXPECT_EQ(canvas->getDataSize(nullptr), needed);
        std::vector<uint8_t> buffer(size_t(needed) + 4, 0xAB);

        test::MessageCapture log;
        EXPECT_FALSE(canvas->getTextureData(buffer.data(), needed - 1, 0, 0, 3, 3));
        EXPECT_EQ(log.count(QString::fromLatin1(c.shortMessage)), 1);
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_EQ(buffer[0], 0xAB);

        ASSERT_TRUE(canvas->getTextureData(buffer.data(), needed, 0, 0, 3, 3));
        EXPECT_EQ(buffer[size_t(needed)], 0xAB) << "wrote past the area";
        if (c.format == RGBA8 || c.format == R8) {
            EXPECT_EQ(buffer[size_t(needed) - 1], 0xFF);
        }
        if (c.format == RGBA16F) {
            qfloat16 last;
            std::memcpy(&last, &buffer[size_t(needed) - 2], 2);
            EXPECT_EQ(float(last), 1.0f);
        }
        if (c.format == RG32F) {
            float last = 0;
            std::memcpy(&last, &buffer[size_t(needed) - 4], 4);
            EXPECT_EQ(last, 1.0f);
        }
    }
}

TEST_F(CanvasPixelsTest, GetTextureDataFailsWithoutTexture)
{
    OrvCanvas canvas(&context);
    uint8_t buffer[16];
    test::MessageCapture log;
    EXPECT_FALSE(canvas.getTextureData(buffer, sizeof buffer, 0, 0, 1, 1));
    EXPECT_EQ(log.count(QStringLiteral("getTextureData bindFbo fail xywh size")), 1);
    EXPECT_EQ(canvas.getDataSize(nullptr), 0);
    EXPECT_TRUE(canvas.readPixelsChunked(0, 0, 1, 1, static_cast<const std::atomic<int>*>(nullptr)).isEmpty());
}

TEST_F(CanvasPixelsTest, DataSizeTruncatesTheRect)
{
    auto canvas = makeCanvas(kW, kH, RGBA16F);
    const OrvRect rect(0, 0, 10.9f, 5.2f);
    EXPECT_EQ(canvas->getDataSize(&rect), 10 * 5 * 8);
}

TEST_F(CanvasPixelsTest, GetRectDataReadsGLRowsOfTheRect)
{
    auto canvas = canvasOf(pixelPattern);
    const OrvRect rect(1, 2, 3, 5); // canvas rows 2..4, GL rows 3..5
    std::vector<uint8_t> buffer(2 * 3 * 4);
    ASSERT_TRUE(canvas->getRectData(buffer.data(), int64_t(buffer.size()), &rect));
    // The first row read is the rect's bottom canvas row.
    EXPECT_EQ(buffer[0], pixelPattern(1, 4)[0]);
    EXPECT_EQ(buffer[1], pixelPattern(1, 4)[1]);
    EXPECT_EQ(buffer[buffer.size() - 3], pixelPattern(2, 2)[1]);
}

TEST(CanvasChunkRows, AQuarterOfTheRowsOrSixtyFourKibiPixels)
{
    struct Case {
        int w, h, rows;
    } cases[] = {{300, 1000, 250}, {300, 1001, 251}, {10, 100, 100}, {4096, 4096, 1024}, {65536, 3, 1}, {0, 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OrvCanvas::chunkRows(c.w, c.h), c.rows) << c.w << "x" << c.h;
}

// Row r holds bytes derived from r, so a chunk read to the wrong offset or
// a dropped row at a seam shows.
struct ChunkCase {
    int format;
    int w;
    int h;
};

TEST_F(CanvasPixelsTest, ChunkedReadIsSeamlessAcrossChunks)
{
    const ChunkCase cases[] = {{RGBA8, 300, 1001}, {R8, 257, 1003}};
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.format);
        auto canvas = makeCanvas(c.w, c.h, c.format);
        const int bpp = c.format == R8 ? 1 : 4;
        QByteArray rows(c.w * c.h * bpp, Qt::Uninitialized);
        for (int i = 0; i < rows.size(); ++i)
            rows[i] = char((i / (c.w * bpp)) * 7 + i % 13);
        ASSERT_TRUE(canvas->setTextureData(rows.constData(), rows.size(), 0, 0, c.w, c.h));
        ASSERT_LT(OrvCanvas::chunkRows(c.w, c.h), c.h);

        const QByteArray read = canvas->readPixelsChunked(0, 0, c.w, c.h, static_cast<const std::atomic<int>*>(nullptr));
        ASSERT_EQ(read.size(), rows.size());
        EXPECT_TRUE(read == rows);

        // From an offset row too: the first chunk starts at y.
        const QByteArray tail = canvas->readPixelsChunked(0, 10, c.w, c.h - 10, static_cast<const std::atomic<int>*>(nullptr));
        EXPECT_TRUE(tail == rows.mid(10 * c.w * bpp));

        // Into a kept buffer: the same bytes; one byte short is refused.
        QByteArray kept(rows.size(), '\x5a');
        EXPECT_TRUE(canvas->readPixelsChunkedInto(kept.data(), kept.size(), 0, 0, c.w, c.h, {}));
        EXPECT_TRUE(kept == rows);
        EXPECT_FALSE(canvas->readPixelsChunkedInto(kept.data(), kept.size() - 1, 0, 0, c.w, c.h, {}));
    }
}

TEST_F(CanvasPixelsTest, CancelledChunkedReadHandsOutNothing)
{
    auto canvas = makeCanvas(300, 1001);
    std::atomic<int> cancel{1};
    EXPECT_TRUE(canvas->readPixelsChunked(0, 0, 300, 1001, &cancel).isEmpty());

    int checks = 0;
    const QByteArray partial = canvas->readPixelsChunked(0, 0, 300, 1001, [&checks] { return ++checks == 3; });
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(partial.isEmpty());

    cancel = 0;
    EXPECT_EQ(canvas->readPixelsChunked(0, 0, 300, 1001, &cancel).size(), 300 * 1001 * 4);
}

TEST_F(CanvasPixelsTest, ChunkedReadRefusesEmptyAreas)
{
    auto canvas = makeCanvas();
    for (const auto& wh : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4}})
        EXPECT_TRUE(canvas->readPixelsChunked(0, 0, wh.first, wh.second, static_cast<const std::atomic<int>*>(nullptr))
                        .isEmpty());
}

TEST_F(CanvasPixelsTest, SetTextureDataUploadsOrRefusesAndMarks)
{
    auto canvas = makeCanvas();
    const uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_FALSE(canvas->setTextureData(nullptr, 4, 0, 0, 1, 1));
    EXPECT_FALSE(canvas->setTextureData(red, 0, 0, 0, 1, 1));
    EXPECT_FALSE(canvas->isModified());

    // Too short for the area: refused, still marked.
    EXPECT_FALSE(canvas->setTextureData(red, 4, 0, 0, 2, 1));
    EXPECT_TRUE(canvas->isModified());
    EXPECT_EQ(at(*canvas, 0, kH - 1)[3], 0);

    EXPECT_TRUE(canvas->setTextureData(red, 4, 0, 0, 1, 1));
    EXPECT_TRUE(nearBytes(at(*canvas, 0, kH - 1), {255, 0, 0, 255}, 0));

    // Areas GL would reject are refused, not reported as uploaded.
    const std::vector<uint8_t> plenty(4 * kW * kH, 0xFF);
    struct Area {
        int x, y, w, h;
    } outside[] = {{-1, 0, 1, 1}, {kW - 1, 0, 2, 1}, {0, kH, 1, 1}, {0, 0, 0, 1}};
    for (const Area& a : outside)
        EXPECT_FALSE(canvas->setTextureData(plenty.data(), int64_t(plenty.size()), a.x, a.y, a.w, a.h))
            << a.x << "," << a.y << " " << a.w << "x" << a.h;
    EXPECT_EQ(gl()->glGetError(), GLenum(GL_NO_ERROR));

    auto rg = makeCanvas(kW, kH, RG32F);
    const float values[2] = {1, 1};
    rg->setModified(false);
    EXPECT_FALSE(rg->setTextureData(values, sizeof values, 0, 0, 1, 1));
    EXPECT_TRUE(rg->isModified());

    auto half = makeCanvas(2, 1, RGBA16F);
    const qfloat16 h[8] = {qfloat16(0.5f), qfloat16(0.25f), qfloat16(0), qfloat16(1),
                           qfloat16(1),    qfloat16(0),     qfloat16(0), qfloat16(1)};
    test::MessageCapture log;
    EXPECT_TRUE(half->setTextureData(h, sizeof h, 0, 0, 2, 1));
    EXPECT_EQ(log.lines().size(), 0);
    qfloat16 back[8];
    ASSERT_TRUE(half->getTextureData(back, sizeof back, 0, 0, 2, 1));
    EXPECT_EQ(float(back[0]), 0.5f);
    EXPECT_EQ(float(back[1]), 0.25f);
    EXPECT_EQ(float(back[4]), 1.0f);
}

TEST_F(CanvasPixelsTest, SetRectDataWritesTheCanvasRect)
{
    auto mask = makeCanvas(kW, kH, R8, true);
    const uint8_t values[6] = {1, 2, 3, 4, 5, 6};
    const OrvRect rect(2, 1, 5, 3); // GL rows 5 and 6
    ASSERT_TRUE(mask->setRectData(values, sizeof values, &rect));
    EXPECT_EQ(at(*mask, 2, 2)[0], 1); // first uploaded row is the bottom one
    EXPECT_EQ(at(*mask, 4, 1)[0], 6);
    EXPECT_EQ(at(*mask, 1, 1)[0], 0);
}

TEST_F(CanvasPixelsTest, PixelAtReadsCanvasRowsAndRefusesOutside)
{
    auto canvas = canvasOf(pixelPattern);
    const Bytes top = pixelPattern(3, 0);
    EXPECT_EQ(canvas->pixelAt(3, 0, false), uint32_t(0xFF000000u | top[0] << 16 | top[1] << 8 | top[2]));
    const Bytes bottom = pixelPattern(7, kH - 1);
    EXPECT_EQ(canvas->pixelAt(7, kH - 1, false), uint32_t(0xFF000000u | bottom[0] << 16 | bottom[1] << 8));

    test::MessageCapture log;
    for (const auto& xy : {std::pair{-1, 0}, std::pair{kW, 0}, std::pair{0, -1}, std::pair{0, kH}})
        EXPECT_EQ(canvas->pixelAt(xy.first, xy.second, false), 0u) << xy.first << "," << xy.second;
    EXPECT_EQ(log.lines().size(), 0);

    auto mask = makeCanvas(kW, kH, R8, true);
    mask->fillColor(0xFF800000u);
    EXPECT_EQ(mask->pixelAt(1, 1, true), 0x80000000u);
    EXPECT_EQ(mask->pixelAt(1, 1, false), 0x00800000u);
}

TEST_F(CanvasPixelsTest, ContentBoundsFindsTheDrawnPixels)
{
    // Content at canvas columns 2..4, rows 1..3.
    auto canvas = canvasOf([](int x, int y) { return x >= 2 && x <= 4 && y >= 1 && y <= 3 ? Bytes{9, 9, 9, 255} : Bytes{0, 0, 0, 0}; });
    std::vector<uint8_t> buffer(kW * kH * 4);
    OrvRect out;
    ASSERT_TRUE(canvas->getContentBounds(OrvRect(0, 0, kW, kH), out, buffer.data(), int64_t(buffer.size())));
    EXPECT_EQ(out.left, 2.0f);
    EXPECT_EQ(out.top, 1.0f);
    EXPECT_EQ(out.right, 5.0f);
    EXPECT_EQ(out.bottom, 4.0f);

    // A sub-rect: coordinates stay in canvas pixels.
    ASSERT_TRUE(canvas->getContentBounds(OrvRect(3, 2, 7, 7), out, buffer.data(), int64_t(buffer.size())));
    EXPECT_EQ(out.left, 3.0f);
    EXPECT_EQ(out.top, 2.0f);
    EXPECT_EQ(out.right, 5.0f);
    EXPECT_EQ(out.bottom, 4.0f);

    EXPECT_FALSE(canvas->getContentBounds(OrvRect(0, 0, kW, kH), out, buffer.data(), kW * kH * 4 - 1));

    auto empty = makeCanvas();
    ASSERT_TRUE(empty->getContentBounds(OrvRect(0, 0, kW, kH), out, buffer.data(), int64_t(buffer.size())));
    EXPECT_TRUE(out.isEmpty());
    auto mask = makeCanvas(kW, kH, R8, true);
    mask->clear();
    ASSERT_TRUE(mask->getContentBounds(OrvRect(0, 0, kW, kH), out, buffer.data(), int64_t(buffer.size())));
    EXPECT_EQ(out.right, 0.0f);
}

TEST_F(CanvasPixelsTest, ToImageGivesTopRowFirstAndCutsTheRect)
{
    auto canvas = canvasOf(pixelPattern);
    auto scratch = makeCanvas();
    const QImage whole = canvas->toImage(*scratch, OrvRect(0, 0, kW, kH), nullptr);
    ASSERT_EQ(whole.size(), QSize(kW, kH));
    EXPECT_EQ(whole.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(whole.pixelColor(3, 1).red(), pixelPattern(3, 1)[0]);
    EXPECT_EQ(whole.pixelColor(3, 1).green(), pixelPattern(3, 1)[1]);

    auto scratch2 = makeCanvas();
    const QImage part = canvas->toImage(*scratch2, OrvRect(2, 3, 5, 7), nullptr);
    ASSERT_EQ(part.size(), QSize(3, 4));
    EXPECT_EQ(part.pixelColor(0, 0).red(), pixelPattern(2, 3)[0]);
    EXPECT_EQ(part.pixelColor(2, 3).green(), pixelPattern(4, 6)[1]);

    EXPECT_TRUE(canvas->toImage(*scratch, OrvRect(), nullptr).isNull());
}

} // namespace
} // namespace orv
