// The layer pixel file: hand-spelled files read back, both versions round
// trip, and damaged files give an error or an end, never a crash.
#include "DraftIOHelpder.h"
#include "file_test_util.h"
#include "tool_runner.h"
#include "../paint_engine/log_capture.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace orv::test;

namespace {

QByteArray be32(qint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian<qint32>(v, out.data());
    return out;
}

struct Header {
    QByteArray magic = "orv";
    qint32 version = 2;
    qint32 width = 8;
    qint32 height = 4;
    qint32 left = 1, top = 0, right = 5, bottom = 3;
    quint8 flipX = 1;
    quint8 flipY = 0;
};

// The 100 header bytes, field by field.
QByteArray headerBytes(const Header& h)
{
    QByteArray out = h.magic;
    out += be32(h.version) + be32(h.width) + be32(h.height);
    out += char(1);
    out += be32(h.left) + be32(h.top) + be32(h.right) + be32(h.bottom);
    out += char(h.flipX);
    out += char(h.flipY);
    out += QByteArray(100 - out.size(), '\0');
    return out;
}

QByteArray sectionBytes(qint32 raw, qint32 x, qint32 y, qint32 w, qint32 h, const QByteArray& data,
                        std::optional<qint32> packed = std::nullopt)
{
    return be32(raw) + be32(packed.value_or(qint32(data.size()))) + be32(x) + be32(y) + be32(w) + be32(h) + data;
}

// A zstd frame holding the bytes uncompressed: magic, a single-segment frame
// header with a one-byte content size, one last raw block.
QByteArray zstdRawFrame(const QByteArray& bytes)
{
    Q_ASSERT(bytes.size() < 256);
    QByteArray out = QByteArray::fromHex("28b52ffd");
    out += char(0x20);                    // single segment, 1-byte content size
    out += char(bytes.size());            // content size
    const quint32 block = 1u | (quint32(bytes.size()) << 3); // last, raw, size
    out += char(block & 0xff);
    out += char((block >> 8) & 0xff);
    out += char((block >> 16) & 0xff);
    return out + bytes;
}

// An LZ4 block of literals only: token (length << 4) and the bytes.
QByteArray lz4LiteralBlock(const QByteArray& bytes)
{
    Q_ASSERT(bytes.size() < 15);
    return char(bytes.size() << 4) + bytes;
}

QByteArray pixels(int count, int salt)
{
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i)
        out[i] = char((i * 7 + salt) & 0xff);
    return out;
}

QByteArray blockOf(const DraftSection& s)
{
    return QByteArray(s.data, s.rawSize);
}

class DraftIOTest : public ::testing::Test {
protected:
    QString dir = freshDir(QStringLiteral("draftio"));
    QString path(const QString& name) const { return dir + QLatin1Char('/') + name; }

    QString writeRaw(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }
};

TEST_F(DraftIOTest, HandSpelledVersion2FileReadsHeaderAndSection)
{
    const QByteArray block = pixels(2 * 1 * 4, 3); // 2x1 RGBA
    const QString p = writeRaw("layer", headerBytes({}) + sectionBytes(8, 3, 2, 2, 1, zstdRawFrame(block)));

    DraftIOHelpder io;
    ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
    EXPECT_EQ(io.version(), 2);
    EXPECT_EQ(io.width(), 8);
    EXPECT_EQ(io.height(), 4);
    EXPECT_TRUE(io.flag());
    EXPECT_TRUE(io.flipX());
    EXPECT_FALSE(io.flipY());
    EXPECT_EQ(io.contentRect().left, 1.0f);
    EXPECT_EQ(io.contentRect().top, 0.0f);
    EXPECT_EQ(io.contentRect().right, 5.0f);
    EXPECT_EQ(io.contentRect().bottom, 3.0f);

    DraftSection s = io.readNextSection(io.version());
    ASSERT_FALSE(s.error);
    ASSERT_FALSE(s.end);
    EXPECT_EQ(blockOf(s), block);
    EXPECT_EQ(s.x, 3);
    EXPECT_EQ(s.y, 2);
    EXPECT_EQ(s.w, 2);
    EXPECT_EQ(s.h, 1);
    EXPECT_TRUE(DraftIOHelpder::sectionHolds(s, 4));
    io.releaseSection(s);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_TRUE(io.readNextSection(2).end);
}

TEST_F(DraftIOTest, HandSpelledVersion1FileDecodesLz4)
{
    const QByteArray mask = pixels(3 * 2, 9); // 3x2 mask, one byte a pixel
    Header h;
    h.version = 1;
    const QString p = writeRaw("mask_m", headerBytes(h) + sectionBytes(6, 0, 0, 3, 2, lz4LiteralBlock(mask)));

    DraftIOHelpder io;
    ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
    ASSERT_EQ(io.version(), 1);
    DraftSection s = io.readNextSection(io.version());
    ASSERT_FALSE(s.error);
    EXPECT_EQ(blockOf(s), mask);
    EXPECT_TRUE(DraftIOHelpder::sectionHolds(s, 1));
    EXPECT_FALSE(DraftIOHelpder::sectionHolds(s, 4)); // too small for a layer
    io.releaseSection(s);
}

TEST_F(DraftIOTest, Version2SectionHoldingAnLz4BlockIsDecoded)
{
    const QByteArray block = pixels(4, 1);
    const QString p = writeRaw("v2lz4", headerBytes({}) + sectionBytes(4, 0, 0, 1, 1, lz4LiteralBlock(block)));
    DraftIOHelpder io;
    ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
    DraftSection s = io.readNextSection(2);
    ASSERT_FALSE(s.error);
    EXPECT_EQ(blockOf(s), block);
    io.releaseSection(s);
}

TEST_F(DraftIOTest, WriterSpellsTheHeaderAndSectionFields)
{
    const QString p = path("written");
    DraftIOHelpder io;
    ASSERT_TRUE(io.openForWrite(p, 2, 8, 4, true, true, false));
    const QByteArray block = pixels(2 * 1 * 4, 5);
    ASSERT_EQ(io.writeNextSection(block.constData(), block.size(), 3, 2, 2, 1), 0);
    io.setContentRect(OrvRect(1.9f, 0.2f, 5.7f, 3.0f)); // edges truncated towards zero
    io.finishWrite();

    const QByteArray bytes = readFile(p);
    ASSERT_GT(bytes.size(), 124);
    EXPECT_EQ(bytes.left(100).toHex(), headerBytes({}).toHex());
    EXPECT_EQ(bytes.mid(100, 4), be32(8));                     // raw size
    const qint32 packed = qFromBigEndian<qint32>(bytes.constData() + 104);
    EXPECT_EQ(bytes.size(), 124 + packed);                       // nothing after the data
    EXPECT_EQ(bytes.mid(108, 16), be32(3) + be32(2) + be32(2) + be32(1));
    EXPECT_EQ(bytes.mid(124, 4).toHex(), QByteArray("28b52ffd")); // one zstd frame
}

TEST_F(DraftIOTest, BothVersionsRoundTripSeveralSections)
{
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const QString p = path(QStringLiteral("rt%1").arg(version));
        struct Block {
            int x, y, w, h, bpp;
            QByteArray data;
        };
        // A run of equal bytes compresses; a varied one barely does.
        const std::vector<Block> blocks = {
            {0, 0, 64, 32, 4, QByteArray(64 * 32 * 4, '\x7f')},
            {10, 40, 30, 20, 4, randomBytes(30 * 20 * 4, 11)},
            {63, 63, 1, 1, 1, QByteArray(1, '\x01')},
        };
        DraftIOHelpder out;
        ASSERT_TRUE(out.openForWrite(p, version, 64, 64, true, false, true));
        for (const Block& b : blocks)
            ASSERT_EQ(out.writeNextSection(b.data.constData(), b.data.size(), b.x, b.y, b.w, b.h), 0);
        out.setContentRect(std::nullopt);
        out.finishWrite();

        DraftIOHelpder in;
        ASSERT_EQ(in.openForRead(p), QStringLiteral("orv"));
        EXPECT_EQ(in.version(), version);
        EXPECT_FALSE(in.flipX());
        EXPECT_TRUE(in.flipY());
        EXPECT_TRUE(in.contentRect().isEmpty());
        for (const Block& b : blocks) {
            DraftSection s = in.readNextSection(in.version());
            ASSERT_FALSE(s.error);
            ASSERT_FALSE(s.end);
            EXPECT_EQ(blockOf(s), b.data);
            EXPECT_EQ(s.x, b.x);
            EXPECT_EQ(s.y, b.y);
            EXPECT_EQ(s.w, b.w);
            EXPECT_EQ(s.h, b.h);
            EXPECT_TRUE(DraftIOHelpder::sectionHolds(s, b.bpp));
            in.releaseSection(s);
        }
        EXPECT_TRUE(in.readNextSection(in.version()).end);
        in.close();
    }
}

// A section larger than a frame is written as several zstd frames of whole
// rows. Readers that decode a section in one call (the zstd command line, a
// reader before this one) get the same bytes; this one decodes the frames
// side by side, and reads a section of one frame, as older writers made
// them, the same way it always did.
TEST_F(DraftIOTest, LargeSectionsAreFramesThatEveryReaderDecodes)
{
    const int w = 1024, h = 1300; // 5.2 MB: three frames
    const QByteArray block = randomBytes(w * h * 4, 5).left(w * h * 2) + QByteArray(w * h * 2, '\x11');
    const QString p = path("framed");
    {
        DraftIOHelpder out;
        ASSERT_TRUE(out.openForWrite(p, 2, w, h, true, false, false));
        ASSERT_EQ(out.writeNextSection(block.constData(), block.size(), 0, 0, w, h), 0);
        out.finishWrite();
    }
    const QByteArray bytes = readFile(p);
    const qint32 packed = qFromBigEndian<qint32>(bytes.constData() + 104);
    const QByteArray section = bytes.mid(124, packed);
    ASSERT_EQ(section.size(), packed);
    int frames = 0;
    for (qsizetype at = section.indexOf(QByteArray::fromHex("28b52ffd")); at >= 0;
         at = section.indexOf(QByteArray::fromHex("28b52ffd"), at + 1))
        ++frames;
    EXPECT_GE(frames, 3) << "frames of whole rows";

    // The zstd command line, reading the section as one stream.
    const QString zst = path("section.zst");
    ASSERT_TRUE(writeFile(zst, section));
    const ToolResult zstd = runTool(QStringLiteral("zstd"), {QStringLiteral("-d"), QStringLiteral("-c"), zst});
    ASSERT_EQ(zstd.exitCode, 0);
    EXPECT_TRUE(zstd.out == block) << "zstd -d gives the section's pixels";

    // This reader, decoding the frames side by side.
    const ParallelRun parallel = [](int count, const std::function<void(int)>& task) {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back(task, i);
        for (std::thread& t : threads)
            t.join();
    };
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide);
        DraftIOHelpder in;
        ASSERT_EQ(in.openForRead(p), QStringLiteral("orv"));
        char* packedBytes = nullptr;
        int32_t packedSize = 0;
        DraftSection s = in.readNextPacked(2, &packedBytes, &packedSize);
        ASSERT_FALSE(s.error);
        ASSERT_TRUE(in.unpackSection(2, s, packedBytes, packedSize, sideBySide ? parallel : ParallelRun()));
        in.releaseBlock(packedBytes);
        EXPECT_TRUE(blockOf(s) == block);
        in.releaseSection(s);
    }

    // A section of one frame, as the zstd command line makes it.
    const QString one = path("one.zst");
    const QString raw = path("one.raw");
    ASSERT_TRUE(writeFile(raw, block));
    ASSERT_EQ(runTool(QStringLiteral("zstd"), {QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-f"), raw,
                                               QStringLiteral("-o"), one})
                  .exitCode,
              0);
    const QByteArray single = readFile(one);
    Header header;
    header.width = w;
    header.height = h;
    const QString old = writeRaw("old", headerBytes(header) + sectionBytes(qint32(block.size()), 0, 0, w, h, single));
    DraftIOHelpder in;
    ASSERT_EQ(in.openForRead(old), QStringLiteral("orv"));
    char* packedBytes = nullptr;
    int32_t packedSize = 0;
    DraftSection s = in.readNextPacked(2, &packedBytes, &packedSize);
    ASSERT_FALSE(s.error);
    ASSERT_TRUE(in.unpackSection(2, s, packedBytes, packedSize, parallel));
    in.releaseBlock(packedBytes);
    EXPECT_TRUE(blockOf(s) == block);
    in.releaseSection(s);
}

TEST_F(DraftIOTest, FileWithoutSectionsIsTheHeaderAlone)
{
    const QString p = path("empty");
    DraftIOHelpder out;
    ASSERT_TRUE(out.openForWrite(p, 2, 16, 16, true, false, false));
    out.finishWrite();
    EXPECT_EQ(QFileInfo(p).size(), 100);
    DraftIOHelpder in;
    ASSERT_EQ(in.openForRead(p), QStringLiteral("orv"));
    const DraftSection s = in.readNextSection(2);
    EXPECT_TRUE(s.end);
    EXPECT_FALSE(s.error);
}

TEST_F(DraftIOTest, OpenForWriteReplacesAnOldFileAndFailsWhereItCannot)
{
    const QString p = writeRaw("old", QByteArray(500, 'x'));
    DraftIOHelpder io;
    ASSERT_TRUE(io.openForWrite(p, 2, 4, 4, true, false, false));
    io.finishWrite();
    EXPECT_EQ(QFileInfo(p).size(), 100);

    // A path below a plain file can be neither cleared nor created.
    EXPECT_FALSE(io.openForWrite(p + QStringLiteral("/below"), 2, 4, 4, true, false, false));
    io.finishWrite(); // not open: does nothing
    EXPECT_EQ(QFileInfo(p).size(), 100);
}

TEST_F(DraftIOTest, InterruptedWriteLeavesAZeroHeader)
{
    const QString p = path("cut");
    {
        DraftIOHelpder io;
        ASSERT_TRUE(io.openForWrite(p, 2, 8, 8, true, false, false));
        const QByteArray block = pixels(16, 2);
        ASSERT_EQ(io.writeNextSection(block.constData(), block.size(), 0, 0, 2, 2), 0);
    } // never finished
    const QByteArray bytes = readFile(p);
    ASSERT_GT(bytes.size(), 100);
    EXPECT_EQ(bytes.left(100), QByteArray(100, '\0'));
    DraftIOHelpder in;
    EXPECT_TRUE(in.openForRead(p).isEmpty());
}

TEST_F(DraftIOTest, WriteCodesForBlocksThatCannotBeStored)
{
    DraftIOHelpder io;
    ASSERT_TRUE(io.openForWrite(path("codes"), 2, 4, 4, true, false, false));
    const char byte = 1;
    EXPECT_EQ(io.writeNextSection(nullptr, 4, 0, 0, 1, 1), 2);
    EXPECT_EQ(io.writeNextSection(&byte, 0, 0, 0, 1, 1), 2);
    // Larger than the 32-bit size field; never read.
    EXPECT_EQ(io.writeNextSection(&byte, int64_t(1) << 32, 0, 0, 1, 1), 1);
    io.finishWrite();
    EXPECT_EQ(QFileInfo(path("codes")).size(), 100);
    // Writing after the file was closed is refused, not a crash.
    EXPECT_EQ(io.writeNextSection(&byte, 1, 0, 0, 1, 1), 5);
}

TEST_F(DraftIOTest, ContentRectIsWrittenAndReadBack)
{
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        std::optional<OrvRect> written;
        QByteArray storedEdges; // 16 bytes at offset 16
        bool readEmpty;
        OrvRect read;
    };
    const QByteArray none = be32(-1) + be32(-1) + be32(-1) + be32(-1);
    const std::vector<Case> cases = {
        {"none", std::nullopt, none, true, {}},
        {"empty", OrvRect(5, 5, 5, 9), none, true, {}},
        {"inverted", OrvRect(6, 1, 2, 3), none, true, {}},
        {"not a number", OrvRect(nan, 1, 4, 3), none, true, {}},
        {"truncated", OrvRect(1.9f, -0.5f, 7.99f, 2.5f), be32(1) + be32(0) + be32(7) + be32(2), false, OrvRect(1, 0, 7, 2)},
        {"clipped to the canvas", OrvRect(-4, -4, 100, 2), be32(-4) + be32(-4) + be32(100) + be32(2), false,
         OrvRect(0, 0, 8, 2)},
        {"outside the canvas", OrvRect(20, 20, 30, 30), be32(20) + be32(20) + be32(30) + be32(30), true, {}},
        {"beyond the int range", OrvRect(-1e12f, 0, 1e12f, 4), be32(INT32_MIN) + be32(0) + be32(INT32_MAX) + be32(4),
         false, OrvRect(0, 0, 8, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QStringLiteral("rect"));
        DraftIOHelpder out;
        ASSERT_TRUE(out.openForWrite(p, 2, 8, 4, true, false, false));
        out.setContentRect(c.written);
        out.finishWrite();
        EXPECT_EQ(readFile(p).mid(16, 16).toHex(), c.storedEdges.toHex());

        DraftIOHelpder in;
        ASSERT_EQ(in.openForRead(p), QStringLiteral("orv"));
        EXPECT_EQ(in.contentRect().isEmpty(), c.readEmpty);
        if (!c.readEmpty) {
            EXPECT_EQ(in.contentRect().left, c.read.left);
            EXPECT_EQ(in.contentRect().top, c.read.top);
            EXPECT_EQ(in.contentRect().right, c.read.right);
            EXPECT_EQ(in.contentRect().bottom, c.read.bottom);
        }
    }
}

TEST_F(DraftIOTest, LeftOfMinusTwoMeansNoRect)
{
    Header h;
    h.left = -2;
    const QString p = writeRaw("m2", headerBytes(h));
    DraftIOHelpder in;
    ASSERT_EQ(in.openForRead(p), QStringLiteral("orv"));
    EXPECT_TRUE(in.contentRect().isEmpty());
}

TEST_F(DraftIOTest, HeadersThatAreNotLayerFiles)
{
    DraftIOHelpder io;
    EXPECT_TRUE(io.openForRead(path("missing")).isEmpty());
    EXPECT_TRUE(io.openForRead(dir).isEmpty()); // a folder

    Header other;
    other.magic = "PNG";
    EXPECT_EQ(io.openForRead(writeRaw("png", headerBytes(other))), QStringLiteral("PNG"));
    EXPECT_EQ(io.width(), 0);
    EXPECT_EQ(io.version(), 0);

    // Cut short: the sizes in it are not to be trusted.
    EXPECT_TRUE(io.openForRead(writeRaw("short", headerBytes({}).left(40))).isEmpty());
    EXPECT_EQ(io.width(), 0);
    EXPECT_TRUE(io.readNextSection(2).end);
    EXPECT_EQ(io.openForRead(writeRaw("two", QByteArray("or"))), QStringLiteral("or"));
    EXPECT_EQ(io.width(), 0);
}

TEST_F(DraftIOTest, DamagedSectionsAreErrorsWithoutABlock)
{
    const QByteArray block = pixels(8, 4); // 2x1 RGBA
    const QByteArray frame = zstdRawFrame(block);
    struct Case {
        const char* name;
        QByteArray section;
    };
    const std::vector<Case> cases = {
        {"packed size past the end", sectionBytes(8, 0, 0, 2, 1, frame, qint32(frame.size() + 1))},
        {"packed size zero", sectionBytes(8, 0, 0, 2, 1, frame, 0)},
        {"packed size negative", sectionBytes(8, 0, 0, 2, 1, frame, -5)},
        {"raw size above four bytes a pixel", sectionBytes(9, 0, 0, 2, 1, frame)},
        {"raw size below one byte a pixel", sectionBytes(1, 0, 0, 2, 1, frame)},
        {"raw size negative", sectionBytes(-8, 0, 0, 2, 1, frame)},
        {"raw size above what the frame holds", sectionBytes(8 * 4 * 4, 0, 0, 8, 4, frame)},
        {"block right of the texture", sectionBytes(8, 7, 0, 2, 1, frame)},
        {"block above the texture", sectionBytes(8, 0, 4, 2, 1, frame)},
        {"negative x", sectionBytes(8, -1, 0, 2, 1, frame)},
        {"zero width", sectionBytes(8, 0, 0, 0, 1, frame)},
        {"width overflowing int", sectionBytes(8, 2, 0, INT32_MAX, 1, frame)},
        {"decoded size differs", sectionBytes(12, 0, 0, 3, 1, frame)},
        {"data neither zstd nor lz4", sectionBytes(8, 0, 0, 2, 1, QByteArray(frame.size(), '\xff'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = writeRaw("bad", headerBytes({}) + c.section);
        DraftIOHelpder io;
        ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
        const DraftSection s = io.readNextSection(2);
        EXPECT_TRUE(s.error);
        EXPECT_FALSE(s.end);
        EXPECT_EQ(s.data, nullptr);
        EXPECT_EQ(s.w, 0);
    }
}

TEST_F(DraftIOTest, HugeSizesInAHugeTextureAreRefusedBeforeAllocating)
{
    const LogCapture log;
    Header h;
    h.width = 46000;
    h.height = 46000;
    // Nearly 2 GiB claimed by 24 bytes of data: neither an LZ4 block nor a
    // zstd frame of that size could come out of them.
    const QString p = writeRaw("huge", headerBytes(h) + sectionBytes(4 * 23170 * 23170, 0, 0, 23170, 23170,
                                                                     zstdRawFrame(pixels(15, 0))));
    DraftIOHelpder io;
    ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
    const DraftSection s = io.readNextSection(2);
    EXPECT_TRUE(s.error);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("data cannot make the raw size")));
}

TEST_F(DraftIOTest, UpToTwentyFourStrayBytesReadAsTheEnd)
{
    const QByteArray block = pixels(8, 6);
    for (int stray : {1, 24}) {
        SCOPED_TRACE(stray);
        const QString p = writeRaw("stray", headerBytes({}) + sectionBytes(8, 0, 0, 2, 1, zstdRawFrame(block))
                                                + QByteArray(stray, '\x55'));
        DraftIOHelpder io;
        ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
        DraftSection s = io.readNextSection(2);
        ASSERT_FALSE(s.error);
        io.releaseSection(s);
        EXPECT_TRUE(io.readNextSection(2).end);
    }
    // 25 bytes are a section header and one byte of data: damaged.
    const QString p = writeRaw("stray25", headerBytes({}) + QByteArray(25, '\x55'));
    DraftIOHelpder io;
    ASSERT_EQ(io.openForRead(p), QStringLiteral("orv"));
    EXPECT_TRUE(io.readNextSection(2).error);
}

TEST_F(DraftIOTest, EveryTruncationOfAGoodFileEndsCleanly)
{
    const QString good = path("good");
    DraftIOHelpder out;
    ASSERT_TRUE(out.openForWrite(good, 2, 32, 32, true, false, false));
    const QByteArray a = randomBytes(16 * 16 * 4, 3);
    const QByteArray b = randomBytes(8 * 4, 4);
    ASSERT_EQ(out.writeNextSection(a.constData(), a.size(), 0, 0, 16, 16), 0);
    ASSERT_EQ(out.writeNextSection(b.constData(), b.size(), 16, 16, 8, 4), 0);
    out.finishWrite();
    const QByteArray bytes = readFile(good);

    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        const QString p = writeRaw("trunc", bytes.left(cut));
        DraftIOHelpder in;
        const QString magic = in.openForRead(p);
        if (cut < 100) {
            // The magic's own bytes, then nothing once the header is known cut short.
            EXPECT_EQ(magic, cut < 3 ? QStringLiteral("orv").left(cut) : QString()) << cut;
            continue;
        }
        ASSERT_EQ(magic, QStringLiteral("orv")) << cut;
        int whole = 0;
        for (int i = 0; i < 3; ++i) {
            DraftSection s = in.readNextSection(2);
            if (s.end || s.error) {
                EXPECT_EQ(s.data, nullptr);
                break;
            }
            ++whole;
            in.releaseSection(s);
        }
        EXPECT_LT(whole, 2) << cut; // the last section is never complete
    }
}

} // namespace
