// A track written to its record and read back, with entries that cannot be
// made and active ids that name nothing.
#include "anim_model_support.h"

#include "AnimData.pb.h"

#include <google/protobuf/util/message_differencer.h>

namespace {

using orv::test::AnimModelTest;
using orv::test::LogLines;
using orv::test::Span;
using orv::test::layoutOf;

class TrackRecordTest : public AnimModelTest {
protected:
    // Sound lists whose slices are not in the draft: they keep the uids.
    Track* soundTrack()
    {
        auto* track = new NormalTrack(&context, QStringLiteral("T1"));
        track->title = QStringLiteral("voices");
        track->trackNumber = 3;
        track->layerTagColor = 5;
        track->isEnable = false;
        track->alpha = 0.25f;
        SoundFrameContentList* first = sound(QStringLiteral("S1"), 3);
        first->audioSliceId = QStringLiteral("slice-1");
        first->audioStartTime = 0.5;
        SoundFrameContentList* second = sound(QStringLiteral("S2"), 2);
        second->audioSliceId = QStringLiteral("slice-2");
        second->activeIndex = 1;
        track->insertFrameContentList(2, first);
        track->insertFrameContentList(6, second);
        track->setActiveFrame(7, false, false);
        return track;
    }
};

TEST_F(TrackRecordTest, ATrackOfSoundListsComesBackEqual)
{
    std::unique_ptr<Track> track(soundTrack());
    AnimTrackData written;
    track->toData(&written);
    ASSERT_EQ(written.framecontentlistnodes_size(), 2);
    EXPECT_EQ(written.activeframecontentlistid(), "S2");
    EXPECT_EQ(written.framecontentlistnodes(0).distancebefore(), 2);
    EXPECT_EQ(written.framecontentlistnodes(0).framecontentlistdata().trackid(), "T1");
    EXPECT_EQ(written.framecontentlistnodes(1).framecontentlistdata().audiosliceid(), "slice-2");

    std::unique_ptr<Track> read(Track::fromData(&context, written, true));
    EXPECT_EQ(read->id, QStringLiteral("T1"));
    EXPECT_EQ(read->title, QStringLiteral("voices"));
    EXPECT_FALSE(read->isEnable);
    EXPECT_EQ(layoutOf(*read), (std::vector<Span>{{"S1", 2, 3, 2}, {"S2", 6, 2, 1}}));
    EXPECT_EQ(read->getLastFrameIndex(), 7);
    ASSERT_NE(read->getActiveFrameContentList(), nullptr);
    EXPECT_EQ(read->getActiveFrameContentList()->id, QStringLiteral("S2"));
    EXPECT_EQ(read->getActiveFrameContentList()->track, read.get());
    AnimTrackData again;
    read->toData(&again);
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(written, again))
        << written.DebugString() << "\n---\n" << again.DebugString();
}

TEST_F(TrackRecordTest, AnEntryWhoseListCannotBeMadeIsDroppedWithALogLine)
{
    std::unique_ptr<Track> track(soundTrack());
    AnimTrackData record;
    track->toData(&record);
    // A drawing entry: without a layer tree its group cannot be had.
    AnimFrameContentListNodeData* drawing = record.add_framecontentlistnodes();
    drawing->set_distancebefore(1);
    drawing->mutable_framecontentlistdata()->set_id("L1");
    drawing->mutable_framecontentlistdata()->set_size(2);
    const size_t liveBefore = context.liveFrameContentLists.size();
    LogLines log;
    std::unique_ptr<Track> read(Track::fromData(&context, record, false));
    EXPECT_EQ(layoutOf(*read), (std::vector<Span>{{"S1", 2, 3, 2}, {"S2", 6, 2, 1}}));
    EXPECT_EQ(context.liveFrameContentLists.size(), liveBefore + 2);
    EXPECT_TRUE(log.lines().filter(QStringLiteral("L1")).size() >= 1) << log.lines().join('\n').toStdString();
}

TEST_F(TrackRecordTest, AnActiveIdThatNamesNoListGivesNoActiveList)
{
    std::unique_ptr<Track> track(soundTrack());
    AnimTrackData record;
    track->toData(&record);
    record.set_activeframecontentlistid("missing");
    std::unique_ptr<Track> read(Track::fromData(&context, record, false));
    EXPECT_EQ(read->getActiveFrameContentList(), nullptr);
    EXPECT_EQ(read->activeNode, nullptr);
    record.clear_activeframecontentlistid();
    std::unique_ptr<Track> none(Track::fromData(&context, record, false));
    EXPECT_EQ(none->activeNode, nullptr);
}

TEST_F(TrackRecordTest, SoundEntriesAloneAreReadWithoutATrack)
{
    std::unique_ptr<Track> track(soundTrack());
    AnimTrackData record;
    track->toData(&record);
    record.add_framecontentlistnodes()->mutable_framecontentlistdata()->set_id("L1");
    const QList<SoundFrameContentList*> lists
        = Track::soundFrameContentListsFromData(&context, record.framecontentlistnodes());
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists.at(0)->id, QStringLiteral("S1"));
    EXPECT_EQ(lists.at(0)->audioSliceId, QStringLiteral("slice-1"));
    EXPECT_EQ(lists.at(0)->audioStartTime, 0.5);
    EXPECT_EQ(lists.at(0)->size, 3);
    EXPECT_EQ(lists.at(1)->activeIndex, 1);
    EXPECT_EQ(lists.at(1)->track, nullptr);
    qDeleteAll(lists);
}

TEST_F(TrackRecordTest, AClonedTrackCopiesItsChainButNotItsName)
{
    std::unique_ptr<Track> track(soundTrack());
    std::unique_ptr<Track> copy(track->clone(false));
    EXPECT_NE(copy->id, track->id);
    EXPECT_EQ(copy->title, QString());
    EXPECT_EQ(copy->trackNumber, 1);
    EXPECT_EQ(copy->alpha, 1.0f);
    EXPECT_FALSE(copy->isEnable);
    EXPECT_EQ(copy->layerTagColor, 5);
    EXPECT_EQ(copy->activeNode, nullptr);
    const QList<FrameContentList*> lists = copy->getFrameContentLists();
    ASSERT_EQ(lists.size(), 2);
    for (FrameContentList* list : lists) {
        EXPECT_EQ(list->track, copy.get());
        EXPECT_FALSE(track->getFrameContentLists().contains(list));
    }
    // Lists without slices copy with the defaults; the gaps are kept.
    EXPECT_EQ(copy->getDistanceBefore(lists.at(0)), 2);
    EXPECT_EQ(copy->getDistanceBefore(lists.at(1)), 1);
}

} // namespace
