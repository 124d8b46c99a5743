// The track timeline controller against a recording view: what reaches the
// engine (and what must not), the settings it mirrors and stops mirroring,
// the thumbnail cache, and engine answers that come after their asker left.
#include "anim/AnimTrackManager.h"
#include "anim/AnimTrackModel.h"
#include "anim_recording_view.h"
#include "manager/CommonSettingManager.h"

#include <QPointer>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

using orv::app::AnimFrameListModel;
using orv::app::AnimFrameModel;
using orv::app::AnimTrackListModel;
using orv::app::AnimTrackManager;
using orv::app::CommonSettingManager;

namespace anim_test {
namespace {

QVariantMap pick(const QString& track, int start, QVariant span = {}, QVariant audio = {})
{
    QVariantMap m{{QStringLiteral("trackId"), track}, {QStringLiteral("startFrame"), start}};
    if (span.isValid())
        m.insert(QStringLiteral("frameSpan"), span);
    if (audio.isValid())
        m.insert(QStringLiteral("isAudio"), audio);
    return m;
}

// The common settings the controller writes, as they were before a test.
struct SavedTimelineSettings {
    CommonSettingManager* s = CommonSettingManager::instance();
    bool enable = s->onionSkinEnable();
    int beforeColor = s->onionSkinBeforeColor(), beforeCount = s->onionSkinBeforeCount();
    int afterColor = s->onionSkinAfterColor(), afterCount = s->onionSkinAfterCount();
    float alphaStart = s->onionSkinAlphaStart(), alphaAdd = s->onionSkinAlphaAdd();
    bool loop = s->onionSkinLoop();
    int posCount = s->animAddFramePosCount(), createSize = s->animLayerFrameCreateSize();
    int playCount = s->animPlayCount();
    ~SavedTimelineSettings()
    {
        s->setOnionSkinEnable(enable);
        s->setOnionSkinBeforeColor(beforeColor);
        s->setOnionSkinBeforeCount(beforeCount);
        s->setOnionSkinAfterColor(afterColor);
        s->setOnionSkinAfterCount(afterCount);
        s->setOnionSkinAlphaStart(alphaStart);
        s->setOnionSkinAlphaAdd(alphaAdd);
        s->setOnionSkinLoop(loop);
        s->setAnimAddFramePosCount(posCount);
        s->setAnimLayerFrameCreateSize(createSize);
        s->setAnimPlayCount(playCount);
    }
};

class TrackManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m->clearup(); }
    void TearDown() override { m->clearup(); }

    AnimTrackManager* m = AnimTrackManager::instance();
    SavedTimelineSettings saved;
    RecordingTimelineView view;
    RecordingTimelineView* current = &view;
    AnimViewOverride source{[this]() -> OrvPaint* { return current; }};
};

TEST_F(TrackManagerTest, SelectionObjectsBecomeRecordsWithMissingFieldsZeroNotTheRecordDefaults)
{
    const QList<OrvAnimFrame> frames = AnimTrackManager::toAnimFrames(
        {pick("A", 3, 2, true), pick("B", 7), QVariantMap{{QStringLiteral("trackId"), QStringLiteral("C")}}});
    EXPECT_EQ(framesText(frames), QStringLiteral("A@3+2a,B@7+0,C@0+0"));
    EXPECT_TRUE(AnimTrackManager::toAnimFrames({}).isEmpty());
}

TEST_F(TrackManagerTest, SelectionEditsCallTheEngineOnlyForANonEmptySelection)
{
    m->activeFrame(QStringLiteral("T"), 4);
    m->deleteFrame({});
    m->animCutFrame({});
    m->animCopyFrame({});
    m->animCopyAndPasteFrame({});
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(' ').toStdString();

    const QVariantList one{pick("A", 3, 2)};
    m->deleteFrame(one);
    m->animCutFrame(one);
    m->animCopyFrame(one);
    m->animCopyAndPasteFrame(one);
    EXPECT_EQ(view.calls, (QStringList{"delete:A@3+2", "cut:A@3+2", "copy:A@3+2", "copyPaste:A@3+2:T:4"}));
}

TEST_F(TrackManagerTest, PlayTurnsFramesIntoSecondsAtTheSessionRateAndAnEmptyOrReversedRangePlaysNothing)
{
    view.frameRate = 12;
    m->initSession();
    view.calls.clear();
    m->startPlay(5, 5);
    m->startPlay(6, 3);
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(' ').toStdString();
    m->startPlay(0, 24);
    m->startPlay(3, 6);
    EXPECT_EQ(view.calls, (QStringList{"startPlay:0:2", "startPlay:0.25:0.5"}));
    EXPECT_FALSE(m->playing()) << "the screen sets playing on the engine's report";

    // Without a rate there is no time to play: no division by zero.
    view.frameRate = 0;
    m->initSession();
    view.calls.clear();
    m->startPlay(0, 24);
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(TrackManagerTest, InitSessionEmitsEverySettingsSignalOnceEvenForEqualValues)
{
    m->initSession();
    const QList<QByteArray> names = {"playingChanged", "unionEnableChanged", "unionFrontFrameColorChanged",
                                     "unionFrontFrameCountChanged", "unionBackFrameColorChanged",
                                     "unionBackFrameCountChanged", "unionStartAlphaChanged", "unionAlphaDeltaChanged",
                                     "animFrameRateChanged", "animTotalSecChanged", "newFrameSpanChanged",
                                     "onionSkinLoopChanged", "animAddFramePosCountChanged", "playCountChanged"};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray& name : names)
        spies.push_back(std::make_unique<QSignalSpy>(m, QByteArray("2" + name + "()").constData()));
    view.calls.clear();
    m->initSession();
    for (size_t i = 0; i < spies.size(); ++i) {
        // playing is also announced by the clear-up the set-up starts with.
        const int expected = names[int(i)] == "playingChanged" ? 2 : 1;
        EXPECT_EQ(spies[i]->count(), expected) << names[int(i)].constData();
    }
    // Loading writes nothing back.
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(' ').toStdString();

    CommonSettingManager* s = CommonSettingManager::instance();
    EXPECT_EQ(m->unionEnable(), s->onionSkinEnable());
    EXPECT_EQ(m->unionFrontFrameCount(), s->onionSkinBeforeCount());
    EXPECT_EQ(m->newFrameSpan(), s->animLayerFrameCreateSize());
    EXPECT_EQ(m->animFrameRate(), 12);
    EXPECT_EQ(m->animTotalSec(), 10.0f);
}

TEST_F(TrackManagerTest, WriteBacksStoreTheSettingAndTellTheViewOfTheMomentUntilClearup)
{
    CommonSettingManager* s = CommonSettingManager::instance();
    m->initSession();
    view.calls.clear();
    m->setUnionEnable(!m->unionEnable());
    EXPECT_EQ(s->onionSkinEnable(), m->unionEnable());
    m->setUnionFrontFrameCount(m->unionFrontFrameCount() + 3);
    EXPECT_EQ(s->onionSkinBeforeCount(), m->unionFrontFrameCount());
    m->setNewFrameSpan(4);
    EXPECT_EQ(s->animLayerFrameCreateSize(), 4);
    m->setAnimFrameRate(24);
    EXPECT_EQ(view.calls, (QStringList{"updateSetting", "updateSetting", "updateSetting", "setAnim:24:10"}));

    // The view of the set-up went away and another came: writes go to the
    // new one, and with none at all they only store.
    RecordingTimelineView next;
    current = &next;
    view.calls.clear();
    m->setPlayCount(-1);
    m->setAnimTotalSec(3.5f);
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(next.calls, (QStringList{"updateSetting", "setAnim:24:3.5"}));
    current = nullptr;
    m->setOnionSkinLoop(!m->onionSkinLoop());
    EXPECT_EQ(s->onionSkinLoop(), m->onionSkinLoop());
    current = &view;

    // After clear-up the signal still fires, nothing is mirrored.
    m->clearup();
    QSignalSpy changed(m, &AnimTrackManager::unionEnableChanged);
    const bool stored = s->onionSkinEnable();
    m->setUnionEnable(!stored);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s->onionSkinEnable(), stored);
    m->setAnimFrameRate(30);
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(' ').toStdString();

    // The next set-up mirrors again, and a listener of the screen's own
    // survived the clear-up.
    m->initSession();
    view.calls.clear();
    changed.clear();
    m->setUnionEnable(!m->unionEnable());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s->onionSkinEnable(), m->unionEnable());
    EXPECT_EQ(view.calls, QStringList{"updateSetting"});
}

TEST_F(TrackManagerTest, ActivePositionAndRestoreFromTheEngineAnswer)
{
    QSignalSpy track(m, &AnimTrackManager::activeTrackIdChanged);
    QSignalSpy frame(m, &AnimTrackManager::activeFrameIndexChanged);
    QSignalSpy moved(m, &AnimTrackManager::activeFrameChanged);
    m->activeFrame(QStringLiteral("T"), 5);
    m->activeFrame(QStringLiteral("T"), 5);
    EXPECT_EQ(track.count(), 1);
    EXPECT_EQ(frame.count(), 1);

    m->restoreActive();
    ASSERT_TRUE(view.pendingActiveFrame);
    OrvAnimFrame answer;
    answer.trackId = QStringLiteral("T");
    answer.startFrame = 5;
    view.pendingActiveFrame(answer);
    EXPECT_EQ(moved.count(), 1) << "announced even when nothing moved";
    EXPECT_EQ(track.count(), 1);
    answer.startFrame = 8;
    view.pendingActiveFrame(answer);
    EXPECT_EQ(m->activeFrameIndex(), 8);
    EXPECT_EQ(moved.count(), 2);

    // Logged, not sent: the arguments go to the engine.
    m->animDeleteTrackPos(QStringLiteral("U"), 2);
    m->animSetActiveFrame(QString(), 3);
    m->animSetActiveFrame(QStringLiteral("U"), 3);
    m->animSetPlayIntervalStartFrameIndex(7);
    EXPECT_EQ(view.calls.mid(1), (QStringList{"deleteTrackPos:U:2", "setActive:U:3", "intervalStart:7"}));
}

// A recording goes to the engine with a callback record, and the file the
// engine finishes becomes a sound clip where the head stood at the start,
// wherever the head is by then; one that fails is said to have failed.
TEST_F(TrackManagerTest, ARecordingBecomesASoundClipWhereTheHeadStoodAtItsStart)
{
    QSignalSpy recording(m, &AnimTrackManager::recordingChanged);
    QSignalSpy failed(m, &AnimTrackManager::recordFailed);
    m->activeFrame(QStringLiteral("T"), 5);
    m->startRecord();
    ASSERT_TRUE(m->recording());
    ASSERT_NE(view.recordCallback, nullptr);
    EXPECT_EQ(view.calls, (QStringList{"recordCallback", "startRecord"}));
    m->startRecord();
    EXPECT_EQ(view.count("startRecord"), 1) << "one recording at a time";

    m->activeFrame(QStringLiteral("U"), 9);
    view.onStopRecord = [&] { view.recordCallback->onFinish(2.5, QStringLiteral("/draft/audios/rec.aac")); };
    view.calls.clear();
    m->stopRecord();
    EXPECT_EQ(view.calls,
              (QStringList{"stopRecord", "setActive:T:5", "addSound:/draft/audios/rec.aac"}));
    EXPECT_FALSE(m->recording());
    EXPECT_EQ(recording.count(), 2);
    EXPECT_EQ(failed.count(), 0);

    // Too short: the engine fails it and nothing is placed.
    m->startRecord();
    view.onStopRecord = [&] { view.recordCallback->onFail(); };
    view.calls.clear();
    m->stopRecord();
    EXPECT_EQ(view.calls, QStringList{"stopRecord"});
    EXPECT_FALSE(m->recording());
    EXPECT_EQ(failed.count(), 1);

    // A view that never starts calls nothing back: the stop still ends it.
    m->startRecord();
    view.onStopRecord = nullptr;
    m->stopRecord();
    EXPECT_FALSE(m->recording());
    EXPECT_EQ(failed.count(), 2);
}

// The rate and length come back from the engine with a report of all
// tracks (an undo of a new length), without being sent back to it.
TEST_F(TrackManagerTest, TheRateAndLengthFollowTheEnginesReportWithoutWritingBack)
{
    m->initSession();
    view.calls.clear();
    m->setAnimTotalSec(4.0f);
    EXPECT_EQ(view.calls, QStringList{"setAnim:12:4"});
    view.calls.clear();
    view.totalSec = 10.0f;
    view.frameRate = 24;
    QSignalSpy length(m, &AnimTrackManager::animTotalSecChanged);
    emit m->animUpdateTracks(true);
    EXPECT_FLOAT_EQ(m->animTotalSec(), 10.0f);
    EXPECT_EQ(m->animFrameRate(), 24);
    EXPECT_EQ(length.count(), 1);
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(' ').toStdString();
}

// Paste is offered once the clipboard holds something: at once after a
// copy or a cut, and afterwards as the engine says with each report.
TEST_F(TrackManagerTest, PasteIsOfferedOnlyWhileTheClipboardHoldsSomething)
{
    m->initSession();
    EXPECT_FALSE(m->canPaste());
    m->animCutFrame({pick("A", 3, 2)});
    EXPECT_TRUE(m->canPaste()) << "the cut fills it";
    view.clipboardHolds = true;
    emit m->animUpdateTrack(QStringLiteral("A"), false);
    EXPECT_TRUE(m->canPaste());
    // Pasted: the cut content is gone.
    view.clipboardHolds = false;
    emit m->animUpdateTrack(QStringLiteral("A"), false);
    EXPECT_FALSE(m->canPaste());
    // Copied content stays for more pastes.
    m->animCopyFrame({pick("A", 3, 2)});
    emit m->animUpdateTracks(false);
    EXPECT_TRUE(m->canPaste());
    m->initSession();
    EXPECT_FALSE(m->canPaste()) << "a new draft's clipboard is empty";
}

TEST_F(TrackManagerTest, WithoutAViewEveryCallIsANoOpAndGettersAnswerEmpty)
{
    current = nullptr;
    m->initSession();
    m->addFrame();
    m->deleteFrame({pick("A", 0, 1)});
    m->animCopyAndPasteFrame({pick("A", 0, 1)});
    m->animChangeFrame(QStringLiteral("A"), 0, 1, 2, true);
    m->startPlay(0, 5);
    m->stopPlay();
    m->animMoveFrame(QStringLiteral("A"), 0, QStringLiteral("A"), 3);
    m->animAddSoundFrame(QStringLiteral("/nowhere.wav"));
    m->animAddFramePos(QStringLiteral("A"), 0);
    m->animDeleteFramePos(QStringLiteral("A"), 0);
    m->animSeparateSoundFrame(QStringLiteral("A"), 0, 2);
    m->restoreActive();
    m->animSetEnablePlayInterval(true);
    m->startRecord();
    EXPECT_FALSE(m->recording());
    EXPECT_FALSE(m->animEnablePlayInterval());
    EXPECT_EQ(m->animPlayIntervalStartFrameIndex(), 0);
    EXPECT_EQ(m->animPlayIntervalEndFrameIndex(), 0);
    EXPECT_EQ(m->animFrameRate(), 0);
    EXPECT_TRUE(view.calls.isEmpty());

    AnimTrackListModel list;
    list.init();
    list.updateTrackList();
    list.animAddTrack();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.frameEndIndex(), 0);
}

TEST_F(TrackManagerTest, ThumbnailCacheKeepsTheLastPictureAndClearupDropsIt)
{
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    EXPECT_FALSE(m->hasThumbCache(QStringLiteral("f")));
    EXPECT_TRUE(m->thumbByChace(QStringLiteral("f")).isNull());
    m->removeThumbCache(QStringLiteral("f"));
    m->cacheThumb(QStringLiteral("f"), red);
    m->cacheThumb(QStringLiteral("f"), blue);
    m->removeThumbCache(QStringLiteral("other"));
    EXPECT_EQ(m->thumbByChace(QStringLiteral("f")), blue);
    EXPECT_EQ(m->thumbCacheSize(), 1);
    m->clearup();
    EXPECT_FALSE(m->hasThumbCache(QStringLiteral("f")));
    EXPECT_EQ(m->thumbCacheSize(), 0);
}

// --- Models on answers the real engine cannot arrange ---

TEST_F(TrackManagerTest, AnAnswerForAListModelThatIsGoneIsDropped)
{
    auto list = std::make_unique<AnimTrackListModel>();
    list->updateTrackList();
    ASSERT_TRUE(view.pendingTrackList);
    auto answer = view.pendingTrackList;
    list.reset();
    view.calls.clear();
    answer({QStringLiteral("A")}, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.calls.isEmpty()) << "no track was built for a gone model: " << view.calls.join(' ').toStdString();

    // The same answer for a live model builds the rows and then asks for
    // the active position, whose late answer is dropped the same way.
    list = std::make_unique<AnimTrackListModel>();
    list->updateTrackList();
    view.pendingTrackList({QStringLiteral("A")}, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(list->count(), 1);
    ASSERT_TRUE(view.pendingActiveFrame);
    auto active = view.pendingActiveFrame;
    list.reset();
    QSignalSpy width(m, &AnimTrackManager::updateContentWidthChanged);
    active(OrvAnimFrame{QStringLiteral("A"), 0, 1, false, {}});
    QCoreApplication::processEvents();
    EXPECT_EQ(width.count(), 0);
}

TEST_F(TrackManagerTest, ASoundClipNeverAsksForAThumbnailAndKeepsNameAndVolumeWithoutASlice)
{
    view.trackFrames[QStringLiteral("A")] = {OrvAnimFrame{QStringLiteral("A"), 0, 2, false, QStringLiteral("img")},
                                            OrvAnimFrame{QStringLiteral("A"), 4, 6, true, QStringLiteral("snd")}};
    orv::app::AnimTrackModel track(QStringLiteral("A"));
    ASSERT_EQ(track.frames()->count(), 2);
    EXPECT_EQ(view.calls, QStringList{"thumb:A:0:50x50"});
    AnimFrameModel* sound = track.frames()->get(1);
    EXPECT_TRUE(sound->isAudio());
    EXPECT_EQ(sound->name(), QStringLiteral("tone"));
    EXPECT_EQ(sound->volume(), 0.5f);
    EXPECT_EQ(sound->waveModel()->count(), 0);
    EXPECT_EQ(sound->maxWaveValue(), 0.0f);
    EXPECT_EQ(sound->audioTotalDuration(), 0.0f);

    view.calls.clear();
    emit m->animUpdateFrame(QStringLiteral("A"), 4);
    emit m->animUpdateFrame(QStringLiteral("A"), 0);
    EXPECT_EQ(view.calls, QStringList{"thumb:A:0:50x50"});

    // Clips replaced by a rebuild answer no more reports, even before they
    // are deleted.
    track.updateFrames();
    view.calls.clear();
    emit m->animUpdateFrame(QStringLiteral("A"), 0);
    EXPECT_EQ(view.calls, QStringList{"thumb:A:0:50x50"});
    sound = track.frames()->get(1);

    // Name and volume go back only when they differ from the engine's.
    view.calls.clear();
    view.soundVolume = 0.25f;
    sound->setVolume(0.25f);
    sound->setName(QStringLiteral("beep"));
    EXPECT_EQ(view.calls, QStringList{"soundName:A:4:beep"});
}

} // namespace
} // namespace anim_test

namespace anim_test {
namespace {

TEST_F(TrackManagerTest, ARebuildPutsBackTheScrollPositionOfItsRequestAndInitConnectsOnce)
{
    AnimTrackListModel list;
    list.init();
    list.init();
    ASSERT_EQ(view.count("getTrackList"), 2);
    view.pendingTrackList({QStringLiteral("A"), QStringLiteral("B")}, false);

    // Reports reach the list once, however often it was set up.
    view.calls.clear();
    emit m->animUpdateTracks(true);
    EXPECT_EQ(view.count("getTrackList"), 1);

    QSignalSpy scroll(&list, &AnimTrackListModel::scrollToY);
    list.setContentY(40.0);
    list.updateTrackList();
    list.setContentY(90.0);
    view.pendingTrackList({QStringLiteral("B")}, false);
    ASSERT_EQ(scroll.count(), 1);
    EXPECT_EQ(scroll.at(0).at(0).toDouble(), 40.0);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.trackById(QStringLiteral("B")), list.get(0));
    EXPECT_EQ(list.trackById(QStringLiteral("A")), nullptr);

    // A report for a track the list does not hold rebuilds the list.
    view.calls.clear();
    emit m->animUpdateTrack(QStringLiteral("A"), true);
    EXPECT_EQ(view.count("getTrackList"), 1);
    // One it holds is patched in place.
    view.calls.clear();
    emit m->animUpdateTrack(QStringLiteral("B"), true);
    EXPECT_EQ(view.count("getTrackList"), 0);
}

TEST_F(TrackManagerTest, ATracksClipListCanBeReplacedAndRebuildsGoIntoTheListItHolds)
{
    view.trackFrames[QStringLiteral("A")] = {OrvAnimFrame{QStringLiteral("A"), 0, 2, false, QStringLiteral("img")},
                                            OrvAnimFrame{QStringLiteral("A"), 4, 3, true, QStringLiteral("snd")}};
    AnimTrackListModel list;
    list.updateTrackList();
    ASSERT_TRUE(view.pendingTrackList);
    view.pendingTrackList({QStringLiteral("A")}, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(list.count(), 1);
    orv::app::AnimTrackModel* track = list.get(0);
    AnimFrameListModel* own = track->frames();
    ASSERT_EQ(own->count(), 2);

    QSignalSpy changed(track, &orv::app::AnimTrackModel::framesChanged);
    auto other = std::make_unique<AnimFrameListModel>(QStringLiteral("A"));
    EXPECT_TRUE(track->setProperty("frames", QVariant::fromValue(other.get())));
    EXPECT_TRUE(track->setProperty("frames", QVariant::fromValue(other.get())));
    EXPECT_EQ(changed.count(), 1) << "an equal value is no change";
    EXPECT_EQ(track->frames(), other.get());
    EXPECT_EQ(own->parent(), track) << "the track keeps its own list";
    EXPECT_EQ(list.frameEndIndex(), 0);

    // The next rebuild fills the list the track holds now, and the queries
    // read it.
    track->updateFrames();
    ASSERT_EQ(other->count(), 2);
    EXPECT_EQ(list.frameEndIndex(), 7);
    EXPECT_EQ(list.activePoint(QStringLiteral("A"), 5), (QVariantList{QStringLiteral("A"), 4, 3}));
    EXPECT_TRUE(list.animAudioSplitEnable(QStringLiteral("A"), 5));

    // Without a list, or once the written one is gone, the track has no
    // clips: the queries answer as for an empty track and rebuilds skip it.
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "deleted" : "null");
        if (gone) {
            track->setFrames(other.get());
            other.reset();
        } else {
            track->setFrames(nullptr);
        }
        EXPECT_EQ(track->frames(), nullptr);
        track->updateFrames();
        EXPECT_EQ(list.frameEndIndex(), 0);
        EXPECT_EQ(list.activePoint(QStringLiteral("A"), 5), (QVariantList{QStringLiteral("A"), 5, 1}));
        EXPECT_FALSE(list.animAudioSplitEnable(QStringLiteral("A"), 5));
        EXPECT_EQ(list.activeFrameModel(QStringLiteral("A"), 0), nullptr);
    }
    track->setFrames(own);
    track->updateFrames();
    EXPECT_EQ(own->count(), 2);
}

TEST_F(TrackManagerTest, TrackOpacityGoesBackOnlyWhenItDiffersAndTheSliderEndAlwaysSubmits)
{
    orv::app::AnimTrackModel track(QStringLiteral("A"));
    EXPECT_EQ(track.alpha(), 1.0f);
    track.setAlpha(0.5f);
    view.trackAlpha = 0.25f;
    track.updateAttr(); // reads 0.25 back without echoing it
    track.endAlpha(0.25f);
    EXPECT_EQ(view.calls, (QStringList{"alpha:A:0.5:0", "alpha:A:0.25:1"}));
}

} // namespace
} // namespace anim_test
