// Sound frames of an opened animation draft at 12 frames a second: the
// controller's slice functions, placing a sound frame as one undo step with
// its slice, splitting one in two, importing audio files through the slot,
// and playback paced by the mixed sound through a private sound server.
#include "wav_test_bytes.h"
#include "view_test_support.h"
#include "../../video/video_probe.h"
#include "../../audio/fake_playback_clock.h"
#include "anim_draft_open.h"
#include "paint_host_item.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimController.h"
#include "AnimServices.h"
#include "AudioTrackSlice.pb.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "ExportParams.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayersFrameContentList.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioCallbacks.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintView.h"
#include "PulseServer.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "RecordAudio.h"
#include "Track.h"
#include "fake_services.h"
#include "quiet_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace anim_sound_test {
namespace {

using Layout = QList<QPair<int, int>>; // (start, size) of each list, in chain order

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kFps = 12;
constexpr int kWaitMs = 60000;

// A slice as the view shows it: uid, start, audio start, duration.
struct SliceState {
    QString uid;
    double start = 0;
    double audioStart = 0;
    double duration = 0;
    bool operator==(const SliceState& o) const
    {
        return uid == o.uid && std::abs(start - o.start) < 1e-9 && std::abs(audioStart - o.audioStart) < 1e-9
               && std::abs(duration - o.duration) < 1e-9;
    }
};

void PrintTo(const SliceState& s, std::ostream* os)
{
    *os << "{" << s.uid.left(8).toStdString() << " start " << s.start << " audio " << s.audioStart << " dur "
        << s.duration << "}";
}

// Every notice the sound slots and playback send, as lines; the reported
// play positions apart.
class SoundHost : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void showAudioImporting(const QString& text) override { record("importing:" + text); }
    void showWaiting(const QString& text) override { record("waiting:" + text); }
    void onAudioImportResult(const QString& id, int ok, const QString& error) override
    {
        record(QStringLiteral("imported:%1:%2:%3").arg(id).arg(ok).arg(error));
    }
    void animStartPlay() override { record("playStart"); }
    void animStopPlay() override { record("playStop"); }
    void animPlay(float t, int frame) override
    {
        QMutexLocker lock(&playMutex);
        played.push_back({t, frame});
    }
    int animPlayCount() override { return playCount.load(); }
    void onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool, bool) override { record("layers"); }
    void animUpdateTrack(const QString& id, bool) override { record("track:" + id); }
    int animLayerFrameCreateSize() override { return 1; }

    struct Played {
        float t;
        int frame;
    };
    std::vector<Played> plays()
    {
        QMutexLocker lock(&playMutex);
        return played;
    }
    void clearPlays()
    {
        QMutexLocker lock(&playMutex);
        played.clear();
    }
    int count(const QString& line) const { return int(calls().count(line)); }
    std::atomic<int> playCount{1};

private:
    QMutex playMutex;
    std::vector<Played> played;
};

class SoundFrameTest : public orv::test::PaintInterfaceTest {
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

        ASSERT_TRUE(orv::test::lendNewAnimDraft(glView, draft, kW, kH, kFps, 6.0f, kWaitMs))
            << glView->context->errorMessage.toStdString();
        ASSERT_TRUE(onRender([&] {
            AnimController* t = timeline();
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->tracks.size(), 1);
            idA = t->tracks[0]->id;
            Track* b = t->getOrCreateTrack(QString());
            t->insertTrackAfter(b, idA);
            idB = b->id;
            t->setActiveTrackAndFrame(t->tracks[0], 0, true, false);
        }));
        ASSERT_TRUE(settle());
        hostCb.clear();
    }
    void TearDown() override
    {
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

    AnimController* timeline() const { return glView->animController.get(); }
    PaintContext* ctx() const { return glView->context; }

    Layout layout(const QString& trackId)
    {
        Layout out;
        EXPECT_TRUE(onRender([&] {
            Track* track = timeline()->listedTrack(trackId);
            if (!track)
                return;
            for (FrameContentList* list : track->getFrameContentLists()) {
                const auto r = track->getFrameContentListRange(list);
                out.append({r.first, r.second - r.first});
            }
        }));
        return out;
    }
    std::vector<SliceState> slices()
    {
        std::vector<SliceState> out;
        EXPECT_TRUE(onRender([&] {
            std::lock_guard<std::recursive_mutex> lock(ctx()->audioMutex);
            for (OrvAudioTrackSlice* s : std::as_const(ctx()->audioSlices))
                out.push_back({s->getUid(), s->getStartTime(), s->getAudioStartTime(), s->getDuration()});
        }));
        return out;
    }
    size_t undoSteps()
    {
        size_t n = 0;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            for (const ActionFragment* f : lists ? lists->undo : std::vector<ActionFragment*>())
                n += f->hidden ? 0 : 1;
        }));
        return n;
    }
    // Render thread: a slice of the view's list, as an import leaves it.
    OrvAudioTrackSlice* listedSlice(double seconds, double audioStart = 0.0)
    {
        OrvAudioTrackSlice* s = OrvAudioTrackSlice::create(glView->animNextSliceIndex(), 0.0, seconds,
                                                           QStringLiteral("tone.wav"), 0.5f, QStringLiteral("tone"));
        s->setAudioStartTime(audioStart);
        s->setAdded(true);
        std::lock_guard<std::recursive_mutex> lock(ctx()->audioMutex);
        ctx()->audioSlices.append(s);
        return s;
    }
    // Render thread: what the import's job does: the slice's audio step,
    // then its frame.
    FrameContentList* placeSoundFrame(OrvAudioTrackSlice* s, const QString& trackId, int frame)
    {
        if (NewAnimAudioActionsManager* audio = ctx()->animAudioActions) {
            NewAnimAudioActionsManager::AddAction add;
            add.newSlice = new OrvAudioTrackSlice(*s);
            audio->recordAction(&add, audio->actionToJson(&add));
        }
        return glView->animAddSoundFrame(0, PaintEngine::getInstance()->uid, frame, trackId, QString(), s, 1);
    }
    void step(bool undo)
    {
        ASSERT_TRUE(waitForActionsSaved());
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        if (undo)
            view->undo();
        else
            view->redo();
    }
    bool reaches(const QString& trackId, const Layout& l, const std::vector<SliceState>& s)
    {
        return QTest::qWaitFor([&] { return layout(trackId) == l && slices() == s; }, kWaitMs);
    }

    QTemporaryDir root;
    DrawInfoServices savedServices;
    std::function<BrushLibrary*()> savedLibrary;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    SoundHost hostCb; // outlives the view
    std::unique_ptr<DraftEntity> draft;
    OrvPaintView* view = nullptr;
    QString idA;
    QString idB;
};

// --- The controller's slice functions ---

TEST_F(SoundFrameTest, CopyTakesTheLargestIndexPlusOneAndJoinsTheList)
{
    OrvAudioTrackSlice* source = nullptr;
    OrvAudioTrackSlice* copy = nullptr;
    ASSERT_TRUE(onRender([&] {
        source = listedSlice(1.0);
        OrvAudioTrackSlice* other = listedSlice(1.0);
        other->setIndex(7);
        copy = dynamic_cast<OrvAudioTrackSlice*>(timeline()->cloneAudioSlice(source));
    }));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getIndex(), 8);
    EXPECT_EQ(copy->getAudioName(), QStringLiteral("Audio 8"));
    EXPECT_NE(copy->getUid(), source->getUid());
    EXPECT_EQ(copy->getAudioFileName(), source->getAudioFileName());
    EXPECT_TRUE(copy->isAdded());
    ASSERT_TRUE(onRender([&] {
        EXPECT_TRUE(ctx()->audioSlices.contains(copy));
        EXPECT_EQ(timeline()->cloneAudioSlice(nullptr), nullptr);
        EXPECT_EQ(glView->animFindAudioSlice(copy->getUid()), copy);
        EXPECT_EQ(glView->animFindAudioSlice(QStringLiteral("no such uid")), nullptr);
    }));
}

TEST_F(SoundFrameTest, DeleteTakesTheSliceOutOfBothListsOnceAndKeepsTheObject)
{
    ASSERT_TRUE(onRender([&] {
        OrvAudioTrackSlice* s = listedSlice(1.0);
        ctx()->pendingAudioSlices.append(s);
        EXPECT_TRUE(timeline()->removeAudioSlice(s, false));
        EXPECT_FALSE(ctx()->audioSlices.contains(s));
        EXPECT_FALSE(ctx()->pendingAudioSlices.contains(s));
        // Still owned by the registry: undo may bring it back.
        EXPECT_TRUE(ctx()->audioSliceRegistry.contains(s));
        EXPECT_EQ(glView->animFindAudioSlice(s->getUid()), nullptr);
        // Gone already: nothing to take out, and no step that would bring a
        // slice back on undo.
        const size_t before = glView->context->actionManager->listsOf(0)
                                  ? glView->context->actionManager->listsOf(0)->all.size()
                                  : 0;
        EXPECT_FALSE(timeline()->removeAudioSlice(s, true));
        const size_t after = glView->context->actionManager->listsOf(0)
                                 ? glView->context->actionManager->listsOf(0)->all.size()
                                 : 0;
        EXPECT_EQ(after, before);
    }));
}

TEST_F(SoundFrameTest, RemoveAudioSliceTakesItOutOfTheListsItsFlagsSay)
{
    struct Case {
        const char* name;
        bool added;
        bool remove;
        bool stillPending;
        bool stillListed;
    };
    const Case cases[] = {
        {"placed, kept", true, false, false, true},
        {"placed, removed", true, true, false, false},
        {"not placed, kept", false, false, true, true},
        {"not placed, removed", false, true, false, false},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(onRender([&] {
            OrvAudioTrackSlice* s = listedSlice(1.0);
            s->setAdded(k.added);
            ctx()->pendingAudioSlices.append(s);
            glView->animRemoveAudioSlice(s, k.remove);
            EXPECT_EQ(ctx()->pendingAudioSlices.contains(s), k.stillPending) << k.name;
            EXPECT_EQ(ctx()->audioSlices.contains(s), k.stillListed) << k.name;
        }));
    }
}

TEST_F(SoundFrameTest, WavesOfAFileNeverDecodedAreEmptyAndLeaveAnEntry)
{
    ASSERT_TRUE(onRender([&] {
        EXPECT_TRUE(glView->animGetSliceWaves(QStringLiteral("never.wav")).isEmpty());
        EXPECT_TRUE(ctx()->sliceWaves.contains(QStringLiteral("never.wav")));
        auto* wave = RecordAudio::Wave::create(ctx(), 0.0, 0.5, {0.25f, 0.5f});
        glView->animAddSliceWave(QStringLiteral("some.wav"), wave);
        const QList<IOrvAudioWave*> waves = glView->animGetSliceWaves(QStringLiteral("some.wav"));
        ASSERT_EQ(waves.size(), 1);
        EXPECT_EQ(waves[0], wave);
    }));
}

// --- Placing a sound frame ---

TEST_F(SoundFrameTest, ASoundFrameSpansItsSliceAndOneUndoRemovesFrameAndSlice)
{
    const std::vector<SliceState> before = slices();
    const size_t steps = undoSteps();
    QString uid;
    ASSERT_TRUE(onRender([&] {
        OrvAudioTrackSlice* s = listedSlice(2.0);
        uid = s->getUid();
        ASSERT_NE(placeSoundFrame(s, idB, 0), nullptr);
    }));
    const Layout placed{{0, 24}};
    const std::vector<SliceState> after{{uid, 0.0, 0.0, 2.0}};
    ASSERT_EQ(layout(idB), placed);
    ASSERT_EQ(slices(), after);
    EXPECT_EQ(undoSteps(), steps + 1);

    step(true);
    ASSERT_TRUE(reaches(idB, {}, before)) << "undo";
    step(false);
    ASSERT_TRUE(reaches(idB, placed, after)) << "redo";
    step(true);
    ASSERT_TRUE(reaches(idB, {}, before)) << "undo again";
}

// --- Splitting a sound frame ---

struct SplitCase {
    const char* name;
    int at;          // where the frame starts
    double audioStart;
    int splitFrame;
    Layout after;
    // The first slice's times afterwards, then the new slice's when split.
    std::vector<std::array<double, 3>> times;
};

void PrintTo(const SplitCase& k, std::ostream* os) { *os << k.name; }

class SoundSplit : public SoundFrameTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SoundSplit, SplitsFrameAndSliceOnlyInsideTheSlice)
{
    const SplitCase& k = GetParam();
    QString uid;
    ASSERT_TRUE(onRender([&] {
        OrvAudioTrackSlice* s = listedSlice(2.0, k.audioStart);
        uid = s->getUid();
        ASSERT_NE(placeSoundFrame(s, idB, k.at), nullptr);
    }));
    ASSERT_EQ(layout(idB), (Layout{{k.at, 24}}));
    const size_t steps = undoSteps();
    view->animSeparateSoundFrame(idB, k.at, k.splitFrame);
    ASSERT_TRUE(settle());
    EXPECT_EQ(layout(idB), k.after);
    const std::vector<SliceState> now = slices();
    ASSERT_EQ(now.size(), k.times.size());
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_NEAR(now[i].start, k.times[i][0], 1e-9) << i;
        EXPECT_NEAR(now[i].audioStart, k.times[i][1], 1e-9) << i;
        EXPECT_NEAR(now[i].duration, k.times[i][2], 1e-9) << i;
    }
    EXPECT_EQ(now[0].uid, uid);
    EXPECT_EQ(undoSteps(), steps + (k.times.size() > 1 ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSplit,
    ::testing::Values(SplitCase{"MiddleOfFramesZeroTo23", 0, 0.0, 12, {{0, 12}, {12, 12}},
                                {{0.0, 0.0, 1.0}, {1.0, 1.0, 1.0}}},
                      SplitCase{"AtTheFirstFrame", 0, 0.0, 0, {{0, 24}}, {{0.0, 0.0, 2.0}}},
                      SplitCase{"PastTheLastFrame", 0, 0.0, 24, {{0, 24}}, {{0.0, 0.0, 2.0}}},
                      SplitCase{"FrameLaterInTheTrackWithAnAudioOffset", 6, 0.25, 9, {{6, 3}, {9, 21}},
                                {{0.5, 0.25, 0.25}, {0.75, 0.5, 1.75}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(SoundFrameTest, UndoAndRedoOfASplitGiveBothFramesAndSlicesBack)
{
    QString uid;
    ASSERT_TRUE(onRender([&] {
        OrvAudioTrackSlice* s = listedSlice(2.0);
        uid = s->getUid();
        ASSERT_NE(placeSoundFrame(s, idB, 0), nullptr);
    }));
    const std::vector<SliceState> whole = slices();
    view->animSeparateSoundFrame(idB, 0, 12);
    ASSERT_TRUE(settle());
    const Layout split{{0, 12}, {12, 12}};
    ASSERT_EQ(layout(idB), split);
    const std::vector<SliceState> halves = slices();
    ASSERT_EQ(halves.size(), 2u);

    step(true);
    ASSERT_TRUE(reaches(idB, {{0, 24}}, whole)) << "undo";
    step(false);
    ASSERT_TRUE(reaches(idB, split, halves)) << "redo";
    step(true);
    ASSERT_TRUE(reaches(idB, {{0, 24}}, whole)) << "undo again";
}

// --- Copying and deleting sound frames through the frame slots ---

TEST_F(SoundFrameTest, CopiedAndDeletedSoundFramesUndoAndRedoWithTheirSlices)
{
    ASSERT_TRUE(onRender([&] { ASSERT_NE(placeSoundFrame(listedSlice(1.0), idB, 0), nullptr); }));
    const Layout one{{0, 12}};
    const std::vector<SliceState> original = slices();
    ASSERT_EQ(layout(idB), one);

    OrvAnimFrame f;
    f.trackId = idB;
    f.startFrame = 0;
    QList<OrvAnimFrame> sel{f};
    view->animCopyAndPasteFrame(sel, idB, 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slices().size() == 2; }, kWaitMs));
    const Layout two = layout(idB);
    ASSERT_EQ(two.size(), 2);
    const std::vector<SliceState> copied = slices();
    EXPECT_NE(copied[1].uid, copied[0].uid);

    step(true);
    ASSERT_TRUE(reaches(idB, one, original)) << "undo copy";
    step(false);
    ASSERT_TRUE(reaches(idB, two, copied)) << "redo copy";

    view->animDeleteFrame(sel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slices().size() == 1; }, kWaitMs));
    const Layout rest = layout(idB);
    const std::vector<SliceState> left = slices();
    EXPECT_EQ(left[0].uid, copied[1].uid);
    step(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layout(idB) == two && slices().size() == 2; }, kWaitMs))
        << "undo delete";
    step(false);
    ASSERT_TRUE(reaches(idB, rest, left)) << "redo delete";
}

// --- Volume ---

TEST_F(SoundFrameTest, AVolumeChangeIsOneStepThatUndoesAndRedoesAndTheStoredListFollows)
{
    ASSERT_TRUE(onRender([&] { ASSERT_NE(placeSoundFrame(listedSlice(1.0), idB, 0), nullptr); }));
    ASSERT_TRUE(settle());
    QString dataPath;
    ASSERT_TRUE(onRender([&] {
        ASSERT_NE(ctx()->animAudioActions, nullptr);
        dataPath = ctx()->animAudioActions->audioDataFilePath();
    }));
    ASSERT_FALSE(dataPath.isEmpty());
    // The volumes the draft's audio.dat holds.
    auto stored = [&] {
        std::vector<double> out;
        AudioData data;
        QFile file(dataPath);
        if (file.open(QIODevice::ReadOnly) && data.ParseFromString(file.readAll().toStdString())) {
            for (const AudioTrackSliceModel& m : data.audiotracksliceinfos())
                out.push_back(m.volume());
        }
        return out;
    };
    auto volume = [&] { return view->animGetSoundFrameVolume(idB, 0); };
    auto reachesVolume = [&](float v) {
        return QTest::qWaitFor([&] { return volume() == v && stored() == std::vector<double>{double(v)}; }, kWaitMs);
    };
    ASSERT_TRUE(reachesVolume(1.0f));
    const size_t steps = undoSteps();

    // The volume it has already is no edit.
    view->animSetSoundFrameVolume(idB, 0, 1.0f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), steps);

    view->animSetSoundFrameVolume(idB, 0, 0.25f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(reachesVolume(0.25f)) << volume();

    step(true);
    ASSERT_TRUE(reachesVolume(1.0f)) << "undo: " << volume();
    step(false);
    ASSERT_TRUE(reachesVolume(0.25f)) << "redo: " << volume();
    step(true);
    ASSERT_TRUE(reachesVolume(1.0f)) << "undo again: " << volume();
    // Undo touched the volume only.
    EXPECT_EQ(layout(idB), (Layout{{0, 12}}));
    EXPECT_EQ(slices().size(), 1u);
}

// --- Importing an audio file ---

class SoundImportTest : public SoundFrameTest {
protected:
    // A tone made by the ffmpeg command line.
    QString tone(const QString& name, double seconds)
    {
        const QString path = files.filePath(name);
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                 QStringLiteral("-ac"), QStringLiteral("2"), path});
        EXPECT_TRUE(p.waitForFinished(kWaitMs));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return path;
    }
    bool imported(const QString& path, int ok, const QString& message)
    {
        const QString line = QStringLiteral("imported:%1:%2:%3").arg(path).arg(ok).arg(message);
        return QTest::qWaitFor([&] { return hostCb.calls().contains(line); }, kWaitMs);
    }
    QString audiosDir() const { return draft->getFilePath(QStringLiteral("audios")); }
    QTemporaryDir files;
};

TEST_F(SoundImportTest, AnImportedFileBecomesASoundFrameAfterTheActiveFrameWithAStoredInvertedCopy)
{
    const QString path = tone(QStringLiteral("tone.wav"), 2.0);
    view->animAddSoundFrame(path);
    ASSERT_TRUE(imported(path, 1, QString())) << hostCb.calls().join('\n').toStdString();
    EXPECT_TRUE(hostCb.calls().contains("importing:" + path));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("toast:导入音频文件成功!"); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains(QStringLiteral("waiting:")); }, kWaitMs));
    // The active frame was frame 0 of track A.
    const Layout a = layout(idA);
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[1].first, 1);
    EXPECT_NEAR(a[1].second, 24, 1);
    const std::vector<SliceState> s = slices();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].duration, 2.0, 1.0 / kFps + 1e-6);

    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    for (char& b : bytes)
        b = char(~b);
    const QStringList stored = QDir(audiosDir()).entryList(QDir::Files);
    ASSERT_EQ(stored.size(), 1) << stored.join(',').toStdString();
    EXPECT_TRUE(stored[0].endsWith(QStringLiteral(".wav")));
    QFile copy(QDir(audiosDir()).filePath(stored[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == bytes);
}

// Undoing an import takes its sound frame away, and the frame the canvas
// shows then may be another: the host's layer list is sent again after the
// timeline has changed, not only before it.
TEST_F(SoundImportTest, UndoingAnImportRefreshesTheLayerListAfterTheTimelineChanged)
{
    const QString path = tone(QStringLiteral("undone.wav"), 1.0);
    view->animAddSoundFrame(path);
    ASSERT_TRUE(imported(path, 1, QString())) << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());
    hostCb.clear();
    step(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slices().empty(); }, kWaitMs));
    const auto listAfterTrack = [&] {
        const QStringList calls = hostCb.calls();
        qsizetype lastTrack = -1;
        qsizetype lastList = -1;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            if (calls[i].startsWith(QStringLiteral("track:")))
                lastTrack = i;
            else if (calls[i] == QStringLiteral("layers"))
                lastList = i;
        }
        return lastTrack >= 0 && lastList > lastTrack;
    };
    EXPECT_TRUE(QTest::qWaitFor(listAfterTrack, kWaitMs)) << hostCb.calls().join('\n').toStdString();
}

TEST_F(SoundImportTest, TheSameFileTwiceIsStoredOnceAndPlacedTwice)
{
    const QString path = tone(QStringLiteral("twice.wav"), 1.0);
    view->animAddSoundFrame(path);
    view->animAddSoundFrame(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.count("imported:" + path + ":1:") == 2; }, kWaitMs));
    EXPECT_EQ(slices().size(), 2u);
    EXPECT_EQ(QDir(audiosDir()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(layout(idA).size(), 3);
}

TEST_F(SoundImportTest, RefusedFilesAddNothing)
{
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const QString notAudio = files.filePath(QStringLiteral("text.wav"));
    {
        QFile f(notAudio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not audio at all");
    }
    // A WAV of wavBytes, under files.
    const auto wav = [&](const QString& name, quint32 rate, quint32 declaredBytes, int heldBytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(orv::test::wavBytes(rate, declaredBytes, heldBytes));
        return path;
    };
    // No sound is sampled once a second.
    const QString oneHertz = wav(QStringLiteral("onehertz.wav"), 1, 266, 266);
    // Three hours, said by the container: refused before it is decoded.
    const QString hours = files.filePath(QStringLiteral("hours.flac"));
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("anullsrc=r=8000:cl=mono"), QStringLiteral("-t"),
                                           QStringLiteral("10800"), QStringLiteral("-c:a"), QStringLiteral("flac"),
                                           hours});
        ASSERT_TRUE(p.waitForFinished(kWaitMs) && p.exitCode() == 0);
    }
    const Case cases[] = {
        {"missing file", files.filePath(QStringLiteral("missing.wav")), QStringLiteral("音频文件错误")},
        {"not audio", notAudio, QStringLiteral("音频文件错误")},
        {"too short", tone(QStringLiteral("short.wav"), 0.1), QStringLiteral("录音过短，请重试")},
        {"one hertz", oneHertz, QStringLiteral("音频文件错误")},
        {"two billion hertz", wav(QStringLiteral("fast.wav"), 2000000000u, 4000, 4000), QStringLiteral("音频文件错误")},
        // A damaged file, not a short recording.
        {"a header telling far more samples than the file holds",
         wav(QStringLiteral("cut.wav"), 44100, 0x7FFFFF00u, 4410), QStringLiteral("音频文件错误")},
        {"three hours", hours, QStringLiteral("录音过长，请重试")},
    };
    const Layout before = layout(idA);
    // The toast comes on its own way, after or before the import's end.
    QMap<QString, int> toasts;
    for (const Case& k : cases) {
        view->animAddSoundFrame(k.path);
        ASSERT_TRUE(imported(k.path, 0, k.message)) << k.name << "\n" << hostCb.calls().join('\n').toStdString();
        const int expected = ++toasts[k.message];
        EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.count("toast:" + k.message) == expected; }, kWaitMs))
            << k.name << "\n" << hostCb.calls().join('\n').toStdString();
    }
    // Each import's end takes its waiting text down again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hostCb.count(QStringLiteral("waiting:")) == int(std::size(cases)); },
                                kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(slices().empty());
    EXPECT_EQ(layout(idA), before);
    EXPECT_TRUE(QDir(audiosDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(SoundImportTest, CopiesWithoutWavesTakeTheWavesTheViewDecodedForTheirFile)
{
    const QString path = tone(QStringLiteral("waves.wav"), 1.0);
    view->animAddSoundFrame(path);
    ASSERT_TRUE(imported(path, 1, QString())) << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());
    QString fileName;
    QList<IOrvAudioWave*> cached;
    ASSERT_TRUE(onRender([&] {
        std::lock_guard<std::recursive_mutex> lock(ctx()->audioMutex);
        ASSERT_EQ(ctx()->audioSlices.size(), 1);
        fileName = ctx()->audioSlices.first()->getAudioFileName();
        cached = ctx()->sliceWaves.value(fileName);
    }));
    ASSERT_FALSE(cached.isEmpty()) << "the decode filled the view's wave cache";

    ASSERT_TRUE(onRender([&] {
        // A slice rebuilt from a record carries no waves; its copy takes the cache's.
        OrvAudioTrackSlice* bare = OrvAudioTrackSlice::create(7, 0.0, 1.0, fileName, 0.0f, QString());
        ASSERT_TRUE(bare->getWaves().isEmpty());
        OrvAudioTrackSlice* copy = new OrvAudioTrackSlice(*bare);
        EXPECT_EQ(copy->getWaves(), cached);
        // Waves of its own are kept.
        RecordAudio::Wave* own = RecordAudio::Wave::create(ctx(), 0.0, 0.5, {0.25f});
        bare->getWaves() = {own};
        OrvAudioTrackSlice* second = new OrvAudioTrackSlice(*bare);
        EXPECT_EQ(second->getWaves(), QList<IOrvAudioWave*>{own});
        // A file never decoded gives none.
        OrvAudioTrackSlice* other =
            OrvAudioTrackSlice::create(8, 0.0, 1.0, QStringLiteral("never.wav"), 0.0f, QString());
        // Slices are owned by the context's registry, never by the stack.
        EXPECT_TRUE((new OrvAudioTrackSlice(*other))->getWaves().isEmpty());
    }));

    // An undone delete gives the slice back with its waves.
    OrvAnimFrame f;
    f.trackId = idA;
    f.startFrame = layout(idA).last().first;
    QList<OrvAnimFrame> sel{f};
    view->animDeleteFrame(sel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slices().empty(); }, kWaitMs));
    step(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slices().size() == 1; }, kWaitMs));
    ASSERT_TRUE(onRender([&] {
        std::lock_guard<std::recursive_mutex> lock(ctx()->audioMutex);
        ASSERT_EQ(ctx()->audioSlices.size(), 1);
        EXPECT_EQ(ctx()->audioSlices.first()->getWaves(), cached);
    }));
}

// --- Recording ---

// A tone played into the private sound server's sink is what its default
// input hears: recorded through the view with the host's callback record,
// whose finish hands the stored file to the sound frame import.
class SoundRecordTest : public SoundImportTest {
protected:
    void SetUp() override
    {
        orv::test::PulseServer& server = orv::test::PulseServer::instance();
        ASSERT_TRUE(server.started()) << server.error().toStdString() << server.log().toStdString();
        SoundImportTest::SetUp();
    }
    void TearDown() override
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(kWaitMs);
        }
        SoundImportTest::TearDown();
    }
    // Loudest sample between two times of a file's sound, in dB.
    static double peakBetween(const QString& path, double from, double to)
    {
        const orv::test::video::ToolRun run = orv::test::video::runTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-i"), path, QStringLiteral("-vn"),
             QStringLiteral("-af"),
             QStringLiteral("atrim=start=%1:end=%2,volumedetect").arg(from).arg(to), QStringLiteral("-f"),
             QStringLiteral("null"), QStringLiteral("-")});
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+) dB")).match(QString::fromUtf8(run.err));
        return m.hasMatch() ? m.captured(1).toDouble() : -1000;
    }
    QProcess player;
};

TEST_F(SoundRecordTest, ARecordingBecomesASoundFrameAtTheHeadThatUndoesIsStoredAndIsHeardInTheVideo)
{
    paint->animSetActiveFrame(idB, 3);
    ASSERT_TRUE(settle());
    player.start(QStringLiteral("paplay"), {tone(QStringLiteral("loud.wav"), 30.0)});
    ASSERT_TRUE(player.waitForStarted(kWaitMs));

    // The clip runs from the press: the tone lies in it from when the input
    // first heard it, after the device's start-up.
    std::atomic<double> heard{0};
    std::atomic<double> toneAt{-1};
    QString finishedPath;
    double finishedSeconds = 0;
    OrvAudioRecordCallback record;
    record.onWave = [&](IOrvAudioWave* wave, float maxPeak, float seconds) {
        if (toneAt.load() < 0 && maxPeak > 0.02f)
            toneAt = wave->getStartSec();
        heard = seconds;
    };
    record.onFinish = [&](double seconds, QString path) {
        finishedSeconds = seconds;
        finishedPath = path;
        view->animAddSoundFrame(path);
    };
    view->setAudioRecordCallback(&record);
    const size_t steps = undoSteps();
    view->startRecordAudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toneAt.load() >= 0 && heard.load() > toneAt.load() + 1.5; }, kWaitMs))
        << heard.load() << " s heard, the tone from " << toneAt.load();
    view->stopRecordAudio();
    player.kill();
    player.waitForFinished(kWaitMs);
    ASSERT_FALSE(finishedPath.isEmpty()) << "the recording was not finished";
    ASSERT_TRUE(imported(finishedPath, 1, QString())) << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());

    // A clip of the recording's length from the head on, the file kept as
    // the recorder stored it, and one undo step.
    const int frames = int(std::lround(finishedSeconds * kFps));
    const Layout b = layout(idB);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].first, 3);
    EXPECT_NEAR(b[0].second, frames, 1);
    const QString name = QFileInfo(finishedPath).fileName();
    EXPECT_EQ(QDir(audiosDir()).entryList(QDir::Files), QStringList{name});
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(glView->modified.load());
    QString dataPath;
    ASSERT_TRUE(onRender([&] { dataPath = ctx()->animAudioActions->audioDataFilePath(); }));
    const auto storedNames = [&] {
        QStringList out;
        AudioData data;
        QFile file(dataPath);
        if (file.open(QIODevice::ReadOnly) && data.ParseFromString(file.readAll().toStdString())) {
            for (const AudioTrackSliceModel& m : data.audiotracksliceinfos())
                out << QString::fromStdString(m.audiofilename());
        }
        return out;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedNames() == QStringList{name}; }, kWaitMs)) << storedNames().join(',').toStdString();

    // The video starts the sound where the clip starts: silence before
    // frame 3, the tone where the recording heard it.
    const QString video = files.filePath(QStringLiteral("recorded.mp4"));
    hostCb.clear();
    ExportParams p;
    p.format = QStringLiteral("MP4");
    p.path = video;
    paint->exportAs(p);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(video) && !view->mExporting.load(); }, kWaitMs));
    const QList<orv::test::video::ProbedStream> streams = orv::test::video::probeStreams(video);
    EXPECT_EQ(orv::test::video::streamOf(streams, QStringLiteral("audio")).codec, QStringLiteral("aac"));
    EXPECT_LT(peakBetween(video, 0.0, 3.0 / kFps - 0.05), -50.0);
    EXPECT_GT(peakBetween(video, 3.0 / kFps + toneAt.load() + 0.2, 3.0 / kFps + toneAt.load() + 1.0), -30.0);

    step(true);
    EXPECT_TRUE(reaches(idB, Layout{}, {}));
}

// --- Playback ---

// A one-second tone as a sound frame at frames 1 to 12 of track A, and a
// private sound server as the output.
class SoundPlayTest : public SoundImportTest {
protected:
    void SetUp() override
    {
        orv::test::PulseServer& server = orv::test::PulseServer::instance();
        ASSERT_TRUE(server.started()) << server.error().toStdString() << server.log().toStdString();
        SoundImportTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString path = tone(QStringLiteral("play.wav"), 1.0);
        view->animAddSoundFrame(path);
        ASSERT_TRUE(imported(path, 1, QString())) << hostCb.calls().join('\n').toStdString();
        ASSERT_TRUE(settle());
        hostCb.clear();
        hostCb.clearPlays();
    }
    bool tasksEnded()
    {
        return QTest::qWaitFor([&] { return view->playLock.count() == 0; }, kWaitMs);
    }
    bool playing()
    {
        bool on = false;
        EXPECT_TRUE(onRender([&] { on = timeline()->playing; }));
        return on;
    }
};

TEST_F(SoundPlayTest, APlayOnceReportsTheFramesOfTheSoundsTimeAndStopsAtTheEnd)
{
    hostCb.playCount = 1;
    const float end = 13.0f / kFps;
    view->animStartPlay(0.0f, end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("playStop"); }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(tasksEnded());
    EXPECT_EQ(hostCb.count("playStart"), 1);
    EXPECT_FALSE(playing());
    const auto plays = hostCb.plays();
    ASSERT_GE(plays.size(), 5u);
    float last = -1.0f;
    for (const auto& p : plays) {
        EXPECT_GE(p.t, last);
        last = p.t;
        const int expected = std::clamp(int(std::trunc(float(kFps) * p.t)), 0, 12);
        EXPECT_EQ(p.frame, expected) << "at " << p.t;
    }
    EXPECT_GE(plays.back().t, 1.0f);
    EXPECT_EQ(plays.back().frame, 12);
}

// A playback lasts as long as its sound by the clock, whatever each turn
// cost: the range's 13 frames at 12 a second take their 1.08 s.
TEST_F(SoundPlayTest, APlaybackTakesTheLengthOfItsSoundByTheClock)
{
    orv::test::FakePlaybackClock clock;
    hostCb.playCount = 1;
    const float end = 13.0f / kFps;
    view->animStartPlay(0.0f, end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("playStop"); }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(tasksEnded());
    // Within one mixed block (40.6 ms) of the range.
    EXPECT_NEAR(clock.elapsedSeconds(), double(end), 0.045);
}

// With sound the playback keeps to what its output has played, not to the
// clock: an output a fifth slower than the clock stretches the range's
// 1.08 s to 1.35 s, and the frames reported follow what is heard.
TEST_F(SoundPlayTest, APlaybackWithSoundFollowsWhatItsOutputHasPlayed)
{
    orv::test::FakePlaybackClock clock;
    clock.setSound([](double since) { return 0.8 * since; });
    hostCb.playCount = 1;
    const float end = 13.0f / kFps;
    view->animStartPlay(0.0f, end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("playStop"); }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(tasksEnded());
    EXPECT_NEAR(clock.elapsedSeconds(), double(end) / 0.8, 0.06);
    const std::vector<orv::test::FakePlaybackClock::Reading> readings = clock.soundReadings();
    ASSERT_FALSE(readings.empty()) << "the output's position was never asked";
    EXPECT_NEAR(readings.back().played, double(end), 0.045);
}

TEST_F(SoundPlayTest, StopEndsALoopingPlaybackAndNothingIsReportedAfterIt)
{
    hostCb.playCount = 0;
    view->animStartPlay(0.0f, 1.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.plays().size() >= 3; }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    view->animStopPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.calls().contains("playStop"); }, kWaitMs));
    ASSERT_TRUE(tasksEnded());
    EXPECT_FALSE(playing());
    ASSERT_TRUE(settle());
    const size_t reported = hostCb.plays().size();
    ASSERT_TRUE(settle());
    EXPECT_EQ(hostCb.plays().size(), reported);
}

TEST_F(SoundPlayTest, ASecondStartWithoutAStopDoesNothing)
{
    hostCb.playCount = 0;
    view->animStartPlay(0.0f, 1.0f);
    view->animStartPlay(0.0f, 1.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCb.plays().size() >= 2; }, kWaitMs))
        << hostCb.calls().join('\n').toStdString();
    ASSERT_TRUE(settle());
    EXPECT_EQ(hostCb.count("playStart"), 1);
    EXPECT_EQ(view->playLock.count(), 1);
    view->animStopPlay();
    ASSERT_TRUE(tasksEnded());
}

} // namespace
} // namespace anim_sound_test
