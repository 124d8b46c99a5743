// The time-lapse exported as a video from a real replay view: what the host
// hears and in which order, what ffprobe and ffmpeg read from the file, and
// that a cancelled, paused or failed export leaves nothing behind.
#include "replay_fixture.h"

#include "AvcStreamEncoder.h"
#include "ReplayTexts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>


namespace {

using namespace replay_test;

constexpr int kExportToolWaitMs = 120000;

QJsonObject exportProbe(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-show_streams"), QStringLiteral("-count_frames"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!probe.waitForFinished(kExportToolWaitMs) || probe.exitCode() != 0)
        return {};
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object()["streams"].toArray();
    return streams.isEmpty() ? QJsonObject() : streams.first().toObject();
}

// ffmpeg's PSNR (4:2:0, the video's own format) of the video's last frame
// against picture; 0 when ffmpeg could not tell.
double exportLastFramePsnr(const QString& video, const QImage& picture, const QString& folder)
{
    const QString png = QDir(folder).filePath(QStringLiteral("reference.png"));
    if (!picture.save(png))
        return 0.0;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), video, QStringLiteral("-loop"),
                  QStringLiteral("1"), QStringLiteral("-i"), png, QStringLiteral("-lavfi"),
                  QStringLiteral("[1]format=yuv420p[r];[0][r]psnr=stats_file=-:shortest=1"), QStringLiteral("-f"),
                  QStringLiteral("null"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(kExportToolWaitMs) || ffmpeg.exitCode() != 0)
        return 0.0;
    // One line per frame: "n:1 mse_avg:... psnr_avg:41.2 ..."; the last is
    // the last frame.
    const QStringList lines = QString::fromUtf8(ffmpeg.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return 0.0;
    for (const QString& field : lines.constLast().split(' ')) {
        if (field.startsWith(QLatin1String("psnr_avg:"))) {
            const QString value = field.mid(9);
            return value == QLatin1String("inf") ? 99.0 : value.toDouble();
        }
    }
    return 0.0;
}

// What an export listener heard, in order; repeated progress reports count
// once. Its members run on the render thread.
class ExportEar {
public:
    ExportEar()
    {
        listener.onStart = [this] { note(QStringLiteral("onStart")); };
        listener.onProgress = [this](int) {
            bool first = false;
            {
                QMutexLocker lock(&mutex);
                if (calls.isEmpty() || calls.constLast() != QLatin1String("onProgress")) {
                    calls << QStringLiteral("onProgress");
                    first = !progressed;
                    progressed = true;
                }
            }
            if (first && onFirstProgress)
                onFirstProgress();
        };
        listener.onReplayComplete = [this](bool isError, QString text) {
            note(QStringLiteral("onReplayComplete:%1:%2").arg(isError ? "error" : "ok", text));
        };
        listener.onSuccess = [this](QString text) { note(QStringLiteral("onSuccess:") + text); };
        listener.onFailure = [this](QString text) { note(QStringLiteral("onFailure:") + text); };
        listener.onFinish = [this](bool cancelled) {
            note(QStringLiteral("onFinish:%1").arg(cancelled ? "cancelled" : "complete"));
            finished = true;
        };
    }
    QStringList heard() const
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
    std::string text() const { return heard().join(QStringLiteral(", ")).toStdString(); }

    OrvReplayListener listener;
    std::atomic<bool> finished{false};
    std::function<void()> onFirstProgress; // render thread

private:
    void note(const QString& call)
    {
        QMutexLocker lock(&mutex);
        calls << call;
    }
    mutable QMutex mutex;
    QStringList calls;
    bool progressed = false;
};

class ReplayExportTest : public ReplayFidelityTest {
protected:
    static constexpr int kDraftW = 90;
    static constexpr int kDraftH = 70;

    // A draft of a few strokes, painted, saved and closed; its composed
    // picture (top row first) is kept.
    DraftEntity* paintDraft()
    {
        DraftEntity* draft = nullptr;
        [&] {
            startView();
            NewDraftParams p;
            p.title = QStringLiteral("time-lapse");
            p.width = kDraftW;
            p.height = kDraftH;
            draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
            ASSERT_NE(draft, nullptr);
            ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
            PaintEngine* engine = PaintEngine::getInstance();
            brush.set_width(14);
            engine->foreColor = 0xFFE03020u;
            stroke(8, 82, 18);
            brush.set_width(24);
            engine->foreColor = 0xFF2060F0u;
            stroke(12, 80, 46, 16);
            brush.set_width(6);
            engine->foreColor = 0xFF30B040u;
            stroke(4, 86, 60);
            ASSERT_TRUE(settleJobs());
            drawn = composite();
            ASSERT_FALSE(drawn.isNull());
            ASSERT_TRUE(save());
            ASSERT_TRUE(closeAndDrop());
        }();
        return HasFatalFailure() ? nullptr : draft;
    }

    QImage composite()
    {
        const QByteArray bytes = orv::test::composeFrame(view, kDraftW, kDraftH);
        if (bytes.size() != kDraftW * kDraftH * 4)
            return {};
        // GL rows come bottom first.
        return QImage(reinterpret_cast<const uchar*>(bytes.constData()), kDraftW, kDraftH, QImage::Format_RGBA8888)
            .mirrored();
    }

    // The draft opened for its replay in a new view, held before its first
    // action.
    void openHeld(DraftEntity* draft)
    {
        startView();
        listener.onReplayComplete = [this](bool isError, QString message) {
            replayError = isError;
            replayMessage = message;
            replayDone = true;
        };
        replayDone = false;
        paint->setReplayListener(&listener);
        ASSERT_TRUE(paint->openDraftForReplay(draft, false, QString(), true, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->replayManager.load() != nullptr; }, kWaitMs));
        // The manager is made before its replay starts: a pause asked
        // between the two would find nothing playing.
        const auto state = [this] {
            int now = ReplayManager::kIdle;
            orv::test::runOnRenderThread(view, [&] { now = view->replayManager.load()->mState; });
            return now;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return state() != ReplayManager::kIdle; }, kWaitMs));
        paint->pauseReplay();
        ASSERT_TRUE(settleJobs());
        ASSERT_EQ(state(), ReplayManager::kPaused);
    }

    static int pictureDifference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return 256;
        const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
        const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
        return largestChannelDifference(QByteArray(reinterpret_cast<const char*>(x.constBits()), x.sizeInBytes()),
                                        QByteArray(reinterpret_cast<const char*>(y.constBits()), y.sizeInBytes()));
    }

    ReplayManager* manager() const { return view->replayManager.load(); }

    // Reads a manager field on the render thread.
    template <typename F>
    auto onRender(F read)
    {
        decltype(read()) value{};
        orv::test::runOnRenderThread(view, [&] { value = read(); });
        return value;
    }

    QStringList tmpLeft() const
    {
        return QDir(orv::paths::tmpDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // The export is over, the view draws on screen again, the pacing is the
    // one before the export and the engine's tmp folder keeps nothing.
    void expectExportOver(int stepBefore)
    {
        EXPECT_FALSE(view->replayExporting.load());
        EXPECT_FALSE(onRender([this] { return manager()->isExporting(); }));
        EXPECT_EQ(onRender([this] { return manager()->mStep.load(); }), stepBefore);
        EXPECT_EQ(onRender([this] { return manager()->mExportListener != nullptr; }), false);
        EXPECT_TRUE(tmpLeft().isEmpty()) << tmpLeft().join(' ').toStdString();
    }

    QString videoFolder()
    {
        const QString folder = root->filePath(QStringLiteral("videos"));
        QDir().mkpath(folder);
        return folder;
    }

    QImage drawn;
};

TEST(ReplayExportRules, SpeedSizeAndFrameRate)
{
    // Speed to step and the pacing it gives.
    struct Speed {
        float s;
        int step, budget;
        int64_t delay;
        int interval;
    };
    for (const Speed& r : {Speed{0.0f, 2, 15, 8, 1}, Speed{0.25f, 10, 111, 1, 3}, Speed{0.5f, 17, 195, 1, 6},
                           Speed{0.75f, 25, 291, 1, 8}, Speed{1.0f, 32, 375, 1, 11}, Speed{1.7f, 32, 375, 1, 11},
                           Speed{-0.5f, 2, 15, 8, 1}}) {
        const int d = ReplayManager::exportSpeedStep(r.s);
        EXPECT_EQ(d, r.step) << r.s;
        const ReplayManager::Pacing p = ReplayManager::pacingFor(d);
        EXPECT_EQ(p.pointBudget, r.budget) << r.s;
        EXPECT_EQ(p.stepDelayMs, r.delay) << r.s;
        EXPECT_EQ(p.renderInterval, r.interval) << r.s;
    }
    // The long side capped, then aligned.
    struct Size {
        int w, h;
        bool hd, align16;
        QSize expected;
    };
    for (const Size& r : {Size{4000, 3000, false, false, {1080, 810}}, Size{4000, 3000, true, false, {1920, 1440}},
                          Size{3000, 4000, false, false, {810, 1080}}, Size{1000, 800, false, false, {1000, 800}},
                          Size{1081, 721, true, false, {1082, 722}}, Size{1081, 721, true, true, {1088, 736}},
                          Size{2000, 2000, false, true, {1088, 1088}}, Size{4000, 2999, false, false, {1080, 810}}}) {
        EXPECT_EQ(ReplayManager::exportVideoSize(r.w, r.h, r.hd, r.align16), r.expected)
            << r.w << "x" << r.h << (r.hd ? " hd" : "") << (r.align16 ? " align16" : "");
    }
    // Frames per second from the number of actions and the speed.
    struct Rate {
        int actions;
        float s;
        bool wiggly;
        int fps;
    };
    for (const Rate& r : {Rate{3000, 0.0f, false, 24}, Rate{3000, 1.0f, false, 56}, Rate{12000, 0.0f, false, 56},
                          Rate{12000, 0.5f, false, 88}, Rate{48000, 1.0f, false, 120}, Rate{200000, 1.0f, false, 120},
                          Rate{10, 1.0f, false, 24}, Rate{0, 0.0f, false, 24}, Rate{48000, 1.0f, true, 10},
                          Rate{10, 0.0f, true, 10}}) {
        EXPECT_EQ(ReplayManager::exportFrameRate(r.actions, r.s, r.wiggly), r.fps)
            << r.actions << " actions at " << r.s << (r.wiggly ? " wiggly" : "");
    }
}

// A painted draft exported whole: the host hears start, progress and the
// end in order; ffprobe reads an H.264 MP4 of the canvas size, aligned as
// asked, whose last frame is the draft's picture.
TEST_F(ReplayExportTest, ExportsTheTimeLapse)
{
    DraftEntity* draft = paintDraft();
    ASSERT_NE(draft, nullptr);
    openHeld(draft);
    ASSERT_FALSE(HasFatalFailure());
    const int stepBefore = onRender([this] { return manager()->mStep.load(); });

    struct Row {
        const char* name;
        bool align16;
        float speed;
        QSize size;
    };
    const Row rows[] = {{"aligned to 2", false, 1.0f, {90, 70}}, {"aligned to 16", true, 0.0f, {96, 80}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = QDir(videoFolder()).filePath(QString::fromLatin1(r.name) + QStringLiteral(".mp4"));
        ExportEar ear;
        paint->exportReplay(path, false, r.speed, false, r.align16, &ear.listener);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ear.finished.load(); }, kReplayWaitMs)) << ear.text();
        ASSERT_TRUE(settleJobs());
        EXPECT_EQ(ear.heard(), QStringList({QStringLiteral("onStart"), QStringLiteral("onProgress"),
                                            QStringLiteral("onReplayComplete:ok:"), QStringLiteral("onSuccess:"),
                                            QStringLiteral("onFinish:complete")}))
            << ear.text();
        EXPECT_EQ(onRender([this] { return manager()->mState; }), ReplayManager::kComplete);
        // The end of an export is the export listener's to hear alone.
        EXPECT_FALSE(replayDone.load());
        expectExportOver(stepBefore);

        const QJsonObject s = exportProbe(path);
        ASSERT_FALSE(s.isEmpty()) << "ffprobe read nothing at " << path.toStdString();
        EXPECT_EQ(s["codec_name"].toString().toStdString(), "h264");
        EXPECT_EQ(s["pix_fmt"].toString().toStdString(), "yuv420p");
        EXPECT_EQ(s["width"].toInt(), r.size.width());
        EXPECT_EQ(s["height"].toInt(), r.size.height());
        // A few actions export at the lowest rate.
        EXPECT_EQ(s["r_frame_rate"].toString().toStdString(), "24/1");
        const int frames = s["nb_read_frames"].toString().toInt();
        EXPECT_GE(frames, 1);
        std::printf("[ export ] %s: %d frames\n", r.name, frames);
        if (r.align16) {
            // The slow export shows the picture growing.
            EXPECT_GE(frames, 2);
        } else {
            EXPECT_GE(exportLastFramePsnr(path, drawn, videoFolder()), 35.0);
        }
        // The canvas shows the draft once the export is over.
        EXPECT_LE(pictureDifference(composite(), drawn), 1);
    }
    ASSERT_TRUE(closeAndDrop());
}

// Cancelled or paused midway: the host hears the end as cancelled and
// nothing else, and no file is left at the path or in the tmp folder. A
// paused export plays on as a plain replay when resumed.
TEST_F(ReplayExportTest, AnAbandonedExportLeavesNothing)
{
    DraftEntity* draft = paintDraft();
    ASSERT_NE(draft, nullptr);
    openHeld(draft);
    ASSERT_FALSE(HasFatalFailure());
    const int stepBefore = onRender([this] { return manager()->mStep.load(); });

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "pause");
        const QString path = QDir(videoFolder()).filePath(cancel ? QStringLiteral("cancelled.mp4")
                                                                 : QStringLiteral("paused.mp4"));
        ExportEar ear;
        // Midway: at the first action, long before the replay's end.
        ear.onFirstProgress = [this, cancel] { cancel ? paint->cancelExportReplay() : paint->pauseReplay(); };
        paint->exportReplay(path, false, 0.0f, false, false, &ear.listener);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ear.finished.load(); }, kReplayWaitMs)) << ear.text();
        ASSERT_TRUE(settleJobs());
        EXPECT_EQ(ear.heard(), QStringList({QStringLiteral("onStart"), QStringLiteral("onProgress"),
                                            QStringLiteral("onFinish:cancelled")}))
            << ear.text();
        EXPECT_EQ(onRender([this] { return manager()->mState; }), ReplayManager::kPaused);
        EXPECT_FALSE(QFileInfo::exists(path));
        expectExportOver(stepBefore);
        if (cancel)
            continue;
        // Resumed, the replay ends for the view's own listener only.
        replayDone = false;
        paint->startReplay();
        ASSERT_TRUE(QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs));
        ASSERT_TRUE(settleJobs());
        EXPECT_FALSE(replayError.load()) << replayMessage.toStdString();
        EXPECT_EQ(ear.heard().size(), 3) << ear.text();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_LE(pictureDifference(composite(), drawn), 1);
    }
    ASSERT_TRUE(closeAndDrop());
}

// An encoder that cannot start (its folder is gone): the alert, no listener
// call, no export state left behind, and the replay still plays to its end
// on screen.
TEST_F(ReplayExportTest, AnEncoderThatCannotStartIsAnAlertOnly)
{
    DraftEntity* draft = paintDraft();
    ASSERT_NE(draft, nullptr);
    openHeld(draft);
    ASSERT_FALSE(HasFatalFailure());
    const int stepBefore = onRender([this] { return manager()->mStep.load(); });
    const int cursorBefore = onRender([this] { return manager()->mCursor; });

    const QString path = root->filePath(QStringLiteral("removed/video.mp4"));
    ExportEar ear;
    paint->exportReplay(path, false, 1.0f, false, false, &ear.listener);
    const QString alert = QStringLiteral("showAlert:") + orv::replay::kExportOpenFailed;
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback->callsOf("showAlert").contains(alert); }, kWaitMs))
        << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(ear.heard().isEmpty()) << ear.text();
    EXPECT_EQ(onRender([this] { return manager()->mState; }), ReplayManager::kPaused);
    EXPECT_EQ(onRender([this] { return manager()->mCursor; }), cursorBefore);
    expectExportOver(stepBefore);
    EXPECT_FALSE(QFileInfo::exists(path));

    paint->setReplaySpeed(32);
    paint->startReplay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replayDone.load(); }, kReplayWaitMs));
    ASSERT_TRUE(settleJobs());
    EXPECT_FALSE(replayError.load()) << replayMessage.toStdString();
    EXPECT_TRUE(ear.heard().isEmpty()) << ear.text();
    EXPECT_LE(pictureDifference(composite(), drawn), 1);
    ASSERT_TRUE(closeAndDrop());
}

// The target folder removed while the video is made: the host hears a
// failure, not a success, and nothing is left anywhere.
TEST_F(ReplayExportTest, AVideoThatCannotReachItsPathIsAFailure)
{
    DraftEntity* draft = paintDraft();
    ASSERT_NE(draft, nullptr);
    openHeld(draft);
    ASSERT_FALSE(HasFatalFailure());
    const int stepBefore = onRender([this] { return manager()->mStep.load(); });

    const QString folder = root->filePath(QStringLiteral("vanishing"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("video.mp4"));
    ExportEar ear;
    ear.listener.onStart = [folder] { QDir(folder).removeRecursively(); };
    paint->exportReplay(path, false, 1.0f, false, false, &ear.listener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ear.finished.load(); }, kReplayWaitMs)) << ear.text();
    ASSERT_TRUE(settleJobs());
    const QString failed = orv::replay::kExportSaveFailed;
    EXPECT_EQ(ear.heard(), QStringList({QStringLiteral("onProgress"), QStringLiteral("onReplayComplete:error:") + failed,
                                        QStringLiteral("onFailure:") + failed, QStringLiteral("onFinish:complete")}))
        << ear.text();
    EXPECT_FALSE(QFileInfo::exists(path));
    expectExportOver(stepBefore);
    ASSERT_TRUE(closeAndDrop());
}

// The GPU runs out of memory midway: the replay stops at the next action,
// the host hears the error and a failure, and the video written so far is
// finished and kept.
TEST_F(ReplayExportTest, RunningOutOfGpuMemoryKeepsTheVideoSoFar)
{
    DraftEntity* draft = paintDraft();
    ASSERT_NE(draft, nullptr);
    openHeld(draft);
    ASSERT_FALSE(HasFatalFailure());
    const int stepBefore = onRender([this] { return manager()->mStep.load(); });

    const QString path = QDir(videoFolder()).filePath(QStringLiteral("partial.mp4"));
    ExportEar ear;
    // The context's last GPU error, as the render code records it.
    ear.onFirstProgress = [this] { view->context->glError = 0x0505; };
    paint->exportReplay(path, false, 0.0f, false, false, &ear.listener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ear.finished.load(); }, kReplayWaitMs)) << ear.text();
    ASSERT_TRUE(settleJobs());
    const QString text = orv::replay::kOutOfMemory;
    EXPECT_EQ(ear.heard(), QStringList({QStringLiteral("onStart"), QStringLiteral("onProgress"),
                                        QStringLiteral("onReplayComplete:error:") + text,
                                        QStringLiteral("onFailure:") + text, QStringLiteral("onFinish:complete")}))
        << ear.text();
    EXPECT_EQ(onRender([this] { return manager()->mState; }), ReplayManager::kComplete);
    expectExportOver(stepBefore);
    const QJsonObject s = exportProbe(path);
    ASSERT_FALSE(s.isEmpty()) << "no video kept at " << path.toStdString();
    EXPECT_EQ(s["codec_name"].toString().toStdString(), "h264");
    EXPECT_GE(s["nb_read_frames"].toString().toInt(), 1);
    orv::test::runOnRenderThread(view, [this] { view->context->glError = 0; });
    ASSERT_TRUE(closeAndDrop());
}

// A second export asked for while one runs: the first ends as cancelled,
// its file dropped, and the second plays from the start into its own file.
TEST_F(ReplayExportTest, ASecondExportEndsTheFirst)
{
    DraftEntity* draft = paintDraft();
    ASSERT_NE(draft, nullptr);
    openHeld(draft);
    ASSERT_FALSE(HasFatalFailure());
    const int stepBefore = onRender([this] { return manager()->mStep.load(); });

    const QString first = QDir(videoFolder()).filePath(QStringLiteral("first.mp4"));
    const QString second = QDir(videoFolder()).filePath(QStringLiteral("second.mp4"));
    ExportEar firstEar;
    ExportEar secondEar;
    firstEar.onFirstProgress = [&] { paint->exportReplay(second, false, 1.0f, false, false, &secondEar.listener); };
    paint->exportReplay(first, false, 0.0f, false, false, &firstEar.listener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondEar.finished.load(); }, kReplayWaitMs)) << secondEar.text();
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(firstEar.heard(), QStringList({QStringLiteral("onStart"), QStringLiteral("onProgress"),
                                             QStringLiteral("onFinish:cancelled")}))
        << firstEar.text();
    EXPECT_EQ(secondEar.heard(), QStringList({QStringLiteral("onStart"), QStringLiteral("onProgress"),
                                              QStringLiteral("onReplayComplete:ok:"), QStringLiteral("onSuccess:"),
                                              QStringLiteral("onFinish:complete")}))
        << secondEar.text();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_GE(exportLastFramePsnr(second, drawn, videoFolder()), 35.0);
    expectExportOver(stepBefore);
    ASSERT_TRUE(closeAndDrop());
}

} // namespace
