// One layer record read on its own: which bytes refuse it, what it takes
// from its blocks, where it leaves the device, and how its rectangle and
// divider decide what the record is.
#include "LayerMaskSection.h"
#include "PsdFileLayout.h"
#include "psd_test_bytes.h"

#include <QBuffer>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

namespace {

constexpr int kCanvasW = 20;
constexpr int kCanvasH = 16;

// The parts of one record; each case changes one of them.
struct RecordParts {
    qint32 top = 1, left = 2, bottom = 5, right = 8;
    QList<QPair<int, qint64>> channels = {{0, 26}, {1, 26}, {2, 26}, {-1, 26}};
    QByteArray blendSignature = "8BIM";
    QByteArray blendKey = "norm";
    int opacity = 255;
    int clipping = 0;
    int flags = 0;
    int filler = 0;
    QByteArray mask; // the mask data after its length
    qint64 rangesLength = 40;
    QByteArray ranges = QByteArray(40, '\x11');
    QByteArray nameField = psdBytesOf({3, 'a', 'b', 'c'});
    QByteArray blocks;
    // Bytes after the record, where the next record would start.
    QByteArray trailer = QByteArray(8, '\x5A');
};

QByteArray block(const char* signature, const char* key, qint64 length, const QByteArray& data)
{
    PsdBytes b;
    b.text(signature).text(key).u32(length).raw(data);
    return b.bytes;
}

QByteArray recordBytes(const RecordParts& p)
{
    PsdBytes b;
    b.u32(p.top).u32(p.left).u32(p.bottom).u32(p.right).u16(int(p.channels.size()));
    for (const auto& c : p.channels)
        b.u16(c.first & 0xFFFF).u32(c.second);
    b.raw(p.blendSignature).raw(p.blendKey).u8(p.opacity).u8(p.clipping).u8(p.flags).u8(p.filler);
    PsdBytes extra;
    extra.u32(p.mask.size()).raw(p.mask).u32(p.rangesLength).raw(p.ranges).raw(p.nameField).raw(p.blocks);
    b.u32(extra.size()).raw(extra.bytes).raw(p.trailer);
    return b.bytes;
}

struct ReadResult {
    bool ok = false;
    qint64 endOfRecord = -1; // where the device was left
    LayerRecord record{nullptr};
};

void readRecord(const QByteArray& bytes, ReadResult& out)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    HeaderSection header(nullptr, kCanvasW, kCanvasH, psd::kColorModeRgb);
    out.ok = out.record.read(device, header);
    out.endOfRecord = device.pos();
}

// The record is read whole, its name as expected and the device left at its end.
void expectNameRead(const RecordParts& parts, const std::string& name)
{
    const QByteArray bytes = recordBytes(parts);
    ReadResult r;
    readRecord(bytes, r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.record.info.name(), name);
    EXPECT_EQ(r.endOfRecord, bytes.size() - parts.trailer.size());
}

TEST(PsdRecordRead, EachFieldRefusesTheRecordWhereItsRuleSays)
{
    const auto withLength = [](qint64 n) {
        return [n](RecordParts& p) { p.channels[1].second = n; };
    };
    const auto withId = [](int id) {
        return [id](RecordParts& p) { p.channels[3].first = id; };
    };
    struct Case {
        const char* name;
        std::function<void(RecordParts&)> change;
        bool accepted;
    };
    const Case cases[] = {
        {"as built", [](RecordParts&) {}, true},
        {"filler 1", [](RecordParts& p) { p.filler = 1; }, false},
        {"filler 128", [](RecordParts& p) { p.filler = 128; }, false},
        {"blend signature 8B64", [](RecordParts& p) { p.blendSignature = "8B64"; }, false},
        {"blend signature in lower case", [](RecordParts& p) { p.blendSignature = "8bim"; }, false},
        {"unknown blend key", [](RecordParts& p) { p.blendKey = "zzzz"; }, true},
        {"channel id -3", withId(-3), true},
        {"channel id -4", withId(-4), false},
        {"channel id 55", withId(55), true},
        {"channel id 56", withId(56), false},
        {"channel id -32768", withId(-32768), false},
        {"channel length 0", withLength(0), true},
        {"channel length negative", withLength(-1), false},
        {"channel length beyond the file", withLength(100000), false},
        {"56 channels", [](RecordParts& p) { p.channels = QList<QPair<int, qint64>>(56, {0, 2}); }, true},
        {"57 channels", [](RecordParts& p) { p.channels = QList<QPair<int, qint64>>(57, {0, 2}); }, false},
        {"no blending ranges", [](RecordParts& p) { p.rangesLength = 0; p.ranges.clear(); }, true},
        {"eight bytes of blending ranges",
         [](RecordParts& p) { p.rangesLength = 8; p.ranges = QByteArray(8, '\x03'); }, true},
        {"blending ranges past the extra data", [](RecordParts& p) { p.rangesLength = 41; }, false},
        {"blending ranges of negative length", [](RecordParts& p) { p.rangesLength = -4; }, false},
        {"name field cut", [](RecordParts& p) { p.nameField = psdBytesOf({7, 'a', 'b'}); p.trailer.clear(); }, false},
        {"mask of 20 bytes", [](RecordParts& p) { p.mask = PsdBytes().u32(2).u32(3).u32(4).u32(7).u8(255).u8(2).zeros(2).bytes; }, true},
        {"mask of 36 bytes",
         [](RecordParts& p) {
             p.mask = PsdBytes().u32(2).u32(3).u32(4).u32(7).u8(0).u8(0).u8(0).u8(255).u32(1).u32(2).u32(5).u32(8).bytes;
         }, true},
        {"36-byte mask with a real background of 128",
         [](RecordParts& p) {
             p.mask = PsdBytes().u32(2).u32(3).u32(4).u32(7).u8(0).u8(0).u8(0).u8(128).u32(1).u32(2).u32(5).u32(8).bytes;
         }, false},
        {"mask with parameters after its real user mask",
         [](RecordParts& p) {
             p.mask = PsdBytes().u32(2).u32(3).u32(4).u32(7).u8(0).u8(16).u8(16).u8(255).u32(1).u32(2).u32(5).u32(8)
                          .u8(0x0F).u8(9).zeros(8).u8(7).zeros(8).bytes;
         }, true},
        {"mask whose parameters run past its length",
         [](RecordParts& p) { p.mask = PsdBytes().u32(2).u32(3).u32(4).u32(7).u8(0).u8(16).u8(0x02).zeros(3).bytes; },
         false},
        // Rectangles that end before they start hold nothing: empty, not refused.
        {"inverted mask rectangle",
         [](RecordParts& p) { p.mask = PsdBytes().u32(4).u32(3).u32(2).u32(7).u8(0).u8(0).zeros(2).bytes; }, true},
        {"mask of 12 bytes", [](RecordParts& p) { p.mask = QByteArray(12, '\0'); }, false},
        {"inverted rectangle", [](RecordParts& p) { p.bottom = 0; }, true},
        {"inverted rectangle past the limits", [](RecordParts& p) { p.top = 536870912; p.bottom = 0; }, false},
        {"block with a bad signature",
         [](RecordParts& p) { p.blocks = block("MIB8", "abcd", 4, QByteArray(4, '\0')); }, false},
        {"block longer than the extra data",
         [](RecordParts& p) { p.blocks = block("8BIM", "abcd", 8, QByteArray(4, '\0')); }, false},
        {"block of negative length",
         [](RecordParts& p) { p.blocks = block("8BIM", "abcd", -4, QByteArray(4, '\0')); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordParts parts;
        c.change(parts);
        const QByteArray bytes = recordBytes(parts);
        ReadResult result;
        readRecord(bytes, result);
        EXPECT_EQ(result.ok, c.accepted);
        if (result.ok && c.accepted) {
            // The next record starts right after this one's extra data.
            EXPECT_EQ(result.endOfRecord, bytes.size() - parts.trailer.size());
            EXPECT_EQ(result.record.info.name(), "abc");
        }
    }
}

TEST(PsdRecordRead, TheHeaderFieldsLandInTheRecordAndItsLayerInfo)
{
    RecordParts parts;
    parts.top = -3;
    parts.left = -4;
    parts.bottom = 20;
    parts.right = 30;
    parts.blendKey = "diff";
    parts.opacity = 51;
    parts.clipping = 2;
    parts.flags = 1 | 2 | 8;
    parts.mask = PsdBytes().u32(2).u32(3).u32(4).u32(7).u8(255).u8(1 | 2 | 4).zeros(2).bytes;
    ReadResult r;
    readRecord(recordBytes(parts), r);
    ASSERT_TRUE(r.ok);
    const LayerRecord& record = r.record;
    EXPECT_EQ(record.cropLeft, 4);
    EXPECT_EQ(record.cropTop, 3);
    EXPECT_EQ(record.cropRight, 30 - kCanvasW);
    EXPECT_EQ(record.cropBottom, 20 - kCanvasH);
    EXPECT_EQ(record.channels.size(), 4);
    EXPECT_EQ(record.channels[3].id, -1);
    EXPECT_EQ(record.info.blendmodel(), LayerInfo::DIFFERENCE);
    EXPECT_NEAR(record.info.opacity(), 0.2f, 1e-6);
    EXPECT_EQ(record.clipping, 2);
    EXPECT_TRUE(record.info.islockalpha());
    EXPECT_FALSE(record.info.visible());
    EXPECT_EQ(record.maskTop, 2);
    EXPECT_EQ(record.maskLeft, 3);
    EXPECT_EQ(record.maskBottom, 4);
    EXPECT_EQ(record.maskRight, 7);
    EXPECT_EQ(record.maskDefaultColor, 255);
    EXPECT_TRUE(record.maskRelative);
    EXPECT_TRUE(record.maskDisabled);
    EXPECT_TRUE(record.maskInvert);
    EXPECT_FALSE(record.hasDividerBlock);
}

TEST(PsdRecordRead, DividerBlocksGiveTheTypeAndMayCarryTheModeOverTheHeaders)
{
    const auto lsct = [](const QByteArray& data) { return block("8BIM", "lsct", data.size(), data); };
    struct Case {
        const char* name;
        QByteArray blocks;
        bool accepted;
        int dividerType;
        LayerInfo::BlendMode mode; // the header says "norm"
    };
    const Case cases[] = {
        {"type only", lsct(PsdBytes().u32(1).bytes), true, 1, LayerInfo::NORMAL},
        {"twelve bytes with 8BIM", lsct(PsdBytes().u32(3).text("8BIM").text("mul ").bytes), true, 3,
         LayerInfo::MULTIPLY},
        {"twelve bytes with 8B64", lsct(PsdBytes().u32(2).text("8B64").text("pass").bytes), true, 2,
         LayerInfo::PASS_THROUGH},
        {"twelve bytes with another signature", lsct(PsdBytes().u32(1).text("MIB8").text("mul ").bytes), false, 0,
         LayerInfo::NORMAL},
        {"twelve bytes, unknown key", lsct(PsdBytes().u32(1).text("8BIM").text("zzzz").bytes), true, 1,
         LayerInfo::NORMAL},
        {"sixteen bytes with a sub-type", lsct(PsdBytes().u32(1).text("8BIM").text("scrn").u32(1).bytes), true, 1,
         LayerInfo::SCREEN},
        {"eight bytes: no key", lsct(PsdBytes().u32(2).text("8BIM").bytes), true, 2, LayerInfo::NORMAL},
        {"the 8B64 block signature", block("8B64", "lsct", 4, PsdBytes().u32(3).bytes), true, 3, LayerInfo::NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordParts parts;
        parts.blocks = c.blocks;
        const QByteArray bytes = recordBytes(parts);
        ReadResult r;
        readRecord(bytes, r);
        EXPECT_EQ(r.ok, c.accepted);
        if (!r.ok)
            continue;
        EXPECT_TRUE(r.record.hasDividerBlock);
        EXPECT_EQ(r.record.dividerType, c.dividerType);
        EXPECT_EQ(r.record.info.blendmodel(), c.mode);
        EXPECT_EQ(r.endOfRecord, bytes.size() - parts.trailer.size());
    }
}

TEST(PsdRecordRead, BlocksConsumeTheirPaddingAndTheUnicodeNameReplacesTheStoredOne)
{
    const QByteArray luni = block("8BIM", "luni", 12, PsdBytes().u32(3).u16(0x56FE).u16(0x5C42).u16('x').zeros(2).bytes);
    struct Case {
        const char* name;
        QByteArray blocks;
        std::string expected;
    };
    const Case cases[] = {
        // "Txt2" and "cinf" are padded to four bytes, every other key to two.
        {"Txt2 of length 5 then luni", block("8BIM", "Txt2", 5, QByteArray(8, '\x7F')) + luni, "图层x"},
        {"cinf of length 6 then luni", block("8BIM", "cinf", 6, QByteArray(8, '\x7F')) + luni, "图层x"},
        {"other key of length 5 then luni", block("8BIM", "abcd", 5, QByteArray(6, '\x7F')) + luni, "图层x"},
        {"empty block then luni", block("8BIM", "abcd", 0, QByteArray()) + luni, "图层x"},
        {"luni whose count exceeds its data",
         block("8BIM", "luni", 8, PsdBytes().u32(3).u16('y').u16('z').bytes), "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordParts parts;
        parts.blocks = c.blocks;
        expectNameRead(parts, c.expected);
    }
}

TEST(PsdRecordRead, NameFieldsTakeTheirPaddedLengthAndStopAtTheFirstZero)
{
    struct Case {
        QByteArray field;
        std::string name;
    };
    const Case cases[] = {
        {psdBytesOf({5, 'a', 'b', 'c', 0, 0, 0, 0}), "abc"},    // L = 5 occupies 8 bytes
        {psdBytesOf({3, 'a', 'b', 'c'}), "abc"},                 // exactly four
        {psdBytesOf({1, 'a', 'b', 'c'}), "abc"},                 // L does not limit the name
        {psdBytesOf({0, 0, 0, 0}), ""},                          // empty
        {psdBytesOf({2, 0xCD, 0xBC, 0}), "图"},                   // GBK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toHex().toStdString());
        RecordParts parts;
        parts.nameField = c.field;
        expectNameRead(parts, c.name);
    }
}

TEST(PsdRecordRead, RectanglesMustStayWithinTwoToTheTwentyNinthInEveryMeasure)
{
    const qint32 m = 536870911; // 2^29 - 1
    struct Case {
        qint32 left, top, right, bottom;
        bool valid;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},
        {0, 0, 23170, 23170, true},  // 536,848,900 pixels
        {0, 0, 23171, 23171, false}, // 536,895,241 pixels
        {5, 0, 4, 1, false},         // right < left
        {0, 5, 1, 4, false},         // bottom < top
        {-m - 1, 0, -m, 1, false},   // left = -2^29
        {0, -m - 1, 1, -m, false},   // top = -2^29
        {-m, -m, -m + 1, -m + 1, true},
        {m - 1, m - 1, m, m, true},
        {0, 0, m + 1, 1, false},     // right past 2^29 - 1
        {0, 0, 1, m + 1, false},     // bottom past 2^29 - 1
        {0, 0, m, 1, true},          // a line of 2^29 - 1 pixels
        {-m, 0, 1, 1, false},        // one wider than 2^29 - 1
        {-m, 0, 0, 1, true},
        {0, 0, 2, m / 2 + 1, false}, // the product is one too many
        {0, 0, 2, m / 2, true},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLayerRectValid(c.left, c.top, c.right, c.bottom), c.valid)
            << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom;

    // The reader applies the same rule to the record's rectangle.
    RecordParts parts;
    parts.channels.clear();
    parts.left = 0;
    parts.top = 0;
    parts.right = 23171;
    parts.bottom = 23171;
    ReadResult r;
    readRecord(recordBytes(parts), r);
    EXPECT_FALSE(r.ok);
}

TEST(PsdRecordRead, TheKindComesFromTheDividerTheGroupNameOrWhatLiesInsideTheCanvas)
{
    struct Case {
        const char* name;
        const char* layerName;
        bool hasDivider;
        int dividerType;
        qint32 left, top, right, bottom;
        int kind;
    };
    const Case cases[] = {
        {"layer inside", "a", false, 0, 2, 1, 8, 5, 0},
        {"layer past every edge", "a", false, 0, -5, -5, 30, 30, 0},
        {"empty rectangle", "a", false, 0, 0, 0, 0, 0, -1},
        {"wholly left of the canvas", "a", false, 0, -10, 0, 0, 5, -1},
        {"one pixel inside on the left", "a", false, 0, -10, 0, 1, 5, 0},
        {"wholly right of the canvas", "a", false, 0, kCanvasW, 0, kCanvasW + 5, 5, -1},
        {"wholly above the canvas", "a", false, 0, 0, -8, 5, 0, -1},
        {"wholly below the canvas", "a", false, 0, 0, kCanvasH, 5, kCanvasH + 2, -1},
        {"bottom above the top", "a", false, 0, 0, 0, kCanvasW, -1, -1},
        {"right left of the left", "a", false, 0, 5, 1, 2, 5, -1},
        {"group end by name", "</Layer group>", false, 0, 0, 0, 0, 0, 3},
        {"group end by name with a folder divider", "</Layer group>", true, 1, 0, 0, 0, 0, 1},
        {"group end by name with a type-0 divider", "</Layer group>", true, 0, 2, 1, 8, 5, 0},
        {"name with a trailing blank is a layer", "</Layer group> ", false, 0, 2, 1, 8, 5, 0},
        {"open folder", "g", true, 1, 0, 0, 0, 0, 1},
        {"closed folder", "g", true, 2, 0, 0, 0, 0, 2},
        {"bounding divider", "g", true, 3, 0, 0, 0, 0, 3},
        {"unknown divider type passes through", "g", true, 7, 2, 1, 8, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordParts parts;
        parts.channels.clear();
        parts.left = c.left;
        parts.top = c.top;
        parts.right = c.right;
        parts.bottom = c.bottom;
        const QByteArray latin(c.layerName);
        const int field = ((int(latin.size()) + 1 + 3) / 4) * 4;
        parts.nameField = PsdBytes().u8(field - 1).raw(latin).zeros(field - 1 - int(latin.size())).bytes;
        if (c.hasDivider)
            parts.blocks = block("8BIM", "lsct", 4, PsdBytes().u32(c.dividerType).bytes);
        ReadResult r;
        readRecord(recordBytes(parts), r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.record.dividerKind(), c.kind);
    }
}

} // namespace
