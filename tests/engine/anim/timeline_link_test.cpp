// What the lists and tracks ask of the timeline that holds them: to forget
// them as they go, its frame rate, and the view's slice functions.
#include "anim_model_support.h"

#include "OrvAudioTrackSlice.h"
#include "TimelineLink.h"

namespace {

using orv::test::AnimModelTest;

class RecordingTimeline : public TimelineLink {
public:
    void unregisterTrack(Track* track) override { forgottenTracks.append(track); }
    void unregisterFrameContentList(FrameContentList* list) override { forgottenLists.append(list); }
    int timelineFrameRate() const override { return 4; }
    OrvAudioTrackSlice* lookupAudioSlice(const QString&) override { return nullptr; }
    IOrvAudioTrackSlice* cloneAudioSlice(IOrvAudioTrackSlice* source) override
    {
        auto* original = dynamic_cast<OrvAudioTrackSlice*>(source);
        if (!original)
            return nullptr;
        auto* copy = new OrvAudioTrackSlice(*original);
        made.append(copy);
        return copy;
    }
    bool removeAudioSlice(IOrvAudioTrackSlice* slice, bool record) override
    {
        removed.append({slice, record});
        return true;
    }

    QList<Track*> forgottenTracks;
    QList<FrameContentList*> forgottenLists;
    QList<QPair<IOrvAudioTrackSlice*, bool>> removed;
    QList<OrvAudioTrackSlice*> made;
};

class TimelineLinkTest : public AnimModelTest {
protected:
    void SetUp() override
    {
        AnimModelTest::SetUp();
        context.timeline = &timeline;
    }
    void TearDown() override
    {
        context.timeline = nullptr;
        qDeleteAll(timeline.made);
        qDeleteAll(slices);
        AnimModelTest::TearDown();
    }
    OrvAudioTrackSlice* slice(double duration)
    {
        auto* s = OrvAudioTrackSlice::create(1, 0.0, duration, QStringLiteral("a.wav"), 1.0f, QString());
        slices.append(s);
        return s;
    }

    RecordingTimeline timeline;
    QList<OrvAudioTrackSlice*> slices;
};

TEST_F(TimelineLinkTest, ATrackAndALayersListAreForgottenAsTheyGo)
{
    auto* track = new NormalTrack(&context, QStringLiteral("T"));
    LayersFrameContentList* onTrack = layers(QStringLiteral("L"), 1);
    track->insertFrameContentList(0, onTrack);
    delete track;
    ASSERT_EQ(timeline.forgottenTracks.size(), 1);
    EXPECT_EQ(timeline.forgottenTracks.first(), track);
    // The track deleted its list, which was forgotten too.
    EXPECT_EQ(timeline.forgottenLists, QList<FrameContentList*>{onTrack});
    EXPECT_FALSE(context.isFrameContentListAlive(onTrack));
}

TEST_F(TimelineLinkTest, TheSliceTimesFollowTheTimelinesFrameRate)
{
    OrvAudioTrackSlice* s = slice(10.0);
    NormalTrack track(&context, QStringLiteral("T"));
    SoundFrameContentList* list = context.createSoundFrameContentList(s, s->getUid(), 4, 0);
    EXPECT_EQ(list->size, 40);
    list->size = 6;
    track.insertFrameContentList(2, list);
    EXPECT_EQ(s->getStartTime(), 0.5);
    EXPECT_EQ(s->getDuration(), 1.5);
}

TEST_F(TimelineLinkTest, ASoundListCopiesAndRemovesItsSliceThroughTheView)
{
    OrvAudioTrackSlice* s = slice(2.0);
    SoundFrameContentList* list = context.createSoundFrameContentList(s, s->getUid(), 4, 5);
    list->audioStartTime = 0.25;
    list->isEnable = false;
    FrameContentList* copied = list->copy(true);
    auto* copy = dynamic_cast<SoundFrameContentList*>(copied);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(timeline.made.size(), 1);
    EXPECT_EQ(copy->audioTrackSlice, timeline.made.first());
    EXPECT_EQ(timeline.made.first()->boundList(), copy);
    EXPECT_EQ(s->boundList(), list);
    EXPECT_EQ(copy->size, 5);
    EXPECT_EQ(copy->audioStartTime, 0.25);
    EXPECT_FALSE(copy->isEnable);

    list->removeContent(true);
    copy->removeContent(false);
    ASSERT_EQ(timeline.removed.size(), 2);
    EXPECT_EQ(timeline.removed.at(0).first, s);
    EXPECT_TRUE(timeline.removed.at(0).second);
    EXPECT_EQ(timeline.removed.at(1).first, timeline.made.first());
    EXPECT_FALSE(timeline.removed.at(1).second);
    delete copied;
    delete list;
}

} // namespace
