// The walk of a GIF file's blocks and codes that the GIF opening does before
// decoding anything.
#include "GifFileCheck.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

void gifCheckPut16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// LZW data from codes written at their widths, LSB first.
QByteArray gifCheckCodes(const std::vector<std::pair<int, int>>& codes)
{
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    for (const auto& [code, width] : codes) {
        bits |= quint32(code) << count;
        count += width;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data.append(char(bits & 0xFF));
    return data;
}

// A GIF89a of the given screen with one 2 x 2 frame per code list (minimum
// code size 2, four colours) and the trailer.
QByteArray gifCheckFile(int width, int height, const std::vector<QByteArray>& frames, int minCodeSize = 2)
{
    QByteArray out("GIF89a");
    gifCheckPut16(out, width);
    gifCheckPut16(out, height);
    out.append(char(0x81)); // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    out.append(QByteArray(12, char(0x7f)));
    for (const QByteArray& data : frames) {
        out.append("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8); // 10 cs, no transparency
        out.append(char(0x2C));
        gifCheckPut16(out, 0);
        gifCheckPut16(out, 0);
        gifCheckPut16(out, 2);
        gifCheckPut16(out, 2);
        out.append(char(0));
        out.append(char(minCodeSize));
        out.append(char(data.size()));
        out.append(data);
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// Clear, four pixels and the end code: 0 1 then "0 1" as a table entry.
const QByteArray kGifCheckGoodFrame = gifCheckCodes({{4, 3}, {0, 3}, {1, 3}, {6, 3}, {5, 3}});

TEST(GifFileCheck, AWholeFileWithItsFramesAndScreen)
{
    const GifFileCheck c = GifFileCheck::check(gifCheckFile(2, 2, {kGifCheckGoodFrame, kGifCheckGoodFrame}), 6000);
    EXPECT_EQ(c.outcome, GifFileCheck::Ok) << c.detail.toStdString();
    EXPECT_EQ(c.frames, 2);
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
}

TEST(GifFileCheck, EveryCutOfAFileIsRefused)
{
    const QByteArray whole = gifCheckFile(2, 2, {kGifCheckGoodFrame, kGifCheckGoodFrame});
    for (int n = 0; n < whole.size(); ++n) {
        const GifFileCheck c = GifFileCheck::check(whole.left(n), 6000);
        EXPECT_FALSE(c.ok()) << "cut at " << n;
        EXPECT_EQ(c.outcome, n < 6 ? GifFileCheck::NotGif : GifFileCheck::Truncated) << "cut at " << n;
    }
}

TEST(GifFileCheck, CodeAndBlockCases)
{
    struct Case {
        const char* name;
        QByteArray file;
        GifFileCheck::Outcome outcome;
    };
    QByteArray strayBlock = gifCheckFile(2, 2, {kGifCheckGoodFrame});
    strayBlock.insert(strayBlock.size() - 1, char(0x99));
    const Case cases[] = {
        {"a code past the table", gifCheckFile(2, 2, {gifCheckCodes({{4, 3}, {0, 3}, {7, 3}, {5, 3}})}),
         GifFileCheck::BadLzw},
        {"the code being made (KwKwK)", gifCheckFile(2, 2, {gifCheckCodes({{4, 3}, {0, 3}, {6, 3}, {5, 3}})}),
         GifFileCheck::Ok},
        {"a table code with an empty table", gifCheckFile(2, 2, {gifCheckCodes({{4, 3}, {6, 3}, {5, 3}})}),
         GifFileCheck::BadLzw},
        {"data ending without the end code", gifCheckFile(2, 2, {gifCheckCodes({{4, 3}, {0, 3}, {1, 3}, {6, 3}})}),
         GifFileCheck::Ok},
        {"minimum code size 0", gifCheckFile(2, 2, {kGifCheckGoodFrame}, 0), GifFileCheck::BadLzw},
        {"minimum code size 9", gifCheckFile(2, 2, {kGifCheckGoodFrame}, 9), GifFileCheck::BadLzw},
        {"an unknown block", strayBlock, GifFileCheck::BadBlock},
        {"no frames", gifCheckFile(2, 2, {}), GifFileCheck::NoFrames},
        {"not a GIF", QByteArray("\x89PNG\r\n\x1a\n0000000000000"), GifFileCheck::NotGif},
    };
    for (const Case& c : cases) {
        const GifFileCheck r = GifFileCheck::check(c.file, 6000);
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.detail.toStdString();
    }
}

TEST(GifFileCheck, CodesGrowWiderAsTheTableFills)
{
    // 3-bit codes until the table reaches 8 entries, 4-bit after: literals
    // 0 1 2 3 0 make entries 6, 7, 8 (here the width grows) and 9.
    const QByteArray data = gifCheckCodes(
        {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {0, 4}, {9, 4}, {5, 4}});
    EXPECT_EQ(GifFileCheck::check(gifCheckFile(2, 2, {data}), 6000).outcome, GifFileCheck::Ok);
    // Read at the old width, the same codes go wrong.
    const QByteArray narrow = gifCheckCodes({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {7, 3}, {7, 3}, {7, 3}});
    EXPECT_EQ(GifFileCheck::check(gifCheckFile(2, 2, {narrow}), 6000).outcome, GifFileCheck::BadLzw);
}

TEST(GifFileCheck, TheScreenMayNotExceedTheLargestCanvas)
{
    struct Case {
        int width;
        int height;
        bool ok;
    };
    const Case cases[] = {{6000, 6000, true}, {6001, 2, false}, {2, 6001, false}, {65535, 65535, false}};
    for (const Case& c : cases) {
        const GifFileCheck r = GifFileCheck::check(gifCheckFile(c.width, c.height, {kGifCheckGoodFrame}), 6000);
        EXPECT_EQ(r.outcome, c.ok ? GifFileCheck::Ok : GifFileCheck::TooLarge) << c.width << " x " << c.height;
    }
}

} // namespace
