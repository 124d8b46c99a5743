// The seek of a time-lapse: forwards it plays only the actions between,
// backwards it goes on from the nearest state the replay kept, and either
// way the canvas is the one a replay from the start shows at that point.
#include "replay_fixture.h"

namespace {

using namespace replay_test;

TEST(ReplayKeptStates, TheStateWhoseLossLeavesTheSmallestGapGoesAndTheNewestStays)
{
    struct Row {
        std::vector<int> positions;
        int dropped;
    };
    const Row rows[] = {
        {{}, -1},
        {{5}, 0},
        {{10, 20, 30}, 0},     // equal gaps: the earlier
        {{10, 12, 30}, 0},     // 0..12 is the smallest merged gap
        {{10, 20, 22, 40}, 1}, // 10..22
        {{30, 40, 50, 52}, 2}, // 40..52; the newest (52) never goes
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReplayManager::sparestKeptState(row.positions), row.dropped);
}

class ReplaySeekTest : public ReplayFidelityTest {
protected:
    struct Place {
        int played = -1;
        int total = 0;
        int seekTarget = -1;
        int64_t run = 0;
        int state = -1;
        std::vector<int> kept;
        int64_t keptBytes = 0;
    };

    Place place()
    {
        Place p;
        orv::test::runOnRenderThread(view, [&] {
            ReplayManager* m = view->replayManager.load();
            if (!m)
                return;
            p.played = m->mPlayedCount;
            p.total = m->mTotalCount - m->mOmitTail;
            p.seekTarget = m->mSeekTarget;
            p.run = m->mActionsRun;
            p.state = m->mState;
            for (const auto& kept : m->mKept)
                p.kept.push_back(kept->played);
            p.keptBytes = m->keptBytes();
        });
        return p;
    }

    // Opens the draft for its replay and holds it before (or near) its start.
    bool openPaused(DraftEntity* draft)
    {
        listener.onReplayComplete = [this](bool isError, QString message) {
            replayError = isError;
            replayMessage = message;
            replayDone = true;
        };
        replayDone = false;
        paint->setReplayListener(&listener);
        if (!paint->openDraftForReplay(draft, false, QString(), true, false))
            return false;
        if (!QTest::qWaitFor([&] { return view->replayManager.load() != nullptr; }, kWaitMs))
            return false;
        return QTest::qWaitFor([&] {
            paint->pauseReplay();
            return settleJobs() && place().state == ReplayManager::kPaused;
        }, kWaitMs);
    }

    // Seeks to action target and waits until the replay stands there, paused
    // (or at its end for the last action).
    bool seekTo(int target)
    {
        const int total = place().total;
        paint->seekReplay(double(target) / double(total), false);
        const bool there = QTest::qWaitFor([&] {
            const Place p = place();
            if (p.seekTarget != -1)
                return false;
            if (target >= total)
                return p.state == ReplayManager::kComplete;
            return p.state == ReplayManager::kPaused && p.played == target;
        }, kReplayWaitMs);
        return there && settleJobs();
    }

    // Strokes on a second layer, three of them undone and one of those
    // redone, and strokes after that: the undos reach back past the states
    // kept between the strokes. With pdataRounds, the first strokes go
    // into that many pdata.dat records, four strokes a record, as an older
    // draft's history.
    DraftEntity* paintSession(int pdataRounds)
    {
        startView();
        DraftEntity* draft = newDraft(QStringLiteral("seek"));
        if (!draft || open(draft) != 0)
            return nullptr;
        PaintEngine* engine = PaintEngine::getInstance();
        paint->createLayer();
        if (!settleJobs())
            return nullptr;
        for (int i = 0; i < 8; ++i) {
            brush.set_width(6 + 2 * i);
            engine->foreColor = 0xFF000000u | uint32_t(0x203040 * (i + 1));
            stroke(4 + 2 * i, 90 - 3 * i, 6 + 7 * i);
            if (i % 4 != 3 || i / 4 >= pdataRounds)
                continue;
            if (!save() || !closeAndDrop() || !moveHistoryToPaintFile(draft))
                return nullptr;
            openAndClose(draft);
            startView();
            if (HasFatalFailure() || open(draft) != 0)
                return nullptr;
        }
        if (pdataRounds > 0 && pdataRecords(draft) != pdataRounds)
            return nullptr;
        stroke(10, 80, 30);
        stroke(20, 70, 50);
        stroke(5, 60, 12);
        if (!step(true) || !step(true) || !step(true) || !step(false))
            return nullptr;
        for (int i = 0; i < 3; ++i) {
            engine->foreColor = 0xFF10C0A0u + uint32_t(i * 0x101010);
            stroke(90 - 10 * i, 8 + 6 * i, 20 + 9 * i);
        }
        if (!save() || !closeAndDrop())
            return nullptr;
        return draft;
    }

    void seekBackAndForth(int pdataRounds);
};

void ReplaySeekTest::seekBackAndForth(int pdataRounds)
{
    DraftEntity* draft = paintSession(pdataRounds);
    ASSERT_NE(draft, nullptr) << callback->all().toStdString();

    // Played through once, keeping a state every third action within the
    // room of a few of them.
    startView();
    ASSERT_TRUE(replay(draft, [this] {
        orv::test::runOnRenderThread(view, [this] {
            ReplayManager* m = view->replayManager.load();
            m->mKeepEvery = 3;
            m->mKeptBytesBound = 8 * int64_t(kW) * kH * 4;
        });
    })) << replayMessage.toStdString();
    const ReplayPicture end = picture();
    const Place played = place();
    ASSERT_GE(played.total, 15);
    ASSERT_GE(played.kept.size(), 3u);
    EXPECT_LE(played.keptBytes, 8 * int64_t(kW) * kH * 4);

    // Back to a point past the layer's making and before the undos, between
    // two kept states: the replay starts from the latest before it.
    int target = played.total / 2;
    while (std::find(played.kept.begin(), played.kept.end(), target) != played.kept.end())
        ++target;
    int from = 0;
    for (int kept : played.kept)
        if (kept <= target)
            from = kept;
    ASSERT_GT(from, 0);
    ASSERT_TRUE(seekTo(target));
    const Place back = place();
    EXPECT_EQ(back.run - played.run, target - from) << "actions run again";
    std::printf("[ replay seek ] %d pdata records, %d actions, %zu kept states (%lld bytes); back to %d ran %lld "
                "from %d\n",
                pdataRounds, played.total, played.kept.size(), (long long)played.keptBytes, target,
                (long long)(back.run - played.run), from);
    const ReplayPicture middle = picture();
    EXPECT_NE(middle.composite, end.composite);

    // From each kept state on to the end again: the undos find the history
    // kept with the state, and the end is as before.
    for (int kept : played.kept) {
        if (kept + 1 >= played.total)
            continue;
        SCOPED_TRACE(kept);
        if (kept + 1 != target) {
            const int64_t before = place().run;
            ASSERT_TRUE(seekTo(kept + 1));
            EXPECT_EQ(place().run - before, 1);
        }
        ASSERT_TRUE(seekTo(played.total));
        const ReplayPicture endAgain = picture();
        EXPECT_TRUE(endAgain.layers == end.layers) << "the layers at the end changed";
        EXPECT_EQ(endAgain.composite, end.composite);
    }
    ASSERT_TRUE(closeAndDrop());

    // A replay from the start run forwards to the same point shows the same
    // pixels; forwards, a seek plays only the actions between.
    startView();
    ASSERT_TRUE(openPaused(draft));
    const Place start = place();
    ASSERT_LE(start.played, target);
    ASSERT_TRUE(seekTo(target));
    const Place there = place();
    EXPECT_EQ(there.run - start.run, target - start.played);
    const ReplayPicture fromStart = picture();
    EXPECT_TRUE(fromStart.layers == middle.layers) << "the layers differ from the replay from the start";
    EXPECT_EQ(fromStart.composite, middle.composite);

    ASSERT_TRUE(seekTo(target + 3));
    EXPECT_EQ(place().run - there.run, 3);
    ASSERT_TRUE(closeAndDrop());
}

TEST_F(ReplaySeekTest, ASeekBackGoesOnFromAKeptStateToThePixelsAReplayFromTheStartShows)
{
    seekBackAndForth(0);
}

// The states kept inside the process's pdata.dat records: the source reads
// the file again up to the record that holds the state's action.
TEST_F(ReplaySeekTest, ASeekBackIntoTheRecordsOfAnOlderHistoryReadsThemFromTheRightPlace)
{
    seekBackAndForth(2);
}

} // namespace
