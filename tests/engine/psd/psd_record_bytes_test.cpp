// The bytes of the layer records the PSD writer builds: names, the Unicode
// name and divider blocks, masks, blending ranges, and straight alpha.
#include "PsdLayerWriteBytes.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

QByteArray hexBytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(PsdRecordBytes, NameFieldsCountTheirPaddingAndEndOnAFourByteBoundary)
{
    struct Case {
        QString name;
        QByteArray field;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), hexBytes("03616263")},
        {QString(), hexBytes("03000000")},
        {QStringLiteral("abcd"), hexBytes("0761626364000000")},
        // Two characters of two GBK bytes each.
        {QStringLiteral("图层"), QByteArray("\x07", 1) + QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("图层"))
                                     + QByteArray(3, '\0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(psd::pascalNameField(c.name).toHex(), c.field.toHex()) << c.name.toStdString();
}

TEST(PsdRecordBytes, LongNamesAreCutSoTheLengthByteCannotOverflow)
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    for (int characters : {125, 126, 127, 128, 200}) {
        const QString name = QString(characters, QChar(0x56FE)); // 图, two GBK bytes
        const QByteArray field = psd::pascalNameField(name);
        const int lengthByte = uchar(field.at(0));
        SCOPED_TRACE(characters);
        EXPECT_EQ(field.size() % 4, 0);
        EXPECT_EQ(lengthByte, field.size() - 1);
        EXPECT_LE(field.size(), 256);
        // Whole characters only: the bytes up to the padding decode to a
        // prefix of the name.
        const QByteArray stored = field.mid(1).left(field.mid(1).indexOf('\0') < 0 ? lengthByte
                                                                                   : field.mid(1).indexOf('\0'));
        EXPECT_EQ(stored.size() % 2, 0);
        EXPECT_TRUE(name.startsWith(gbk->toUnicode(stored)));
        EXPECT_GE(stored.size(), qMin(2 * characters, psd::kMaxGbkNameBytes - 1));
    }
}

TEST(PsdRecordBytes, UnicodeNameBlockCarriesTheWholeNamePaddedToFour)
{
    EXPECT_EQ(psd::unicodeNameBlock(QStringLiteral("ab")).toHex(),
              hexBytes("3842494d6c756e69" "00000008" "00000002" "00610062").toHex());
    EXPECT_EQ(psd::unicodeNameBlock(QStringLiteral("图")).toHex(),
              hexBytes("3842494d6c756e69" "00000008" "00000001" "56fe0000").toHex());
    const QString longName(300, QChar(0x56FE));
    const QByteArray block = psd::unicodeNameBlock(longName);
    EXPECT_EQ(block.size(), 12 + 4 + 600);
}

TEST(PsdRecordBytes, DividerBlockCarriesTheTypeAndTheBlendKey)
{
    EXPECT_EQ(psd::sectionDividerBlock(2, "pass").toHex(),
              hexBytes("3842494d6c736374" "0000000c" "00000002" "3842494d" "70617373").toHex());
    EXPECT_EQ(psd::sectionDividerBlock(1, "mul").toHex(),
              hexBytes("3842494d6c736374" "0000000c" "00000001" "3842494d" "6d756c20").toHex());
}

TEST(PsdRecordBytes, RecordLaysOutRectangleChannelsBlendMaskRangesAndBlocks)
{
    psd::PsdRecordHeader header;
    header.width = 64;
    header.height = 48;
    header.channelCount = 5;
    header.blendKey = "mul ";
    header.opacity = 127;
    header.clipping = true;
    header.lockAlpha = true;
    header.hidden = true;
    header.hasMask = true;
    header.maskRect = OrvRect(3, 2, 10, 9);
    header.maskDisabled = true;
    header.name = QStringLiteral("ab");
    header.dividerType = 1;
    int infoOffset = -1;
    const QByteArray record = psd::psdLayerRecordBytes(header, &infoOffset);
    QByteArray expected = hexBytes("00000000" "00000000" "00000030" "00000040" "0005");
    EXPECT_EQ(infoOffset, expected.size());
    expected += QByteArray(30, '\0');
    expected += hexBytes("3842494d" "6d756c20" "7f" "01" "03" "00");
    QByteArray extra = hexBytes("00000014" "00000002" "00000003" "00000009" "0000000a" "ff" "02" "0000");
    extra += hexBytes("00000028");
    for (int i = 0; i < 10; ++i)
        extra += hexBytes("0000ffff");
    extra += hexBytes("03616200");
    extra += psd::unicodeNameBlock(QStringLiteral("ab"));
    extra += psd::sectionDividerBlock(1, "mul ");
    expected += hexBytes("000000") + QByteArray(1, char(extra.size()));
    expected += extra;
    EXPECT_EQ(record.toHex(), expected.toHex());
}

TEST(PsdRecordBytes, RecordWithoutMaskOrDividerHasEmptyMaskDataAndNoLsct)
{
    psd::PsdRecordHeader header;
    header.width = 2;
    header.height = 1;
    header.channelCount = 4;
    header.name = QStringLiteral("x");
    const QByteArray record = psd::psdLayerRecordBytes(header, nullptr);
    const int extraAt = 16 + 2 + 24 + 12;
    EXPECT_EQ(record.mid(extraAt + 4, 4).toHex(), QByteArray("00000000"));
    EXPECT_FALSE(record.contains("lsct"));
    EXPECT_TRUE(record.contains("luni"));
    EXPECT_EQ(record.mid(extraAt - 8, 4), QByteArray("norm"));
    EXPECT_EQ(uchar(record.at(extraAt - 2)), 0); // flags: visible, unlocked
}

TEST(PsdRecordBytes, UnpremultiplyGivesStraightColourRoundedToNearest)
{
    struct Case {
        QByteArray premultiplied;
        QByteArray straight;
    };
    const Case cases[] = {
        {hexBytes("c80a0aff"), hexBytes("c80a0aff")}, // opaque stays
        {hexBytes("10203000"), hexBytes("00000000")}, // fully transparent
        {hexBytes("40200080"), hexBytes("80400080")}, // 64 * 255 / 128 = 127.5 rounds up
        {hexBytes("80808080"), hexBytes("ffffff80")},
        {hexBytes("01000002"), hexBytes("80000002")},
        {hexBytes("ff000080"), hexBytes("ff000080")}, // out of range clamps
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.premultiplied;
        psd::unpremultiplyRgba(bytes);
        EXPECT_EQ(bytes.toHex(), c.straight.toHex()) << c.premultiplied.toHex().toStdString();
    }
}

} // namespace
