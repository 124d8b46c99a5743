// The brush file reader on files the tests write: the reader's values,
// PackBits rows, the version 1 and 2 records, the sampled tips and the
// patterns of version 6, and the images written for them.
#include "AbrLoad.h"
#include "BigEndianBinaryReader.h"
#include "FileHelper.h"
#include "RLEHelper.h"
#include "abr_test_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

using namespace orv::test::abr;

namespace {

struct Loaded {
    std::unique_ptr<AbrLoadResult> result;
    QString error;
};

class AbrReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString folder() const { return m_dir.filePath(QStringLiteral("images")); }

    Loaded load(const QByteArray& bytes)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        Loaded out;
        out.result = AbrLoad::load(&buffer, folder(), &out.error);
        return out;
    }

    // The written image of a name, as 8-bit alpha.
    QImage saved(const QString& name) const
    {
        QImageReader reader(QDir(folder()).filePath(name));
        return reader.read();
    }

    static std::vector<const AbrBrush*> brushesOf(const AbrLoadResult& r)
    {
        std::vector<const AbrBrush*> out;
        for (const AbrBrushGroup& g : r.groups)
            for (const auto& b : g.brushes)
                out.push_back(b.get());
        return out;
    }

    static void expectAlphaEqual(const QImage& image, const QImage& alpha)
    {
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), alpha.size());
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x) {
                const uchar* px = rgba.constScanLine(y) + 4 * x;
                ASSERT_EQ(px[3], alpha.constScanLine(y)[x]) << x << "," << y;
                ASSERT_EQ(px[0], 0);
            }
    }

    QTemporaryDir m_dir;
};

TEST_F(AbrReaderTest, AUnicodeStringLosesItsClosingNulAndItsEscapes)
{
    struct Case {
        QString stored;
        QString read;
    };
    const Case cases[] = {
        {QStringLiteral("AB"), QStringLiteral("AB")},
        {QStringLiteral("  Soft \\u0000Round"), QStringLiteral("Soft Round")},
        {QString(), QString()},
        {QStringLiteral("画笔"), QStringLiteral("画笔")},
    };
    for (const Case& c : cases) {
        Bytes b;
        b.unicode(c.stored);
        QBuffer buffer;
        buffer.setData(b.data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        BigEndianBinaryReader reader(&buffer);
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(reader.readUnicodeString(), c.read) << c.stored.toStdString();
        EXPECT_EQ(reader.left(), 0);
    }
}

// Brush files are often larger than the reader's buffer: reads longer than
// it, refills that keep the unread rest, and seeks back into what was just
// read or far behind it all give the file's own bytes.
TEST_F(AbrReaderTest, AFileLargerThanTheBufferReadsTheSameBytesWhateverTheWay)
{
    constexpr int kSize = 13 * 1024 * 1024;
    QByteArray file(kSize, Qt::Uninitialized);
    for (int i = 0; i < kSize; ++i)
        file[i] = char((i * 7 + i / 251) & 0xff);
    QBuffer buffer;
    buffer.setData(file);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BigEndianBinaryReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    const auto read = [&](int32_t n) {
        QByteArray out(n, Qt::Uninitialized);
        reader.readExact(out.data(), 0, n);
        return out;
    };
    const auto readAt = [&](int64_t at, int32_t n) {
        reader.seek(at);
        return read(n) == file.mid(at, n);
    };
    EXPECT_EQ(read(100), file.left(100));
    // Longer than the buffer: read past it from the file.
    EXPECT_EQ(read(12 * 1024 * 1024), file.mid(100, 12 * 1024 * 1024));
    EXPECT_EQ(reader.offset(), 100 + 12 * 1024 * 1024);
    EXPECT_TRUE(readAt(reader.offset() - 50, 50)) << "a step back after a long read";
    EXPECT_TRUE(readAt(20, 64)) << "far behind";
    EXPECT_TRUE(readAt(kSize - 6 * 1024 * 1024 - 10, 6 * 1024 * 1024)) << "a whole buffer";
    EXPECT_TRUE(readAt(8 * 1024 * 1024, 5 * 1024 * 1024 - 100)) << "a refill keeping the rest";
    EXPECT_TRUE(readAt(kSize - 4, 4));
    EXPECT_EQ(reader.left(), 0);
}

TEST_F(AbrReaderTest, ScalarsAreBigEndianAndReadsPastTheEndThrow)
{
    Bytes b;
    b.u16(0x1234).i32(-2).f64(2.5).u8(7);
    QBuffer buffer;
    buffer.setData(b.data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BigEndianBinaryReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.readUInt16(), 0x1234);
    EXPECT_EQ(reader.readInt32(), -2);
    EXPECT_EQ(reader.readDouble(), 2.5);
    EXPECT_EQ(reader.offset(), 14);
    reader.seek(0);
    EXPECT_EQ(reader.readUInt16(), 0x1234);
    reader.seek(14);
    EXPECT_EQ(reader.readUInt8(), 7);
    EXPECT_THROW(reader.readUInt8(), AbrError);
    reader.seek(12);
    EXPECT_THROW(reader.readInt32(), AbrError);
    EXPECT_THROW(reader.seek(16), AbrError);
    EXPECT_THROW(reader.readString(100), AbrError);
    EXPECT_THROW(reader.readBytes(-1), AbrError);
}

TEST_F(AbrReaderTest, PackBitsRowsDecodeOrFailWithoutWritingPastTheRow)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int n;
        bool ok;
        QByteArray row;
    };
    const Case cases[] = {
        {"run of two", QByteArray("\xff\x07", 2), 2, true, QByteArray("\x07\x07", 2)},
        {"no-op header then literal", QByteArray("\x80\x01\x05\x06", 4), 2, true, QByteArray("\x05\x06", 2)},
        {"literal and run", QByteArray("\x00\x09\xfe\x03", 4), 4, true, QByteArray("\x09\x03\x03\x03", 4)},
        {"run past the row", QByteArray("\xfd\x07", 2), 2, false, {}},
        {"literal past the row", QByteArray("\x02\x01\x02\x03", 4), 2, false, {}},
        {"file ends in a literal", QByteArray("\x03\x01\x02", 3), 4, false, {}},
        {"file ends before the run value", QByteArray("\xff", 1), 2, false, {}},
        {"file ends before the row", QByteArray("\x00\x01", 2), 3, false, {}},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        BigEndianBinaryReader reader(&buffer);
        ASSERT_TRUE(reader.open());
        QByteArray dest(c.n + 2, '\x55');
        EXPECT_EQ(RLEHelper::DecodedRow(reader, dest, 1, c.n), c.ok) << c.what;
        EXPECT_EQ(dest.at(0), '\x55') << c.what;
        EXPECT_EQ(dest.at(c.n + 1), '\x55') << c.what;
        if (c.ok)
            EXPECT_EQ(dest.mid(1, c.n), c.row) << c.what;
    }
    // A destination too small for the row is refused before anything is read.
    QBuffer buffer;
    buffer.setData(QByteArray("\xff\x07", 2));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    BigEndianBinaryReader reader(&buffer);
    ASSERT_TRUE(reader.open());
    QByteArray small(1, '\0');
    EXPECT_FALSE(RLEHelper::DecodedRow(reader, small, 0, 2));
    EXPECT_EQ(reader.offset(), 0);
}

TEST_F(AbrReaderTest, UnknownVersionsAndAnEmptyFileAreRefusedWithTheirReason)
{
    const QString unsupported = QStringLiteral("ABR文件损坏或不支持：Unsupported ABR version");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    };
    std::vector<Case> cases;
    for (int v : {0, 3, 4, 5, 11, 0xFFFF}) {
        Bytes b;
        b.u16(v).u16(1).zeros(16);
        cases.push_back({"version", b.data, unsupported});
    }
    for (int sub : {0, 3}) {
        Bytes b;
        b.u16(6).u16(sub).zeros(16);
        cases.push_back({"subversion", b.data, unsupported});
    }
    cases.push_back({"empty", QByteArray(), QStringLiteral("ABR文件损坏或不支持：Empty ABR file")});
    for (const Case& c : cases) {
        const Loaded l = load(c.bytes);
        EXPECT_EQ(l.result, nullptr) << c.what;
        EXPECT_EQ(l.error, c.error) << c.what;
    }
}

TEST_F(AbrReaderTest, VersionsOneAndTwoReadComputedAndSampledRecords)
{
    const QImage disc = discAlpha(9, 7);
    const QImage star = starAlpha(12, 10);
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        V12Computed round;
        round.name = QStringLiteral("Round");
        round.spacing = 25;
        round.diameter = 40;
        round.roundness = 80;
        round.angle = 30;
        round.hardness = 50;
        V12Sampled raw;
        raw.name = QStringLiteral("Disc");
        raw.tip.alpha = disc;
        V12Sampled packed;
        packed.name = QStringLiteral("Star");
        packed.spacing = 0;
        packed.tip.alpha = star;
        packed.tip.packBits = true;
        const Loaded l = load(v12File(version, 3,
                                      {v12Computed(version, round), v12Sampled(version, raw),
                                       v12Sampled(version, packed)}));
        ASSERT_NE(l.result, nullptr) << l.error.toStdString();
        EXPECT_EQ(l.result->declaredCount, 3);
        ASSERT_EQ(l.result->groups.size(), 1u);
        EXPECT_EQ(l.result->groups[0].name, QString());
        EXPECT_EQ(l.result->groups[0].declaredCount, 10000);
        const auto brushes = brushesOf(*l.result);
        ASSERT_EQ(brushes.size(), 3u);

        const AbrBrush& c = *brushes[0];
        EXPECT_TRUE(c.computed);
        EXPECT_EQ(c.name, version == 2 ? QStringLiteral("Round") : QString());
        EXPECT_EQ(c.diameter, 40);
        EXPECT_EQ(c.roundness, 80);
        EXPECT_EQ(c.angle, 30);
        EXPECT_EQ(c.hardness, 50);
        EXPECT_EQ(c.spacing, 25);
        EXPECT_TRUE(c.spacingEnabled);
        EXPECT_TRUE(c.tipId.isEmpty());

        for (int i : {1, 2}) {
            const AbrBrush& s = *brushes[size_t(i)];
            EXPECT_FALSE(s.computed);
            EXPECT_EQ(s.diameter, 120);
            EXPECT_EQ(s.roundness, 100);
            EXPECT_EQ(s.name, version == 2 ? (i == 1 ? QStringLiteral("Disc") : QStringLiteral("Star")) : QString());
            EXPECT_EQ(s.tipId.size(), 32);
            ASSERT_TRUE(l.result->names.contains(s.tipId));
            EXPECT_EQ(l.result->names.value(s.tipId), FileHelper::fileMd5(QDir(folder()).filePath(s.tipId)));
            expectAlphaEqual(saved(s.tipId), i == 1 ? disc : star);
        }
        EXPECT_FALSE(brushes[2]->spacingEnabled);
        EXPECT_TRUE(l.result->failed.isEmpty());
    }
}

TEST_F(AbrReaderTest, ADroppedVersionTwoRecordIsNamedAndTheHeaderCountStays)
{
    V12Sampled deep;
    deep.name = QStringLiteral("Deep");
    deep.tip.alpha = discAlpha(4, 4);
    deep.depth = 16;
    V12Sampled empty;
    empty.name = QStringLiteral("Empty");
    empty.tip.alpha = QImage(0, 0, QImage::Format_Grayscale8);
    V12Sampled good;
    good.name = QStringLiteral("Good");
    good.tip.alpha = discAlpha(5, 5);
    const Loaded l = load(v12File(2, 3, {v12Sampled(2, deep), v12Sampled(2, empty), v12Sampled(2, good)}));
    ASSERT_NE(l.result, nullptr) << l.error.toStdString();
    EXPECT_EQ(l.result->declaredCount, 3);
    const auto brushes = brushesOf(*l.result);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(brushes[0]->name, QStringLiteral("Good"));
    EXPECT_EQ(l.result->failed, QStringList({QStringLiteral("Deep"), QStringLiteral("Empty")}));
}

TEST_F(AbrReaderTest, ATallVersionOneTipIsReadInChunksOfRows)
{
    QImage tall(2, 20000, QImage::Format_Grayscale8);
    for (int y = 0; y < tall.height(); ++y) {
        tall.scanLine(y)[0] = uchar(y % 251);
        tall.scanLine(y)[1] = uchar(255 - y % 7);
    }
    for (bool packBits : {false, true}) {
        SCOPED_TRACE(packBits);
        V12Sampled s;
        s.tip.alpha = tall;
        s.tip.packBits = packBits;
        V12Computed after;
        after.diameter = 33;
        const Loaded l = load(v12File(1, 2, {v12Sampled(1, s), v12Computed(1, after)}));
        ASSERT_NE(l.result, nullptr) << l.error.toStdString();
        const auto brushes = brushesOf(*l.result);
        ASSERT_EQ(brushes.size(), 2u);
        EXPECT_EQ(brushes[1]->diameter, 33);
        // A row read wrongly would have thrown the record after it off.
        // Saved within the size limit, and the rows of the second chunk
        // are there.
        const QImage image = saved(brushes[0]->tipId).convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(image.size(), QSize(1, 1024));
        int lit = 0;
        for (int y = 900; y < 1024; ++y)
            lit += image.constScanLine(y)[3] > 0;
        EXPECT_GT(lit, 100);
    }
}

TEST_F(AbrReaderTest, AFailureInThePatternsReturnsNothingAndKeepsTheWrittenTips)
{
    V6File f;
    f.tips.push_back({"kept", discAlpha(5, 5), 8, false});
    QImage g(3, 3, QImage::Format_Grayscale8);
    g.fill(1);
    f.patterns.push_back({"p1", QStringLiteral("P"), 1, g, false, {}, 1, false, 1});
    f.patterns.push_back({"p2", QStringLiteral("Q"), 1, g, false, {}, 1, false});
    f.patternPad = 9;
    f.descriptor = presetList({preset(QStringLiteral("K"), sampledTip("kept", 5, 25))});
    const Loaded l = load(v6File(f).bytes);
    EXPECT_EQ(l.result, nullptr);
    EXPECT_EQ(l.error, QStringLiteral("ABR文件损坏或不支持：Invalid ABR pattern padding"));
    EXPECT_FALSE(saved(QStringLiteral("kept")).isNull());
}

TEST_F(AbrReaderTest, AnImageThatCannotBeWrittenLeavesAnEmptyDigest)
{
    // The folder is a file: nothing can be written into it.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(writeFile(blocked, "x"));
    QMap<QString, QString> names;
    AbrLoad::saveTexture(QImage(4, 4, QImage::Format_RGBA8888), blocked, QStringLiteral("tip"), true, names);
    ASSERT_TRUE(names.contains(QStringLiteral("tip")));
    EXPECT_TRUE(names.value(QStringLiteral("tip")).isEmpty());
}

TEST_F(AbrReaderTest, SampledTipsOfVersionSixAreSavedUnderTheirIdentifiers)
{
    for (int subversion : {1, 2}) {
        SCOPED_TRACE(subversion);
        V6File f;
        f.subversion = subversion;
        f.tips.push_back({"1a2b-3c4d", discAlpha(11, 13), 8, false});
        f.tips.push_back({"deep", starAlpha(10, 6), 16, false});
        f.tips.push_back({"packed", starAlpha(7, 5), 8, true});
        f.tips.push_back({"../../escape", discAlpha(3, 3), 8, false});
        f.descriptor = presetList({preset(QStringLiteral("One"), sampledTip("1a2b-3c4d", 11, 25))});
        const Loaded l = load(v6File(f).bytes);
        ASSERT_NE(l.result, nullptr) << l.error.toStdString();
        expectAlphaEqual(saved(QStringLiteral("1a2b3c4d")), f.tips[0].alpha);
        expectAlphaEqual(saved(QStringLiteral("deep")), f.tips[1].alpha);
        expectAlphaEqual(saved(QStringLiteral("packed")), f.tips[2].alpha);
        // A name from the file never leaves the image folder.
        expectAlphaEqual(saved(QStringLiteral("escape")), f.tips[3].alpha);
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("escape"))));
        for (const QString& name : {"1a2b3c4d", "deep", "packed", "escape"})
            EXPECT_EQ(l.result->names.value(name), FileHelper::fileMd5(QDir(folder()).filePath(name))) << name.toStdString();
        QDir(folder()).removeRecursively();
    }
}

TEST_F(AbrReaderTest, ALargeTipIsSavedWithinTheSizeLimit)
{
    V6File f;
    f.tips.push_back({"wide", discAlpha(3000, 1500), 8, true});
    f.descriptor = presetList({preset(QStringLiteral("Wide"), sampledTip("wide", 300, 25))});
    const Loaded l = load(v6File(f).bytes);
    ASSERT_NE(l.result, nullptr) << l.error.toStdString();
    EXPECT_EQ(saved(QStringLiteral("wide")).size(), QSize(1024, 512));
}

TEST_F(AbrReaderTest, TipsThatShareAnIdentifierLeaveOneFileWithItsDigest)
{
    V6File f;
    for (int i = 0; i < 8; ++i)
        f.tips.push_back({"same", discAlpha(20 + i, 20 + i), 8, false});
    f.descriptor = presetList({preset(QStringLiteral("Same"), sampledTip("same", 20, 25))});
    const Loaded l = load(v6File(f).bytes);
    ASSERT_NE(l.result, nullptr) << l.error.toStdString();
    const QString path = QDir(folder()).filePath(QStringLiteral("same"));
    EXPECT_EQ(l.result->names.value(QStringLiteral("same")), FileHelper::fileMd5(path));
    EXPECT_EQ(saved(QStringLiteral("same")).size(), QSize(27, 27));
}

TEST_F(AbrReaderTest, PatternsAreSavedByModeWithTheirTransparency)
{
    // JPEG keeps flat colours; the opaque patterns are flat.
    QImage rgb(6, 4, QImage::Format_RGB888);
    rgb.fill(QColor(200, 180, 100));
    QImage flat(5, 5, QImage::Format_Grayscale8);
    flat.fill(200);
    QImage greyImage(5, 5, QImage::Format_Grayscale8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            greyImage.scanLine(y)[x] = uchar(x * 50);
    QImage half(5, 5, QImage::Format_Grayscale8);
    half.fill(128);

    V6File f;
    f.patterns.push_back({"rgb-plain", QStringLiteral("RGB"), 3, rgb, true, discAlpha(6, 4), 0, false});
    f.patterns.push_back({"grey-alpha", QStringLiteral("Grey"), 1, greyImage, true, half, 1, true});
    f.patterns.push_back({"indexed", QStringLiteral("Indexed"), 2, flat, false, {}, 1, false, 1});
    f.patterns.push_back({"too-wide", QStringLiteral("Wide"), 1, QImage(6000, 1, QImage::Format_Grayscale8), false,
                          {}, 1, true});
    f.patterns.push_back({"just-fits", QStringLiteral("Fits"), 1, QImage(5999, 1, QImage::Format_Grayscale8), false,
                          {}, 1, true});
    f.patterns.back().image.fill(9);
    f.patterns[3].image.fill(9);
    f.descriptor = presetList({preset(QStringLiteral("One"), computedTip(10, 100, 25))});
    const Loaded l = load(v6File(f).bytes);
    ASSERT_NE(l.result, nullptr) << l.error.toStdString();

    EXPECT_EQ(l.result->transparentIds, QStringList({QStringLiteral("greyalpha")}));
    // An RGB pattern whose extra channel is empty is opaque, written as JPEG.
    QImageReader plain(QDir(folder()).filePath(QStringLiteral("rgbplain")));
    EXPECT_EQ(plain.format(), "jpeg");
    const QImage plainImage = plain.read();
    ASSERT_EQ(plainImage.size(), QSize(6, 4));
    EXPECT_NEAR(plainImage.pixelColor(5, 0).red(), 200, 4);
    EXPECT_NEAR(plainImage.pixelColor(0, 3).green(), 180, 4);
    EXPECT_NEAR(plainImage.pixelColor(2, 2).blue(), 100, 4);
    // A grey pattern with a written extra channel: inverted, alpha from it.
    QImageReader alpha(QDir(folder()).filePath(QStringLiteral("greyalpha")));
    EXPECT_EQ(alpha.format(), "png");
    const QImage alphaImage = alpha.read().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(alphaImage.size(), QSize(5, 5));
    EXPECT_EQ(QColor::fromRgba(alphaImage.pixel(1, 0)).alpha(), 128);
    EXPECT_EQ(alphaImage.constScanLine(0)[4 * 1], 255 - 50);
    // Indexed colours come from the table and are never transparent.
    QImageReader indexed(QDir(folder()).filePath(QStringLiteral("indexed")));
    EXPECT_EQ(indexed.format(), "jpeg");
    const QColor c = indexed.read().pixelColor(4, 0);
    EXPECT_NEAR(c.red(), 200, 4);
    EXPECT_NEAR(c.green(), 55, 4);
    EXPECT_NEAR(c.blue(), 100, 4);
    // 6000 pixels is past the limit; 5999 is read.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("toowide"))));
    EXPECT_FALSE(saved(QStringLiteral("justfits")).isNull());
    for (const QString& name : {"rgbplain", "greyalpha", "indexed", "justfits"})
        EXPECT_EQ(l.result->names.value(name), FileHelper::fileMd5(QDir(folder()).filePath(name))) << name.toStdString();
}

TEST_F(AbrReaderTest, AFileWithoutBrushesWritesNoImages)
{
    V6File f;
    f.tips.push_back({"tip", discAlpha(5, 5), 8, false});
    QImage g(3, 3, QImage::Format_Grayscale8);
    g.fill(3);
    f.patterns.push_back({"pat", QStringLiteral("P"), 1, g, false, {}, 1, false});
    f.descriptor = presetList({});
    const Loaded l = load(v6File(f).bytes);
    ASSERT_NE(l.result, nullptr) << l.error.toStdString();
    EXPECT_EQ(l.result->declaredCount, 0);
    EXPECT_TRUE(l.result->names.isEmpty());
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

} // namespace
