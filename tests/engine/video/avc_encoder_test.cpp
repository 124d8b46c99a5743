// The animation video encoder without a view: frames from a list, read back
// with ffprobe and ffmpeg. MP4 holds H.264 in YUV 4:2:0 close to the frames,
// MOV the exact frames; sizes round up to 2 or 16; the sound of the slices
// comes along as AAC; a stop or a failure leaves the target as it was.
#include "video_probe.h"

#include "AvcEncoder.h"
#include "OrvAudioTrackSlice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cmath>
#include <functional>
#include <memory>

namespace avc_encoder_test {
namespace {

using namespace orv::test::video;

// A canvas-like frame: smooth gradients that move with i, and a soft disc.
QImage avcTestFrame(int w, int h, int i)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const double cx = w * (0.3 + 0.04 * (i % 10)), cy = h * 0.5, r = std::max(3.0, std::min(w, h) * 0.3);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - cx, y - cy) / r;
            const double disc = std::clamp(1.5 - d, 0.0, 1.0);
            const int red = int(40 + 150.0 * x / std::max(1, w - 1) + 4 * i) % 256;
            const int green = int(90 + 100.0 * y / std::max(1, h - 1));
            const int blue = 160;
            line[x] = qRgb(int(red * (1 - disc) + 250 * disc), int(green * (1 - disc) + 220 * disc),
                           int(blue * (1 - disc) + 40 * disc));
        }
    }
    return image;
}

// Frames from a list, with the calls it saw.
class AvcListSource : public IBitmapProvider<QImage> {
public:
    explicit AvcListSource(QList<QImage> frames, bool* deletedFlag = nullptr)
        : frames(std::move(frames))
        , deleted(deletedFlag)
    {
    }
    ~AvcListSource() override
    {
        if (deleted)
            *deleted = true;
    }
    bool hasNext() override { return pos < count(); }
    int count() override { return int(frames.size()); }
    QImage next() override
    {
        if (pos < 0 || pos >= count())
            return {};
        const int i = pos++;
        if (onNext)
            onNext(i);
        return frames.at(i);
    }
    bool hasBefore() override { return pos >= 1 && pos <= count(); }
    QImage before() override { return hasBefore() ? frames.at(--pos) : QImage(); }
    void reset() override { ++resets, pos = 0; }
    void prepare() override { ++prepares; }
    void finish() override { ++finishes; }

    QList<QImage> frames;
    int pos = 0;
    int resets = 0;
    int prepares = 0;
    int finishes = 0;
    bool* deleted = nullptr;
    std::function<void(int)> onNext;
};

QList<QImage> avcFrames(int w, int h, int count)
{
    QList<QImage> frames;
    for (int i = 0; i < count; ++i)
        frames << avcTestFrame(w, h, i);
    return frames;
}

class AvcEncoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tmpDir = dir.filePath(QStringLiteral("audio_tmp"));
        pcmDir = dir.filePath(QStringLiteral("audio_pcm"));
        ASSERT_TRUE(QDir().mkpath(tmpDir));
        ASSERT_TRUE(QDir().mkpath(pcmDir));
        // Someone else's file in the shared folder stays.
        QFile other(QDir(tmpDir).filePath(QStringLiteral("other.bin")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("x");
    }

    struct Run {
        bool ok = false;
        bool cancelled = false;
        QList<int> progress;
    };
    Run encode(AvcListSource& source, const QString& target, int fps, bool mov, bool align16,
               const QList<OrvAudioTrackSlice*>& slices = {}, const std::atomic<bool>* stop = nullptr)
    {
        Run run;
        AvcEncoder encoder(nullptr, &source, fps, target, tmpDir, pcmDir, slices, 0, mov, align16);
        encoder.setProgressSink([&run](int p) { run.progress << p; });
        encoder.setStopFlag(stop);
        run.ok = encoder.encode();
        run.cancelled = encoder.wasCancelled();
        return run;
    }
    // The shared temporary folder holds only what was there before.
    void expectTmpDirClean()
    {
        EXPECT_EQ(QDir(tmpDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("other.bin")});
    }
    // A 44.1 kHz stereo 16-bit tone in the PCM cache under name.
    void writeTonePcm(const QString& name, double seconds)
    {
        const ToolRun run = runTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), QStringLiteral("-ac"),
             QStringLiteral("2"), QStringLiteral("-f"), QStringLiteral("s16le"), QDir(pcmDir).filePath(name)});
        ASSERT_TRUE(run.ok) << run.err.toStdString();
    }
    // Loudest sample of the file's sound in dB; below -90 when silent.
    double maxVolume(const QString& path)
    {
        const ToolRun run = runTool(QStringLiteral("ffmpeg"),
                                    {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path,
                                     QStringLiteral("-vn"), QStringLiteral("-af"), QStringLiteral("volumedetect"),
                                     QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(QString::fromUtf8(run.err));
        return m.hasMatch() ? m.captured(1).toDouble() : -1000;
    }

    QTemporaryDir dir;
    QString tmpDir;
    QString pcmDir;
};

} // namespace

// Each row is written, read back by ffprobe and its first, middle and last
// frames compared with the frames they came from: within 35 dB PSNR for
// H.264, exactly for the lossless MOV (sizes that need no stretching).
TEST_F(AvcEncoderTest, TheWrittenVideoHasTheSizeRateFramesAndPictures)
{
    struct Case {
        const char* name;
        bool mov;
        int w, h, frames, fps;
        bool align16;
        int videoW, videoH;
    };
    const Case cases[] = {
        {"mp4", false, 320, 240, 12, 24, false, 320, 240},
        {"mp4Odd", false, 321, 241, 7, 24, false, 322, 242},
        {"mp4OddAlign16", false, 321, 241, 7, 30, true, 336, 256},
        {"mp4Align16Whole", false, 320, 240, 5, 12, true, 320, 240},
        {"mp4OneFrame", false, 320, 240, 1, 24, false, 320, 240},
        {"mov", true, 64, 48, 12, 24, false, 64, 48},
        {"movOddAlign16", true, 41, 31, 6, 24, true, 48, 32},
        {"movOneFrame", true, 50, 40, 1, 10, false, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QStringLiteral("%1.%2").arg(c.name, c.mov ? "mov" : "mp4"));
        AvcListSource source(avcFrames(c.w, c.h, c.frames));
        const Run run = encode(source, target, c.fps, c.mov, c.align16);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(source.prepares, 1);
        EXPECT_EQ(source.finishes, 1);
        expectTmpDirClean();

        const QList<ProbedStream> streams = probeStreams(target);
        ASSERT_EQ(streams.size(), 1);
        const ProbedStream& v = streams.first();
        EXPECT_EQ(v.type, QStringLiteral("video"));
        EXPECT_EQ(v.codec, c.mov ? QStringLiteral("qtrle") : QStringLiteral("h264"));
        EXPECT_EQ(v.pixelFormat, c.mov ? QStringLiteral("argb") : QStringLiteral("yuv420p"));
        EXPECT_EQ(v.width, c.videoW);
        EXPECT_EQ(v.height, c.videoH);
        EXPECT_EQ(v.frameRate, QStringLiteral("%1/1").arg(c.fps));
        EXPECT_EQ(v.frames, c.frames);
        EXPECT_NEAR(v.duration, double(c.frames) / c.fps, 0.5 / c.fps);

        // The pictures are read back in one ffmpeg run for the exact
        // comparisons and one for the PSNRs.
        const QList<int> indices{0, c.frames / 2, c.frames - 1};
        const bool exact = c.mov && QSize(c.videoW, c.videoH) == QSize(c.w, c.h);
        QList<FrameAndPicture> pairs;
        if (!exact) {
            for (int index : indices)
                pairs << FrameAndPicture{index, source.frames.at(index)};
        }
        // The comparison tells frames apart: the first is not the last.
        if (c.frames >= 3)
            pairs << FrameAndPicture{0, source.frames.at(c.frames - 1)};
        const QList<double> psnrs = framePsnrs(target, pairs, dir.path(), c.videoW, c.videoH);
        const QMap<int, QImage> seen = exact ? extractFrames(target, indices, dir.path()) : QMap<int, QImage>();
        for (int i = 0; i < indices.size(); ++i) {
            const int index = indices.at(i);
            SCOPED_TRACE(index);
            if (exact) {
                ASSERT_TRUE(seen.contains(index));
                EXPECT_EQ(seen.value(index), source.frames.at(index).convertToFormat(QImage::Format_RGBA8888));
            } else {
                EXPECT_GE(psnrs.at(i), 35.0);
            }
        }
        if (c.frames >= 3) {
            EXPECT_LT(psnrs.last(), 30.0);
        }
        // Progress: 30 before the first frame, rising, 90 at the end.
        ASSERT_FALSE(run.progress.isEmpty());
        EXPECT_EQ(run.progress.first(), 30);
        EXPECT_EQ(run.progress.last(), 90);
        EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
    }
}

// A stop in the middle ends the encode: no file under the target (an older
// one stays as it was), nothing left in the temporary folder, the frame
// source finished.
TEST_F(AvcEncoderTest, AStopInTheMiddleLeavesTheTargetAsItWas)
{
    for (bool mov : {false, true}) {
        SCOPED_TRACE(mov ? "mov" : "mp4");
        const QString fresh = dir.filePath(mov ? "fresh.mov" : "fresh.mp4");
        const QString older = dir.filePath(mov ? "older.mov" : "older.mp4");
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
        file.close();
        for (const QString& target : {fresh, older}) {
            std::atomic<bool> stop{false};
            AvcListSource source(avcFrames(32, 32, 20));
            source.onNext = [&](int i) {
                if (i == 8)
                    stop = true;
            };
            const Run run = encode(source, target, 24, mov, false, {}, &stop);
            EXPECT_FALSE(run.ok);
            EXPECT_TRUE(run.cancelled);
            // The loop ends before the next frame.
            EXPECT_EQ(source.pos, 9);
            EXPECT_EQ(source.finishes, 1);
            expectTmpDirClean();
        }
        EXPECT_FALSE(QFileInfo::exists(fresh));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("older"));
        file.close();
    }
}

// What cannot be written reports failure and leaves nothing behind: a
// target folder that is gone, no frames, a first frame or a later frame
// that could not be rendered, no frame rate.
TEST_F(AvcEncoderTest, WhatCannotBeWrittenFailsAndLeavesNothing)
{
    struct Case {
        const char* name;
        int frames;
        int nullFrame; // -1: none
        int fps;
        bool folderGone;
    };
    const Case cases[] = {
        {"folderGone", 6, -1, 24, true},
        {"noFrames", 0, -1, 24, false},
        {"firstFrameNull", 6, 0, 24, false},
        {"laterFrameNull", 6, 3, 24, false},
        {"noFrameRate", 6, -1, 0, false},
    };
    for (bool mov : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mov ? " mov" : " mp4"));
            const QString folder = dir.filePath(QStringLiteral("out-%1-%2").arg(c.name).arg(mov));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString target = QDir(folder).filePath(QStringLiteral("v.mp4"));
            AvcListSource source(avcFrames(32, 24, c.frames));
            if (c.nullFrame >= 0)
                source.frames[c.nullFrame] = QImage();
            if (c.folderGone) {
                ASSERT_TRUE(QDir(folder).removeRecursively());
            }
            const Run run = encode(source, target, c.fps, mov, false);
            EXPECT_FALSE(run.ok);
            EXPECT_FALSE(run.cancelled);
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_EQ(source.finishes, 1);
            ASSERT_FALSE(run.progress.isEmpty());
            EXPECT_EQ(run.progress.last(), 90);
            expectTmpDirClean();
        }
    }
}

// A write that fails while the frames go out (a file size limit stands in
// for a full disk), or a temporary folder that cannot be made, reports
// failure and leaves nothing at the target.
TEST_F(AvcEncoderTest, AWriteThatFailsReportsFailure)
{
    for (bool mov : {false, true}) {
        SCOPED_TRACE(mov ? "mov" : "mp4");
        const QString target = dir.filePath(mov ? "full.mov" : "full.mp4");
        AvcListSource source(avcFrames(320, 240, 24));
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 48 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Run run = encode(source, target, 24, mov, false);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(run.ok);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(source.finishes, 1);
        expectTmpDirClean();
    }
    AvcListSource source(avcFrames(32, 24, 3));
    const QString target = dir.filePath(QStringLiteral("noTmp.mp4"));
    AvcEncoder encoder(nullptr, &source, 24, target, QStringLiteral("/proc/orv-no-such-folder"), pcmDir, {}, 0,
                       false, false);
    EXPECT_FALSE(encoder.encode());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(source.finishes, 1);
}

// A frame of another size than the first (the canvas was resized between
// two frames) is stretched to the video's size like the others.
TEST_F(AvcEncoderTest, AFrameOfAnotherSizeIsStretchedLikeTheFirst)
{
    for (bool mov : {false, true}) {
        SCOPED_TRACE(mov ? "mov" : "mp4");
        QList<QImage> frames = avcFrames(48, 32, 5);
        frames[2] = avcTestFrame(96, 80, 2);
        frames[3] = avcTestFrame(12, 10, 3);
        const QString target = dir.filePath(mov ? "resized.mov" : "resized.mp4");
        AvcListSource source(frames);
        ASSERT_TRUE(encode(source, target, 24, mov, false).ok);
        const ProbedStream v = streamOf(probeStreams(target), QStringLiteral("video"));
        EXPECT_EQ(QSize(v.width, v.height), QSize(48, 32));
        EXPECT_EQ(v.frames, 5);
        // The large frame shrinks smoothly; the tiny one is only checked to
        // be there.
        EXPECT_GE(framePsnr(target, 2, frames[2], dir.path(), 48, 32), 25.0);
        EXPECT_FALSE(extractFrame(target, 3, dir.path()).isNull());
    }
}

// The slices heard are mixed over the video's length and come along as an
// AAC stream of that length; deleted slices and names that are not plain
// file names are left out.
TEST_F(AvcEncoderTest, TheSoundOfTheSlicesComesAlongAsAacOfTheVideosLength)
{
    writeTonePcm(QStringLiteral("tone.wav"), 3.0);
    auto slice = [](const QString& file, double start, double duration, bool deleted) {
        auto s = std::make_unique<OrvAudioTrackSlice>();
        s->setAudioFileName(file);
        s->setStartTime(start);
        s->setDuration(duration);
        s->setAudioStartTime(0);
        s->setAudioTotalDuration(3.0);
        s->setVolume(1.0);
        s->setDel(deleted);
        return s;
    };
    const auto heard = slice(QStringLiteral("tone.wav"), 0.25, 3.0, false);
    const auto deleted = slice(QStringLiteral("tone.wav"), 0.0, 3.0, true);
    const auto crafted = slice(QStringLiteral("../tone.wav"), 0.0, 3.0, false);
    struct Case {
        const char* name;
        bool mov;
        QList<OrvAudioTrackSlice*> slices;
        bool sound;
    };
    const Case cases[] = {
        {"mp4", false, {heard.get()}, true},
        {"mov", true, {heard.get()}, true},
        {"onlyDeletedOrCrafted", false, {deleted.get(), crafted.get()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QStringLiteral("%1.%2").arg(c.name, c.mov ? "mov" : "mp4"));
        // 36 frames at 24 fps: 1.5 s, shorter than the sound.
        AvcListSource source(avcFrames(48, 32, 36));
        ASSERT_TRUE(encode(source, target, 24, c.mov, false, c.slices).ok);
        expectTmpDirClean();
        const QList<ProbedStream> streams = probeStreams(target);
        const ProbedStream v = streamOf(streams, QStringLiteral("video"));
        EXPECT_EQ(v.codec, c.mov ? QStringLiteral("qtrle") : QStringLiteral("h264"));
        EXPECT_EQ(v.frames, 36);
        EXPECT_NEAR(v.duration, 1.5, 0.03);
        const ProbedStream a = streamOf(streams, QStringLiteral("audio"));
        if (!c.sound) {
            EXPECT_EQ(streams.size(), 1);
            continue;
        }
        ASSERT_EQ(streams.size(), 2);
        EXPECT_EQ(a.codec, QStringLiteral("aac"));
        // The encoder's frames of 1024 samples may run past the picture by
        // less than two of them.
        EXPECT_GE(a.duration, 1.5 - 0.03);
        EXPECT_LE(a.duration, 1.5 + 2 * 1024.0 / 44100 + 0.01);
        EXPECT_GT(maxVolume(target), -30.0);
    }
}

namespace {

// Left-channel samples of the sound ffmpeg decodes from a file, at 44.1 kHz;
// ffmpeg applies the container's edit list as players do.
QList<int> decodedLeftSamples(const QString& path)
{
    const ToolRun run = runTool(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                 QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("2"),
                                 QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-f"),
                                 QStringLiteral("s16le"), QStringLiteral("-")});
    QList<int> samples;
    const auto* p = reinterpret_cast<const qint16*>(run.out.constData());
    for (qsizetype i = 0; i + 1 < run.out.size() / 2; i += 2)
        samples << p[i];
    return samples;
}

// The shift (in samples, within +-range) at which heard matches the sound
// that was put in best: 0 when the sound plays at its time.
int bestLag(const QList<int>& heard, const QList<int>& put, int from, int length, int range)
{
    double best = -1;
    int at = 0;
    for (int lag = -range; lag <= range; ++lag) {
        double sum = 0;
        for (int i = from; i < from + length; ++i) {
            if (i + lag >= 0 && i + lag < heard.size() && i < put.size())
                sum += double(heard[i + lag]) * put[i];
        }
        if (sum > best) {
            best = sum;
            at = lag;
        }
    }
    return at;
}

} // namespace

// The sound starts at its timeline time: a burst of noise placed 0.5 s in
// plays 0.5 s in, within one sample, not one AAC frame (1024 samples) late.
// The file's edit list skips the encoder's priming, as ffmpeg's own muxer
// writes it.
TEST_F(AvcEncoderTest, TheSoundPlaysAtItsTimeWithinOneSample)
{
    // 1.5 s of stereo sound: silence, 0.3 s of noise from 0.5 s on, silence.
    constexpr int kRate = 44100;
    QList<int> put(int(1.5 * kRate), 0);
    quint32 seed = 12345;
    for (int i = kRate / 2; i < kRate / 2 + int(0.3 * kRate); ++i) {
        seed = seed * 1664525u + 1013904223u;
        put[i] = int(seed >> 17) - 16384;
    }
    QByteArray pcm;
    for (int v : put)
        for (int channel = 0; channel < 2; ++channel)
            pcm.append(reinterpret_cast<const char*>(&v), 2);
    QFile file(QDir(pcmDir).filePath(QStringLiteral("burst.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pcm);
    file.close();
    OrvAudioTrackSlice slice;
    slice.setAudioFileName(QStringLiteral("burst.wav"));
    slice.setStartTime(0);
    slice.setDuration(1.5);
    slice.setAudioStartTime(0);
    slice.setAudioTotalDuration(1.5);
    slice.setVolume(1.0);
    for (bool mov : {false, true}) {
        SCOPED_TRACE(mov ? "mov" : "mp4");
        const QString target = dir.filePath(mov ? QStringLiteral("burst.mov") : QStringLiteral("burst.mp4"));
        AvcListSource source(avcFrames(48, 32, 36));
        ASSERT_TRUE(encode(source, target, 24, mov, false, {&slice}).ok);
        const QList<int> heard = decodedLeftSamples(target);
        ASSERT_GT(heard.size(), kRate);
        // Around the burst's start: late sound shows as a positive lag.
        EXPECT_LE(std::abs(bestLag(heard, put, kRate / 2 - 1500, 6000, 1100)), 1);
    }
}

// A video of a later part of the timeline (a play interval from 1 s on)
// takes the sound of that part, not the timeline's first second.
TEST_F(AvcEncoderTest, AVideoOfALaterPartTakesTheSoundOfThatPart)
{
    writeTonePcm(QStringLiteral("late.wav"), 1.0);
    OrvAudioTrackSlice late;
    late.setAudioFileName(QStringLiteral("late.wav"));
    late.setStartTime(1.0);
    late.setDuration(1.0);
    late.setAudioTotalDuration(1.0);
    late.setVolume(1.0);
    for (qint64 startUs : {qint64(0), qint64(1000000)}) {
        SCOPED_TRACE(startUs);
        const QString target = dir.filePath(QStringLiteral("late%1.mp4").arg(startUs));
        AvcListSource source(avcFrames(48, 32, 24));
        AvcEncoder encoder(nullptr, &source, 24, target, tmpDir, pcmDir, {&late}, 0, false, false);
        encoder.setAudioStartUs(startUs);
        ASSERT_TRUE(encoder.encode());
        const ProbedStream a = streamOf(probeStreams(target), QStringLiteral("audio"));
        EXPECT_EQ(a.codec, QStringLiteral("aac"));
        if (startUs == 0) {
            EXPECT_LT(maxVolume(target), -60.0);
        } else {
            EXPECT_GT(maxVolume(target), -30.0);
        }
    }
}

// A merge whose sound file holds no sound fails and writes nothing.
TEST_F(AvcEncoderTest, AMergeWithoutASoundStreamFails)
{
    const QString silent = dir.filePath(QStringLiteral("silent.mp4"));
    AvcListSource source(avcFrames(32, 32, 3));
    ASSERT_TRUE(encode(source, silent, 24, false, false).ok);
    AvcListSource unused({});
    AvcEncoder encoder(nullptr, &unused, 24, QString(), tmpDir, pcmDir, {}, 0, false, false);
    const QString merged = dir.filePath(QStringLiteral("merged.mp4"));
    EXPECT_FALSE(encoder.mergeAudioVideo(silent, silent, merged));
    EXPECT_FALSE(encoder.mergeAudioVideo(dir.filePath(QStringLiteral("missing.aac")), silent, merged));
    EXPECT_TRUE(!QFileInfo::exists(merged) || QFileInfo(merged).size() == 0);
}

// The task reports success or failure, then done, and deletes the source.
TEST_F(AvcEncoderTest, TheTaskReportsThenDeletesItsSource)
{
    for (bool works : {true, false}) {
        SCOPED_TRACE(works);
        QStringList calls;
        ExportTaskCallbacks callbacks;
        callbacks.onSuccess = [&] { calls << QStringLiteral("success"); };
        callbacks.onFailure = [&](const QString&) { calls << QStringLiteral("failure"); };
        callbacks.onDone = [&](bool value) { calls << QStringLiteral("done:%1").arg(value); };
        bool deleted = false;
        auto* source = new AvcListSource(avcFrames(32, 32, works ? 3 : 0), &deleted);
        const QString target = dir.filePath(QStringLiteral("task%1.mp4").arg(works));
        runVideoExportTask(nullptr, source, callbacks, 24.0f, target, tmpDir, pcmDir, {}, 0, false, false);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(calls, (QStringList{works ? QStringLiteral("success") : QStringLiteral("failure"),
                                      QStringLiteral("done:0")}));
        EXPECT_EQ(QFileInfo::exists(target), works);
    }
}

TEST(AvcEncoderSizeTest, SidesRoundUpToTwoOrSixteen)
{
    EXPECT_EQ(AvcEncoder::alignedSize(QSize(1081, 721), false), QSize(1082, 722));
    EXPECT_EQ(AvcEncoder::alignedSize(QSize(1081, 721), true), QSize(1088, 736));
    EXPECT_EQ(AvcEncoder::alignedSize(QSize(1920, 1080), true), QSize(1920, 1088));
    EXPECT_EQ(AvcEncoder::alignedSize(QSize(1, 1), false), QSize(2, 2));
    EXPECT_EQ(AvcEncoder::automaticBitRate(QSize(1920, 1088)), 1920LL * 1088 * 20);
}

} // namespace avc_encoder_test
