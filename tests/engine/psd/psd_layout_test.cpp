// The PSD sections before the layers: header checks, colour mode data,
// image resources both ways, and the PackBits row codec.
#include "PsdFileLayout.h"
#include "PsdPackBits.h"
#include "psd_test_bytes.h"

#include "OrvEngine.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PsdLayoutTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Writes bytes to a fresh file and opens it for reading.
    void openWith(QFile& file, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(++m_count));
        ASSERT_TRUE(writePsdTestFile(path, bytes));
        file.setFileName(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    }

    QByteArray writeWith(PSDSection& section, qint64* result)
    {
        const QString path = dir.filePath(QStringLiteral("w%1.bin").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        *result = section.writeBytes(file);
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    int m_count = 0;
};

struct HeaderCase {
    const char* name;
    QByteArray bytes;
    bool ok;
    const char* message;
};

TEST_F(PsdLayoutTest, HeaderChecksRunInOrderWithTheirMessages)
{
    const int maxSide = OrvEngine::getMaxCanvasHeight();
    const HeaderCase cases[] = {
        {"rgb", psdHeaderBytes(100, 50), true, ""},
        {"rgb three channels", psdHeaderBytes(100, 50, 3), true, ""},
        {"cmyk five channels", psdHeaderBytes(100, 50, 5, 4), true, ""},
        {"smallest and largest sides", psdHeaderBytes(16, maxSide), true, ""},
        {"signature", psdHeaderBytes(100, 50, 4, 3, 8, "8BPX"), false, "无效的PSD格式文件"},
        {"lower-case signature", psdHeaderBytes(100, 50, 4, 3, 8, "8bps"), false, "无效的PSD格式文件"},
        {"version 2", psdHeaderBytes(100, 50, 4, 3, 8, "8BPS", 2), false, "不支持的版本"},
        {"two channels", psdHeaderBytes(100, 50, 2), false, "无效的通道数"},
        {"57 channels", psdHeaderBytes(100, 50, 57), false, "无效的通道数"},
        {"negative channels", psdHeaderBytes(100, 50, 0xFFFF), false, "无效的通道数"},
        {"cmyk with three channels", psdHeaderBytes(100, 50, 3, 4), false, "无效的通道数"},
        {"width 15", psdHeaderBytes(15, 50), false, "不支持的画布宽度"},
        {"width past the maximum", psdHeaderBytes(maxSide + 1, 50), false, "不支持的画布宽度"},
        {"negative width", psdHeaderBytes(-100, 50), false, "不支持的画布宽度"},
        {"height 15", psdHeaderBytes(100, 15), false, "不支持的画布高度"},
        {"huge height", psdHeaderBytes(100, 0x7FFFFFFF), false, "不支持的画布高度"},
        {"16-bit", psdHeaderBytes(100, 50, 4, 3, 16), false, "不支持的通道深度"},
        {"32-bit", psdHeaderBytes(100, 50, 4, 3, 32), false, "不支持的通道深度"},
        {"grayscale", psdHeaderBytes(100, 50, 3, 1), false, "不支持的颜色模式"},
        {"indexed", psdHeaderBytes(100, 50, 3, 2), false, "不支持的颜色模式"},
        {"lab", psdHeaderBytes(100, 50, 3, 9), false, "不支持的颜色模式"},
        // Files of these modes carry one or two channels: the mode is what
        // they are refused for.
        {"one-channel grey", psdHeaderBytes(100, 50, 1, 1), false, "不支持的颜色模式"},
        {"grey with alpha", psdHeaderBytes(100, 50, 2, 1), false, "不支持的颜色模式"},
        {"bitmap", psdHeaderBytes(100, 50, 1, 0, 1), false, "不支持的颜色模式"},
        {"one-channel indexed", psdHeaderBytes(100, 50, 1, 2), false, "不支持的颜色模式"},
        {"duotone", psdHeaderBytes(100, 50, 1, 8), false, "不支持的颜色模式"},
        {"empty file", QByteArray(), false, "无效的PSD格式文件"},
        // Past the end the stream reads zeros: a mode of 0.
        {"cut after the version", psdHeaderBytes(100, 50).left(6), false, "不支持的颜色模式"},
        {"cut before the mode", psdHeaderBytes(100, 50).left(24), false, "不支持的颜色模式"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file;
        openWith(file, c.bytes);
        HeaderSection header(nullptr);
        EXPECT_EQ(header.readBytes(file), c.ok);
        EXPECT_EQ(header.errorString(), QString::fromUtf8(c.message));
        if (c.ok)
            EXPECT_EQ(file.pos(), 26);
    }
}

TEST_F(PsdLayoutTest, HeaderKeepsItsFieldsAndWritesThemBack)
{
    QFile file;
    openWith(file, psdHeaderBytes(640, 480, 5, 4));
    HeaderSection header(nullptr);
    ASSERT_TRUE(header.readBytes(file));
    EXPECT_EQ(header.width(), 640);
    EXPECT_EQ(header.height(), 480);
    EXPECT_EQ(header.channelCount(), 5);
    EXPECT_EQ(header.colorMode(), 4);

    HeaderSection rgb(nullptr, 640, 480, 3);
    qint64 written = 0;
    EXPECT_EQ(writeWith(rgb, &written), psdHeaderBytes(640, 480, 4, 3));
    EXPECT_EQ(written, 26);
    HeaderSection cmyk(nullptr, 640, 480, 4);
    EXPECT_EQ(writeWith(cmyk, &written), psdHeaderBytes(640, 480, 5, 4));
}

TEST_F(PsdLayoutTest, ColourModeDataMustBeEmpty)
{
    struct Case {
        qint64 length;
        bool ok;
    } cases[] = {{0, true}, {-5, true}, {4, false}, {768, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QFile file;
        PsdBytes b;
        b.u32(c.length).zeros(4);
        openWith(file, b.bytes);
        ColorModeSection section(nullptr, nullptr);
        EXPECT_EQ(section.readBytes(file), c.ok);
        EXPECT_EQ(section.errorString(), c.ok ? QString() : QStringLiteral("不支持的颜色模式"));
    }
    ColorModeSection writer(nullptr, nullptr);
    qint64 written = 0;
    EXPECT_EQ(writeWith(writer, &written), QByteArray(4, '\0'));
    EXPECT_EQ(written, 4);
}

// One resource block with a name of the given characters.
void appendPsdResource(PsdBytes& b, int id, const QByteArray& name, const QByteArray& data)
{
    b.text("8BIM").u16(id).u8(name.size()).raw(name);
    if ((name.size() + 1) % 2)
        b.u8(0);
    b.u32(data.size()).raw(data);
    if (data.size() % 2)
        b.u8(0);
}

QByteArray psdResolutionData(qint64 fixed)
{
    PsdBytes b;
    b.u32(fixed).u16(1).u16(1).u32(fixed).u16(1).u16(1);
    return b.bytes;
}

TEST_F(PsdLayoutTest, ResourcesAreWalkedPastNamedBlocks)
{
    PsdBytes blocks;
    appendPsdResource(blocks, 1000, "ab", "xyz");
    appendPsdResource(blocks, 1006, "name", "12");
    appendPsdResource(blocks, 1039, "", "PROFILE");
    appendPsdResource(blocks, 1005, "r", psdResolutionData(300 * 65536 + 32768));
    PsdBytes bg;
    bg.u16(0).u16(0x1234).u16(0xFF00).u16(0x8080).u16(0);
    appendPsdResource(blocks, 1010, "", bg.bytes);
    PsdBytes file;
    file.u32(blocks.size()).raw(blocks.bytes).text("NEXT");

    QFile f;
    openWith(f, file.bytes);
    ImageResSection section(nullptr, 0);
    ASSERT_TRUE(section.readBytes(f));
    EXPECT_EQ(section.resolution(), 300);
    EXPECT_EQ(section.iccProfile(), QByteArray("PROFILE\0", 8));
    EXPECT_EQ(section.backgroundColor(), 0xFF12FF80u);
    EXPECT_EQ(f.read(4), QByteArray("NEXT"));
}

TEST_F(PsdLayoutTest, ResourceDefaultsAndNonRgbBackground)
{
    PsdBytes blocks;
    PsdBytes cmyk;
    cmyk.u16(2).u16(100).u16(200).u16(300).u16(400);
    appendPsdResource(blocks, 1010, "", cmyk.bytes);
    PsdBytes file;
    file.u32(blocks.size()).raw(blocks.bytes);
    QFile f;
    openWith(f, file.bytes);
    ImageResSection section(nullptr, 0);
    ASSERT_TRUE(section.readBytes(f));
    EXPECT_EQ(section.resolution(), 0);
    EXPECT_FALSE(section.hasResolutionBlock());
    EXPECT_EQ(section.backgroundColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(section.iccProfile().isEmpty());
}

TEST_F(PsdLayoutTest, BadResourceBlocksFailWithoutReadingPastTheFile)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    PsdBytes wrongSignature;
    wrongSignature.u32(12).text("MIB8").u16(1005).u16(0).u32(0);
    PsdBytes pastEnd; // a second block promised but the file ends
    pastEnd.u32(40).text("8BIM").u16(1000).u16(0).u32(2).u16(0);
    const Case cases[] = {{"signature", wrongSignature.bytes}, {"length past the end", pastEnd.bytes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f;
        openWith(f, c.bytes);
        ImageResSection section(nullptr, 0);
        EXPECT_FALSE(section.readBytes(f));
        EXPECT_EQ(section.errorString(), QStringLiteral("Resource Block 签名错误！"));
    }
}

TEST_F(PsdLayoutTest, HugeResourceSizesReadOnlyWhatTheFileHolds)
{
    // A 4 GiB data size in a tiny file: the short data is kept, nothing more
    // is asked for, and the section ends where its length says.
    PsdBytes b;
    b.u32(20).text("8BIM").u16(1039).u16(0).u32(0xFFFFFFFF).text("ICC!").text("rest");
    QFile f;
    openWith(f, b.bytes);
    ImageResSection section(nullptr, 0);
    ASSERT_TRUE(section.readBytes(f));
    EXPECT_EQ(section.iccProfile(), QByteArray("ICC!rest"));
    EXPECT_EQ(f.pos(), 24);
}

TEST_F(PsdLayoutTest, ResourcesWriteResolutionAndProfile)
{
    ImageResSection plain(nullptr, 300);
    qint64 written = 0;
    const QByteArray bytes = writeWith(plain, &written);
    EXPECT_EQ(written, 32);
    PsdBytes expected;
    expected.u32(28).text("8BIM").u16(1005).u16(0).u32(16).raw(psdResolutionData(300 * 65536));
    EXPECT_EQ(bytes, expected.bytes);

    ImageResSection withProfile(nullptr, 72);
    withProfile.setIccProfile(QByteArray(3144, 'p'));
    writeWith(withProfile, &written);
    EXPECT_EQ(written, 3188);
    ImageResSection odd(nullptr, 72);
    odd.setIccProfile(QByteArray("abc"));
    const QByteArray oddBytes = writeWith(odd, &written);
    EXPECT_EQ(written, 32 + 12 + 4);
    EXPECT_EQ(oddBytes.right(16), PsdBytes().text("8BIM").u16(1039).u16(0).u32(3).text("abc").u8(0).bytes);

    // What is written reads back.
    QFile f;
    openWith(f, oddBytes);
    ImageResSection back(nullptr, 0);
    ASSERT_TRUE(back.readBytes(f));
    EXPECT_EQ(back.resolution(), 72);
    EXPECT_EQ(back.iccProfile(), QByteArray("abc\0", 4));
    EXPECT_EQ(f.pos(), oddBytes.size());
}

TEST(PsdPackBitsTest, EncodesRunsAndLiterals)
{
    struct Case {
        const char* name;
        QByteArray row;
        QByteArray coded;
    };
    const QByteArray lit128 = [] {
        QByteArray r;
        for (int i = 0; i < 130; ++i)
            r.append(char(i));
        return r;
    }();
    const Case cases[] = {
        {"empty", QByteArray(), QByteArray()},
        {"one", "A", psdBytesOf({0x00, 0x41})},
        {"run then literal", "AAAB", psdBytesOf({0xFE, 0x41, 0x00, 0x42})},
        {"short run", "AAB", psdBytesOf({0xFF, 0x41, 0x00, 0x42})},
        {"literal then run", "ABB", psdBytesOf({0x00, 0x41, 0xFF, 0x42})},
        {"128 equal", QByteArray(128, 'x'), psdBytesOf({0x81, 'x'})},
        {"129 equal", QByteArray(129, 'x'), psdBytesOf({0x82, 'x', 0xFF, 'x'})},
        {"130 distinct", lit128, [&] {
             PsdBytes b;
             b.u8(126).raw(lit128.left(127)).u8(2).raw(lit128.mid(127));
             return b.bytes;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodePackBitsRow(c.row), c.coded);
    }
}

TEST(PsdPackBitsTest, RoundTripsAnyRowAndNeverWritesHeader80)
{
    quint32 seed = 12345;
    for (int n = 0; n < 700; n += 7) {
        QByteArray row(n, '\0');
        for (int i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Long runs and noise mixed.
            row[i] = (seed >> 28) < 10 && i > 0 ? row[i - 1] : char(seed >> 16);
        }
        const QByteArray coded = encodePackBitsRow(row);
        QByteArray back(n, '\0');
        ASSERT_TRUE(decodePackBitsRow(coded, 0, coded.size(), back, 0, n)) << n;
        ASSERT_EQ(back, row) << n;
        for (int i = 0; i < coded.size();) { // walk the headers
            const int h = static_cast<signed char>(coded[i]);
            ASSERT_NE(h, -128);
            i += h >= 0 ? h + 2 : 2;
        }
    }
}

TEST(PsdPackBitsTest, DecodingRefusesRowsThatDoNotFitTheirWindow)
{
    struct Case {
        const char* name;
        QByteArray src;
        int srcOffset;
        int srcLength;
        int dstSize;
        int dstOffset;
        int dstLength;
        bool ok;
    };
    const QByteArray lit = psdBytesOf({0x02, 0x41, 0x42, 0x43});
    const Case cases[] = {
        {"exact", lit, 0, 4, 3, 0, 3, true},
        {"window not filled", lit, 0, 4, 4, 0, 4, false},
        {"run overflows", psdBytesOf({0xFE, 0x41}), 0, 2, 2, 0, 2, false},
        {"literal overflows", lit, 0, 4, 2, 0, 2, false},
        {"literal cut short", lit, 0, 3, 3, 0, 3, false},
        {"run without its byte", psdBytesOf({0xFE}), 0, 1, 3, 0, 3, false},
        {"lone 80 is skipped", psdBytesOf({0x80, 0x00, 0x41}), 0, 3, 1, 0, 1, true},
        {"empty row into empty window", QByteArray(), 0, 0, 5, 5, 0, true},
        {"empty row into a window", QByteArray(), 0, 0, 5, 0, 5, false},
        {"source range past the end", lit, 2, 4, 3, 0, 3, false},
        {"negative offset", lit, -1, 4, 3, 0, 3, false},
        {"window past the end", lit, 0, 4, 4, 2, 3, false},
        {"negative window", lit, 0, 4, 4, 0, -1, false},
        {"huge window", lit, 0, 4, 4, 0, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray dst(c.dstSize, '\x11');
        const QByteArray before = dst;
        EXPECT_EQ(decodePackBitsRow(c.src, c.srcOffset, c.srcLength, dst, c.dstOffset, c.dstLength), c.ok);
        if (c.ok && c.dstLength == 3)
            EXPECT_EQ(dst.mid(c.dstOffset, 3), QByteArray("ABC"));
        // Nothing outside the window is ever touched.
        if (c.dstOffset >= 0 && c.dstLength >= 0 && c.dstOffset + qint64(c.dstLength) <= c.dstSize) {
            EXPECT_EQ(dst.left(c.dstOffset), before.left(c.dstOffset));
            EXPECT_EQ(dst.mid(c.dstOffset + c.dstLength), before.mid(c.dstOffset + c.dstLength));
        } else {
            EXPECT_EQ(dst, before);
        }
    }
}

} // namespace
