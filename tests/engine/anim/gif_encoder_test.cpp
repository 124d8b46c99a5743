// The GIF writer and its quantizer, read back by gifsicle, ImageMagick and
// Pillow.
#include "AnimatedGifEncoder.h"
#include "NeuQuant.h"
#include "gif_export_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

using orv::test::gifComparePython;
using orv::test::gifGradientFrame;
using orv::test::gifTestFrame;
using orv::test::ListFrameProvider;
using orv::test::magickReadGif;
using orv::test::runTool;

namespace {

struct GifFrameCheck {
    double psnr = 0;
    int holes = 0;
    int leaks = 0;
};

struct GifReadBack {
    int frames = -1;
    QList<GifFrameCheck> pillow;
    QList<GifFrameCheck> imageMagick;
    QString raw;
};

// Writes the references as PNGs, lets ImageMagick split the GIF into PNGs
// and Pillow compare both with the references.
GifReadBack readBackGif(const QString& gif, const QList<QImage>& references, const QTemporaryDir& dir)
{
    GifReadBack result;
    QStringList args{"-c", gifComparePython(), gif};
    for (int i = 0; i < references.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("ref%1.png").arg(i));
        references[i].save(path, "PNG");
        args << path;
    }
    args << "--im";
    for (int i = 0; i < references.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("im%1.png").arg(i));
        EXPECT_EQ(runTool("convert", {QStringLiteral("%1[%2]").arg(gif).arg(i), "PNG32:" + path}), 0);
        args << path;
    }
    QByteArray out;
    EXPECT_EQ(runTool("/usr/bin/python3", args, &out), 0) << out.toStdString();
    result.raw = QString::fromUtf8(out);
    const QStringList lines = result.raw.split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return result;
    result.frames = lines[0].toInt();
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(' ');
        GifFrameCheck check;
        if (f.size() == 3)
            check = {f[0].toDouble(), f[1].toInt(), f[2].toInt()};
        (i <= references.size() ? result.pillow : result.imageMagick).append(check);
    }
    return result;
}

QString gifsicleInfo(const QString& gif)
{
    QByteArray out;
    EXPECT_EQ(runTool("gifsicle", {"--info", gif}, &out), 0) << out.toStdString();
    return QString::fromUtf8(out);
}

// Per-frame delays in hundredths, as ImageMagick reads them.
QList<int> identifyDelays(const QString& gif, QSize* size = nullptr)
{
    QByteArray out;
    EXPECT_EQ(runTool("identify", {"-format", "%T %w %h\n", gif}, &out), 0) << out.toStdString();
    QList<int> delays;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        if (f.size() != 3)
            continue;
        delays.append(f[0].toInt());
        if (size)
            *size = QSize(f[1].toInt(), f[2].toInt());
    }
    return delays;
}

// The loop setting as Pillow reads it: -1 without a looping block.
int pillowLoop(const QString& gif)
{
    QByteArray out;
    runTool("/usr/bin/python3",
            {"-c", "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).info.get('loop', -1))", gif}, &out);
    return out.trimmed().toInt();
}

// The pixel at (x, y) of frame i, as ImageMagick decodes it: "r g b a".
QList<int> imPixel(const QString& gif, int frame, int x, int y)
{
    QByteArray out;
    runTool("convert", {QStringLiteral("%1[%2]").arg(gif).arg(frame), "-format",
                        QStringLiteral("%[fx:int(255*p{%1,%2}.r)] %[fx:int(255*p{%1,%2}.g)] "
                                       "%[fx:int(255*p{%1,%2}.b)] %[fx:int(255*p{%1,%2}.a)]")
                            .arg(x)
                            .arg(y),
                        "info:"},
            &out);
    QList<int> values;
    for (const QString& v : QString::fromUtf8(out).trimmed().split(' '))
        values.append(v.toInt());
    return values;
}

// The bytes of a graphic control extension's packed field, per frame.
QList<int> gcePackedBytes(const QByteArray& gif)
{
    QList<int> packed;
    for (qsizetype i = gif.indexOf("\x21\xF9\x04"); i >= 0; i = gif.indexOf("\x21\xF9\x04", i + 1))
        packed.append(uchar(gif[i + 3]));
    return packed;
}

QByteArray gifFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A straight-alpha copy of a frame, as the reference of a comparison.
QImage gifReferenceOf(const QImage& frame)
{
    return frame.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace

// ---------------------------------------------------------------- encoder

struct GifEncodeCase {
    const char* name;
    bool globalPalette;
    bool dither;
    bool transparent;
};

// Large enough for the quantizer's sampling (a tenth of the pixels) to see
// the frame's colours.
constexpr int kGifMatrixWidth = 320;
constexpr int kGifMatrixHeight = 200;

class GifEncodeMatrix : public ::testing::TestWithParam<GifEncodeCase> {};

// Each combination of palette, dither and transparency: the tools agree on
// frame count, size and delays, and every frame is close to its source.
TEST_P(GifEncodeMatrix, FramesReadBackCloseToTheirSources)
{
    const GifEncodeCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString gif = dir.filePath("out.gif");
    QList<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames.append(gifTestFrame(kGifMatrixWidth, kGifMatrixHeight, i, c.transparent));

    ListFrameProvider provider(frames);
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(gif));
    encoder.setLoopCount(0);
    encoder.setFrameRate(25);
    if (c.transparent)
        encoder.setTransparentColor(0xFF000000);
    encoder.setSampleFactor(10);
    encoder.setGlobalPalette(c.globalPalette);
    encoder.setDither(c.dither);
    if (c.globalPalette) {
        ASSERT_TRUE(encoder.learnGlobalPalette(&provider, kGifMatrixWidth, kGifMatrixHeight));
        EXPECT_TRUE(encoder.hasColorTable());
    }
    for (const QImage& frame : frames)
        ASSERT_TRUE(encoder.addFrame(frame));
    ASSERT_TRUE(encoder.finish());

    const QString info = gifsicleInfo(gif);
    EXPECT_TRUE(info.contains("4 images")) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("logical screen %1x%2").arg(kGifMatrixWidth).arg(kGifMatrixHeight))) << info.toStdString();
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_EQ(info.count("local color table"), c.globalPalette ? 0 : 3) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.04s"), 4) << info.toStdString();
    EXPECT_EQ(info.count(QRegularExpression("transparent \\d+")), c.transparent ? 4 : 0) << info.toStdString();
    QSize size;
    EXPECT_EQ(identifyDelays(gif, &size), QList<int>({4, 4, 4, 4}));
    EXPECT_EQ(size, QSize(kGifMatrixWidth, kGifMatrixHeight));
    const auto magick = magickReadGif(gif);
    EXPECT_EQ(magick.frames, 4);
    EXPECT_EQ(magick.delays, QList<int>({4, 4, 4, 4}));
    EXPECT_EQ(magick.iterations, 0) << "ImageMagick reads the endless loop";

    QList<QImage> refs;
    for (const QImage& f : frames)
        refs.append(gifReferenceOf(f));
    const GifReadBack back = readBackGif(gif, refs, dir);
    EXPECT_EQ(back.frames, 4) << back.raw.toStdString();
    ASSERT_EQ(back.pillow.size(), 4) << back.raw.toStdString();
    ASSERT_EQ(back.imageMagick.size(), 4) << back.raw.toStdString();
    for (int i = 0; i < 4; ++i) {
        for (const GifFrameCheck& check : {back.pillow[i], back.imageMagick[i]}) {
            EXPECT_GE(check.psnr, 30.0) << "frame " << i << "\n" << back.raw.toStdString();
            EXPECT_EQ(check.holes, 0) << "frame " << i << ": opaque pixels shown transparent";
            if (c.transparent) {
                EXPECT_EQ(check.leaks, 0) << "frame " << i << ": transparent pixels shown opaque";
            }
        }
    }
    EXPECT_EQ(gcePackedBytes(gifFileBytes(gif)), QList<int>(4, c.transparent ? 0x09 : 0x00));
}

INSTANTIATE_TEST_SUITE_P(Modes, GifEncodeMatrix,
                         ::testing::Values(GifEncodeCase{"local", false, false, false},
                                           GifEncodeCase{"localDither", false, true, false},
                                           GifEncodeCase{"localTransparent", false, false, true},
                                           GifEncodeCase{"localDitherTransparent", false, true, true},
                                           GifEncodeCase{"global", true, false, false},
                                           GifEncodeCase{"globalDither", true, true, false},
                                           GifEncodeCase{"globalTransparent", true, false, true},
                                           GifEncodeCase{"globalDitherTransparent", true, true, true}),
                         [](const ::testing::TestParamInfo<GifEncodeCase>& info) { return info.param.name; });

// Delays are rounded to the nearest hundredth and kept at 2 or more, the
// shortest delay common decoders honour.
TEST(GifEncoder, FrameRateGivesRoundedDelays)
{
    struct Case {
        float fps;
        int delay;
    };
    const Case cases[] = {{12, 8}, {24, 4}, {25, 4}, {30, 3}, {60, 2}, {100, 2}, {7, 14}, {15, 7}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        AnimatedGifEncoder encoder;
        encoder.setFrameRate(c.fps);
        EXPECT_EQ(encoder.frameDelay(), c.delay) << c.fps << " fps";
    }
}

// 60 fps reads back as 2 hundredths per frame; "once" writes no looping
// block, so decoders play it once; looping writes the endless count 0.
TEST(GifEncoder, DelaysAndLoopReadBack)
{
    struct Case {
        int loop;
        float fps;
        int pillowLoop;
        bool gifsicleLoops;
    };
    const Case cases[] = {{0, 60, 0, true}, {-1, 12, -1, false}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString gif = dir.filePath("t.gif");
        AnimatedGifEncoder encoder;
        ASSERT_TRUE(encoder.start(gif));
        encoder.setLoopCount(c.loop);
        encoder.setFrameRate(c.fps);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(encoder.addFrame(gifTestFrame(20, 10, i)));
        ASSERT_TRUE(encoder.finish());
        const int delay = c.fps == 60 ? 2 : 8;
        EXPECT_EQ(identifyDelays(gif), QList<int>(3, delay)) << c.fps;
        EXPECT_EQ(pillowLoop(gif), c.pillowLoop);
        const auto magick = magickReadGif(gif);
        EXPECT_EQ(magick.frames, 3);
        EXPECT_EQ(magick.delays, QList<int>(3, delay));
        EXPECT_EQ(magick.iterations, c.pillowLoop) << "ImageMagick: 0 loops for ever, none plays once";
        const QString info = gifsicleInfo(gif);
        EXPECT_EQ(info.contains("loop"), c.gifsicleLoops) << info.toStdString();
        EXPECT_EQ(info.count(QStringLiteral("delay 0.0%1s").arg(delay)), 3) << info.toStdString();
        EXPECT_EQ(gifFileBytes(gif).contains("NETSCAPE2.0"), c.loop >= 0);
    }
}

// Without a transparent colour faint pixels turn white; with black as the
// transparent colour they turn transparent and opaque black becomes the
// nearly black (6, 6, 6) so it stays visible.
TEST(GifEncoder, TransparentColourAndItsReplacement)
{
    // Columns of 8 pixels: transparent, opaque black, faint green at the
    // alpha limit, red.
    QImage frame(64, 16, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(QColor(200, 40, 40));
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, 8, 16), Qt::transparent);
    painter.fillRect(QRect(8, 0, 8, 16), Qt::black);
    painter.fillRect(QRect(16, 0, 8, 16), QColor(10, 200, 10, 120));
    painter.end();
    struct Case {
        bool transparent;
        QList<int> hole;
        QList<int> black;
    };
    const Case cases[] = {{false, {255, 255, 255, 255}, {0, 0, 0, 255}}, {true, {0, 0, 0, 0}, {6, 6, 6, 255}}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString gif = dir.filePath("t.gif");
        AnimatedGifEncoder encoder;
        ASSERT_TRUE(encoder.start(gif));
        if (c.transparent)
            encoder.setTransparentColor(0xFF000000);
        encoder.setSampleFactor(1);
        ASSERT_TRUE(encoder.addFrame(frame));
        ASSERT_TRUE(encoder.finish());
        const QList<int> hole = imPixel(gif, 0, 4, 4);
        const QList<int> black = imPixel(gif, 0, 12, 4);
        ASSERT_EQ(hole.size(), 4);
        ASSERT_EQ(black.size(), 4);
        if (c.transparent) {
            EXPECT_EQ(hole[3], 0);
            EXPECT_EQ(imPixel(gif, 0, 20, 4).value(3), 0);
        } else {
            EXPECT_EQ(hole, c.hole);
            EXPECT_EQ(imPixel(gif, 0, 20, 4), QList<int>({255, 255, 255, 255}));
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(black[k], c.black[k], 5) << "transparent " << c.transparent;
        EXPECT_EQ(black[3], 255);
    }
}

// A replacement component of 240 or more goes down by 6 instead of up.
TEST(GifEncoder, ReplacementOfABrightTransparentColour)
{
    QImage frame(4, 4, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(QColor(255, 255, 255));
    QTemporaryDir dir;
    const QString gif = dir.filePath("t.gif");
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(gif));
    encoder.setTransparentColor(0x00FFFFFF);
    encoder.setSampleFactor(1);
    ASSERT_TRUE(encoder.addFrame(frame));
    ASSERT_TRUE(encoder.finish());
    const QList<int> px = imPixel(gif, 0, 1, 1);
    ASSERT_EQ(px.size(), 4);
    EXPECT_EQ(px[3], 255) << "white must stay visible";
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(px[k], 249, 2);
}

// Dithering leaves nothing that equals the transparent colour: near-black
// visible pixels stay visible.
TEST(GifEncoder, DitherNeverMakesVisiblePixelsTransparent)
{
    QImage frame(64, 32, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            frame.setPixelColor(x, y, x < 8 ? QColor(0, 0, 0, 0) : QColor(x % 5, y % 4, (x + y) % 6));
    QTemporaryDir dir;
    const QString gif = dir.filePath("t.gif");
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(gif));
    encoder.setTransparentColor(0xFF000000);
    encoder.setDither(true);
    encoder.setSampleFactor(1);
    ASSERT_TRUE(encoder.addFrame(frame));
    ASSERT_TRUE(encoder.finish());
    const GifReadBack back = readBackGif(gif, {gifReferenceOf(frame)}, dir);
    ASSERT_EQ(back.pillow.size(), 1) << back.raw.toStdString();
    EXPECT_EQ(back.pillow[0].holes, 0);
    EXPECT_EQ(back.pillow[0].leaks, 0);
    EXPECT_EQ(back.imageMagick.value(0).holes, 0);
}

TEST(GifEncoder, DitherMatrixRows)
{
    const int row[16] = {0, 127, 32, 159, 8, 135, 40, 167, 2, 129, 34, 161, 10, 137, 42, 169};
    const int column[16] = {0, 191, 48, 239, 12, 203, 60, 251, 3, 194, 51, 242, 15, 206, 63, 254};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(AnimatedGifEncoder::ditherThreshold(i, 0), row[i]) << i;
        EXPECT_EQ(AnimatedGifEncoder::ditherThreshold(0, i), column[i]) << i;
        EXPECT_EQ(AnimatedGifEncoder::ditherThreshold(i + 16, 32), row[i]) << "the matrix repeats";
    }
}

// Frames of another size than the first: a larger one is cut at the right
// and bottom, a smaller one padded (faint, so white without transparency).
TEST(GifEncoder, FramesOfAnotherSizeAreCutOrPadded)
{
    QImage first(40, 30, QImage::Format_RGBA8888_Premultiplied);
    first.fill(QColor(30, 90, 200));
    QImage larger(60, 50, QImage::Format_RGBA8888_Premultiplied);
    larger.fill(QColor(200, 30, 30));
    QImage smaller(20, 10, QImage::Format_RGBA8888_Premultiplied);
    smaller.fill(QColor(30, 200, 30));
    QTemporaryDir dir;
    const QString gif = dir.filePath("t.gif");
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(gif));
    for (const QImage& f : {first, larger, smaller})
        ASSERT_TRUE(encoder.addFrame(f));
    ASSERT_TRUE(encoder.finish());
    const QString info = gifsicleInfo(gif);
    EXPECT_TRUE(info.contains("3 images")) << info.toStdString();
    EXPECT_EQ(info.count("image #"), 3);
    EXPECT_EQ(info.count("40x30"), 4) << info.toStdString(); // the screen and each image
    auto near = [](const QList<int>& px, const QList<int>& want) {
        if (px.size() != 4)
            return false;
        for (int k = 0; k < 4; ++k)
            if (std::abs(px[k] - want[k]) > 4)
                return false;
        return true;
    };
    EXPECT_TRUE(near(imPixel(gif, 1, 39, 29), {200, 30, 30, 255}));
    EXPECT_TRUE(near(imPixel(gif, 2, 5, 5), {30, 200, 30, 255}));
    EXPECT_TRUE(near(imPixel(gif, 2, 30, 20), {255, 255, 255, 255}));
}

// Enough noise to fill the code table many times over: both decoders get
// the same frame back.
TEST(GifEncoder, LongNoisyFrameSurvivesCodeTableResets)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white, Qt::black, Qt::yellow, Qt::cyan, Qt::magenta};
    QImage frame(300, 200, QImage::Format_RGBA8888_Premultiplied);
    quint32 seed = 12345;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            frame.setPixelColor(x, y, colours[(seed >> 24) % 8]);
        }
    }
    QTemporaryDir dir;
    const QString gif = dir.filePath("t.gif");
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(gif));
    encoder.setSampleFactor(1);
    ASSERT_TRUE(encoder.addFrame(frame));
    ASSERT_TRUE(encoder.addFrame(frame.mirrored(true, false)));
    ASSERT_TRUE(encoder.finish());
    const GifReadBack back = readBackGif(gif, {gifReferenceOf(frame), gifReferenceOf(frame.mirrored(true, false))}, dir);
    ASSERT_EQ(back.pillow.size(), 2) << back.raw.toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(back.pillow[i].psnr, 30.0) << back.raw.toStdString();
        EXPECT_GE(back.imageMagick.value(i).psnr, 30.0) << back.raw.toStdString();
    }
}

// The global pass reads every frame forwards and then backwards. The
// backward frames come at another size (the canvas size); they are fitted
// to the encoder's size, never written past the frame buffer.
TEST(GifEncoder, GlobalPassFitsFramesOfAnotherSize)
{
    QList<QImage> frames;
    QList<QImage> largerFrames;
    QList<QImage> smallerFrames;
    for (int i = 0; i < 3; ++i) {
        frames.append(gifTestFrame(160, 100, i));
        // The same picture with more canvas around it, and a cut of it.
        QImage larger(400, 300, QImage::Format_RGBA8888_Premultiplied);
        larger.fill(QColor(40, 90, 150));
        QPainter painter(&larger);
        painter.drawImage(0, 0, frames.last());
        painter.end();
        largerFrames.append(larger);
        smallerFrames.append(frames.last().copy(0, 0, 20, 12));
    }
    for (const auto& beforeFrames : {largerFrames, smallerFrames}) {
        const bool larger = beforeFrames.first().width() > 160;
        ListFrameProvider provider(frames);
        provider.beforeFrames = beforeFrames;
        QTemporaryDir dir;
        const QString gif = dir.filePath("t.gif");
        AnimatedGifEncoder encoder;
        ASSERT_TRUE(encoder.start(gif));
        encoder.setGlobalPalette(true);
        encoder.setSampleFactor(1);
        ASSERT_TRUE(encoder.learnGlobalPalette(&provider, 160, 100));
        ASSERT_TRUE(encoder.hasColorTable());
        EXPECT_TRUE(provider.log.contains("before:0")) << provider.log.join(' ').toStdString();
        provider.reset();
        for (const QImage& f : frames)
            ASSERT_TRUE(encoder.addFrame(f));
        ASSERT_TRUE(encoder.finish());
        QList<QImage> refs;
        for (const QImage& f : frames)
            refs.append(gifReferenceOf(f));
        const GifReadBack back = readBackGif(gif, refs, dir);
        EXPECT_EQ(back.frames, 3) << back.raw.toStdString();
        ASSERT_EQ(back.pillow.size(), 3) << back.raw.toStdString();
        // A cut frame teaches the palette white padding; only the larger
        // frames hold the same colours.
        if (larger) {
            for (const GifFrameCheck& check : back.pillow)
                EXPECT_GE(check.psnr, 30.0) << back.raw.toStdString();
        }
    }
}

// One frame: the pass takes it once forwards and once backwards.
TEST(GifEncoder, GlobalPassVisitsASingleFrameBothWays)
{
    ListFrameProvider provider({gifTestFrame(40, 40, 0)});
    QTemporaryDir dir;
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(dir.filePath("t.gif")));
    encoder.setGlobalPalette(true);
    ASSERT_TRUE(encoder.learnGlobalPalette(&provider, 40, 40));
    EXPECT_TRUE(encoder.hasColorTable());
    EXPECT_EQ(provider.log.mid(0, 2), QStringList({"next:0", "before:0"}));
    encoder.abandon();
}

// A frame source that gives out mid-pass leaves no table; the first frame
// then teaches the palette that serves them all.
TEST(GifEncoder, FailedGlobalPassFallsBackToTheFirstFrame)
{
    // The third frame is missing.
    ListFrameProvider provider({gifTestFrame(32, 32, 0), gifTestFrame(32, 32, 1), QImage()});
    QTemporaryDir dir;
    const QString gif = dir.filePath("t.gif");
    AnimatedGifEncoder encoder;
    ASSERT_TRUE(encoder.start(gif));
    encoder.setGlobalPalette(true);
    encoder.setSampleFactor(1);
    ASSERT_TRUE(encoder.learnGlobalPalette(&provider, 32, 32));
    EXPECT_FALSE(encoder.hasColorTable());
    ASSERT_TRUE(encoder.addFrame(gifTestFrame(32, 32, 0)));
    ASSERT_TRUE(encoder.addFrame(gifTestFrame(32, 32, 1)));
    ASSERT_TRUE(encoder.finish());
    const QString info = gifsicleInfo(gif);
    EXPECT_TRUE(info.contains("2 images")) << info.toStdString();
    EXPECT_EQ(info.count("local color table"), 0) << info.toStdString();
}

// Byte counts past 2^31 (many large frames) still learn: the sample count
// stays positive, and each frame visit takes at least one sample.
TEST(GifEncoder, GlobalPassByteCountsBeyond32Bits)
{
    struct Case {
        int frames;
        qint64 lengthcount;
        int sampleFactor;
    };
    // 346 frames of 1920x1080 and 45 of 4000x4000; then more frames than
    // samples.
    const Case cases[] = {{346, 346LL * 1920 * 1080 * 3, 200000}, {45, 45LL * 4000 * 4000 * 3, 200000}, {200, 9600, 10}};
    for (const Case& c : cases) {
        QList<QImage> frames;
        for (int i = 0; i < 4; ++i)
            frames.append(gifTestFrame(4, 4, i));
        ListFrameProvider provider(frames);
        provider.countOverride = c.frames;
        QTemporaryDir dir;
        AnimatedGifEncoder encoder;
        ASSERT_TRUE(encoder.start(dir.filePath("t.gif")));
        encoder.setGlobalPalette(true);
        encoder.setSampleFactor(c.sampleFactor);
        ASSERT_TRUE(encoder.learnGlobalPalette(&provider, 4, 4));
        provider.reset();
        encoder.analyzePixelsGbl(c.lengthcount);
        ASSERT_TRUE(encoder.hasColorTable()) << c.frames;
        const NeuQuant::LearnStats stats = encoder.quantizerStats();
        EXPECT_EQ(stats.samplePixels, c.frames * NeuQuant::samplePixelsOf(16, c.sampleFactor)) << c.frames;
        EXPECT_GE(stats.perVisit, 1);
        EXPECT_GT(stats.fetches, 1) << "the pass must move through the frames";
        encoder.abandon();
    }
}

// A smooth gradient keeps up with ffmpeg's palette per frame (palettegen +
// paletteuse, no dither) at both qualities of the export: no frame is more
// than 1 dB below it. Learning from a fixed step through the rows showed
// each learning phase one band of the frame and bunched the colours on the
// last bands it saw, which banded the sky.
TEST(GifEncoder, SmoothGradientKeepsUpWithFfmpeg)
{
    constexpr int w = 400;
    constexpr int h = 300;
    const double ranges[] = {1.0, 0.6, 0.25};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<QImage> frames;
    for (double range : ranges) {
        frames.append(gifGradientFrame(w, h, range));
        ASSERT_TRUE(frames.last().save(dir.filePath(QStringLiteral("src%1.png").arg(frames.size() - 1)), "PNG"));
    }
    const QString peer = dir.filePath("ffmpeg.gif");
    QByteArray out;
    ASSERT_EQ(runTool("ffmpeg", {"-v", "error", "-y", "-framerate", "25", "-i", dir.filePath("src%d.png"),
                                 "-filter_complex",
                                 "split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
                                 "[b][p]paletteuse=new=1:dither=none",
                                 peer},
                      &out),
              0)
        << out.toStdString();
    const GifReadBack theirs = readBackGif(peer, frames, dir);
    ASSERT_EQ(theirs.pillow.size(), 3) << theirs.raw.toStdString();

    for (int factor : {10, 1}) {
        const QString gif = dir.filePath(QStringLiteral("ours%1.gif").arg(factor));
        AnimatedGifEncoder encoder;
        ASSERT_TRUE(encoder.start(gif));
        encoder.setLoopCount(0);
        encoder.setFrameRate(25);
        encoder.setSampleFactor(factor);
        for (const QImage& frame : frames)
            ASSERT_TRUE(encoder.addFrame(frame));
        ASSERT_TRUE(encoder.finish());
        const GifReadBack ours = readBackGif(gif, frames, dir);
        ASSERT_EQ(ours.pillow.size(), 3) << ours.raw.toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(ours.pillow[i].psnr, theirs.pillow[i].psnr - 1.0)
                << "factor " << factor << ", frame " << i << " of range " << ranges[i] << ": ours "
                << ours.pillow[i].psnr << " dB, ffmpeg " << theirs.pillow[i].psnr << " dB";
            EXPECT_EQ(ours.imageMagick.value(i).psnr, ours.pillow[i].psnr) << "the two readers agree";
        }
    }
}
