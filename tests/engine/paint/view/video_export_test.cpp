// The video exports of an animation draft through the view: MP4 and MOV
// files that ffprobe reads with the canvas's frames, the animation's sound
// as AAC, progress under the video title, and a cancel or a target that
// cannot be written reported as failure with nothing at the target.
#include "anim_draft_open.h"
#include "paint_host_item.h"
#include "view_test_support.h"

#include "../../video/video_probe.h"

#include "AnimController.h"
#include "AnimServices.h"
#include "BitmapProvider.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "ExportParams.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvCanvas.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "Track.h"
#include "common/TaskQueueThread.h"
#include "fake_services.h"
#include "quiet_host.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace video_export_test {
namespace {

using namespace orv::test::video;

constexpr int kWaitMs = 120000;

uint32_t videoColourAt(int frame)
{
    return 0xFF000000u | uint32_t((frame * 37 + 20) & 0xFF) << 16 | uint32_t((frame * 91 + 40) & 0xFF) << 8
        | uint32_t((200 - frame * 13) & 0xFF);
}

class VideoHost : public orv::test::LoggingHost {
public:
    void onExportCompleted(bool ok, const QString& error, const QString& format, const QString&) override
    {
        record(QStringLiteral("completed:%1|%2|%3").arg(ok).arg(error, format));
    }
    void onDraftProgress(const QString& text, int percent) override
    {
        record(QStringLiteral("progress:") + text);
        if (onProgress)
            onProgress(percent);
    }
    void onAudioImportResult(const QString& id, int ok, const QString& error) override
    {
        record(QStringLiteral("imported:%1:%2:%3").arg(id).arg(ok).arg(error));
    }
    QStringList completions() const { return calls().filter(QStringLiteral("completed:")); }
    std::function<void(int)> onProgress;
};

// A tone of the given length made by the ffmpeg command line.
QString makeTone(const QString& path, double seconds)
{
    const ToolRun made = runTool(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                                  QStringLiteral("-ac"), QStringLiteral("2"), path});
    EXPECT_TRUE(made.ok) << made.err.toStdString();
    return path;
}

// Loudest sample of the file's sound in dB.
double soundPeak(const QString& path)
{
    const ToolRun run = runTool(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path,
                                 QStringLiteral("-vn"), QStringLiteral("-af"), QStringLiteral("volumedetect"),
                                 QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(QString::fromUtf8(run.err));
    return m.hasMatch() ? m.captured(1).toDouble() : -1000;
}

struct VideoCase {
    const char* name;
    const char* format;
    bool align16;
    QSize video;
};

class VideoExportTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        PaintEngine::getInstance()->brushByKey.clear();
        savedServices = drawInfoServices();
        installAnimServices();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&hostCb));
        view = static_cast<OrvPaintView*>(paint);

        ASSERT_TRUE(orv::test::lendNewAnimDraft(glView, draft, width, height, 24, 10.0f, kWaitMs))
            << glView->context->errorMessage.toStdString();
        ASSERT_TRUE(onRender([&] {
            AnimController* t = glView->animController.get();
            ASSERT_NE(t, nullptr);
            Track* a = t->tracks[0];
            for (int frame : painted) {
                LayersFrameContentList* list
                    = t->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
                ASSERT_TRUE(t->insertFrameContentListAt(a, frame, list));
                Layer* layer = list->rootGroup->children.first()->layer;
                OrvCanvas* canvas = layer->getCanvas(false);
                canvas->fillColor(translucent ? kTranslucentRed : videoColourAt(frame));
                canvas->setModified(true);
                layer->setContentRect(OrvRect(0, 0, float(width), float(height)));
            }
            if (translucent) {
                glView->draftSettings->bgIsHide = true;
                glView->context->params->bgVisible = false;
            }
            t->markAllFramesDirty();
            t->setActiveTrackAndFrame(a, 0, true, false);
        }));
        ASSERT_TRUE(settle());
        hostCb.clear();
    }
    void TearDown() override
    {
        hostCb.onProgress = nullptr;
        if (view) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mExporting.load(); }, kWaitMs));
        }
        host.reset();
        glView = nullptr;
        paint = nullptr;
        view = nullptr;
        QuickTest::TearDown();
        draft.reset();
        engineServices().brushManagerInitState = nullptr;
        engineServices().brushLibrary = savedLibrary;
        drawInfoServices() = savedServices;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // The frames the video export renders, in order, as the frame source
    // hands them out on the IO thread.
    QList<QImage> sourceFrames()
    {
        QList<QImage> frames;
        std::atomic<bool> done{false};
        glView->context->ioThread->post([&] {
            ExportParams params;
            params.format = QStringLiteral("MP4");
            BitmapProvider source(glView->context, false, false, params, 1);
            source.reset();
            while (source.hasNext())
                frames << source.next();
            source.finish();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
        return frames;
    }
    // Exports and waits for the one completion line.
    QString exportVideo(const QString& format, const QString& target, bool align16, bool timeRange = false)
    {
        hostCb.clear();
        ExportParams p;
        p.format = format;
        p.path = target;
        p.videoAlign16 = align16;
        p.timeRange = timeRange ? 1 : 0;
        paint->exportAs(p);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !hostCb.completions().isEmpty(); }, kWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mExporting.load(); }, kWaitMs));
        const QStringList done = hostCb.completions();
        EXPECT_EQ(done.size(), 1) << done.join('\n').toStdString();
        return done.value(0);
    }
    // The first, a middle and the last frame against the canvas frames.
    void expectFramesMatch(const QString& target, bool mov, const QList<QImage>& frames, QSize video)
    {
        const int n = int(frames.size());
        for (int index : {0, n / 2, n - 1}) {
            SCOPED_TRACE(index);
            if (mov && video == frames.at(index).size()) {
                const QImage seen = extractFrame(target, index, scratch.path());
                ASSERT_FALSE(seen.isNull());
                EXPECT_EQ(seen, frames.at(index).convertToFormat(QImage::Format_RGBA8888));
            } else {
                EXPECT_GE(framePsnr(target, index, frames.at(index), scratch.path(), video.width(), video.height()),
                          35.0);
            }
        }
    }

    // Each case exported and read back: streams, frame count and duration,
    // and the first, middle and last frames.
    void expectVideos(const QList<QImage>& frames, std::initializer_list<VideoCase> cases)
    {
        for (const VideoCase& c : cases) {
            SCOPED_TRACE(c.name);
            const bool mov = QLatin1String(c.format) == QLatin1String("MOV");
            const QString target = scratch.filePath(QStringLiteral("%1.%2").arg(c.name, mov ? "mov" : "mp4"));
            EXPECT_EQ(exportVideo(QString::fromLatin1(c.format), target, c.align16),
                      QStringLiteral("completed:1||%1").arg(c.format));
            const QList<ProbedStream> streams = probeStreams(target);
            ASSERT_EQ(streams.size(), 1);
            const ProbedStream& v = streams.first();
            EXPECT_EQ(v.codec, mov ? QStringLiteral("qtrle") : QStringLiteral("h264"));
            EXPECT_EQ(v.pixelFormat, mov ? QStringLiteral("argb") : QStringLiteral("yuv420p"));
            EXPECT_EQ(QSize(v.width, v.height), c.video);
            EXPECT_EQ(v.frameRate, QStringLiteral("24/1"));
            EXPECT_EQ(v.frames, frames.size());
            EXPECT_NEAR(v.duration, frames.size() / 24.0, 0.5 / 24);
            expectFramesMatch(target, mov, frames, c.video);
        }
    }

    static constexpr uint32_t kTranslucentRed = 0x80FF0000u; // ARGB: red at 50 %
    int width = 40;
    int height = 30;
    QList<int> painted = {3, 5, 6, 7, 8, 9, 12};
    // The painted frames are half-transparent red on a hidden background.
    bool translucent = false;
    QTemporaryDir root;
    QTemporaryDir scratch;
    DrawInfoServices savedServices;
    std::function<BrushLibrary*()> savedLibrary;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    VideoHost hostCb;
    std::unique_ptr<DraftEntity> draft;
    OrvPaintView* view = nullptr;
};

class OddCanvasVideoExportTest : public VideoExportTest {
protected:
    OddCanvasVideoExportTest()
    {
        width = 41;
        height = 31;
        painted = {1, 2};
    }
};

// Only the draft's own first frame.
class OneFrameVideoExportTest : public VideoExportTest {
protected:
    OneFrameVideoExportTest() { painted = {}; }
};

// Long enough that a cancel lands in the middle.
// A sound at the start and frames far beyond it.
class IntervalVideoExportTest : public VideoExportTest {
protected:
    IntervalVideoExportTest() { painted = {60}; }
};

class LongVideoExportTest : public VideoExportTest {
protected:
    LongVideoExportTest() { painted = {3, 200}; }
};

class TranslucentVideoExportTest : public VideoExportTest {
protected:
    TranslucentVideoExportTest()
    {
        painted = {2};
        translucent = true;
    }
};

} // namespace

// The animation's frames as MP4 and MOV, at the canvas size or aligned to
// 16; the progress runs under the video title.
TEST_F(VideoExportTest, TheAnimationBecomesAVideoOfItsFrames)
{
    const QList<QImage> frames = sourceFrames();
    ASSERT_EQ(frames.size(), 13);
    expectVideos(frames, {{"mp4", "MP4", false, QSize(40, 30)},
         {"mp4Align16", "MP4", true, QSize(48, 32)},
         {"mov", "MOV", false, QSize(40, 30)},
         {"movAlign16", "MOV", true, QSize(48, 32)}});
    EXPECT_TRUE(hostCb.calls().contains(QStringLiteral("progress:正在导出视频(100%)")))
        << hostCb.calls().join('\n').toStdString();
    // What the export set is the export's only.
    EXPECT_FALSE(glView->context->params->intervalExport.load());
    EXPECT_FALSE(glView->animExporting.load());
}

TEST_F(OddCanvasVideoExportTest, AnOddCanvasRoundsUpToEvenSides)
{
    const QList<QImage> frames = sourceFrames();
    ASSERT_EQ(frames.size(), 3);
    ASSERT_EQ(frames.first().size(), QSize(41, 31));
    expectVideos(frames, {{"mp4Odd", "MP4", false, QSize(42, 32)}, {"movOdd", "MOV", false, QSize(42, 32)}});
}

TEST_F(OneFrameVideoExportTest, AOneFrameAnimationGivesAOneFrameVideo)
{
    const QList<QImage> frames = sourceFrames();
    ASSERT_EQ(frames.size(), 1);
    expectVideos(frames, {{"one", "MP4", false, QSize(40, 30)}, {"oneMov", "MOV", false, QSize(40, 30)}});
}

// An imported sound on the timeline comes along as AAC of the video's
// length.
TEST_F(VideoExportTest, TheAnimationsSoundComesAlongAsAac)
{
    const QString tone = makeTone(scratch.filePath(QStringLiteral("tone.wav")), 1.0);
    view->animAddSoundFrame(tone);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hostCb.calls().contains(QStringLiteral("imported:%1:1:").arg(tone)); }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());
    const int frames = int(sourceFrames().size());
    ASSERT_GE(frames, 13);

    for (const char* format : {"MP4", "MOV"}) {
        SCOPED_TRACE(format);
        const QString target = scratch.filePath(QStringLiteral("sound.") + QString::fromLatin1(format).toLower());
        EXPECT_EQ(exportVideo(QString::fromLatin1(format), target, false),
                  QStringLiteral("completed:1||%1").arg(format));
        const QList<ProbedStream> streams = probeStreams(target);
        ASSERT_EQ(streams.size(), 2);
        const ProbedStream v = streamOf(streams, QStringLiteral("video"));
        const ProbedStream a = streamOf(streams, QStringLiteral("audio"));
        EXPECT_EQ(v.frames, frames);
        EXPECT_EQ(a.codec, QStringLiteral("aac"));
        const double seconds = frames / 24.0;
        EXPECT_GE(a.duration, seconds - 0.03);
        EXPECT_LE(a.duration, seconds + 2 * 1024.0 / 44100 + 0.01);
    }
}

// A video of the play interval holds the interval's frames and the sound of
// that time: a half-second sound near the start is heard in an interval
// over it and not in one a second later.
TEST_F(IntervalVideoExportTest, AVideoOfThePlayIntervalHasTheIntervalsSound)
{
    const QString tone = makeTone(scratch.filePath(QStringLiteral("short.wav")), 0.5);
    view->animAddSoundFrame(tone);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hostCb.calls().contains(QStringLiteral("imported:%1:1:").arg(tone)); }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());
    const struct {
        const char* name;
        int first, last;
        bool heard;
    } cases[] = {{"overTheSound", 2, 12, true}, {"afterTheSound", 30, 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(onRender([&] {
            AnimController* t = glView->animController.get();
            t->enablePlayInterval = true;
            t->playIntervalStartTime = c.first;
            t->playIntervalEndTime = c.last;
        }));
        const QString target = scratch.filePath(QStringLiteral("%1.mp4").arg(c.name));
        EXPECT_EQ(exportVideo(QStringLiteral("MP4"), target, false, true), QStringLiteral("completed:1||MP4"));
        const QList<ProbedStream> streams = probeStreams(target);
        EXPECT_EQ(streamOf(streams, QStringLiteral("video")).frames, c.last - c.first + 1);
        EXPECT_EQ(streamOf(streams, QStringLiteral("audio")).codec, QStringLiteral("aac"));
        if (c.heard) {
            EXPECT_GT(soundPeak(target), -30.0);
        } else {
            EXPECT_LT(soundPeak(target), -60.0);
        }
    }
}

// A cancel while the frames are encoded reports that it was cancelled and
// leaves nothing under the target name.
TEST_F(LongVideoExportTest, ACancelInTheMiddleLeavesNoFile)
{
    for (const char* format : {"MP4", "MOV"}) {
        SCOPED_TRACE(format);
        const QString target = scratch.filePath(QStringLiteral("cancelled.") + QString::fromLatin1(format).toLower());
        std::atomic<bool> asked{false};
        hostCb.onProgress = [&](int percent) {
            // Past the first frame, long before the last (of about 200).
            if (percent > 31 && !asked.exchange(true))
                view->cancelCurrentProgress();
        };
        EXPECT_EQ(exportVideo(QString::fromLatin1(format), target, false),
                  QStringLiteral("completed:0|导出已取消|%1").arg(format));
        hostCb.onProgress = nullptr;
        EXPECT_TRUE(asked.load());
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(glView->context->cancelExport.load());
    }
}

// A MOV keeps the transparency of a hidden background in straight alpha:
// ffmpeg decodes half-transparent red as (255, 0, 0, 128), not darkened.
TEST_F(TranslucentVideoExportTest, AMovKeepsHalfTransparentColoursAsTheyAre)
{
    const QString target = scratch.filePath(QStringLiteral("translucent.mov"));
    EXPECT_EQ(exportVideo(QStringLiteral("MOV"), target, false), QStringLiteral("completed:1||MOV"));
    const QImage frame = extractFrame(target, 2, scratch.path()).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_FALSE(frame.isNull());
    for (const QPoint p : {QPoint(0, 0), QPoint(width / 2, height / 2), QPoint(width - 1, height - 1)}) {
        const QRgb seen = frame.pixel(p);
        SCOPED_TRACE(QStringLiteral("%1,%2: %3").arg(p.x()).arg(p.y()).arg(seen, 8, 16).toStdString());
        EXPECT_NEAR(qRed(seen), 255, 1);
        EXPECT_EQ(qGreen(seen), 0);
        EXPECT_EQ(qBlue(seen), 0);
        EXPECT_NEAR(qAlpha(seen), 128, 1);
    }
}

// A target folder that is gone by the end reports failure.
TEST_F(VideoExportTest, ATargetFolderThatIsGoneReportsFailure)
{
    const QString folder = scratch.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    for (const char* format : {"MP4", "MOV"}) {
        SCOPED_TRACE(format);
        const QString target = QDir(folder).filePath(QStringLiteral("v.") + QString::fromLatin1(format).toLower());
        EXPECT_EQ(exportVideo(QString::fromLatin1(format), target, false),
                  QStringLiteral("completed:0|导出数据写入目标文件失败!|%1").arg(format));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

} // namespace video_export_test
