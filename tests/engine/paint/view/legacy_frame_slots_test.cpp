// The frame-list slots of the view as the host drives them: the change sets
// its listener receives (a snapshot on registration, one set per edit),
// the getters and setters, the selection, the light table and playback of
// the frames paced by the sound output.
#include "../../audio/fake_playback_clock.h"
#include "../frames/frames_fake_model_test.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "LayerOrGroupItem.h"
#include "OrvAudioCallbacks.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PulseServer.h"
#include "paint_interface_draft.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

namespace legacy_frame_slots_test {
namespace {

constexpr int kWaitMs = 60000;

// What the main program hears: change sets and the older listener's calls.
struct Heard {
    QMutex mutex;
    std::vector<OrvLegacyFrameChangeSet> sets;
    std::vector<OrvPaint*> senders;
    QStringList calls;
    QList<float> playTimes;

    std::vector<OrvLegacyFrameChangeSet> takeSets()
    {
        QMutexLocker lock(&mutex);
        return sets;
    }
    QStringList takeCalls()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
    QList<float> times()
    {
        QMutexLocker lock(&mutex);
        return playTimes;
    }
};

OrvLegacyFrameEventCallbackV2 listenerInto(std::shared_ptr<Heard> heard, int version = 2)
{
    OrvLegacyFrameEventCallbackV2 cb;
    cb.version = version;
    cb.onChangeSet = [heard](OrvPaint* sender, const OrvLegacyFrameChangeSet& set) {
        QMutexLocker lock(&heard->mutex);
        heard->sets.push_back(set);
        heard->senders.push_back(sender);
    };
    return cb;
}

class FramesHost : public orv::test::ToastHost {
public:
    int gifPreviewCount() override { return previewCount.load(); }
    float touguangtaiOpacity() override { return 0.25f; }
    std::atomic<int> previewCount{1};
};

class LegacyFrameSlotsTest : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&host));
        orv::test::InterfaceDraft d{"legacy-frame-slots", "legacyframeslots", 32, 24, {"l1", "l2"}};
        d.draft = &draft;
        openInterfaceDraft(d);
        view = static_cast<OrvPaintView*>(paint);
        ASSERT_TRUE(view->isReady());
        model = std::make_shared<orv::test::FakeFrameModel>(std::initializer_list<int>{1, 2, 3});
        model->show(1, "l1", true);
        model->show(2, "l2", true);
        model->show(3, "l1", true);
        model->show(3, "l2", true);
        install(model);
    }
    void TearDown() override
    {
        if (view) {
            paint->stopPlayGif();
            EXPECT_TRUE(QTest::qWaitFor([&] { return view->playLock.count() == 0; }, kWaitMs));
            OrvLegacyFrameEventCallbackV2* none = nullptr;
            view->setLegacyFrameEventCallbackV2(none);
            paint->setLegacyFrameEventCallback(nullptr);
        }
        PaintDraftTest::TearDown();
    }
    void install(std::shared_ptr<orv::test::FakeFrameModel> m)
    {
        ASSERT_TRUE(onRender([this, m] {
            glView->installLegacyFrameModel(m);
            glView->gifFramesProvider = [m]() -> const GifAllFrameData* { return m ? &m->data : nullptr; };
        }));
    }
    // Registers the change-set listener as the main program does: by the
    // exported function.
    bool listen(OrvLegacyFrameEventCallbackV2& cb) { return orvSetLegacyFrameEventCallbackV2(paint, &cb); }
    QList<int> ids()
    {
        QList<int> out;
        for (const GifFrameData& f : model->data.datas())
            out << f.id();
        return out;
    }
    size_t recordCount()
    {
        size_t n = 0;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            n = lists ? lists->all.size() : 0;
        }));
        return n;
    }
    std::string newestRecord()
    {
        std::string name;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(0);
            if (lists && !lists->all.empty())
                name = orv::test::recordName(lists->all.back());
        }));
        return name;
    }
    bool itemVisible(const char* id)
    {
        bool on = false;
        EXPECT_TRUE(onRender([&] { on = orv::test::byId(*glView, id)->isVisible(); }));
        return on;
    }

    FramesHost host;
    DraftEntity draft;
    OrvPaintView* view = nullptr;
    std::shared_ptr<orv::test::FakeFrameModel> model;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
};

} // namespace

// Registration sends the whole list once, as insertions in list order with
// each frame's object and thumbnail revision, at the model's revision.
TEST_F(LegacyFrameSlotsTest, RegistrationSendsOneSnapshotOfTheList)
{
    model->rev = 7;
    model->thumbs[2] = 5;
    model->data.set_coverpos(2);
    model->setSelFrameId(2);
    OrvLegacyFrameEventCallbackV2 cb = listenerInto(heard);
    ASSERT_TRUE(listen(cb));
    ASSERT_TRUE(settle());
    const auto sets = heard->takeSets();
    ASSERT_EQ(sets.size(), 1u);
    const OrvLegacyFrameChangeSet& s = sets[0];
    EXPECT_EQ(s.version, 2);
    EXPECT_TRUE(s.snapshot);
    EXPECT_EQ(s.baseRevision, 7u);
    EXPECT_EQ(s.revision, 7u);
    EXPECT_EQ(s.selectedFrameId, 2);
    EXPECT_EQ(s.coverFrameIndex, 2);
    ASSERT_EQ(s.changes.size(), 3);
    const int expectedIds[] = {1, 2, 3};
    const int64_t expectedThumbs[] = {1, 5, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const OrvLegacyFrameChange& c = s.changes[i];
        EXPECT_EQ(c.type, 0);
        EXPECT_EQ(c.frameId, expectedIds[i]);
        EXPECT_EQ(c.fromIndex, -1);
        EXPECT_EQ(c.toIndex, i);
        EXPECT_EQ(c.thumbRevision, expectedThumbs[i]);
        ASSERT_NE(c.frame, nullptr);
        EXPECT_EQ(c.frame, model->objectOf(expectedIds[i]));
        EXPECT_EQ(c.frame->getFrameId(), expectedIds[i]);
    }
    EXPECT_EQ(heard->senders[0], paint);
}

// Records the engine cannot serve are refused, and an earlier registration
// goes with them: nothing arrives afterwards.
TEST_F(LegacyFrameSlotsTest, RefusedRegistrationsClearTheListenerAndSendNothing)
{
    struct Case {
        const char* name;
        int version;
        bool withFunction;
        bool otherView;
    };
    const Case cases[] = {
        {"version1", 1, true, false},
        {"version3", 3, true, false},
        {"noFunction", 2, false, false},
        {"notTheCurrentView", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto earlier = std::make_shared<Heard>();
        OrvLegacyFrameEventCallbackV2 first = listenerInto(earlier);
        ASSERT_TRUE(listen(first));
        ASSERT_TRUE(settle());
        ASSERT_EQ(earlier->takeSets().size(), 1u);

        auto refused = std::make_shared<Heard>();
        OrvLegacyFrameEventCallbackV2 cb = listenerInto(refused, c.version);
        if (!c.withFunction)
            cb.onChangeSet = nullptr;
        OrvPaint* target = c.otherView ? reinterpret_cast<OrvPaint*>(&cb) : paint;
        EXPECT_FALSE(orvSetLegacyFrameEventCallbackV2(target, &cb));
        paint->addNewFrame();
        ASSERT_TRUE(settle());
        EXPECT_TRUE(refused->takeSets().empty());
        // Another view's call leaves this view's listener as it was.
        EXPECT_EQ(earlier->takeSets().size(), c.otherView ? 2u : 1u);
    }
}

// Of two registrations in a row only the second hears the snapshot, even
// when both jobs wait together; a view without a frame list accepts the
// listener but has nothing to send.
TEST_F(LegacyFrameSlotsTest, OnlyTheLastRegistrationGetsTheSnapshot)
{
    auto first = std::make_shared<Heard>();
    auto second = std::make_shared<Heard>();
    OrvLegacyFrameEventCallbackV2 a = listenerInto(first);
    OrvLegacyFrameEventCallbackV2 b = listenerInto(second);
    {
        // The render thread waits while both register.
        auto open = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        glView->queueEvent([open, entered] {
            entered->release();
            open->acquire();
        }, QStringLiteral("gate"), false);
        ASSERT_TRUE(entered->tryAcquire(1, kWaitMs));
        EXPECT_TRUE(listen(a));
        EXPECT_TRUE(listen(b));
        open->release();
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(first->takeSets().empty());
    ASSERT_EQ(second->takeSets().size(), 1u);

    install(nullptr);
    auto without = std::make_shared<Heard>();
    OrvLegacyFrameEventCallbackV2 c = listenerInto(without);
    EXPECT_TRUE(listen(c));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(without->takeSets().empty());
}

// Each edit slot sends one set of one change based on the revision before
// it; a move onto itself and a delete of an id that cannot be a frame send
// and record nothing.
TEST_F(LegacyFrameSlotsTest, EditSlotsSendOneChangeEachAtTheNextRevision)
{
    OrvLegacyFrameEventCallbackV2 cb = listenerInto(heard);
    ASSERT_TRUE(listen(cb));
    ASSERT_TRUE(settle());
    size_t seen = heard->takeSets().size();
    ASSERT_EQ(seen, 1u);

    struct Case {
        const char* name;
        std::function<void()> edit;
        int type; // -1: nothing is sent
        int frameId, fromIndex, toIndex;
        QList<int> after;
        const char* record;
    };
    const Case cases[] = {
        {"add", [&] { paint->addNewFrame(); }, 0, 4, -1, 1, {1, 4, 2, 3}, "AddFrameAction"},
        {"move", [&] { paint->moveFrame(0, 2); }, 2, 1, 0, 2, {4, 2, 1, 3}, "ReorderFrameAction"},
        {"delete", [&] { paint->deleteFrame(2); }, 1, 2, 1, -1, {4, 1, 3}, "DeleteFrameAction"},
        {"moveOntoItself", [&] { paint->moveFrame(1, 1); }, -1, 0, 0, 0, {4, 1, 3}, nullptr},
        {"deleteIdZero", [&] { paint->deleteFrame(0); }, -1, 0, 0, 0, {4, 1, 3}, nullptr},
        {"deleteMissing", [&] { paint->deleteFrame(99); }, -1, 0, 0, 0, {4, 1, 3}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t records = recordCount();
        c.edit();
        ASSERT_TRUE(settle());
        EXPECT_EQ(ids(), c.after);
        const auto sets = heard->takeSets();
        if (c.type < 0) {
            EXPECT_EQ(sets.size(), seen);
            EXPECT_EQ(recordCount(), records);
            continue;
        }
        ASSERT_EQ(sets.size(), seen + 1);
        seen = sets.size();
        const OrvLegacyFrameChangeSet& s = sets.back();
        EXPECT_FALSE(s.snapshot);
        EXPECT_EQ(s.revision, model->rev);
        EXPECT_EQ(s.baseRevision, s.revision - 1);
        ASSERT_EQ(s.changes.size(), 1);
        EXPECT_EQ(s.changes[0].type, c.type);
        EXPECT_EQ(s.changes[0].frameId, c.frameId);
        EXPECT_EQ(s.changes[0].fromIndex, c.fromIndex);
        EXPECT_EQ(s.changes[0].toIndex, c.toIndex);
        EXPECT_EQ(s.changes[0].frame, c.type == 0 ? model->objectOf(c.frameId) : nullptr);
        EXPECT_EQ(recordCount(), records + 1);
        EXPECT_EQ(newestRecord(), c.record);
    }
}

// The getters read the frame list at once; the setters change what they
// read; the list comes in order with the engine's frame objects.
TEST_F(LegacyFrameSlotsTest, GettersAndSettersOfTheList)
{
    EXPECT_EQ(paint->getFrameRate(), 10);
    // The rate is kept with the draft: a new one marks it changed.
    glView->modified = false;
    paint->setFrameRate(10);
    EXPECT_FALSE(glView->modified.load());
    paint->setFrameRate(24);
    EXPECT_EQ(paint->getFrameRate(), 24);
    EXPECT_TRUE(glView->modified.load());
    EXPECT_EQ(paint->getSelectedFrameId(), 1);
    EXPECT_EQ(paint->getCoverFrameIndex(), 0);
    paint->setCoverFrameIndex(2);
    EXPECT_EQ(paint->getCoverFrameIndex(), 2);

    std::atomic<bool> answered{false};
    QList<IOrvFrame*> frames;
    paint->getFrames([&](const QList<IOrvFrame*>& list) {
        frames = list;
        answered = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i]->getFrameId(), i + 1);

    model->playing = true;
    EXPECT_TRUE(paint->isPlayingGif());
    model->playing = false;
    EXPECT_FALSE(paint->isPlayingGif());

    // Without a frame list: nothing to list and the defaults.
    install(nullptr);
    answered = false;
    frames = {nullptr};
    paint->getFrames([&](const QList<IOrvFrame*>& list) {
        frames = list;
        answered = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_EQ(paint->getFrameRate(), 0);
    EXPECT_EQ(paint->getSelectedFrameId(), 0);
    EXPECT_EQ(paint->getCoverFrameIndex(), 0);
    EXPECT_FALSE(paint->isPlayingGif());
}

// Choosing a frame answers its id at once and then shows its layers; the
// chosen frame again, or an object that is not one of this list's frames,
// changes nothing.
TEST_F(LegacyFrameSlotsTest, ChangeActiveFrameSelectsAndShowsTheFrame)
{
    ASSERT_TRUE(onRender([&] {
        GifFrameData first;
        ASSERT_TRUE(model->frameById(1, first));
        glView->applyFrameVisibility(first, false);
    }));
    EXPECT_TRUE(itemVisible("l1"));
    EXPECT_FALSE(itemVisible("l2"));

    paint->changeActiveFrame(model->objectOf(2));
    EXPECT_EQ(paint->getSelectedFrameId(), 2);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(itemVisible("l1"));
    EXPECT_TRUE(itemVisible("l2"));
    EXPECT_EQ(model->selectedChanges, QList<int>{2});

    paint->changeActiveFrame(model->objectOf(2));
    paint->changeActiveFrame(model->objectOf(42)); // not in the list
    paint->changeActiveFrame(nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(paint->getSelectedFrameId(), 2);
    EXPECT_EQ(model->selectedChanges, QList<int>{2});
}

// Opening video-making mode on a draft without frames makes the first frame
// and makes it the cover; the mode is stored in the draft's record.
TEST_F(LegacyFrameSlotsTest, OpeningVideoMakingMakesTheFirstFrame)
{
    auto empty = std::make_shared<orv::test::FakeFrameModel>();
    empty->data.set_coverpos(-1);
    install(empty);
    EXPECT_FALSE(paint->isMakeVideoOpened());
    paint->setMakeVideoOpened(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(paint->isMakeVideoOpened());
    EXPECT_EQ(empty->frameCount(), 1);
    EXPECT_EQ(empty->coverPos(), 0);
    {
        std::lock_guard<std::mutex> lock(draft.infoMutex);
        EXPECT_TRUE(draft.autoDrawData.gifmakeopen());
    }
    // Again with the same value: no second frame.
    paint->setMakeVideoOpened(true);
    paint->setMakeVideoOpened(false);
    paint->setMakeVideoOpened(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(empty->frameCount(), 1);
}

// The light table's switch and opacity are stored in the draft and each
// change is one recorded step; the same opacity again records nothing, and
// a stored opacity of 0 answers the host's default.
TEST_F(LegacyFrameSlotsTest, LightTableStateAndOpacity)
{
    EXPECT_FALSE(paint->getTouguangtaiState());
    EXPECT_FLOAT_EQ(paint->getTouguangtaiOpacity(), 0.25f);

    size_t records = recordCount();
    paint->setTouguangtaiState(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(paint->getTouguangtaiState());
    EXPECT_EQ(recordCount(), records + 1);
    EXPECT_EQ(newestRecord(), "SwitchTouguangtaiAction");

    records = recordCount();
    paint->setTouguangtaiOpacity(0.6f);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(paint->getTouguangtaiOpacity(), 0.6f);
    EXPECT_EQ(recordCount(), records + 1);
    EXPECT_EQ(newestRecord(), "ChangeTouguangtaiOpacityAction");
    paint->setTouguangtaiOpacity(0.6f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(recordCount(), records + 1);
}

// A view that is not ready answers every getter's default and changes
// nothing; the older listener's null is taken even then.
TEST_F(LegacyFrameSlotsTest, NotReadyAnswersDefaults)
{
    ASSERT_TRUE(onRender([&] { glView->draftLoaded = false; }));
    ASSERT_FALSE(glView->isReady());
    EXPECT_FALSE(paint->isMakeVideoOpened());
    EXPECT_EQ(paint->getFrameRate(), 0);
    EXPECT_EQ(paint->getSelectedFrameId(), 0);
    EXPECT_EQ(paint->getCoverFrameIndex(), 0);
    EXPECT_FALSE(paint->getTouguangtaiState());
    EXPECT_FLOAT_EQ(paint->getTouguangtaiOpacity(), 0.25f);
    OrvLegacyFrameEventCallbackV2 cb = listenerInto(heard);
    EXPECT_FALSE(listen(cb));
    paint->addNewFrame();
    paint->setFrameRate(50);
    std::atomic<bool> answered{false};
    paint->getFrames([&](const QList<IOrvFrame*>&) { answered = true; });
    paint->startPlayGif(0, 1, 0.04, false);
    EXPECT_FALSE(model->playing.load());
    paint->setLegacyFrameEventCallback(nullptr);
    ASSERT_TRUE(onRender([&] { glView->draftLoaded = true; }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(answered.load());
    EXPECT_EQ(model->frameCount(), 3);
    EXPECT_EQ(model->frameRate(), 10);
}

// --- Playback ---

class LegacyFramePlayTest : public LegacyFrameSlotsTest {
protected:
    void SetUp() override
    {
        orv::test::PulseServer& server = orv::test::PulseServer::instance();
        ASSERT_TRUE(server.started()) << server.error().toStdString() << server.log().toStdString();
        LegacyFrameSlotsTest::SetUp();
        if (HasFatalFailure())
            return;
        listener.onPlay = [h = heard](float t) {
            QMutexLocker lock(&h->mutex);
            h->playTimes << t;
        };
        listener.onEndPlay = [h = heard] {
            QMutexLocker lock(&h->mutex);
            h->calls << QStringLiteral("end");
        };
        listener.onPreviewTimesUsedUp = [h = heard, this] {
            QMutexLocker lock(&h->mutex);
            h->calls << QStringLiteral("usedUp:%1").arg(model->playing.load());
        };
        paint->setLegacyFrameEventCallback(&listener);
    }
    bool tasksEnded()
    {
        return QTest::qWaitFor([&] { return view->playLock.count() == 0; }, kWaitMs);
    }
    // Passes seen in the reported times: each starts again from the start.
    int passes()
    {
        const QList<float> t = heard->times();
        int n = t.isEmpty() ? 0 : 1;
        for (int i = 1; i < t.size(); ++i)
            n += t[i] < t[i - 1];
        return n;
    }
    OrvLegacyFrameEventCallback listener;
};

// A preview count of 2 with the last frame selected plays three passes, then
// the end and the used-up preview, with playing over by then.
TEST_F(LegacyFramePlayTest, PreviewPassesThenEndAndUsedUp)
{
    struct Case {
        const char* name;
        int previewCount;
        int selected;
        int passes;
    };
    const Case cases[] = {{"lastSelected", 2, 3, 3}, {"firstSelected", 2, 1, 2}, {"once", 1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QMutexLocker lock(&heard->mutex);
            heard->playTimes.clear();
            heard->calls.clear();
        }
        host.previewCount = c.previewCount;
        model->setSelFrameId(c.selected);
        paint->startPlayGif(0.0, 0.15, 0.04, false);
        EXPECT_TRUE(paint->isPlayingGif());
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard->takeCalls().size() == 2; }, kWaitMs));
        ASSERT_TRUE(tasksEnded());
        EXPECT_EQ(heard->takeCalls(), (QStringList{"end", "usedUp:0"}));
        EXPECT_EQ(passes(), c.passes) << heard->times().size();
        EXPECT_FALSE(paint->isPlayingGif());
    }
}

// A pass lasts as long as its time by the clock, whatever each turn cost:
// a second of frames takes a second, not 40 ms for each 40.6 ms block.
TEST_F(LegacyFramePlayTest, APassTakesItsTimeByTheClock)
{
    orv::test::FakePlaybackClock clock;
    host.previewCount = 1;
    model->setSelFrameId(1);
    paint->startPlayGif(0.0, 1.0, 0.04, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard->takeCalls().size() == 2; }, kWaitMs));
    ASSERT_TRUE(tasksEnded());
    // Within one mixed block (40.6 ms) of the second.
    EXPECT_NEAR(clock.elapsedSeconds(), 1.0, 0.045);
}

// With a sound under the frames a pass keeps to what the output has played,
// not to the clock: an output a fifth slower stretches the second to 1.25 s.
TEST_F(LegacyFramePlayTest, APassWithSoundFollowsWhatItsOutputHasPlayed)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString tone = files.filePath(QStringLiteral("under.wav"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=2"), QStringLiteral("-ac"),
                  QStringLiteral("2"), tone});
    ASSERT_TRUE(ffmpeg.waitForFinished(kWaitMs) && ffmpeg.exitCode() == 0);
    std::atomic<int> added{0};
    OrvAudioImportCallback imports;
    imports.onAudioSliceAdded = [&added] { ++added; };
    view->setAudioSliceListener(&imports);
    view->addAudioSlice(0.0, tone);
    const bool imported = QTest::qWaitFor([&] { return added.load() == 1; }, kWaitMs);
    view->setAudioSliceListener(nullptr);
    ASSERT_TRUE(imported);
    ASSERT_TRUE(settle());

    orv::test::FakePlaybackClock clock;
    clock.setSound([](double since) { return 0.8 * since; });
    host.previewCount = 1;
    model->setSelFrameId(1);
    paint->startPlayGif(0.0, 1.0, 0.04, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard->takeCalls().size() == 2; }, kWaitMs));
    ASSERT_TRUE(tasksEnded());
    EXPECT_NEAR(clock.elapsedSeconds(), 1.0 / 0.8, 0.06);
    ASSERT_FALSE(clock.soundReadings().empty()) << "the output's position was never asked";
}

// A start while playing does nothing; a stop during a pass ends playback
// without an end report.
TEST_F(LegacyFramePlayTest, StopDuringAPassSendsNoEnd)
{
    host.previewCount = 0; // endless
    paint->startPlayGif(0.0, 0.2, 0.04, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard->times().isEmpty(); }, kWaitMs));
    const quint64 generation = view->gifPlayGeneration.load();
    paint->startPlayGif(0.0, 0.2, 0.04, false);
    EXPECT_EQ(view->gifPlayGeneration.load(), generation);
    paint->stopPlayGif();
    EXPECT_FALSE(paint->isPlayingGif());
    ASSERT_TRUE(tasksEnded());
    ASSERT_TRUE(settle());
    const int reported = int(heard->times().size());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard->takeCalls().isEmpty());
    EXPECT_EQ(int(heard->times().size()), reported);
}

} // namespace legacy_frame_slots_test
