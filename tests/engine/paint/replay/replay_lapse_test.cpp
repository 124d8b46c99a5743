// An animation's time-lapse shows each stroke on the frame it was drawn on:
// a painting of two tracks, with sounds imported and recorded onto the
// timeline, a sound trimmed, the length changed and a play range set
// between the strokes, played at the painter's pace with the picture read
// back after every step.
#include "replay_fixture.h"

#include "AnimController.h"
#include "AnimServices.h"
#include "DrawInfo.h"
#include "Track.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <cmath>
#include <functional>

namespace {

using namespace replay_test;

bool lapseMakeTone(const QString& path, double seconds, int hz)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(hz).arg(seconds), "-ac", "2", path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Pixels (RGBA) where the picture differs from blank, as flags.
std::vector<bool> lapsePainted(const QByteArray& picture, const QByteArray& blank)
{
    std::vector<bool> out(size_t(picture.size() / 4), false);
    for (qsizetype i = 0; i + 3 < picture.size() && i + 3 < blank.size(); i += 4)
        out[size_t(i / 4)] = picture.mid(i, 4) != blank.mid(i, 4);
    return out;
}

// Painted pixels of a that b does not have painted.
int paintedOutside(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] && !b[i] ? 1 : 0;
    return n;
}

// A picture of the timeline runs top down, one read back from the canvas
// bottom up: the same rows in the other order.
QByteArray rowsTurned(const QByteArray& picture, int width)
{
    const qsizetype stride = qsizetype(width) * 4;
    QByteArray out(picture.size(), Qt::Uninitialized);
    const qsizetype rows = picture.size() / stride;
    for (qsizetype y = 0; y < rows; ++y)
        std::copy_n(picture.constData() + y * stride, stride, out.data() + (rows - 1 - y) * stride);
    return out;
}

int paintedCount(const std::vector<bool>& a) { return int(std::count(a.begin(), a.end(), true)); }

class AnimationLapseFramesTest : public ReplayFidelityTest {
protected:
    void SetUp() override
    {
        savedServices = drawInfoServices();
        ReplayFidelityTest::SetUp();
    }
    void TearDown() override
    {
        ReplayFidelityTest::TearDown();
        drawInfoServices() = savedServices;
    }
    // What the screen shows now: the timeline's active frame, composed.
    // Render thread.
    QByteArray shown(int width = kW, int height = kH)
    {
        std::unique_ptr<Layer> target(Layer::create(view->context, false));
        if (!target->resize(width, height, 0))
            return {};
        target->clear();
        if (view->animController)
            view->animController->renderPlaybackFrame(true);
        view->renderFrame(target.get(), nullptr);
        QByteArray bytes(target->canvas->getDataSize(nullptr), Qt::Uninitialized);
        return target->canvas->getRectData(bytes.data(), bytes.size(), nullptr) ? bytes : QByteArray();
    }
    int activeFrame()
    {
        int index = -1;
        orv::test::runOnRenderThread(view, [&] { index = view->animController->activeFrameIndex; });
        return index;
    }
    QString activeTrack()
    {
        QString id;
        orv::test::runOnRenderThread(view, [&] { id = view->animController->getActiveTrackId(); });
        return id;
    }
    void settled()
    {
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; },
                                    kWaitMs));
    }
    void waitForStep(int& steps, const char* what)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > steps; }, kWaitMs)) << "no step: " << what;
        settled();
        steps = undoCount();
    }
    void showFrame(const QString& track, int index)
    {
        paint->animSetActiveFrame(track, index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return activeFrame() == index && activeTrack() == track; }, kWaitMs));
        settled();
    }
    // A straight pen line; waits until its step is recorded.
    void line(float x0, float y0, float x1, float y1)
    {
        const int before = undoCount();
        auto send = [&](int action, float x, float y) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, 0.7f));
        };
        constexpr int kMoves = 12;
        send(ORV_ACTION_PRESS, x0, y0);
        for (int i = 1; i <= kMoves; ++i) {
            const float t = float(i) / float(kMoves);
            send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        send(ORV_ACTION_RELEASE, x1, y1);
        ASSERT_TRUE(settleJobs());
        ASSERT_TRUE(QTest::qWaitFor([&] { return oneStepAfter(before); }, kWaitMs)) << "line not recorded";
    }
    // The sound frames on the timeline: track, start, span.
    QList<OrvAnimFrame> soundFrames()
    {
        QStringList ids;
        orv::test::runOnRenderThread(view, [&] {
            for (Track* track : view->animController->tracks)
                ids << track->id;
        });
        QList<OrvAnimFrame> out;
        for (const QString& id : ids)
            for (const OrvAnimFrame& frame : paint->animGetTrackFrames(id))
                if (frame.isAudio)
                    out << frame;
        return out;
    }
    DrawInfoServices savedServices;
};

// The walk's painting: frame 1 of the first track a line across, frame 2 a
// line down, the second track's first frame a diagonal; between them and
// after, a sound imported, one recorded at the head, a trim, a length change
// undone and made again, and a play range. Each step of its time-lapse shows
// the frame the head stands on, with only that frame's strokes, and every
// stroke is seen on its own frame.
TEST_F(AnimationLapseFramesTest, EveryStepShowsOnlyTheStrokesOfTheFrameAtTheHead)
{
    installAnimServices();
    startView();
    NewDraftParams p;
    p.title = QStringLiteral("walk painting");
    p.width = kW;
    p.height = kH;
    p.isAnimDraft = true;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    QByteArray blank;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { blank = shown(); }));
    const QString tone = root->filePath(QStringLiteral("tone.wav"));
    const QString voice = root->filePath(QStringLiteral("voice.wav"));
    ASSERT_TRUE(lapseMakeTone(tone, 1.0, 440));
    ASSERT_TRUE(lapseMakeTone(voice, 2.0, 660));
    brush.set_width(5);
    PaintEngine::getInstance()->foreColor = 0xFF202020u;
    int steps = undoCount();

    const QString first = activeTrack();
    line(10, 16, 86, 16);
    steps = undoCount();
    paint->animAddFrame();
    waitForStep(steps, "add frame");
    line(70, 4, 70, 60);
    steps = undoCount();
    paint->animAddTrack();
    waitForStep(steps, "add track");
    const QString second = activeTrack();
    ASSERT_NE(second, first);
    showFrame(second, 0);
    line(8, 58, 60, 8);
    steps = undoCount();

    // A sound imported at the head, and one recorded at the fourth position:
    // the recording lands where the head stood.
    paint->animAddSoundFrame(tone);
    waitForStep(steps, "import sound");
    showFrame(second, 3);
    paint->animAddSoundFrame(voice);
    waitForStep(steps, "record sound");
    ASSERT_TRUE(QTest::qWaitFor([&] { return soundFrames().size() == 2; }, kWaitMs));
    // The later sound trimmed by its left edge, two positions on.
    OrvAnimFrame later = soundFrames().first();
    for (const OrvAnimFrame& f : soundFrames())
        if (f.startFrame > later.startFrame)
            later = f;
    paint->animChangeFrame(later.trackId, later.startFrame, 0, 2, true);
    waitForStep(steps, "trim");
    const int rate = paint->animGetFrameRate();
    paint->animSetAnim(rate, 1.0f);
    waitForStep(steps, "length");
    ASSERT_TRUE(step(true));
    settled();
    steps = undoCount();
    paint->animSetAnim(rate, 3.0f);
    waitForStep(steps, "length again");
    paint->animSetEnablePlayInterval(true);
    paint->animSetPlayIntervalStartFrameIndex(1);
    paint->animSetPlayIntervalEndFrameIndex(3);
    settled();
    showFrame(first, 1);

    // Each position's picture as the painter left it.
    const std::vector<QByteArray> frames = timelineFrames();
    ASSERT_GE(frames.size(), 2u);
    std::vector<std::vector<bool>> framePainted;
    for (const QByteArray& f : frames)
        framePainted.push_back(lapsePainted(rowsTurned(f, kW), blank));
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    LogCapture log;
    const auto allocationFailures = [] {
        const QStringList lines = LogCapture::lines();
        return int(std::count_if(lines.cbegin(), lines.cend(), [](const QString& l) {
            return l.contains(QStringLiteral("canvas allocation failed"));
        }));
    };
    const int failuresBefore = allocationFailures();
    struct Step {
        int frame;
        QByteArray picture;
    };
    std::vector<Step> seen;
    listener.onProgress = [&](int) { seen.push_back({view->animController ? view->animController->activeFrameIndex : -1, shown()}); };
    ASSERT_TRUE(replay(draft, {}, 1)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    listener.onProgress = nullptr;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        seen.push_back({view->animController->activeFrameIndex, shown()});
    }));

    EXPECT_EQ(allocationFailures(), failuresBefore) << "layers not made as the replay opened";
    const std::vector<QByteArray> replayed = timelineFrames();
    ASSERT_EQ(replayed.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_LE(largestChannelDifference(frames[i], replayed[i]), 1) << "position " << i;
    // Every step: only strokes of the position the head stands on.
    std::vector<bool> everShown(frames.size(), false);
    for (size_t s = 0; s < seen.size(); ++s) {
        const int at = seen[s].frame;
        ASSERT_GE(at, 0) << "step " << s;
        const std::vector<bool> painted = lapsePainted(seen[s].picture, blank);
        const std::vector<bool>& own = framePainted[size_t(std::min<int>(at, int(framePainted.size()) - 1))];
        EXPECT_LE(paintedOutside(painted, own), 4) << "step " << s << " at position " << at
                                                   << " shows strokes of another frame";
        if (size_t(at) < everShown.size() && paintedCount(own) > 0 && paintedOutside(own, painted) <= 4)
            everShown[size_t(at)] = true;
    }
    for (size_t i = 0; i < frames.size(); ++i)
        if (paintedCount(framePainted[i]) > 0)
            EXPECT_TRUE(everShown[i]) << "position " << i << " never showed whole";

    // Its video: however few pictures a short painting gives, each drawn
    // position shows whole in one of them, and no picture shows strokes of
    // two positions.
    const QString video = root->filePath(QStringLiteral("walk.mp4"));
    std::atomic<bool> exported{false};
    OrvReplayListener ear;
    ear.onFinish = [&](bool) { exported = true; };
    paint->exportReplay(video, false, 0.5f, false, false, &ear);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exported.load(); }, kReplayWaitMs));
    ASSERT_TRUE(settleJobs());
    const QString stills = root->filePath(QStringLiteral("stills"));
    ASSERT_TRUE(QDir().mkpath(stills));
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-i", video,
                                                stills + QStringLiteral("/%04d.png")});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    }
    const auto darkOf = [](const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32).scaled(kW, kH);
        std::vector<bool> out(size_t(kW * kH), false);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                out[size_t(y * kW + x)] = qGray(rgb.pixel(x, y)) < 128;
        return out;
    };
    std::vector<std::vector<bool>> positionDark;
    for (const QByteArray& f : frames)
        positionDark.push_back(darkOf(QImage(reinterpret_cast<const uchar*>(f.constData()), kW, kH, QImage::Format_RGBA8888)));
    const QStringList pictures = QDir(stills).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(pictures.isEmpty());
    std::vector<bool> inVideo(frames.size(), false);
    for (const QString& name : pictures) {
        const std::vector<bool> dark = darkOf(QImage(stills + QLatin1Char('/') + name));
        if (paintedCount(dark) == 0)
            continue;
        int fewest = paintedCount(dark);
        for (size_t i = 0; i < positionDark.size(); ++i) {
            if (paintedCount(positionDark[i]) == 0)
                continue;
            fewest = std::min(fewest, paintedOutside(dark, positionDark[i]));
            if (paintedOutside(positionDark[i], dark) <= paintedCount(positionDark[i]) / 20)
                inVideo[i] = true;
        }
        EXPECT_LE(fewest, paintedCount(dark) / 10) << "video picture " << name.toStdString()
                                                   << " shows strokes of more than one position";
    }
    for (size_t i = 0; i < positionDark.size(); ++i)
        if (paintedCount(positionDark[i]) > 0)
            EXPECT_TRUE(inVideo[i]) << "position " << i << " is not in the video, of " << pictures.size()
                                    << " pictures";
    ASSERT_TRUE(closeAndDrop());
}

// The painting of the walk through the real program in which a second
// track's frame is drawn on its empty first position (with a sound imported,
// one recorded and trimmed, the length changed, undone and set again, and a
// play range), kept as the program saved it: its records, timeline, sounds'
// list and layers. Its sounds' files are made again. Each step of its time-lapse shows only strokes
// of the position at the head, each drawn position shows whole at a step,
// and the replay ends as an ordinary opening of the draft shows it.
TEST_F(AnimationLapseFramesTest, TheWalksPaintingShowsEveryStepOnTheFrameAtTheHead)
{
    constexpr int kWalkW = 800;
    constexpr int kWalkH = 600;
    const QString fixture = orv::test::sourceDir() + QStringLiteral("/tests/engine/paint/replay/fixtures/two_tracks");
    ASSERT_TRUE(QFileInfo::exists(fixture + QStringLiteral("/paint_as.dat"))) << fixture.toStdString();
    installAnimServices();
    NewDraftParams p;
    p.title = QStringLiteral("two tracks");
    p.width = kWalkW;
    p.height = kWalkH;
    p.isAnimDraft = true;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    ASSERT_NE(draft, nullptr);
    const QDir folder(draft->getPath());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("layers")) && folder.mkpath(QStringLiteral("audios")));
    for (const QString& name : {QStringLiteral("paint_as.dat"), QStringLiteral("brush_as.dat"), QStringLiteral("anim.dat"),
                                QStringLiteral("audio.dat")}) {
        QFile::remove(folder.filePath(name));
        ASSERT_TRUE(QFile::copy(fixture + QLatin1Char('/') + name, folder.filePath(name))) << name.toStdString();
    }
    for (const QString& name : QDir(fixture + QStringLiteral("/layers")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fixture + QStringLiteral("/layers/") + name, folder.filePath(QStringLiteral("layers/") + name)));
    // The imported tone, and the recording of it.
    ASSERT_TRUE(lapseMakeTone(folder.filePath(QStringLiteral("audios/e2b6a36c9504388ae5e2f4bd8608b27c.wav")), 1.0, 440));
    ASSERT_TRUE(lapseMakeTone(folder.filePath(QStringLiteral("audios/id3q0MIUTySBooJbIw2dqw.aac")), 1.0, 440));

    startView();
    LogCapture log;
    const auto allocationFailures = [] {
        const QStringList lines = LogCapture::lines();
        return int(std::count_if(lines.cbegin(), lines.cend(), [](const QString& l) {
            return l.contains(QStringLiteral("canvas allocation failed"));
        }));
    };
    const int failuresBefore = allocationFailures();
    struct Step {
        int frame;
        QByteArray picture;
    };
    std::vector<Step> seen;
    const auto look = [&] {
        seen.push_back({view->animController ? view->animController->activeFrameIndex : -1, shown(kWalkW, kWalkH)});
    };
    listener.onProgress = [&](int) { look(); };
    ASSERT_TRUE(replay(draft, {}, 1)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    listener.onProgress = nullptr;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, look));
    EXPECT_EQ(allocationFailures(), failuresBefore) << "layers not made as the replay opened";
    const std::vector<QByteArray> replayed = timelineFrames();
    ASSERT_TRUE(closeAndDrop());

    // The draft as an ordinary opening reads it from its files.
    startView();
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    ASSERT_TRUE(settleJobs());
    const std::vector<QByteArray> stored = timelineFrames();
    ASSERT_TRUE(closeAndDrop());
    ASSERT_EQ(replayed.size(), stored.size());
    ASSERT_GE(stored.size(), 2u);
    QByteArray blank(qsizetype(kWalkW) * kWalkH * 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < blank.size(); i += 4) {
        blank[i] = blank[i + 1] = blank[i + 2] = char(0xFF);
        blank[i + 3] = char(0xFF);
    }
    std::vector<std::vector<bool>> framePainted;
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_LE(largestChannelDifference(stored[i], replayed[i]), 1) << "position " << i;
        framePainted.push_back(lapsePainted(rowsTurned(stored[i], kWalkW), blank));
    }
    int drawn = 0;
    for (const std::vector<bool>& f : framePainted)
        drawn += paintedCount(f) > 0 ? 1 : 0;
    ASSERT_GE(drawn, 2) << "the walk's painting holds two drawn positions";

    std::vector<bool> everShown(stored.size(), false);
    int shownWithStrokes = 0;
    for (size_t s = 0; s < seen.size(); ++s) {
        const int at = seen[s].frame;
        ASSERT_GE(at, 0) << "step " << s;
        const std::vector<bool> painted = lapsePainted(seen[s].picture, blank);
        shownWithStrokes += paintedCount(painted) > 0 ? 1 : 0;
        const std::vector<bool>& own = framePainted[size_t(std::min<int>(at, int(framePainted.size()) - 1))];
        EXPECT_LE(paintedOutside(painted, own), 40) << "step " << s << " at position " << at
                                                    << " shows strokes of another frame";
        if (size_t(at) < everShown.size() && paintedCount(own) > 0 && paintedOutside(own, painted) <= 40)
            everShown[size_t(at)] = true;
    }
    EXPECT_GT(shownWithStrokes, 0) << "the replay never showed a stroke";
    for (size_t i = 0; i < stored.size(); ++i)
        if (paintedCount(framePainted[i]) > 0)
            EXPECT_TRUE(everShown[i]) << "position " << i << " never showed whole";
}

} // namespace
