// The timeline slots of the view interface about the draft, tracks and the
// active frame, called as the host calls them on an opened animation draft:
// each slot's effect on the timeline, its records and its notices; the
// opacity and track drags recording one step each; bad ids and frames
// changing nothing; a view without a draft answering empty; the drag
// playing flag and the view theme reaching the render pass.
#include "view_test_support.h"
#include "paint_interface_draft.h"
#include "quiet_host.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimServices.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayersFrameContentList.h"
#include "OrvPaintView.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "Track.h"
#include "fake_services.h"

#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kW = 48;
constexpr int kH = 32;
const QString kCutPending = QStringLiteral("当前存在剪切内容，请粘贴后再进行操作");

// A host that writes down every notice of the timeline, the toasts and the
// layer list, and answers the onion settings from its fields.
class TimelineHost : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void onInitDraft(const InitDraftResult& result) override { record(QStringLiteral("open:%1").arg(result.code)); }
    void onCloseOver(bool ok, const QString&) override { record(QStringLiteral("close:%1").arg(ok)); }
    void onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool, bool) override { record("list"); }
    void animUpdateTracks(const QList<QString>& ids, bool onlyAttr) override
    {
        record(QStringLiteral("tracks:%1:%2").arg(QStringList(ids).join(',')).arg(onlyAttr));
    }
    void animUpdateTrack(const QString& id, bool onlyAttr) override
    {
        record(QStringLiteral("track:%1:%2").arg(id).arg(onlyAttr));
    }
    void animActiveFrameChanged(const OrvAnimFrame& f) override
    {
        record(QStringLiteral("active:%1:%2:%3").arg(f.trackId).arg(f.startFrame).arg(f.frameSpan));
    }
    bool onionSkinEnable() override { return onionEnable.load(); }
    int onionSkinBeforeCount() override { return onionBefore.load(); }
    int onionSkinAfterCount() override { return onionAfter.load(); }
    uint32_t onionSkinBeforeColor() override { return 0xff112233u; }
    uint32_t onionSkinAfterColor() override { return 0xff445566u; }
    float onionSkinAlphaStart() override { return 0.25f; }
    float onionSkinAlphaAdd() override { return 0.125f; }
    bool onionSkinLoop() override { return true; }
    int animLayerFrameCreateSize() override { return frameSpan.load(); }

    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : calls())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    std::atomic<bool> onionEnable{false};
    std::atomic<int> onionBefore{2};
    std::atomic<int> onionAfter{3};
    std::atomic<int> frameSpan{1};
};

// What a user sees of the timeline.
struct TrackState {
    QString id;
    QString title;
    bool enabled = true;
    float alpha = 1.0f;
    int tagColor = 0;
    QList<QPair<int, int>> lists; // (start, span)
    bool operator==(const TrackState& o) const
    {
        return id == o.id && title == o.title && enabled == o.enabled && alpha == o.alpha && tagColor == o.tagColor
            && lists == o.lists;
    }
};
struct TimelineState {
    QList<TrackState> tracks;
    QString activeTrack;
    int activeFrame = -1;
    bool operator==(const TimelineState& o) const
    {
        return tracks == o.tracks && activeTrack == o.activeTrack && activeFrame == o.activeFrame;
    }
    bool operator!=(const TimelineState& o) const { return !(*this == o); }
};

std::string describe(const TimelineState& s)
{
    QStringList out;
    for (const TrackState& t : s.tracks) {
        QStringList lists;
        for (const auto& l : t.lists)
            lists << QStringLiteral("%1+%2").arg(l.first).arg(l.second);
        out << QStringLiteral("[%1 '%2' %3 %4 %5 {%6}]")
                   .arg(t.id.left(6), t.title)
                   .arg(t.enabled)
                   .arg(t.alpha)
                   .arg(t.tagColor)
                   .arg(lists.join(','));
    }
    out << QStringLiteral("active %1@%2").arg(s.activeTrack.left(6)).arg(s.activeFrame);
    return out.join(' ').toStdString();
}

using orv::test::recordName;

class AnimTrackSlotsTest : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        orv::paths::setWorkRoot(root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        savedServices = drawInfoServices();
        installAnimServices();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        // Each opening would start a CMYK proofing table of its own, which
        // these tests never read.
        savedColorTransforms = engineServices().rebuildColorTransforms;
        engineServices().rebuildColorTransforms = nullptr;
        PaintEngine::getInstance()->brushByKey.clear();
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        ASSERT_TRUE(startDraftView(&callback));
    }
    void TearDown() override
    {
        // Closed as the host closes it, so that the draft's work ends before
        // the view goes.
        if (paint && glView->draftLoaded && !glView->closing) {
            const int before = callback.count("close:");
            paint->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return callback.count("close:") > before; }, kWaitMs));
            host.reset();
            glView = nullptr;
            paint = nullptr;
        }
        // A view marked closing takes no job: it goes as it is.
        if (glView && glView->closing) {
            host.reset();
            glView = nullptr;
            paint = nullptr;
        }
        PaintDraftTest::TearDown();
        draft.reset();
        engineServices().brushLibrary = savedLibrary;
        engineServices().rebuildColorTransforms = savedColorTransforms;
        PaintEngine::getInstance()->brushByKey.clear();
        drawInfoServices() = savedServices;
    }

    // A new 12 fps, 10 s animation draft opened through the interface.
    void openAnimDraft()
    {
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.isAnimDraft = true;
        params.animFrameRate = 12;
        params.animTimeSec = 10.0f;
        draft.reset(DraftEntity::createNew(params));
        ASSERT_TRUE(paint->openDraft(draft.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return callback.count("open:") > 0; }, kWaitMs));
        ASSERT_TRUE(callback.calls().contains("open:0")) << callback.calls().join('\n').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return paint->isAnimDraft(); }, kWaitMs));
        ASSERT_TRUE(settle());
        callback.clear();
    }

    AnimController* timeline() const { return glView->animController.get(); }
    int key() const { return glView->context->params->canvasKey; }

    TimelineState state()
    {
        TimelineState s;
        EXPECT_TRUE(onRender([&] {
            AnimController* c = timeline();
            for (Track* t : c->tracks) {
                TrackState ts{t->id, t->title, t->isEnable, t->alpha, t->layerTagColor, {}};
                for (FrameContentList* l : t->getFrameContentLists()) {
                    const auto r = t->getFrameContentListRange(l);
                    ts.lists.append({r.first, r.second - r.first});
                }
                s.tracks.append(ts);
            }
            s.activeTrack = c->getActiveTrackId();
            s.activeFrame = c->activeFrameIndex;
        }));
        return s;
    }
    QStringList trackIds()
    {
        QStringList ids;
        for (const TrackState& t : state().tracks)
            ids << t.id;
        return ids;
    }
    // Adds tracks through the interface until the timeline has n; the ids
    // in timeline order.
    QStringList tracksUpTo(int n)
    {
        while (trackIds().size() < n) {
            const int before = trackIds().size();
            paint->animAddTrack();
            EXPECT_TRUE(QTest::qWaitFor([&] { return trackIds().size() > before; }, kWaitMs));
        }
        EXPECT_TRUE(settle());
        callback.clear();
        return trackIds();
    }
    // Render thread setup: a layers list of span frames at start.
    void place(const QString& trackId, int start, int span)
    {
        ASSERT_TRUE(onRender([&] {
            AnimController* c = timeline();
            LayersFrameContentList* list
                = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), span);
            EXPECT_TRUE(c->insertFrameContentListAt(c->listedTrack(trackId), start, list));
        }));
    }

    std::vector<std::string> recordNames()
    {
        std::vector<std::string> names;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(key());
            for (const ActionFragment* f : lists ? lists->all : std::vector<ActionFragment*>())
                names.push_back(recordName(f));
        }));
        return names;
    }
    int countRecords(const std::string& name)
    {
        int n = 0;
        for (const std::string& r : recordNames())
            n += r == name ? 1 : 0;
        return n;
    }
    // The newest filed record of type T.
    template <class T>
    bool newestRecord(T* out)
    {
        bool found = false;
        EXPECT_TRUE(onRender([&] {
            const KeyActionLists* lists = glView->context->actionManager->listsOf(key());
            if (!lists)
                return;
            for (auto it = lists->all.rbegin(); it != lists->all.rend() && !found; ++it) {
                orv::action::UnwrappedEdit edit;
                if ((*it)->action && orv::action::unwrapEdit(*(*it)->action, {0, 0, 0}, &edit)
                    && edit.edit.Is<T>())
                    found = edit.edit.UnpackTo(out);
            }
        }));
        return found;
    }

    // Holds the render thread inside a job until the returned function runs;
    // no events are served meanwhile.
    std::function<void()> holdRenderThread()
    {
        auto gate = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        glView->queueEvent([gate, entered] {
            entered->release();
            gate->acquire();
        }, QStringLiteral("hold"), false);
        EXPECT_TRUE(entered->tryAcquire(1, kWaitMs));
        return [gate] { gate->release(); };
    }

    // One undo or redo through the interface, waited for.
    void step(bool undo)
    {
        ASSERT_TRUE(waitForActionsSaved());
        const int64_t before = glView->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return glView->mLastUndoRedoNano.load() != before; }, kWaitMs));
        // The next step is refused until this one has been drawn.
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        ASSERT_TRUE(settle());
    }

    QTemporaryDir root;
    DrawInfoServices savedServices;
    std::function<BrushLibrary*()> savedLibrary;
    decltype(engineServices().rebuildColorTransforms) savedColorTransforms;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    TimelineHost callback;
    std::unique_ptr<DraftEntity> draft;
};

// --- A view without a draft ---

TEST_F(AnimTrackSlotsTest, AViewWithoutADraftAnswersEmptyQueuesNothingAndDropsItsCallbacksUncalled)
{
    // What the view queued as it started has run first, so a job counted
    // below was queued by a command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return glView->jobCount() == 0; }, kWaitMs));
    auto token = std::make_shared<int>(0);
    int called = 0;
    paint->animGetTrackList([token, &called](const QList<QString>&, bool) { ++called; });
    paint->animGetActiveFrame([token, &called](const OrvAnimFrame&) { ++called; });
    EXPECT_EQ(token.use_count(), 1) << "the refused callbacks are destroyed at once";

    EXPECT_FALSE(paint->isAnimDraft());
    EXPECT_EQ(paint->animGetFrameRate(), 0);
    EXPECT_EQ(paint->animGetTotalSec(), 0.0f);
    EXPECT_EQ(paint->animGetTrackName("t"), QString());
    EXPECT_FALSE(paint->animGetTrackEnable("t"));
    EXPECT_EQ(paint->animGetTrackTagColor("t"), 0);
    EXPECT_EQ(paint->animGetTrackCAlpha("t"), 0.0f);
    EXPECT_FALSE(paint->animCanPaste());
    EXPECT_TRUE(paint->animGetTrackFrames("t").isEmpty());
    // Commands of every kind: none queues a job.
    paint->animSetAnim(24, 3.0f);
    paint->animUpdateSetting();
    paint->animSetTrackName("t", "x");
    paint->animSetTrackEnable("t", false);
    paint->animSetTrackTagColor("t", 3);
    paint->animSetTrackCAlpha("t", 0.5f, true);
    paint->animAddTrack();
    paint->animDeleteTrack("t");
    paint->animCutTrack("t");
    paint->animCopyTrack("t");
    paint->animCopyAndPasteTrack("t");
    paint->animPasteTrackOrFrame("t", 0);
    paint->animMoveTrack("t", 0, 1, true);
    paint->animSetActiveFrame("t", 2);
    paint->animDeleteTrackPos("t", 0);
    paint->animSetDragPlaying(true);
    paint->setViewTheme(0xff102030u, 0xff405060u, false, 10);
    EXPECT_EQ(glView->jobCount(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(callback.calls().isEmpty()) << callback.calls().join('\n').toStdString();
}

TEST_F(AnimTrackSlotsTest, AClosingViewAnswersTheDraftQuestionsEmpty)
{
    openAnimDraft();
    EXPECT_TRUE(paint->isAnimDraft());
    EXPECT_EQ(paint->animGetFrameRate(), 12);
    glView->markClosing();
    EXPECT_FALSE(paint->isAnimDraft());
    EXPECT_EQ(paint->animGetFrameRate(), 0);
    EXPECT_EQ(paint->animGetTotalSec(), 0.0f);
}

// --- Draft and settings ---

TEST_F(AnimTrackSlotsTest, SetAnimReplacesOnlyPositiveRateAndLengthAndMarksTheDraftModified)
{
    openAnimDraft();
    EXPECT_TRUE(paint->isAnimDraft());
    EXPECT_EQ(paint->animGetFrameRate(), 12);
    EXPECT_FLOAT_EQ(paint->animGetTotalSec(), 10.0f);
    struct Case {
        const char* name;
        int rate;
        float seconds;
        int rateAfter;
        float secondsAfter;
    };
    const Case cases[] = {
        {"both", 24, 6.5f, 24, 6.5f},
        {"rate only", 8, 0.0f, 8, 6.5f},
        {"length only", 0, 3.0f, 8, 3.0f},
        {"neither", -1, -2.0f, 8, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t stamp = draft->draftModifiedAt.load();
        glView->modified = false;
        paint->animSetAnim(c.rate, c.seconds);
        ASSERT_TRUE(settle());
        EXPECT_EQ(paint->animGetFrameRate(), c.rateAfter);
        EXPECT_FLOAT_EQ(paint->animGetTotalSec(), c.secondsAfter);
        EXPECT_TRUE(glView->modified.load());
        EXPECT_GE(draft->draftModifiedAt.load(), stamp);
        EXPECT_GT(draft->draftModifiedAt.load(), 0);
    }
}

// A new rate or length is one step of the history: undo gives the old
// back and tells the host about every track, whose screen then reads the
// rate and length again; clips past a shorter end stay where they are.
TEST_F(AnimTrackSlotsTest, ANewRateOrLengthIsOneUndoStepAndTheClipsPastTheEndStay)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(1);
    place(ids[0], 30, 2);
    ASSERT_TRUE(settle());
    const auto timing = [&] { return qMakePair(paint->animGetFrameRate(), paint->animGetTotalSec()); };
    ASSERT_EQ(timing(), qMakePair(12, 10.0f));
    paint->animSetAnim(12, 2.0f);
    ASSERT_TRUE(settle());
    ASSERT_EQ(timing(), qMakePair(12, 2.0f));
    ASSERT_FALSE(state().tracks.isEmpty());
    EXPECT_TRUE(state().tracks[0].lists.contains(qMakePair(30, 2))) << describe(state());

    callback.clear();
    step(true);
    EXPECT_EQ(timing(), qMakePair(12, 10.0f));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !callback.calls().filter(QStringLiteral("tracks:")).isEmpty(); },
                                kWaitMs))
        << callback.calls().join('\n').toStdString();
    step(false);
    EXPECT_EQ(timing(), qMakePair(12, 2.0f));

    // The same values again are no step.
    paint->animSetAnim(12, 2.0f);
    ASSERT_TRUE(settle());
    step(true);
    EXPECT_EQ(timing(), qMakePair(12, 10.0f));
}

TEST_F(AnimTrackSlotsTest, UpdateSettingTakesTheHostsOnionSettingsAndKeepsASpanOfZeroOrLessAsOne)
{
    openAnimDraft();
    struct Case {
        const char* name;
        bool enable;
        int before;
        int after;
        int span;
        int spanAfter;
    };
    const Case cases[] = {
        {"a span of three", true, 2, 3, 3, 3},
        {"a span of zero", false, 0, 1, 0, 1},
        {"a span of three again", true, 4, 0, 3, 3},
        {"a negative span", true, 1, 1, -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.onionEnable = c.enable;
        callback.onionBefore = c.before;
        callback.onionAfter = c.after;
        callback.frameSpan = c.span;
        paint->animUpdateSetting();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(onRender([&] {
            AnimController* t = timeline();
            EXPECT_EQ(t->onionSkinEnable, c.enable);
            EXPECT_EQ(t->onionSkinBeforeCount, c.before);
            EXPECT_EQ(t->onionSkinAfterCount, c.after);
            EXPECT_EQ(t->onionSkinBeforeColor, 0xff112233u);
            EXPECT_EQ(t->onionSkinAfterColor, 0xff445566u);
            EXPECT_FLOAT_EQ(t->onionSkinAlphaStart, 0.25f);
            EXPECT_FLOAT_EQ(t->onionSkinAlphaAdd, 0.125f);
            EXPECT_TRUE(t->onionSkinLoop);
            EXPECT_EQ(t->layersFrameCreateSize, c.spanAfter);
        }));
    }
}

// --- Track reads ---

TEST_F(AnimTrackSlotsTest, TrackListAndNamesFollowTheTimelineAndUnknownIdsMeanTheFirstTrack)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(3);
    const QString first = state().tracks.last().id; // the first made, pushed down by the new ones
    QList<QString> listed;
    std::atomic<int> answers{0};
    bool flag = true;
    paint->animGetTrackList([&](const QList<QString>& got, bool f) {
        listed = got;
        flag = f;
        ++answers;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.load() == 1; }, kWaitMs));
    EXPECT_EQ(QStringList(listed), ids);
    EXPECT_FALSE(flag);

    int numberOfFirst = 0, numberOfTop = 0;
    ASSERT_TRUE(onRender([&] {
        numberOfFirst = timeline()->listedTrack(first)->trackNumber;
        numberOfTop = timeline()->listedTrack(ids[0])->trackNumber;
        timeline()->setTrackName(ids[1], QStringLiteral("Walk"));
    }));
    struct Case {
        const char* name;
        QString id;
        QString answer;
    };
    const Case cases[] = {
        {"an unnamed track", ids[0], QStringLiteral("轨道%1").arg(numberOfTop)},
        {"a named track", ids[1], QStringLiteral("Walk")},
        {"an unknown id: the first made track", QStringLiteral("no-such-track"), QStringLiteral("轨道%1").arg(numberOfFirst)},
        {"no id", QString(), QStringLiteral("轨道")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paint->animGetTrackName(c.id), c.answer) << c.name;
    EXPECT_NE(numberOfTop, numberOfFirst);

    // Without its first made track the timeline has no track for an unknown id.
    paint->animDeleteTrack(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trackIds().size() == 2; }, kWaitMs));
    EXPECT_EQ(paint->animGetTrackName(QStringLiteral("no-such-track")), QStringLiteral("轨道"));
    EXPECT_FALSE(paint->animGetTrackEnable(QStringLiteral("no-such-track")));
    EXPECT_EQ(paint->animGetTrackCAlpha(QStringLiteral("no-such-track")), 1.0f);
    EXPECT_TRUE(paint->animGetTrackFrames(QStringLiteral("no-such-track")).isEmpty());
}

// --- Attribute setters ---

TEST_F(AnimTrackSlotsTest, AttributeSettersChangeTheNamedTrackRecordAndTellTheHost)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(2);
    const QString first = ids[1];
    struct Case {
        const char* name;
        std::function<void(const QString& id)> call;
        QString id;         // the id the host passes
        QString changed;    // the track expected to change; empty: none
        const char* record; // filed record; null: none
        std::function<bool(const TrackState&)> holds;
    };
    const std::vector<Case> cases = {
        {"name", [&](const QString& id) { paint->animSetTrackName(id, "Run"); }, ids[0], ids[0], "SetTrackNameAction",
         [](const TrackState& t) { return t.title == "Run"; }},
        {"the same name again", [&](const QString& id) { paint->animSetTrackName(id, "Run"); }, ids[0], QString(),
         nullptr, {}},
        {"name by an unknown id", [&](const QString& id) { paint->animSetTrackName(id, "Base"); },
         QStringLiteral("nope"), first, "SetTrackNameAction", [](const TrackState& t) { return t.title == "Base"; }},
        {"name without an id", [&](const QString& id) { paint->animSetTrackName(id, "X"); }, QString(), QString(),
         nullptr, {}},
        {"disable", [&](const QString& id) { paint->animSetTrackEnable(id, false); }, ids[0], ids[0],
         "SetTrackEnableAction", [](const TrackState& t) { return !t.enabled; }},
        {"disable again", [&](const QString& id) { paint->animSetTrackEnable(id, false); }, ids[0], QString(), nullptr,
         {}},
        {"disable without an id", [&](const QString& id) { paint->animSetTrackEnable(id, false); }, QString(),
         QString(), nullptr, {}},
        {"tag colour", [&](const QString& id) { paint->animSetTrackTagColor(id, 5); }, ids[0], ids[0], nullptr,
         [](const TrackState& t) { return t.tagColor == 5; }},
        {"tag colour by an unknown id", [&](const QString& id) { paint->animSetTrackTagColor(id, 7); },
         QStringLiteral("nope"), first, nullptr, [](const TrackState& t) { return t.tagColor == 7; }},
        {"tag colour without an id", [&](const QString& id) { paint->animSetTrackTagColor(id, 9); }, QString(),
         QString(), nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineState before = state();
        const std::vector<std::string> recordsBefore = recordNames();
        callback.clear();
        glView->modified = false;
        c.call(c.id);
        ASSERT_TRUE(settle());
        const TimelineState after = state();
        for (int i = 0; i < after.tracks.size(); ++i) {
            const TrackState& t = after.tracks[i];
            if (t.id == c.changed)
                EXPECT_TRUE(c.holds(t)) << describe(after);
            else
                EXPECT_EQ(t, before.tracks[i]) << describe(after);
        }
        const std::vector<std::string> records = recordNames();
        if (c.record) {
            ASSERT_EQ(records.size(), recordsBefore.size() + 1);
            EXPECT_EQ(records.back(), c.record);
        } else {
            EXPECT_EQ(records, recordsBefore);
        }
        if (c.changed.isEmpty()) {
            EXPECT_EQ(callback.count("track:"), 0) << callback.calls().join('\n').toStdString();
        } else {
            EXPECT_TRUE(callback.calls().contains(QStringLiteral("track:%1:1").arg(c.changed)))
                << callback.calls().join('\n').toStdString();
            // A colour alone is a change the next save must keep.
            EXPECT_TRUE(glView->modified.load());
        }
    }
    EXPECT_EQ(paint->animGetTrackTagColor(ids[0]), 5);
    EXPECT_EQ(paint->animGetTrackTagColor(QStringLiteral("nope")), 7);
    EXPECT_FALSE(paint->animGetTrackEnable(ids[0]));
    EXPECT_TRUE(paint->animGetTrackEnable(first));
}

TEST_F(AnimTrackSlotsTest, AnOpacityDragShowsEveryStepAndRecordsOneStepFromTheAlphaItStartedWith)
{
    openAnimDraft();
    const QString id = tracksUpTo(1)[0];
    paint->animSetTrackCAlpha(id, 0.8f, false);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(paint->animGetTrackCAlpha(id), 0.8f);
    EXPECT_EQ(countRecords("SetTrackAlphaAction"), 0);
    EXPECT_EQ(callback.count("track:"), 0);
    paint->animSetTrackCAlpha(id, 0.5f, true);
    ASSERT_TRUE(settle());
    EXPECT_FLOAT_EQ(paint->animGetTrackCAlpha(id), 0.5f);
    ASSERT_EQ(countRecords("SetTrackAlphaAction"), 1);
    SetTrackAlphaAction r;
    ASSERT_TRUE(newestRecord(&r));
    EXPECT_FLOAT_EQ(r.oldalpha(), 1.0f);
    EXPECT_FLOAT_EQ(r.newalpha(), 0.5f);
    EXPECT_EQ(QString::fromStdString(r.trackid()), id);
    EXPECT_TRUE(callback.calls().contains(QStringLiteral("track:%1:0").arg(id)));

    // A drag of one call records the alphas before and after it.
    paint->animSetTrackCAlpha(id, 0.25f, true);
    ASSERT_TRUE(settle());
    ASSERT_EQ(countRecords("SetTrackAlphaAction"), 2);
    ASSERT_TRUE(newestRecord(&r));
    EXPECT_FLOAT_EQ(r.oldalpha(), 0.5f);
    EXPECT_FLOAT_EQ(r.newalpha(), 0.25f);

    // Without a track nothing changes and nothing stays open.
    const TimelineState before = state();
    paint->animSetTrackCAlpha(QString(), 0.9f, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(countRecords("SetTrackAlphaAction"), 2);
    paint->animSetTrackCAlpha(id, 0.75f, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(newestRecord(&r));
    EXPECT_FLOAT_EQ(r.oldalpha(), 0.25f);
}

TEST_F(AnimTrackSlotsTest, ATrackDragMovesAtEveryStepAndRecordsOneMoveFromWhereItStarted)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(4);
    const QString moved = ids[2];
    paint->animMoveTrack(moved, 2, 3, false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(trackIds(), (QStringList{ids[0], ids[1], ids[3], ids[2]}));
    EXPECT_EQ(countRecords("MoveTrackAction"), 0);
    paint->animMoveTrack(moved, 3, 1, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(trackIds(), (QStringList{ids[0], ids[2], ids[1], ids[3]}));
    ASSERT_EQ(countRecords("MoveTrackAction"), 1);
    MoveTrackAction r;
    ASSERT_TRUE(newestRecord(&r));
    EXPECT_EQ(r.from(), 2);
    EXPECT_EQ(r.to(), 1);
    EXPECT_EQ(QString::fromStdString(r.trackid()), moved);
    EXPECT_EQ(QString::fromStdString(r.fonttrackid()), ids[1]);
    EXPECT_EQ(callback.count("tracks:"), 2) << "every step tells the host";

    // A drag that starts at no place of the timeline moves nothing and
    // leaves no drag open behind it.
    const TimelineState before = state();
    paint->animMoveTrack(moved, 9, 0, true);
    paint->animMoveTrack(moved, -1, 0, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(countRecords("MoveTrackAction"), 1);
    paint->animMoveTrack(ids[0], 0, 3, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(newestRecord(&r));
    EXPECT_EQ(r.from(), 0);
    EXPECT_EQ(r.to(), 3);
    EXPECT_EQ(QString::fromStdString(r.fonttrackid()), QString());
}

// --- Track edits ---

TEST_F(AnimTrackSlotsTest, TheOnlyTrackIsNeitherDeletedNorCutWhateverIdNamesIt)
{
    openAnimDraft();
    const QString only = tracksUpTo(1)[0];
    struct Case {
        const char* name;
        bool cut;
        QString id;
        QString toast;
    };
    const Case cases[] = {
        {"delete it", false, only, QStringLiteral("不能删除最后轨道")},
        {"delete by an unknown id", false, QStringLiteral("nope"), QStringLiteral("不能删除最后轨道")},
        {"cut it", true, only, QStringLiteral("不能剪切最后轨道")},
        {"cut without an id", true, QString(), QStringLiteral("不能剪切最后轨道")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineState before = state();
        const size_t records = recordNames().size();
        callback.clear();
        c.cut ? paint->animCutTrack(c.id) : paint->animDeleteTrack(c.id);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(callback.calls().contains("toast:" + c.toast)) << callback.calls().join('\n').toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(recordNames().size(), records);
        EXPECT_FALSE(paint->animCanPaste());
    }
}

TEST_F(AnimTrackSlotsTest, TrackEditsFollowTheTableOfCases)
{
    openAnimDraft();
    struct Case {
        const char* name;
        std::function<void(const QStringList& ids)> call;
        // The track ids after the call, by their index before it; -1 a new track.
        QList<int> order;
        std::vector<std::string> records; // filed by the call, oldest first
        bool layerList;                   // the host hears of the layer list
        bool canPaste;
    };
    const std::vector<Case> cases = {
        {"add: in front of the active track", [&](const QStringList&) { paint->animAddTrack(); }, {-1, 0},
         {"CreateTrackAction", "AddTrackAction", "Action"}, true, false},
        {"delete the top track", [&](const QStringList& ids) { paint->animDeleteTrack(ids[0]); }, {1},
         {"DeleteTrackAction", "Action"}, true, false},
        {"copy and paste: after it", [&](const QStringList& ids) { paint->animCopyAndPasteTrack(ids[0]); }, {0, -1},
         {"CopyGroupAction", "CopyTrackAction", "PasteTrackAction", "Action"}, true, false},
        {"delete by an empty id: nothing", [&](const QStringList&) { paint->animDeleteTrack(QString()); }, {0, 1}, {},
         false, false},
        {"cut by an empty id: nothing", [&](const QStringList&) { paint->animCutTrack(QString()); }, {0, 1}, {},
         false, false},
        {"copy: the clipboard only", [&](const QStringList& ids) { paint->animCopyTrack(ids[1]); }, {0, 1}, {}, false,
         true},
        {"paste the copy at the active track's place", [&](const QStringList&) {
             paint->animPasteTrackOrFrame(QString(), -1);
         }, {-1, 0, 1}, {"CopyGroupAction", "CopyTrackAction", "PasteTrackAction", "Action"}, true, true},
        {"cut the lowest track", [&](const QStringList& ids) { paint->animCutTrack(ids[2]); }, {0, 1},
         {"CutTrackAction"}, true, true},
        {"copy while a cut is pending: refused", [&](const QStringList& ids) { paint->animCopyTrack(ids[0]); },
         {0, 1}, {}, false, true},
        {"cut while a cut is pending: refused", [&](const QStringList& ids) { paint->animCutTrack(ids[0]); }, {0, 1},
         {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList ids = trackIds();
        const size_t before = recordNames().size();
        callback.clear();
        c.call(ids);
        ASSERT_TRUE(settle());
        const QStringList after = trackIds();
        ASSERT_EQ(after.size(), c.order.size()) << after.join(',').toStdString();
        for (int i = 0; i < c.order.size(); ++i) {
            if (c.order[i] >= 0)
                EXPECT_EQ(after[i], ids[c.order[i]]) << i;
            else
                EXPECT_FALSE(ids.contains(after[i])) << i;
        }
        const std::vector<std::string> records = recordNames();
        ASSERT_GE(records.size(), before);
        EXPECT_EQ(std::vector<std::string>(records.begin() + long(before), records.end()), c.records);
        EXPECT_EQ(callback.calls().contains("list"), c.layerList) << callback.calls().join('\n').toStdString();
        if (!c.records.empty()) {
            EXPECT_TRUE(callback.calls().contains(QStringLiteral("tracks:%1:0").arg(after.join(','))))
                << callback.calls().join('\n').toStdString();
        }
        EXPECT_EQ(paint->animCanPaste(), c.canPaste);
        if (QLatin1String(c.name).contains(QLatin1String("refused"))) {
            EXPECT_TRUE(callback.calls().contains("toast:" + kCutPending))
                << callback.calls().join('\n').toStdString();
        }
    }
}

// --- Positions and frames of a track ---

TEST_F(AnimTrackSlotsTest, DeleteTrackPosRemovesOnlyAnEmptyPositionOfTheTrack)
{
    openAnimDraft();
    const QString id = tracksUpTo(1)[0];
    // Frames [0], [3..4] and [8]: empty positions 1, 2 and 5 to 7.
    const QList<QPair<int, int>> start = state().tracks[0].lists;
    ASSERT_EQ(start, (QList<QPair<int, int>>{{0, 1}}));
    place(id, 3, 2);
    place(id, 8, 1);
    struct Case {
        const char* name;
        QString id;
        int frame;
        QList<QPair<int, int>> after;
        bool recorded;
    };
    const Case cases[] = {
        {"an empty position", id, 1, {{0, 1}, {2, 2}, {7, 1}}, true},
        {"a position inside a frame", id, 2, {{0, 1}, {2, 2}, {7, 1}}, false},
        {"past the last frame", id, 40, {{0, 1}, {2, 2}, {7, 1}}, false},
        {"a negative position", id, -3, {{0, 1}, {2, 2}, {7, 1}}, false},
        {"without an id", QString(), 5, {{0, 1}, {2, 2}, {7, 1}}, false},
        {"an unknown id: the first track", QStringLiteral("nope"), 5, {{0, 1}, {2, 2}, {6, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int records = countRecords("DeleteTrackPosAction");
        callback.clear();
        paint->animDeleteTrackPos(c.id, c.frame);
        ASSERT_TRUE(settle());
        EXPECT_EQ(state().tracks[0].lists, c.after);
        EXPECT_EQ(countRecords("DeleteTrackPosAction"), records + (c.recorded ? 1 : 0));
        EXPECT_EQ(callback.calls().contains(QStringLiteral("track:%1:0").arg(id)), c.recorded)
            << callback.calls().join('\n').toStdString();
    }
    DeleteTrackPosAction r;
    ASSERT_TRUE(newestRecord(&r));
    EXPECT_EQ(QString::fromStdString(r.trackid()), id);
    EXPECT_EQ(r.frameindex(), 5);
}

TEST_F(AnimTrackSlotsTest, TrackFramesListEveryContentOfTheTrackInChainOrder)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(2);
    place(ids[0], 2, 3);
    place(ids[0], 9, 1);
    QStringList listIds;
    ASSERT_TRUE(onRender([&] {
        for (FrameContentList* l : timeline()->listedTrack(ids[0])->getFrameContentLists())
            listIds << l->id;
    }));
    const QList<OrvAnimFrame> frames = paint->animGetTrackFrames(ids[0]);
    ASSERT_EQ(frames.size(), 2);
    const int expected[2][2] = {{2, 3}, {9, 1}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[i].trackId, ids[0]);
        EXPECT_EQ(frames[i].startFrame, expected[i][0]);
        EXPECT_EQ(frames[i].frameSpan, expected[i][1]);
        EXPECT_FALSE(frames[i].isAudio);
        EXPECT_EQ(frames[i].frameContentId, listIds[i]);
    }
    // The first made track holds the draft's first frame.
    const QList<OrvAnimFrame> ofFirst = paint->animGetTrackFrames(QStringLiteral("nope"));
    ASSERT_EQ(ofFirst.size(), 1);
    EXPECT_EQ(ofFirst[0].trackId, ids[1]);
    EXPECT_EQ(ofFirst[0].startFrame, 0);
    EXPECT_TRUE(paint->animGetTrackFrames(QString()).isEmpty());
}

// --- Active frame ---

TEST_F(AnimTrackSlotsTest, TheActiveFrameIsAnsweredAsARecordAndChangedByTrackAndIndex)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(2);
    place(ids[1], 4, 3);
    const auto activeRecord = [&] {
        OrvAnimFrame got;
        std::atomic<int> answers{0};
        paint->animGetActiveFrame([&](const OrvAnimFrame& f) {
            got = f;
            ++answers;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.load() == 1; }, kWaitMs));
        return got;
    };
    struct Case {
        const char* name;
        QString id;
        int frame;
        QString activeTrack;
        int start;
        int span;
        bool withList;
    };
    // The record names the active frame itself and the length of the list
    // there (0 on an empty position), as the active-frame report does.
    const Case cases[] = {
        {"inside a list", ids[1], 5, ids[1], 5, 3, true},
        {"an empty position", ids[1], 8, ids[1], 8, 0, false},
        {"the first frame of the other track", ids[0], 0, ids[0], 0, 0, false},
        {"an unknown id: the first made track", QStringLiteral("nope"), 0, ids[1], 0, 1, true},
        {"no id: the active track", QString(), 6, ids[1], 6, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.clear();
        paint->animSetActiveFrame(c.id, c.frame);
        ASSERT_TRUE(settle());
        const TimelineState s = state();
        EXPECT_EQ(s.activeTrack, c.activeTrack);
        EXPECT_EQ(s.activeFrame, c.frame);
        EXPECT_TRUE(callback.calls().contains("list")) << callback.calls().join('\n').toStdString();
        EXPECT_GE(callback.count("active:"), 1) << callback.calls().join('\n').toStdString();
        const OrvAnimFrame f = activeRecord();
        EXPECT_EQ(f.trackId, c.activeTrack);
        EXPECT_EQ(f.startFrame, c.start);
        EXPECT_EQ(f.frameSpan, c.span);
        EXPECT_FALSE(f.isAudio);
        EXPECT_EQ(f.frameContentId.isEmpty(), !c.withList);
    }

    // A negative index posts no job at all.
    const TimelineState before = state();
    const std::function<void()> release = holdRenderThread();
    const int waiting = glView->jobCount();
    paint->animSetActiveFrame(ids[0], -1);
    paint->animSetActiveFrame(QString(), -5);
    EXPECT_EQ(glView->jobCount(), waiting);
    paint->animSetActiveFrame(ids[0], 2);
    EXPECT_EQ(glView->jobCount(), waiting + 1);
    release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(state().activeTrack, ids[0]);
    EXPECT_EQ(state().activeFrame, 2);
    EXPECT_NE(state(), before);

    // The frame already active changes nothing, yet the selection state of
    // the frame is left all the same.
    ASSERT_TRUE(onRender([&] { glView->getRenderAssist(key())->mode = RenderAssist::ModeLayerSelection; }));
    const TimelineState current = state();
    paint->animSetActiveFrame(ids[0], 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(state(), current);
    int mode = -1;
    ASSERT_TRUE(onRender([&] { mode = glView->getRenderAssist(key())->mode; }));
    EXPECT_EQ(mode, RenderAssist::ModeNormal);
}

// --- Drag playing and the view theme ---

TEST_F(AnimTrackSlotsTest, DragPlayingSetsTheTimelinesFlagOnTheCallersThread)
{
    openAnimDraft();
    for (bool on : {true, true, false}) {
        paint->animSetDragPlaying(on);
        bool flag = !on;
        ASSERT_TRUE(onRender([&] { flag = timeline()->dragPlaying; }));
        EXPECT_EQ(flag, on);
    }
}

TEST_F(AnimTrackSlotsTest, TheViewThemeReachesTheRenderPassWithItsGridSizeClamped)
{
    openAnimDraft();
    struct Case {
        unsigned background;
        unsigned grid;
        bool checkerboard;
        int size;
        int stored;
    };
    const Case cases[] = {
        {0xff2040a0u, 0xff102030u, false, 2, 4},
        {0xff306010u, 0xff405060u, true, 100, 64},
        {0xff503020u, 0xff607080u, true, 24, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        paint->setViewTheme(c.background, c.grid, c.checkerboard, c.size);
        ASSERT_TRUE(settle());
        // A frame of the render pass keeps what the host set.
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(onRender([&] {
            PaintParams* p = glView->context->params;
            EXPECT_TRUE(p->keepWorkspaceColors);
            EXPECT_EQ(p->workspaceColor, c.background);
            EXPECT_EQ(p->workspaceColor2, c.grid);
            EXPECT_EQ(p->workspacePattern, c.checkerboard);
            EXPECT_EQ(p->workspaceGridDp, c.stored);
        }));
    }
    // Without the checkerboard the surround is the background colour alone.
    paint->setViewTheme(0xff2040a0u, 0xffe0e0e0u, false, 8);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window()->update();
        const QImage shot = grab();
        return !shot.isNull() && (shot.pixel(1, 1) & 0xffffffu) == 0x2040a0u
            && (shot.pixel(shot.width() - 2, shot.height() - 2) & 0xffffffu) == 0x2040a0u;
    }, kWaitMs));
}


// --- Undo of a slot's edit ---

TEST_F(AnimTrackSlotsTest, OneUndoAfterASlotEditGivesTheTimelineBackAndARedoTheEdit)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(3);
    const QString framed = ids[2];
    place(framed, 3, 2);
    place(framed, 8, 1);
    struct Case {
        const char* name;
        std::function<void(const QStringList& ids)> edit;
    };
    const std::vector<Case> cases = {
        {"rename", [&](const QStringList& t) { paint->animSetTrackName(t[0], "Walk"); }},
        {"disable", [&](const QStringList& t) { paint->animSetTrackEnable(t[1], false); }},
        {"opacity drag", [&](const QStringList& t) {
             paint->animSetTrackCAlpha(t[2], 0.8f, false);
             paint->animSetTrackCAlpha(t[2], 0.5f, true);
         }},
        {"track drag", [&](const QStringList& t) {
             paint->animMoveTrack(t[2], 2, 1, false);
             paint->animMoveTrack(t[2], 1, 0, true);
         }},
        {"empty position", [&](const QStringList&) { paint->animDeleteTrackPos(framed, 6); }},
        {"add", [&](const QStringList&) { paint->animAddTrack(); }},
        {"copy and paste", [&](const QStringList&) { paint->animCopyAndPasteTrack(framed); }},
        {"delete", [&](const QStringList& t) { paint->animDeleteTrack(t[1]); }},
        {"cut", [&](const QStringList& t) { paint->animCutTrack(t[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineState before = state();
        c.edit(trackIds());
        ASSERT_TRUE(settle());
        const TimelineState after = state();
        ASSERT_NE(after, before) << describe(after);
        // The tracks as they were; which track is active after an undo is
        // the undo handlers' choice.
        step(true);
        EXPECT_EQ(state().tracks, before.tracks) << describe(state()) << "\nwanted " << describe(before);
        step(false);
        EXPECT_EQ(state().tracks, after.tracks) << describe(state()) << "\nwanted " << describe(after);
    }
}


TEST_F(AnimTrackSlotsTest, PastedFramesGoToTheNamedFrameOrTheActiveListsFirstFrame)
{
    openAnimDraft();
    const QStringList ids = tracksUpTo(2);
    place(ids[0], 6, 2);
    // The first track's frame at 0 is copied.
    ASSERT_TRUE(onRender([&] {
        FrameContentList* first = timeline()->listedTrack(ids[1])->getFrameContentLists().value(0);
        ASSERT_NE(first, nullptr);
        glView->animCopyFrames({first});
    }));
    ASSERT_TRUE(paint->animCanPaste());
    struct Case {
        const char* name;
        QString activeTrack; // made active at activeFrame first
        int activeFrame;
        QString id;
        int frame;
        QString changed;
        QList<QPair<int, int>> after;
    };
    const Case cases[] = {
        {"a named track and frame", ids[0], 0, ids[0], 12, ids[0], {{6, 2}, {12, 1}}},
        {"no frame: the active list's first frame", ids[0], 7, QString(), -1, ids[0], {{6, 1}, {7, 2}, {13, 1}}},
        {"an unknown id: the first track", ids[0], 0, QStringLiteral("nope"), 4, ids[1], {{0, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint->animSetActiveFrame(c.activeTrack, c.activeFrame);
        ASSERT_TRUE(settle());
        callback.clear();
        paint->animPasteTrackOrFrame(c.id, c.frame);
        ASSERT_TRUE(settle());
        for (const TrackState& t : state().tracks) {
            if (t.id == c.changed)
                EXPECT_EQ(t.lists, c.after) << describe(state());
        }
        EXPECT_TRUE(callback.calls().contains(QStringLiteral("track:%1:0").arg(c.changed)))
            << callback.calls().join('\n').toStdString();
        EXPECT_TRUE(callback.calls().contains("list"));
    }
}

} // namespace
