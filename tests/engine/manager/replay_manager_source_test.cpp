// The replay manager without a view: the numbered source it builds from
// pdata.dat and the draft's two records, the pacing rule, the retry bound,
// and the rescaling of recorded actions. A paint context needs a GL context.
#include "DraftEntity.h"
#include "LayerAction.pb.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "ReplayManager.h"
#include "ReplayTexts.h"
#include "common/PdataFile.h"
#include "gl_fixture.h"
#include "log_capture.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using Ids = std::vector<int>;

// Filler actions told apart by their width; the replay passes them over.
google::protobuf::Any action(int id)
{
    WindowSizeChangeAction record;
    record.set_width(id);
    record.set_height(1);
    google::protobuf::Any packed;
    packed.PackFrom(record);
    return packed;
}

int idOf(const google::protobuf::Any* packed)
{
    WindowSizeChangeAction record;
    return packed && packed->UnpackTo(&record) ? record.width() : -1;
}

void fill(google::protobuf::RepeatedPtrField<google::protobuf::Any>* list, const Ids& ids)
{
    for (int id : ids)
        *list->Add() = action(id);
}

// One pdata.dat record per entry.
void writePdata(const QString& path, const std::vector<Ids>& records)
{
    PdataFile file(path);
    ASSERT_TRUE(file.openForAppend());
    for (const Ids& ids : records) {
        PaintPDATA record;
        fill(record.mutable_actions(), ids);
        google::protobuf::Any packed;
        packed.PackFrom(record);
        ASSERT_TRUE(file.appendRecord(&packed, int(ids.size()), 0));
    }
    file.flushAndClose();
}

struct SourceCase {
    const char* name;
    std::vector<Ids> pdata; // empty: no pdata.dat
    Ids savedAll, savedHistory, autoAll, autoHistory;
    int omitTail;
    bool fastAutoSaveOnly;
    Ids expected;
};

class ReplaySourceTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        context = std::make_unique<PaintContext>();
        draft.folderPath = dir.path();
        context->draft = &draft;
        draft.paintContext = context.get();
    }
    void TearDown() override
    {
        context->draft = nullptr;
        context.reset();
    }
    std::unique_ptr<ReplayManager> manager()
    {
        auto m = std::make_unique<ReplayManager>(context.get());
        return m;
    }
    // Every action the manager gives, in order (at most 100).
    static Ids play(ReplayManager& m)
    {
        Ids ids;
        while (ids.size() < 100) {
            ReplayManager::Any* a = m.nextReplayAction();
            if (!a)
                break;
            ids.push_back(idOf(a));
        }
        return ids;
    }
    QString pdataPath() const { return dir.filePath(QStringLiteral("pdata.dat")); }

    QTemporaryDir dir;
    DraftEntity draft;
    std::unique_ptr<PaintContext> context;
};

TEST_F(ReplaySourceTest, BuildsOneSequenceFromPdataAndBothRecords)
{
    const SourceCase cases[] = {
        {"no pdata: saved, its history, then the auto-save list without what repeats them", {}, {1, 2, 3}, {4},
         {1, 2, 3, 4, 5, 6}, {7}, 0, false, {1, 2, 3, 4, 5, 6, 7}},
        {"no pdata: an auto-save list that differs follows in full", {}, {1, 2}, {}, {1, 9, 3}, {}, 0, false,
         {1, 2, 1, 9, 3}},
        {"no pdata: an auto-save list shorter than the saved ones follows in full", {}, {1, 2}, {3}, {1, 2}, {}, 0,
         false, {1, 2, 3, 1, 2}},
        {"pdata equal to the first saved actions is played once", {{1, 2}, {3}}, {1, 2, 3, 4, 5}, {6}, {7}, {}, 0,
         false, {1, 2, 3, 4, 5, 6, 7}},
        {"one unequal action makes the whole saved list follow", {{1, 2}, {3}}, {1, 9, 3, 4}, {}, {}, {}, 0, false,
         {1, 2, 3, 1, 9, 3, 4}},
        {"a saved list shorter than pdata follows in full", {{1, 2, 3}}, {1, 2}, {}, {}, {}, 0, false,
         {1, 2, 3, 1, 2}},
        {"records without actions are passed over", {{}, {1}, {}, {2, 3}, {}}, {}, {}, {}, {}, 0, false, {1, 2, 3}},
        {"with pdata the auto-save list is never compared", {{1}}, {1, 2}, {}, {2, 3}, {}, 0, false, {1, 2, 2, 3}},
        {"the omitted tail is not played", {}, {1, 2, 3, 4, 5}, {}, {}, {}, 2, false, {1, 2, 3}},
        {"the omitted tail reaches into pdata", {{1, 2, 3}}, {}, {}, {}, {}, 2, false, {1}},
        {"fast auto-save replay takes the auto-save record alone", {{8}}, {8, 9}, {10}, {1, 2}, {3}, 0, true,
         {1, 2, 3}},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdataPath());
        if (!c.pdata.empty())
            writePdata(pdataPath(), c.pdata);
        draft.drawData.Clear();
        draft.autoDrawData.Clear();
        fill(draft.drawData.mutable_allactions(), c.savedAll);
        fill(draft.drawData.mutable_redoundoactions(), c.savedHistory);
        fill(draft.autoDrawData.mutable_allactions(), c.autoAll);
        fill(draft.autoDrawData.mutable_redoundoactions(), c.autoHistory);
        auto m = manager();
        m->mOmitTail = c.omitTail;
        m->mAutoSaveOnly = c.fastAutoSaveOnly;
        m->doStartReplay(c.fastAutoSaveOnly, false);
        EXPECT_EQ(m->mState, ReplayManager::kIdle);
        EXPECT_EQ(m->mTotalCount, int(c.expected.size()) + c.omitTail);
        EXPECT_EQ(play(*m), c.expected);
        EXPECT_FALSE(m->mPdataCut);
    }
}

TEST_F(ReplaySourceTest, RecordsTheReplayAgainOnlyForTheAutoSaveHistory)
{
    struct Row {
        bool v2;
        bool repairing;
        bool historyRecorded;
    } rows[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "v2 " << row.v2 << " repairing " << row.repairing);
        draft.drawData.Clear();
        draft.autoDrawData.Clear();
        fill(draft.drawData.mutable_allactions(), {1});
        fill(draft.drawData.mutable_redoundoactions(), {2});
        fill(draft.autoDrawData.mutable_allactions(), {3});
        fill(draft.autoDrawData.mutable_redoundoactions(), {4});
        draft.autoDrawData.set_v2data(row.v2);
        draft.repairing = row.repairing;
        auto m = manager();
        m->doStartReplay(false, false);
        std::vector<bool> flags;
        while (ReplayManager::Any* a = m->nextReplayAction()) {
            (void)a;
            flags.push_back(m->mHistoryAction);
        }
        EXPECT_EQ(flags, (std::vector<bool>{false, false, false, row.historyRecorded}));
    }
    draft.repairing = false;
}

TEST_F(ReplaySourceTest, ACutPdataFilePlaysItsWholeRecordsLogsTheCutAndSaysSoAtTheEnd)
{
    writePdata(pdataPath(), {{1, 2}, {3, 4}});
    {
        // Cut inside the second record's payload.
        QFile f(pdataPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - 5));
    }
    LogCapture log;
    auto m = manager();
    bool told = false;
    bool toldError = false;
    QString toldText;
    m->mListener.onReplayComplete = [&](bool isError, QString text) {
        told = true;
        toldError = isError;
        toldText = text;
    };
    m->doStartReplay(false, false);
    EXPECT_TRUE(m->mPdataCut);
    EXPECT_EQ(m->mPdataCount, 2);
    EXPECT_EQ(play(*m), (Ids{1, 2}));
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("pdata.dat is cut or damaged after 1 whole records")));
    m->replayComplete();
    EXPECT_EQ(m->mState, ReplayManager::kComplete);
    EXPECT_TRUE(told);
    EXPECT_TRUE(toldError);
    EXPECT_EQ(toldText, orv::replay::kProcessCut);
}

TEST_F(ReplaySourceTest, ASavedListThatRepeatsACutPdataFileGivesBackWhatTheCutLost)
{
    writePdata(pdataPath(), {{1, 2}, {3, 4}});
    {
        QFile f(pdataPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() - 5));
    }
    fill(draft.drawData.mutable_allactions(), {1, 2, 3, 4, 5});
    auto m = manager();
    m->doStartReplay(false, false);
    EXPECT_EQ(play(*m), (Ids{1, 2, 3, 4, 5}));
}

TEST_F(ReplaySourceTest, PdataRecordsThatEndBeforeTheirCountEndTheReplayThere)
{
    writePdata(pdataPath(), {{1, 2}, {3}});
    fill(draft.drawData.mutable_allactions(), {7, 8});
    auto m = manager();
    m->doStartReplay(false, false);
    ASSERT_EQ(m->mPdataCount, 3);
    // As if the file had lost two actions after it was counted.
    m->mPdataCount += 2;
    m->mTotalCount += 2;
    EXPECT_EQ(play(*m), (Ids{1, 2, 3}));
    // Asked again it still gives nothing: the saved list never stands in
    // for the missing pdata actions.
    EXPECT_EQ(m->nextReplayAction(), nullptr);
    EXPECT_EQ(m->mCursor, 3);
}

TEST_F(ReplaySourceTest, ScaleActionsAreSkippedUnlessFollowedWithoutExport)
{
    google::protobuf::Any scale;
    scale.PackFrom(ScaleAction());
    PaintMsg envelope;
    envelope.mutable_msg()->PackFrom(ScaleAction());
    google::protobuf::Any wrapped;
    wrapped.PackFrom(envelope);
    google::protobuf::Any other = action(1);
    struct Row {
        bool fast;
        int mode;
        bool skipScale;
    } rows[] = {{true, 1, true}, {false, 1, false}, {false, 0, true}, {true, 0, true}};
    for (const Row& row : rows) {
        auto m = manager();
        m->mFastMode = row.fast;
        m->mReplayMode = row.mode;
        EXPECT_EQ(m->shouldSkipAction(&scale), row.skipScale) << row.fast << " " << row.mode;
        EXPECT_FALSE(m->shouldSkipAction(&wrapped));
        EXPECT_FALSE(m->shouldSkipAction(&other));
    }
}

TEST_F(ReplaySourceTest, ARefusedActionIsRetriedABoundedNumberOfTimesThenSkippedWithALogLine)
{
    auto m = manager();
    google::protobuf::Any refused = action(5);
    LogCapture log;
    for (int i = 0; i < ReplayManager::kMaxActionRetries; ++i)
        ASSERT_TRUE(m->retryActionLater(&refused, QStringLiteral("undo refused")));
    EXPECT_EQ(m->mRetryAction, &refused);
    EXPECT_FALSE(m->retryActionLater(&refused, QStringLiteral("undo refused")));
    EXPECT_EQ(m->mRetryAction, nullptr);
    EXPECT_EQ(m->mRetryCount, 0);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("after %1 tries: undo refused").arg(ReplayManager::kMaxActionRetries)));
}

TEST(ReplayPacing, SpeedStepsGiveTheirBudgetDelayAndInterval)
{
    struct Row {
        int d;
        int budget;
        int64_t delayMs;
        int interval;
    } rows[] = {
        {1, 3, 16, 1}, {2, 15, 8, 1}, {3, 27, 5, 1}, {4, 39, 4, 1}, {5, 51, 3, 2}, {8, 87, 2, 3},
        {16, 183, 1, 5}, {17, 195, 1, 6}, {32, 375, 1, 11},
        // Below 1 counts as 1: no negative budget, no division by zero.
        {0, 3, 16, 1}, {-4, 3, 16, 1},
    };
    for (const Row& row : rows) {
        const ReplayManager::Pacing p = ReplayManager::pacingFor(row.d);
        EXPECT_EQ(p.pointBudget, row.budget) << "d " << row.d;
        EXPECT_EQ(p.stepDelayMs, row.delayMs) << "d " << row.d;
        EXPECT_EQ(p.renderInterval, row.interval) << "d " << row.d;
    }
}

TEST_F(ReplaySourceTest, PresetsAndFastStartSetFixedPacing)
{
    auto m = manager();
    m->setSpeedPreset(true);
    EXPECT_EQ(m->mStep.load(), 8);
    EXPECT_EQ(m->mPointBudget.load(), 4);
    EXPECT_EQ(m->mStepDelayMs.load(), 10);
    m->setSpeedPreset(false);
    EXPECT_EQ(m->mStep.load(), 1);
    EXPECT_EQ(m->mPointBudget.load(), 8);
    EXPECT_EQ(m->mStepDelayMs.load(), 20);
    m->doStartReplay(true, false);
    EXPECT_EQ(m->mStep.load(), 32);
    EXPECT_EQ(m->mPointBudget.load(), 375);
    EXPECT_EQ(m->mStepDelayMs.load(), 1);
    m->setReplaySpeed(0);
    EXPECT_EQ(m->mStep.load(), 1);
    EXPECT_EQ(m->mPointBudget.load(), 3);
    EXPECT_EQ(m->mStepDelayMs.load(), 16);
    // A normal start keeps the speed step it was given.
    m->setReplaySpeed(3);
    m->doStartReplay(false, false);
    EXPECT_EQ(m->mStep.load(), 3);
    EXPECT_EQ(m->mPointBudget.load(), 27);
    EXPECT_EQ(m->mStepDelayMs.load(), 5);
}

TEST(ReplayPacing, ThrottledRendersComeEveryIntervalOrAfterAFrameTime)
{
    struct Row {
        int skipped, interval;
        int64_t sinceMs;
        bool exporting, due;
    } rows[] = {
        {1, 1, 0, false, true},   {1, 3, 0, false, false}, {3, 3, 0, false, true},
        {2, 3, 33, false, false}, {2, 3, 34, false, true}, {2, 3, 500, true, false},
        {3, 3, 0, true, true},    {1, 0, 0, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(OrvGLView::replayRenderDue(r.skipped, r.interval, r.sinceMs, r.exporting), r.due)
            << r.skipped << "/" << r.interval << " after " << r.sinceMs << " ms, exporting " << r.exporting;
}

TEST_F(ReplaySourceTest, ProgressIsReportedOnlyWhenThePercentageGrows)
{
    auto m = manager();
    std::vector<int> told;
    m->mListener.onProgress = [&](int percent) { told.push_back(percent); };
    m->mTotalCount = 3;
    for (int played : {0, 1, 1, 2, 3, 3}) {
        m->mPlayedCount = played;
        m->reportProgress();
    }
    EXPECT_EQ(told, (std::vector<int>{33, 66, 100}));
}

TEST_F(ReplaySourceTest, TheAlertPausesOnlyADraftOpenedForReplayAndOnlyOnce)
{
    struct Row {
        int openMode;
        bool repairing;
        bool alerts;
    } rows[] = {{3, false, true}, {4, false, true}, {2, false, false}, {3, true, false}};
    for (const Row& row : rows) {
        draft.openMode = row.openMode;
        draft.repairing = row.repairing;
        auto m = manager();
        int told = 0;
        m->mListener.onReplayingChanged = [&](bool) { ++told; };
        m->mState = ReplayManager::kPlaying;
        m->tryPauseAndAlert(QStringLiteral("stop"));
        EXPECT_EQ(m->mState, row.alerts ? ReplayManager::kPaused : ReplayManager::kPlaying) << row.openMode;
        EXPECT_EQ(m->mAlerted, row.alerts);
        // Never twice for one manager.
        m->mState = ReplayManager::kPlaying;
        m->tryPauseAndAlert(QStringLiteral("stop"));
        EXPECT_EQ(m->mState, ReplayManager::kPlaying);
    }
    draft.openMode = 1;
    draft.repairing = false;
}

TEST(ReplayScaling, RecordedActionsAreRescaledToTheReplayScale)
{
    // No paint context: scaling needs none.
    ReplayManager m(nullptr);
    m.mCurrentScale = 0.5f;

    DrawLine line;
    auto* p = line.add_points();
    p->set_x(10);
    p->set_y(21);
    p->set_pressure(0.7f);
    google::protobuf::Any packedLine;
    packedLine.PackFrom(line);
    std::unique_ptr<google::protobuf::Message> scaled(m.scaleRecordedAction(&packedLine));
    auto* scaledLine = dynamic_cast<DrawLine*>(scaled.get());
    ASSERT_TRUE(scaledLine);
    EXPECT_FLOAT_EQ(scaledLine->points(0).x(), 5);
    EXPECT_FLOAT_EQ(scaledLine->points(0).y(), 10.5f);
    EXPECT_FLOAT_EQ(scaledLine->points(0).pressure(), 0.7f);

    PlacePhotoAction place;
    place.set_left(2);
    place.set_top(4);
    place.set_width(8);
    place.set_height(16);
    PaintMsg envelope;
    envelope.set_userid(7);
    envelope.mutable_msg()->PackFrom(place);
    google::protobuf::Any packedEnvelope;
    packedEnvelope.PackFrom(envelope);
    scaled.reset(m.scaleRecordedAction(&packedEnvelope));
    auto* scaledEnvelope = dynamic_cast<PaintMsg*>(scaled.get());
    ASSERT_TRUE(scaledEnvelope);
    EXPECT_EQ(scaledEnvelope->userid(), 7);
    PlacePhotoAction inner;
    ASSERT_TRUE(scaledEnvelope->msg().UnpackTo(&inner));
    EXPECT_FLOAT_EQ(inner.left(), 1);
    EXPECT_FLOAT_EQ(inner.top(), 2);
    EXPECT_FLOAT_EQ(inner.width(), 4);
    EXPECT_FLOAT_EQ(inner.height(), 8);

    GradientFill fill;
    auto* pt = fill.add_ctrlpts();
    pt->set_posx(40);
    pt->set_posy(60);
    fill.mutable_pot()->set_x(3);
    fill.mutable_pot()->set_maxx(7);
    google::protobuf::Any packedFill;
    packedFill.PackFrom(fill);
    scaled.reset(m.scaleRecordedAction(&packedFill));
    auto* scaledFill = dynamic_cast<GradientFill*>(scaled.get());
    ASSERT_TRUE(scaledFill);
    EXPECT_FLOAT_EQ(scaledFill->ctrlpts(0).posx(), 20);
    EXPECT_FLOAT_EQ(scaledFill->ctrlpts(0).posy(), 30);
    EXPECT_FLOAT_EQ(scaledFill->pot().x(), 1.5f);
    EXPECT_EQ(scaledFill->pot().maxx(), 3);

    DeformationAction deform;
    deform.add_points()->set_x(8);
    google::protobuf::Any packedDeform;
    packedDeform.PackFrom(deform);
    scaled.reset(m.scaleRecordedAction(&packedDeform));
    auto* scaledDeform = dynamic_cast<DeformationAction*>(scaled.get());
    ASSERT_TRUE(scaledDeform);
    EXPECT_TRUE(scaledDeform->has_deforparams());
    EXPECT_FLOAT_EQ(scaledDeform->points(0).x(), 4);

    // Types that are not rescaled give nothing, wrapped or not.
    google::protobuf::Any other = action(3);
    EXPECT_EQ(m.scaleRecordedAction(&other), nullptr);
    PaintMsg otherEnvelope;
    *otherEnvelope.mutable_msg() = other;
    google::protobuf::Any packedOther;
    packedOther.PackFrom(otherEnvelope);
    EXPECT_EQ(m.scaleRecordedAction(&packedOther), nullptr);
}

TEST(ReplayScaling, FillsAndCanvasSizesTruncateAndRound)
{
    struct Row {
        float factor;
        int minX, expand;
        int minXScaled, expandScaled;
    } rows[] = {{0.5f, 5, 5, 2, 3}, {0.5f, -5, 3, -2, 2}, {1.5f, 3, 1, 4, 2}, {0.25f, 7, 1, 1, 0}};
    for (const Row& r : rows) {
        PaintPotAction pot;
        pot.set_minx(r.minX);
        pot.set_expandpixelcount(r.expand);
        ReplayManager::scalePaintPotAction(&pot, r.factor);
        EXPECT_EQ(pot.minx(), r.minXScaled) << r.factor << " " << r.minX;
        EXPECT_EQ(pot.expandpixelcount(), r.expandScaled) << r.factor << " " << r.expand;
    }
    ChangeCanvasSize change;
    change.set_oldwidth(101);
    change.set_oldheight(-7);
    change.set_newwidth(30);
    change.set_dststarty(-3);
    change.set_image(true);
    const CanvasSizeChangeRet ret = ReplayManager::CanvasSizeChange(change, 0.5f);
    EXPECT_EQ(ret.oldWidth, 50);
    EXPECT_EQ(ret.oldHeight, -3);
    EXPECT_EQ(ret.newWidth, 15);
    EXPECT_EQ(ret.dstStartY, -1);
    EXPECT_TRUE(ret.image);
}

} // namespace
