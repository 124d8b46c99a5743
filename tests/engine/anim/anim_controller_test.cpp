// The timeline controller without a canvas: defaults, the active frame's
// clamp, timing and playback, lookups, registries, the timeline record and
// its round trip, the clipboard's stored cut content, and teardown. Tracks
// hold sound lists, which need no layer tree.
#include "AnimController.h"

#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "PaintContext.h"
#include "Track.h"
#include "gl_fixture.h"

#include <google/protobuf/util/message_differencer.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// A bare paint context needs a current GL context; no view, no layer tree.
class AnimControllerTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        context = std::make_unique<PaintContext>();
    }
    void TearDown() override
    {
        context->timeline = nullptr;
        controller.reset();
        context.reset();
    }

    // A controller the context knows as its timeline, as the view sets it up.
    AnimController* makeController()
    {
        controller = std::make_unique<AnimController>(context.get());
        context->timeline = controller.get();
        return controller.get();
    }

    SoundFrameContentList* sound(const QString& id, int size, double audioStart = 0)
    {
        auto* list = new SoundFrameContentList(context.get(), nullptr);
        list->id = id;
        list->size = size;
        list->audioSliceId = QStringLiteral("slice-") + id;
        list->audioStartTime = audioStart;
        return list;
    }

    // A listed track; each list at its frame.
    Track* addTrack(const QString& id, const QList<QPair<int, FrameContentList*>>& lists = {})
    {
        auto* track = new NormalTrack(context.get(), id);
        for (const auto& [frame, list] : lists)
            EXPECT_TRUE(track->insertFrameContentList(frame, list).ok) << id.toStdString();
        controller->tracks.append(track);
        controller->registerTrack(track);
        for (FrameContentList* list : track->getFrameContentLists())
            controller->registerFrameContentList(list);
        return track;
    }

    std::unique_ptr<PaintContext> context;
    std::unique_ptr<AnimController> controller;
};

TEST_F(AnimControllerTest, ANewControllerHasTheTimelineDefaults)
{
    AnimController* c = makeController();
    EXPECT_EQ(c->frameRate, 1);
    EXPECT_FLOAT_EQ(c->totalTimeSec, 6.0f);
    EXPECT_EQ(c->activeFrameIndex, INT_MAX);
    EXPECT_EQ(c->activeTrack, nullptr);
    EXPECT_EQ(c->maxTrackLastFrame, -1);
    EXPECT_TRUE(c->onionSkinEnable);
    EXPECT_EQ(c->onionSkinBeforeCount, 1);
    EXPECT_EQ(c->onionSkinAfterCount, 1);
    EXPECT_EQ(c->onionSkinBeforeColor, 0xff006cffu);
    EXPECT_EQ(c->onionSkinAfterColor, 0xffff0000u);
    EXPECT_FLOAT_EQ(c->onionSkinAlphaStart, 0.5f);
    EXPECT_FLOAT_EQ(c->onionSkinAlphaAdd, 0.2f);
    EXPECT_FALSE(c->onionSkinLoop);
    EXPECT_EQ(c->layersFrameCreateSize, 1);
    EXPECT_EQ(c->playIntervalStartTime, -1);
    EXPECT_EQ(c->playIntervalEndTime, -1);
    EXPECT_FALSE(c->enablePlayInterval);
    EXPECT_FALSE(c->playing);
    EXPECT_NE(c->frameRender, nullptr);
}

TEST_F(AnimControllerTest, ActivationClampsTheFrameToTheAnimationLength)
{
    struct Case {
        const char* name;
        int fps;
        float seconds;
        int frame;
        bool deadTrack;
        int expected;
    };
    const Case cases[] = {
        {"past the end", 12, 6.0f, 1000, false, 71},
        {"negative", 12, 6.0f, -5, false, 0},
        {"inside", 12, 6.0f, 30, false, 30},
        {"last frame", 12, 6.0f, 71, false, 71},
        {"dead track keeps the clamp", 12, 6.0f, 1000, true, 71},
        {"shorter than a frame", 1, 0.5f, 5, false, -1},
        {"shorter than a frame, at 0", 1, 0.5f, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AnimController* c = makeController();
        c->frameRate = k.fps;
        c->totalTimeSec = k.seconds;
        Track* track = addTrack(QStringLiteral("t"), {{0, sound(QStringLiteral("a"), 2)}});
        if (k.deadTrack) {
            delete track;
            EXPECT_FALSE(context->isTrackAlive(track));
        }
        c->setActiveTrackAndFrame(track, k.frame, false, false);
        EXPECT_EQ(c->activeFrameIndex, k.expected);
        EXPECT_EQ(c->activeTrack, k.deadTrack ? nullptr : track);
        EXPECT_EQ(c->getActiveTrackId(), k.deadTrack ? QString() : QStringLiteral("t"));
        context->timeline = nullptr;
        controller.reset();
    }
}

TEST_F(AnimControllerTest, RateAndLengthOfZeroKeepTheValuesAndStillReactivate)
{
    AnimController* c = makeController();
    c->setFrameRateAndLength(6.0f, 12);
    Track* track = addTrack(QStringLiteral("t"), {{0, sound(QStringLiteral("a"), 3)}});
    c->setActiveTrackAndFrame(track, 2, false, false);
    // A frame index past the end, as an edit of the length leaves it.
    c->activeFrameIndex = 500;
    c->setFrameRateAndLength(0.0f, 0);
    EXPECT_EQ(c->frameRate, 12);
    EXPECT_FLOAT_EQ(c->totalTimeSec, 6.0f);
    EXPECT_EQ(c->activeFrameIndex, 71);
    EXPECT_EQ(c->activeTrack, track);
    // A shorter length moves the active frame in.
    c->setFrameRateAndLength(2.0f, 10);
    EXPECT_EQ(c->activeFrameIndex, 19);
    c->setFrameRateAndLength(-1.0f, -4);
    EXPECT_EQ(c->frameRate, 10);
    EXPECT_FLOAT_EQ(c->totalTimeSec, 2.0f);
}

TEST_F(AnimControllerTest, ThePlayIntervalIsSetOnceToTheWholeLength)
{
    AnimController* c = makeController();
    c->setFrameRateAndLength(6.0f, 24);
    c->setEnablePlayInterval(true);
    EXPECT_TRUE(c->enablePlayInterval);
    EXPECT_EQ(c->playIntervalStartTime, 0);
    EXPECT_EQ(c->playIntervalEndTime, 143);
    c->playIntervalStartTime = 10;
    c->playIntervalEndTime = 20;
    c->setEnablePlayInterval(false);
    c->setEnablePlayInterval(true);
    EXPECT_EQ(c->playIntervalStartTime, 10);
    EXPECT_EQ(c->playIntervalEndTime, 20);
}

TEST_F(AnimControllerTest, PlaybackShowsTheFrameOfThePlayTimeWithinItsLimits)
{
    struct Case {
        const char* name;
        bool playing;
        bool interval;
        int intervalEnd;
        int trackFrames; // frames covered by the one track
        float seconds;
        int expected;
    };
    const Case cases[] = {
        {"free", true, false, -1, 40, 6.0f, 25},
        {"capped by the interval end", true, true, 20, 40, 6.0f, 20},
        {"interval past the time", true, true, 30, 40, 6.0f, 25},
        {"capped by the last frame of the tracks", true, false, -1, 23, 6.0f, 22},
        {"capped by the animation length", true, false, -1, 40, 2.0f, 19},
        {"not playing: the active frame", false, false, -1, 40, 6.0f, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AnimController* c = makeController();
        c->setFrameRateAndLength(k.seconds, 10);
        Track* track = addTrack(QStringLiteral("t"), {{0, sound(QStringLiteral("a"), k.trackFrames)}});
        c->setActiveTrackAndFrame(track, 7, false, false);
        c->updatePlayDuration();
        c->enablePlayInterval = k.interval;
        c->playIntervalEndTime = k.intervalEnd;
        c->setPlaying(k.playing);
        c->playTimeSec = 2.55f;
        EXPECT_EQ(c->playbackFrame(), k.expected);
        c->renderPlaybackFrame(false); // renders without a canvas, changes nothing
        EXPECT_EQ(c->activeFrameIndex, 7);
        context->timeline = nullptr;
        controller.reset();
    }
}

TEST_F(AnimControllerTest, PlayDurationFollowsTheLongestTrack)
{
    AnimController* c = makeController();
    c->setFrameRateAndLength(6.0f, 10);
    EXPECT_FLOAT_EQ(c->updatePlayDuration(), 0.0f);
    EXPECT_EQ(c->maxTrackLastFrame, -1);
    addTrack(QStringLiteral("short"), {{2, sound(QStringLiteral("a"), 3)}});
    addTrack(QStringLiteral("long"), {{0, sound(QStringLiteral("b"), 4)}, {10, sound(QStringLiteral("c"), 5)}});
    EXPECT_FLOAT_EQ(c->updatePlayDuration(), 1.5f);
    EXPECT_EQ(c->maxTrackLastFrame, 14);
    // Longer than the animation: the length caps it.
    addTrack(QStringLiteral("past"), {{0, sound(QStringLiteral("d"), 100)}});
    EXPECT_FLOAT_EQ(c->updatePlayDuration(), 6.0f);
    EXPECT_EQ(c->maxTrackLastFrame, 99);
}

TEST_F(AnimControllerTest, TrackLookupsAndTheDefaultTrack)
{
    AnimController* c = makeController();
    Track* first = addTrack(QStringLiteral("first"));
    Track* second = addTrack(QStringLiteral("second"));
    first->trackNumber = 4;
    second->trackNumber = 2;
    c->defaultTrack = first;

    EXPECT_EQ(c->getTrack(QString()), nullptr);
    EXPECT_EQ(c->getTrack(QStringLiteral("second")), second);
    EXPECT_EQ(c->getTrack(QStringLiteral("unknown")), first);
    EXPECT_EQ(c->trackAt(1), second);
    EXPECT_EQ(c->trackAt(2), nullptr);
    EXPECT_EQ(c->trackAt(-1), nullptr);
    EXPECT_EQ(c->indexOfTrack(second), 1);
    EXPECT_EQ(c->trackBefore(second), first);
    EXPECT_EQ(c->trackBefore(first), nullptr);
    EXPECT_EQ(c->nextTrackNumber(), 5);
    EXPECT_EQ(c->trackRegistered(QStringLiteral("first")), first);
    EXPECT_EQ(c->trackRegistered(QStringLiteral("none")), nullptr);

    // The default track deleted: what an unknown id finds is not alive.
    delete first;
    EXPECT_FALSE(context->isTrackAlive(c->getTrack(QStringLiteral("unknown"))));
    EXPECT_EQ(c->trackRegistered(QStringLiteral("first")), nullptr);
    EXPECT_EQ(c->indexOfTrack(first), 0);
    EXPECT_EQ(c->getTrack(QStringLiteral("second")), second);
    EXPECT_EQ(c->nextTrackNumber(), 3);
}

TEST_F(AnimControllerTest, ListLookupsFindListsByTrackFrameAndId)
{
    AnimController* c = makeController();
    SoundFrameContentList* a = sound(QStringLiteral("a"), 3);
    SoundFrameContentList* b = sound(QStringLiteral("b"), 2);
    SoundFrameContentList* d = sound(QStringLiteral("d"), 1);
    Track* one = addTrack(QStringLiteral("one"), {{0, a}, {5, b}});
    addTrack(QStringLiteral("two"), {{1, d}});

    EXPECT_EQ(c->frameContentListAt(QStringLiteral("one"), 5), b);
    EXPECT_EQ(c->frameContentListAt(QStringLiteral("one"), 4), nullptr);
    EXPECT_EQ(c->frameContentListAt(QStringLiteral("nowhere"), 0), nullptr);
    EXPECT_EQ(c->findFrameContentList(QStringLiteral("one"), QStringLiteral("b")), b);
    // Not on the named track: any listed one.
    EXPECT_EQ(c->findFrameContentList(QStringLiteral("one"), QStringLiteral("d")), d);
    EXPECT_EQ(c->findFrameContentList(QStringLiteral("one"), QStringLiteral("x")), nullptr);
    EXPECT_EQ(c->findFrameContentListInTracks(QStringLiteral("d")), d);
    EXPECT_EQ(c->getFrameContentListRange(b), (AnimController::Range{5, 7}));
    EXPECT_EQ(c->frameContentListRegistered(QStringLiteral("a")), a);
    EXPECT_EQ((c->allFrameContentLists()), (QList<FrameContentList*>{a, b, d}));
    EXPECT_EQ(c->activeFrameContentListRange(), (AnimController::Range{-1, -1}));
    c->setFrameRateAndLength(6.0f, 10);
    c->setActiveTrackAndFrame(one, 6, false, false);
    EXPECT_EQ(c->activeFrameContentListRange(), (AnimController::Range{5, 7}));

    // A list taken off its track and deleted: every lookup finds it dead.
    one->removeFrameContentList(b);
    EXPECT_EQ(c->getFrameContentListRange(b), (AnimController::Range{-1, -1}));
    context->deleteFrameContentListSafely(b);
    EXPECT_FALSE(context->isFrameContentListAlive(c->frameContentListRegistered(QStringLiteral("b"))));
    EXPECT_EQ(c->findFrameContentList(QStringLiteral("one"), QStringLiteral("b")), nullptr);
    EXPECT_EQ((c->allFrameContentLists()), (QList<FrameContentList*>{a, d}));
}

TEST_F(AnimControllerTest, RefreshesRaiseTheRevisionsOfWhatTheyMark)
{
    AnimController* c = makeController();
    c->setFrameRateAndLength(6.0f, 10);
    SoundFrameContentList* a = sound(QStringLiteral("a"), 2);
    SoundFrameContentList* b = sound(QStringLiteral("b"), 2);
    Track* track = addTrack(QStringLiteral("t"), {{0, a}, {4, b}});
    SoundFrameContentList* cut = sound(QStringLiteral("cut"), 1);
    c->clipboardCutLists.append(cut);
    c->setActiveTrackAndFrame(track, 5, false, false);
    const int64_t a0 = a->revision, b0 = b->revision, cut0 = cut->revision;

    c->refreshActiveContent();
    EXPECT_EQ(b->revision, b0 + 1);
    EXPECT_EQ(a->revision, a0);
    EXPECT_FALSE(c->activeContentRefreshPending);

    c->markAllFramesDirty();
    EXPECT_EQ(a->revision, a0 + 1);
    EXPECT_EQ(b->revision, b0 + 2);
    EXPECT_EQ(cut->revision, cut0 + 1);
    EXPECT_EQ(c->activeTrack, track);
    EXPECT_EQ(c->activeFrameIndex, 5);
}

TEST_F(AnimControllerTest, SettingsStoreWhatTheyAreGiven)
{
    AnimController* c = makeController();
    c->setOnionSkin(false, 3, 2, 0xff112233u, 0xff445566u, 0.7f, 0.1f, true);
    EXPECT_FALSE(c->onionSkinEnable);
    EXPECT_EQ(c->onionSkinBeforeCount, 3);
    EXPECT_EQ(c->onionSkinAfterCount, 2);
    EXPECT_EQ(c->onionSkinBeforeColor, 0xff112233u);
    EXPECT_EQ(c->onionSkinAfterColor, 0xff445566u);
    EXPECT_FLOAT_EQ(c->onionSkinAlphaStart, 0.7f);
    EXPECT_FLOAT_EQ(c->onionSkinAlphaAdd, 0.1f);
    EXPECT_TRUE(c->onionSkinLoop);
    c->setLayersFrameCreateSize(0);
    EXPECT_EQ(c->layersFrameCreateSize, 1);
    c->setLayersFrameCreateSize(4);
    EXPECT_EQ(c->layersFrameCreateSize, 4);
    c->setLayersFrameCreateSize(-2);
    EXPECT_EQ(c->layersFrameCreateSize, 1);
    EXPECT_FLOAT_EQ(c->animationLayerAllowance(), 2.0f);
    c->setLayerRootId(QStringLiteral("layer"), QString());
    c->setLayerRootId(QString(), QStringLiteral("root"));
    EXPECT_TRUE(c->layerAndRootIdMap.isEmpty());
    c->setLayerRootId(QStringLiteral("layer"), QStringLiteral("root"));
    EXPECT_EQ(c->layerAndRootIdMap.value(QStringLiteral("layer")), QStringLiteral("root"));
    // No layers list is registered for the root: nothing to answer or store.
    EXPECT_EQ(c->activeLayerIdOfRoot(QStringLiteral("root")), QString());
    c->onLayerActivated(QStringLiteral("layer"));
    EXPECT_EQ(c->activeLayerIdOfRoot(QString()), QString());
}

// The record of a three-track timeline of sound lists with gaps, an empty
// track between, cut lists in the clipboard's holder, a play interval and
// a layer map.
AnimData timelineRecord()
{
    AnimData data;
    data.set_coverpos(3);
    data.set_width(64);
    data.set_height(48);
    data.set_framerate(12);
    data.set_totaltimesec(4.0f);
    data.set_firsttrackid("t1");
    const auto addList = [](AnimTrackData* track, const char* id, int gap, int size, double start) {
        AnimFrameContentListNodeData* node = track->add_framecontentlistnodes();
        node->set_distancebefore(gap);
        AnimFrameContentListData* list = node->mutable_framecontentlistdata();
        list->set_id(id);
        list->set_size(size);
        list->set_isenable(true);
        list->set_audiosliceid(std::string("slice-") + id);
        list->set_audiostarttime(start);
    };
    AnimTrackData* t1 = data.add_tracklist();
    t1->set_id("t1");
    t1->set_title("pictures");
    t1->set_tracknumber(1);
    t1->set_isenable(true);
    t1->set_alpha(0.75f);
    t1->set_layertagcolor(2);
    addList(t1, "a", 0, 2, 0.0);
    addList(t1, "b", 3, 1, 0.5);
    t1->set_activeframecontentlistid("b");
    AnimTrackData* t2 = data.add_tracklist();
    t2->set_id("t2");
    t2->set_tracknumber(2);
    t2->set_isenable(false);
    t2->set_alpha(1.0f);
    AnimTrackData* t3 = data.add_tracklist();
    t3->set_id("t3");
    t3->set_tracknumber(3);
    t3->set_isenable(true);
    t3->set_alpha(1.0f);
    addList(t3, "s", 1, 6, 1.25);
    data.set_activetrackid("t1");
    data.set_activeframeindex(5);
    (*data.mutable_layerandrootidmap())["layer-1"] = "root-1";
    (*data.mutable_layerandrootidmap())["root-1"] = "root-1";
    data.set_playintervalstarttime(2);
    data.set_playintervalendtime(9);
    data.set_enableplayinterval(true);
    AnimTrackData* cut = data.mutable_cutcachetrack();
    cut->set_id("cut_cache_track");
    cut->set_tracknumber(1);
    cut->set_isenable(true);
    cut->set_alpha(1.0f);
    addList(cut, "c1", 0, 2, 0.0);
    addList(cut, "c2", 0, 1, 0.0);
    return data;
}

// Fields a record holds that reading does not restore: the version and the
// writer's key and user.
void clearUnread(AnimData& data)
{
    data.clear_ver();
    const auto clearTrack = [](AnimTrackData* track) {
        track->clear_key();
        track->clear_userid();
        for (AnimFrameContentListNodeData& node : *track->mutable_framecontentlistnodes()) {
            node.mutable_framecontentlistdata()->clear_key();
            node.mutable_framecontentlistdata()->clear_userid();
            node.mutable_framecontentlistdata()->clear_trackid();
        }
    };
    for (AnimTrackData& track : *data.mutable_tracklist())
        clearTrack(&track);
    if (data.has_cutcachetrack())
        clearTrack(data.mutable_cutcachetrack());
}

TEST_F(AnimControllerTest, ATimelineRecordComesBackTheSame)
{
    const AnimData stored = timelineRecord();
    controller = AnimController::fromAnimData(context.get(), stored);
    context->timeline = controller.get();
    AnimController* c = controller.get();

    ASSERT_EQ(c->tracks.size(), 3);
    EXPECT_EQ(c->tracks[0]->id, QStringLiteral("t1"));
    EXPECT_EQ(c->tracks[1]->id, QStringLiteral("t2"));
    EXPECT_EQ(c->tracks[2]->id, QStringLiteral("t3"));
    EXPECT_EQ(c->activeTrack, c->tracks[0]);
    EXPECT_EQ(c->activeFrameIndex, 5);
    EXPECT_EQ(c->getFrameContentListRange(c->findFrameContentListInTracks(QStringLiteral("b"))),
              (AnimController::Range{5, 6}));
    EXPECT_EQ(c->frameContentListAt(QStringLiteral("t3"), 1)->id, QStringLiteral("s"));
    EXPECT_EQ(c->trackRegistered(QStringLiteral("t2")), c->tracks[1]);
    EXPECT_EQ(c->frameRate, 12);
    EXPECT_FLOAT_EQ(c->totalTimeSec, 4.0f);
    EXPECT_EQ(c->coverPos, 3);
    EXPECT_EQ(c->layerAndRootIdMap.value(QStringLiteral("layer-1")), QStringLiteral("root-1"));
    EXPECT_EQ(AnimController::readLayerAndRootIdMap(stored), c->layerAndRootIdMap);
    EXPECT_TRUE(c->enablePlayInterval);
    EXPECT_EQ(c->playIntervalStartTime, 2);
    EXPECT_EQ(c->playIntervalEndTime, 9);
    // The holder's lists are the clipboard's cut lists; the holder is no track.
    ASSERT_EQ(c->clipboardCutLists.size(), 2);
    EXPECT_EQ(c->clipboardCutLists[0]->id, QStringLiteral("c1"));
    EXPECT_EQ(c->clipboardCutTrack, nullptr);
    EXPECT_EQ(c->allFrameContentLists().size(), 5);
    // Made from a record: no default track.
    EXPECT_EQ(c->getTrack(QStringLiteral("unknown")), nullptr);

    AnimData saved;
    c->toAnimData(saved);
    EXPECT_EQ(saved.ver(), 0);
    AnimData expected = stored;
    clearUnread(expected);
    clearUnread(saved);
    std::string diff;
    google::protobuf::util::MessageDifferencer differencer;
    differencer.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differencer.Compare(expected, saved)) << diff;

    // Once more through a second controller: still the same record.
    context->timeline = nullptr;
    auto again = AnimController::fromAnimData(context.get(), saved);
    context->timeline = again.get();
    controller.reset();
    AnimData resaved;
    again->toAnimData(resaved);
    clearUnread(resaved);
    EXPECT_TRUE(differencer.Compare(saved, resaved)) << diff;
    context->timeline = nullptr;
    again.reset();
    EXPECT_TRUE(context->liveTracks.empty());
    EXPECT_TRUE(context->liveFrameContentLists.empty());
}

TEST_F(AnimControllerTest, ACutTrackIsStoredAsItselfAndComesBackAsTheCutTrack)
{
    AnimData stored = timelineRecord();
    stored.mutable_cutcachetrack()->set_id("cut-track");
    controller = AnimController::fromAnimData(context.get(), stored);
    context->timeline = controller.get();
    AnimController* c = controller.get();
    ASSERT_TRUE(context->isTrackAlive(c->clipboardCutTrack));
    EXPECT_EQ(c->clipboardCutTrack->id, QStringLiteral("cut-track"));
    EXPECT_TRUE(c->clipboardCutLists.isEmpty());
    EXPECT_EQ(c->tracks.size(), 3);
    AnimData saved;
    c->toAnimData(saved);
    EXPECT_EQ(saved.cutcachetrack().id(), "cut-track");
    EXPECT_EQ(saved.cutcachetrack().framecontentlistnodes_size(), 2);
    // Nothing cut: no holder is stored.
    AnimData bare = timelineRecord();
    bare.clear_cutcachetrack();
    context->timeline = nullptr;
    controller = AnimController::fromAnimData(context.get(), bare);
    context->timeline = controller.get();
    AnimData none;
    controller->toAnimData(none);
    EXPECT_FALSE(none.has_cutcachetrack());
}

TEST_F(AnimControllerTest, ARecordWithoutRateOrLengthKeepsTheDefaults)
{
    AnimData stored;
    stored.set_framerate(0);
    stored.set_totaltimesec(-3.0f);
    stored.set_activeframeindex(INT_MAX);
    controller = AnimController::fromAnimData(context.get(), stored);
    EXPECT_EQ(controller->frameRate, 1);
    EXPECT_FLOAT_EQ(controller->totalTimeSec, 6.0f);
    // The stored index is clamped to the length's last frame.
    EXPECT_EQ(controller->activeFrameIndex, 5);
    EXPECT_TRUE(controller->tracks.isEmpty());
    EXPECT_EQ(controller->activeTrack, nullptr);
}

TEST_F(AnimControllerTest, RepairListsTakeTheTimingOfTheLiveSoundListOfTheirId)
{
    const AnimData stored = timelineRecord();
    controller = AnimController::fromAnimDataForRepair(context.get(), stored);
    context->timeline = controller.get();
    AnimController* c = controller.get();
    EXPECT_TRUE(c->tracks.isEmpty());
    EXPECT_EQ(c->activeFrameIndex, 5);
    EXPECT_EQ(c->playIntervalEndTime, 9);
    ASSERT_EQ(c->repairFrameContentLists.size(), 3);
    auto* repairS = dynamic_cast<SoundFrameContentList*>(c->repairFrameContentLists.value(QStringLiteral("s")));
    ASSERT_NE(repairS, nullptr);

    // The rebuilt timeline holds "s" with other timing.
    SoundFrameContentList* live = sound(QStringLiteral("s"), 9, 2.5);
    addTrack(QStringLiteral("t3"), {{0, live}});
    c->syncRepairSoundLists();
    EXPECT_EQ(repairS->size, 9);
    EXPECT_DOUBLE_EQ(repairS->audioStartTime, 2.5);
    auto* repairA = dynamic_cast<SoundFrameContentList*>(c->repairFrameContentLists.value(QStringLiteral("a")));
    ASSERT_NE(repairA, nullptr);
    EXPECT_EQ(repairA->size, 2);
}

TEST_F(AnimControllerTest, TheTimelineEndsEverythingItHoldsAndTracksItLostTellIt)
{
    const AnimData stored = timelineRecord();
    controller = AnimController::fromAnimData(context.get(), stored);
    context->timeline = controller.get();
    EXPECT_EQ(context->liveTracks.size(), 3u);
    EXPECT_EQ(context->liveFrameContentLists.size(), 5u);

    // A track deleted elsewhere leaves the timeline's lists and pointers.
    Track* t2 = controller->tracks[1];
    delete t2;
    EXPECT_EQ(controller->tracks.size(), 2);
    EXPECT_EQ(controller->trackRegistered(QStringLiteral("t2")), nullptr);
    EXPECT_EQ(controller->getTrack(QStringLiteral("t2")), nullptr);

    // The end: nothing of the timeline stays alive, and calls made while it
    // ends activate nothing.
    context->timeline = nullptr;
    controller.reset();
    EXPECT_TRUE(context->liveTracks.empty());
    EXPECT_TRUE(context->liveFrameContentLists.empty());
    EXPECT_TRUE(context->layersRoots.isEmpty());
}

} // namespace
