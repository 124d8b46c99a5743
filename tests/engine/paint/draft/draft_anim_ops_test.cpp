// The view's timeline operations on an opened animation draft: track and
// frame edits change the timeline as a table of cases says and file their
// records; the clipboard gives back cut frames and copies copied ones; a
// paste of a frame whose group is gone is refused; the host hears every
// active frame and the frames a content covers; a new frame is one undo
// step.
#include "view_test_support.h"
#include "draft_open_fixture.h"

#include "ActionFragment.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "ActionRecorders.h"
#include "AnimServices.h"
#include "ComposeAction.pb.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayerItemRegistry.h"
#include "LayersFrameContentList.h"
#include "Track.h"

#include <QMutex>
#include <QRegularExpression>

namespace {

constexpr int kWaitMs = 60000;

// The engine's threads log too: the list and its pointer are only touched under the lock.
QMutex g_warningsMutex;
QStringList* g_warnings = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void keepWarning(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    if (type == QtWarningMsg) {
        QMutexLocker lock(&g_warningsMutex);
        if (g_warnings)
            g_warnings->append(text);
    }
    if (g_previousHandler)
        g_previousHandler(type, where, text);
}

using orv::test::recordName;

class AnimOpsTest : public DraftOpenTest {
protected:
    void SetUp() override
    {
        DraftOpenTest::SetUp();
        savedServices = drawInfoServices();
        installAnimServices();
        {
            QMutexLocker lock(&g_warningsMutex);
            g_warnings = &warnings;
        }
        g_previousHandler = qInstallMessageHandler(keepWarning);
        NewDraftParams params;
        params.width = draftSize().width();
        params.height = draftSize().height();
        params.isAnimDraft = true;
        params.animFrameRate = 12;
        params.animTimeSec = 10.0f;
        drafts.emplace_back(DraftEntity::createNew(params));
        ASSERT_TRUE(open(drafts.back().get()));
        ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        {
            QMutexLocker lock(&g_warningsMutex);
            g_warnings = nullptr;
        }
        DraftOpenTest::TearDown();
        drawInfoServices() = savedServices;
    }

    virtual QSize draftSize() const { return {kW, kH}; }
    AnimController* timeline() const { return view->animController.get(); }
    int uid() const { return 0; }

    // Render thread: (start, size) of every list on the track, in order.
    QList<QPair<int, int>> layout(Track* track) const
    {
        QList<QPair<int, int>> out;
        for (FrameContentList* list : track->getFrameContentLists()) {
            const auto r = track->getFrameContentListRange(list);
            out.append({r.first, r.second - r.first});
        }
        return out;
    }
    // Render thread: a layers list of size frames placed at start.
    FrameContentList* place(Track* track, int start, int size)
    {
        LayersFrameContentList* list
            = timeline()->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), size);
        EXPECT_TRUE(timeline()->insertFrameContentListAt(track, start, list));
        return list;
    }
    std::vector<std::string> undoNames()
    {
        std::vector<std::string> names;
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        for (const ActionFragment* f : lists ? lists->all : std::vector<ActionFragment*>())
            names.push_back(recordName(f));
        return names;
    }
    // Undo steps the user sees: members of a composed step are hidden.
    size_t undoSize()
    {
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        size_t n = 0;
        for (const ActionFragment* f : lists ? lists->undo : std::vector<ActionFragment*>())
            n += f->hidden ? 0 : 1;
        return n;
    }
    bool hostSaw(const QString& line, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor([&] { return callback.calls().contains(line); }, timeoutMs);
    }
    int countCalls(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : callback.calls())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QStringList keptWarnings() const
    {
        QMutexLocker lock(&g_warningsMutex);
        return warnings;
    }

    DrawInfoServices savedServices;
    QStringList warnings; // under g_warningsMutex
};

TEST_F(AnimOpsTest, AddingATrackTakesTheActiveTracksPlaceAndFilesOneUndoableStep)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        ASSERT_EQ(c->tracks.size(), 1);
        Track* a = c->tracks[0];
        Track* b = view->animAddTrack(0, uid(), 3);
        ASSERT_NE(b, nullptr);
        // The new track went in front of the active one and became active.
        EXPECT_EQ(c->tracks, (QList<Track*>{b, a}));
        c->setActiveTrackAndFrame(a, 5, true, false);
        const size_t before = undoSize();
        Track* d = view->animAddTrack(0, uid(), 3);
        EXPECT_EQ(c->tracks, (QList<Track*>{b, d, a}));
        EXPECT_EQ(c->activeTrack, d);
        EXPECT_EQ(c->activeFrameIndex, 5);
        EXPECT_EQ(undoSize(), before + 1);
        const std::vector<std::string> names = undoNames();
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[names.size() - 3], "CreateTrackAction");
        EXPECT_EQ(names[names.size() - 2], "AddTrackAction");
        EXPECT_EQ(names.back(), "Action");
        // AddTrackAction leaves index 0 and names the front track.
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        orv::action::UnwrappedEdit edit;
        ASSERT_TRUE(orv::action::unwrapEdit(*lists->all[lists->all.size() - 2]->action, {0, 0, 0}, &edit));
        AddTrackAction r;
        ASSERT_TRUE(edit.edit.UnpackTo(&r));
        EXPECT_EQ(r.index(), 0);
        EXPECT_EQ(QString::fromStdString(r.fonttrackid()), b->id);
        EXPECT_EQ(r.ver(), 3);
    }));
}

TEST_F(AnimOpsTest, TheLastTrackCanBeNeitherDeletedNorCutAndCutContentBlocksCopying)
{
    QString onlyId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        onlyId = timeline()->tracks[0]->id;
        view->animDeleteTrack(0, uid(), onlyId, 0, 0);
        view->animCutTrack(0, uid(), onlyId, 0);
        EXPECT_EQ(timeline()->tracks.size(), 1);
    }));
    EXPECT_TRUE(hostSaw(QStringLiteral("showInfo:不能删除最后轨道")));
    EXPECT_TRUE(hostSaw(QStringLiteral("showInfo:不能剪切最后轨道")));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        Track* other = view->animAddTrack(0, uid(), 0);
        view->animCutTrack(0, uid(), other->id, 0);
        EXPECT_EQ(timeline()->tracks.size(), 1);
        EXPECT_TRUE(timeline()->hasCutContent());
        view->animCopyTrack(onlyId);
        EXPECT_EQ(timeline()->clipboardCopyTrack, nullptr);
    }));
    EXPECT_TRUE(hostSaw(QStringLiteral("showInfo:当前存在剪切内容，请粘贴后再进行操作")));
}

TEST_F(AnimOpsTest, FramePositionEditsFollowTheTableOfCases)
{
    struct Case {
        const char* name;
        bool add;          // animAddFramePos, else animDeleteFramePos
        int frame;
        int count;
        QList<QPair<int, int>> after; // (start, size) of [3..6] and [10..10]
    };
    const std::vector<Case> cases = {
        {"inside a content: grows it at its end", true, 5, 2, {{3, 6}, {12, 1}}},
        {"on its first frame", true, 3, 1, {{3, 5}, {11, 1}}},
        {"on an empty position: only positions", true, 8, 2, {{3, 4}, {12, 1}}},
        {"before everything", true, 0, 1, {{4, 4}, {11, 1}}},
        {"delete in a longer content: shortens it", false, 4, 1, {{3, 3}, {9, 1}}},
        {"delete a one-frame content", false, 10, 1, {{3, 4}}},
        {"delete an empty position", false, 8, 1, {{3, 4}, {9, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            Track* track = c->getOrCreateTrack(QString());
            c->insertTrackAfter(track, c->tracks.last()->id);
            place(track, 3, 4);
            place(track, 10, 1);
            ASSERT_EQ(layout(track), (QList<QPair<int, int>>{{3, 4}, {10, 1}}));
            const size_t before = undoSize();
            if (k.add)
                view->animAddFramePos(0, uid(), track->id, k.frame, k.count, 0);
            else
                view->animDeleteFramePos(0, uid(), track->id, k.frame, 0);
            EXPECT_EQ(layout(track), k.after);
            EXPECT_EQ(undoSize(), before + 1);
            EXPECT_EQ(undoNames().back(), "Action");
        }));
    }
}

TEST_F(AnimOpsTest, FramePositionEditsNamingACutTrackTouchNoOtherTrack)
{
    // The controller falls back to the default track for an id it does not
    // list; the view's position edits must not edit that track under the
    // cut track's name.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* first = c->tracks[0];
        Track* other = view->animAddTrack(0, uid(), 0);
        place(first, 3, 4);
        place(first, 10, 1);
        view->animCutTrack(0, uid(), other->id, 0);
        ASSERT_TRUE(c->hasCutContent());
        const QList<QPair<int, int>> before = layout(first);
        const size_t steps = undoSize();
        view->animAddFramePos(0, uid(), other->id, 5, 2, 0);
        view->animDeleteFramePos(0, uid(), other->id, 10, 0);
        view->animDeleteTrackPos(0, uid(), other->id, 8, 0);
        view->animDeleteTrackPos(0, uid(), QStringLiteral("no-such-track"), 8, 0);
        EXPECT_EQ(layout(first), before);
        EXPECT_EQ(undoSize(), steps);
    }));
}

TEST_F(AnimOpsTest, CutThenPasteGivesTheSameFramesAndASecondPasteCopiesThem)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        FrameContentList* second = place(track, 4, 2);
        const QString id = second->id;
        view->animCutFrames(0, uid(), {second}, 0);
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}}));
        view->pasteAnimContentOrTrack(0, uid(), track->id, 7, 0);
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}, {7, 2}}));
        EXPECT_EQ(c->frameContentListAt(track->id, 7), second);
        EXPECT_EQ(second->id, id);
        EXPECT_FALSE(c->hasCutContent());
        view->pasteAnimContentOrTrack(0, uid(), track->id, 12, 0);
        FrameContentList* copy = c->frameContentListAt(track->id, 12);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, second);
        EXPECT_NE(copy->id, id);
        auto* layers = dynamic_cast<LayersFrameContentList*>(copy);
        ASSERT_NE(layers, nullptr);
        EXPECT_NE(layers->rootGroup, static_cast<LayersFrameContentList*>(second)->rootGroup);
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}, {7, 2}, {12, 2}}));
    }));
}

TEST_F(AnimOpsTest, APasteNamingADeletedGroupIsRefusedWithItsWarningAndEmptiesTheClipboard)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        auto* list = static_cast<LayersFrameContentList*>(place(track, 3, 1));
        view->animCopyFrames({list});
        ASSERT_EQ(c->clipboardCopyLists.size(), 1);
        LayerOrGroupItem* group = list->rootGroup;
        for (LayerOrGroupItem* child : QList<LayerOrGroupItem*>(group->children))
            LayerItemRegistry::deleteLayerItem(view->context, child);
        LayerItemRegistry::deleteLayerItem(view->context, group);
        const auto before = layout(track);
        view->pasteAnimContentOrTrack(0, uid(), track->id, 6, 0);
        EXPECT_EQ(layout(track), before);
        EXPECT_TRUE(c->clipboardCopyLists.isEmpty());
        EXPECT_TRUE(c->clipboardCutLists.isEmpty());
    }));
    const QRegularExpression warning(
        QStringLiteral("^\\[AnimPaste\\] reject invalid source or target sourceValid= false targetTrack= \".+\" "
                       "frameIndex= 6$"));
    const QStringList kept = keptWarnings();
    bool seen = false;
    for (const QString& w : kept)
        seen = seen || warning.match(w).hasMatch();
    EXPECT_TRUE(seen) << kept.join('\n').toStdString();
}

TEST_F(AnimOpsTest, AFrameChangeOfTheActiveContentReportsItsFramesAndTheOneAfter)
{
    QString trackId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        auto* list = static_cast<LayersFrameContentList*>(place(track, 4, 3));
        c->setActiveTrackAndFrame(track, 5, true, false);
        list->cachedThumb = QImage(4, 4, QImage::Format_ARGB32);
        view->animNotifyFrameChanged(QString(), -1);
        EXPECT_TRUE(list->cachedThumb.isNull());
    }));
    for (int f : {4, 5, 6, 7})
        EXPECT_TRUE(hostSaw(QStringLiteral("animUpdateFrame:%1:%2").arg(trackId).arg(f))) << f;
    EXPECT_EQ(countCalls(QStringLiteral("animUpdateFrame:%1:3").arg(trackId)), 0);
    EXPECT_EQ(countCalls(QStringLiteral("animUpdateFrame:%1:8").arg(trackId)), 0);

    // While a replay plays the host hears nothing of the timeline.
    const int seen = countCalls(QStringLiteral("anim"));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->replayPlaying = true;
        view->animNotifyFrameChanged(QString(), 5);
        view->animNotifyTrackChanged(QString(), false);
        view->replayPlaying = false;
        // A marker after them: once it arrived, the others would have.
        view->animNotifyFrameChanged(trackId, 42);
    }));
    ASSERT_TRUE(hostSaw(QStringLiteral("animUpdateFrame:%1:42").arg(trackId)));
    EXPECT_EQ(countCalls(QStringLiteral("anim")), seen + 1);
}

// A record's fields as the recorders file them: the copy of a list that
// lies on no track names no track; the insertion's neighbours come from the
// result record; an AddTrackAction kept out of undo leaves the undo list
// as it was.
// A layer's change report (what the end of a stroke, a fill or a filter
// sends) also makes the timeline's pictures of the active content stale.
TEST_F(AnimOpsTest, AChangedLayerOfTheActiveContentReportsItsFrames)
{
    QString trackId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        auto* list = static_cast<LayersFrameContentList*>(place(track, 2, 2));
        c->setActiveTrackAndFrame(track, 2, true, false);
        list->cachedThumb = QImage(4, 4, QImage::Format_ARGB32);
        ASSERT_NE(list->rootGroup, nullptr);
        ASSERT_FALSE(list->rootGroup->children.isEmpty());
        // Ready as the program's opening leaves it: layer reports flow.
        view->draftReady = true;
        view->notifyUpdateLayer(list->rootGroup->children.first(), true, 0);
        EXPECT_TRUE(list->cachedThumb.isNull());
    }));
    for (int f : {2, 3, 4})
        EXPECT_TRUE(hostSaw(QStringLiteral("animUpdateFrame:%1:%2").arg(trackId).arg(f))) << f;
    EXPECT_EQ(countCalls(QStringLiteral("animUpdateFrame:%1:5").arg(trackId)), 0);
}

TEST_F(AnimOpsTest, RecordersFileTheirFieldsFromTheResultRecordsAndKeepOutOfUndoWhenAsked)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        ActionRecorders* rec = view->recorders();
        ASSERT_NE(rec, nullptr);
        Track* track = c->tracks[0];
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        ASSERT_NE(lists, nullptr);
        const auto newest = [&]() -> orv::action::UnwrappedEdit {
            orv::action::UnwrappedEdit edit;
            EXPECT_TRUE(orv::action::unwrapEdit(*lists->all.back()->action, {0, 0, 0}, &edit));
            return edit;
        };

        struct CopyCase {
            const char* name;
            bool onTrack;
        };
        for (const CopyCase& k : {CopyCase{"on a track", true}, CopyCase{"on no track", false}}) {
            SCOPED_TRACE(k.name);
            FrameContentList* source = k.onTrack
                ? place(track, 6, 1)
                : c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->track != nullptr, k.onTrack);
            FrameContentList* copy = c->cloneFrameContentList(source, QString(), true);
            ASSERT_NE(copy, nullptr);
            rec->addCopyFrameContentListAction(0, uid(), source, copy, 2);
            CopyFrameContentListAction r;
            ASSERT_TRUE(newest().edit.UnpackTo(&r));
            EXPECT_EQ(QString::fromStdString(r.trackid()), k.onTrack ? track->id : QString());
            EXPECT_EQ(QString::fromStdString(r.framecontentid()), source->id);
            EXPECT_EQ(QString::fromStdString(r.newframe().id()), copy->id);
            EXPECT_EQ(r.ver(), 2);
            if (k.onTrack)
                c->removeFrameContentList(source);
            // The copy, and a source made on no track, lie on no chain: no
            // edit handed them to the timeline, so they end here.
            view->context->deleteFrameContentListSafely(copy);
            if (!k.onTrack)
                view->context->deleteFrameContentListSafely(source);
        }

        // The insertion's neighbours and the gap after it.
        FrameContentList* before = place(track, 2, 1);
        FrameContentList* after = place(track, 9, 1);
        LayersFrameContentList* middle
            = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 2);
        const FrameContentListInsertResult placed = c->insertFrameContentListAt(track, 4, middle);
        ASSERT_TRUE(placed);
        rec->addAddFrameContentListAction(0, uid(), 4, track->id, middle->id, placed, 0);
        AddFrameContentListAction added;
        ASSERT_TRUE(newest().edit.UnpackTo(&added));
        EXPECT_EQ(QString::fromStdString(added.beforeframecontentid()), before->id);
        EXPECT_EQ(QString::fromStdString(added.nextframecontentid()), after->id);
        // The gap the next frame had before the insertion: what undo gives back.
        EXPECT_EQ(added.nextbeforedistance(), 6);
        EXPECT_EQ(added.frameindex(), 4);

        struct TrackCase {
            const char* name;
            bool keepOutOfUndo;
            size_t grows;
        };
        for (const TrackCase& k : {TrackCase{"undoable", false, 1}, TrackCase{"kept out of undo", true, 0}}) {
            SCOPED_TRACE(k.name);
            const size_t undo = lists->undo.size();
            Track* made = c->getOrCreateTrack(QString());
            c->insertTrackAfter(made, track->id);
            rec->addAddTrackAction(made, track->id, 0, uid(), false, k.keepOutOfUndo, 1);
            EXPECT_EQ(lists->undo.size(), undo + k.grows);
            AddTrackAction r;
            ASSERT_TRUE(newest().edit.UnpackTo(&r));
            EXPECT_EQ(r.index(), 0);
            EXPECT_EQ(QString::fromStdString(r.trackid()), made->id);
            EXPECT_EQ(QString::fromStdString(r.fonttrackid()), track->id);
        }
    }));
}

// The first track of a timeline belongs to the timeline: adding it files
// nothing the user can undo.
TEST_F(AnimOpsTest, TheFirstTrackOfATimelineIsNotAnUndoStep)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        const QString only = c->tracks[0]->id;
        ASSERT_TRUE(c->deleteTrack(only));
        ASSERT_TRUE(c->tracks.isEmpty());
        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
        const size_t undo = lists ? lists->undo.size() : 0;
        const size_t steps = undoSize();
        Track* first = view->animAddTrack(0, uid(), 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c->tracks, QList<Track*>{first});
        EXPECT_EQ(c->defaultTrack, first);
        EXPECT_EQ(c->activeTrack, first);
        EXPECT_EQ(c->activeFrameIndex, 0);
        lists = view->context->actionManager->listsOf(0);
        EXPECT_EQ(lists ? lists->undo.size() : 0, undo);
        EXPECT_EQ(undoSize(), steps);
        EXPECT_FALSE(view->context->actionManager->suspendUndo) << "the switch is given back";
        // A second track is an edit again.
        view->animAddTrack(0, uid(), 0);
        EXPECT_EQ(undoSize(), steps + 1);
    }));
}

// Before the draft is loaded the host hears nothing of the timeline.
TEST_F(AnimOpsTest, NothingReachesTheHostBeforeTheDraftIsLoaded)
{
    QString trackId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        trackId = timeline()->tracks[0]->id;
        place(timeline()->tracks[0], 3, 1);
    }));
    ASSERT_TRUE(orv::test::drainHostPosts(view, kWaitMs));
    const int seen = countCalls(QStringLiteral("anim"));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->draftLoaded = false;
        view->animNotifyTrackChanged(trackId, false);
        view->animNotifyTrackChanged(QString(), true);
        view->animNotifyFrameChanged(trackId, 3);
        view->animNotifyActiveFrameChanged();
        view->animSetActiveFrame(3, trackId);
        view->draftLoaded = true;
        view->animNotifyFrameChanged(trackId, 43);
    }));
    ASSERT_TRUE(hostSaw(QStringLiteral("animUpdateFrame:%1:43").arg(trackId)));
    ASSERT_TRUE(orv::test::drainHostPosts(view, kWaitMs));
    EXPECT_EQ(countCalls(QStringLiteral("anim")), seen + 1) << callback.calls().join('\n').toStdString();
}

// A frame moved to another track tells the host of both tracks; a move
// within one track tells it once.
TEST_F(AnimOpsTest, MovingAFrameTellsTheHostOfEachTrackItTouched)
{
    struct Case {
        const char* name;
        bool toOther;
        int to;
        QList<QPair<int, int>> from; // the source track afterwards
    };
    const std::vector<Case> cases = {
        {"within its track", false, 8, {{0, 1}, {8, 2}}},
        {"to another track", true, 5, {{0, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QString a, b;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            Track* track = c->tracks[0];
            for (FrameContentList* list : track->getFrameContentLists()) {
                if (c->getFrameContentListRange(list).first != 0)
                    c->removeFrameContentList(list);
            }
            Track* other = c->getOrCreateTrack(QString());
            c->insertTrackAfter(other, track->id);
            a = track->id;
            b = other->id;
        }));
        ASSERT_TRUE(orv::test::drainHostPosts(view, kWaitMs));
        const int beforeA = countCalls(QStringLiteral("animUpdateTrack:0:%1").arg(a));
        const int beforeB = countCalls(QStringLiteral("animUpdateTrack:0:%1").arg(b));
        size_t steps = 0;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            Track* track = c->getTrack(a);
            FrameContentList* list = place(track, 3, 2);
            steps = undoSize();
            EXPECT_TRUE(view->animMoveFrame(0, uid(), list, k.toOther ? b : a, k.to, 0));
            EXPECT_EQ(layout(track), k.from);
            EXPECT_EQ(c->frameContentListAt(k.toOther ? b : a, k.to), list);
            EXPECT_EQ(undoNames().back(), "MoveFrameContentListAction");
        }));
        EXPECT_EQ(undoSize(), steps + 1);
        ASSERT_TRUE(orv::test::drainHostPosts(view, kWaitMs));
        EXPECT_EQ(countCalls(QStringLiteral("animUpdateTrack:0:%1").arg(a)), beforeA + 1);
        EXPECT_EQ(countCalls(QStringLiteral("animUpdateTrack:0:%1").arg(b)), beforeB + (k.toOther ? 1 : 0));
        ASSERT_TRUE(runOnRenderThread(view, [&] { timeline()->deleteTrack(b); }));
    }
}

// A resize gesture: its steps resize at once; the gesture files one
// ExpandFrameContentListAction for its total, or nothing when it came back
// to where it began.
TEST_F(AnimOpsTest, AResizeGestureFilesOneRecordOfItsTotalOrNothing)
{
    struct Case {
        const char* name;
        int direction;
        std::vector<int> deltas;
        QList<QPair<int, int>> after;
        bool recorded;
    };
    const std::vector<Case> cases = {
        {"grown at its end", 1, {1, 1, 1}, {{0, 1}, {3, 5}}, true},
        {"grown then shrunk back", 1, {2, -1, -1}, {{0, 1}, {3, 2}}, false},
        {"shrunk at its end", 1, {-1}, {{0, 1}, {3, 1}}, true},
        {"grown at its start", 0, {1, 1}, {{0, 1}, {1, 4}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            Track* track = c->tracks[0];
            for (FrameContentList* list : track->getFrameContentLists()) {
                if (c->getFrameContentListRange(list).first != 0)
                    c->removeFrameContentList(list);
            }
            FrameContentList* list = place(track, 3, 2);
            const size_t steps = undoSize();
            const size_t filed = undoNames().size();
            FrameContentListResizeResult first;
            int total = 0;
            for (size_t i = 0; i < k.deltas.size(); ++i) {
                const FrameContentListResizeResult r
                    = view->animChangeFrame(0, uid(), track, list, k.direction, k.deltas[i]);
                ASSERT_TRUE(r) << i;
                if (i == 0)
                    first = r;
                total += r.appliedCount;
            }
            EXPECT_EQ(layout(track), k.after);
            view->animRecordFrameChange(0, uid(), track, list, k.direction, total, first, 0);
            EXPECT_EQ(undoSize(), steps + (k.recorded ? 1 : 0));
            EXPECT_EQ(undoNames().size(), filed + (k.recorded ? 1 : 0));
            if (k.recorded) {
                EXPECT_EQ(undoNames().back(), "ExpandFrameContentListAction");
                const KeyActionLists* lists = view->context->actionManager->listsOf(0);
                orv::action::UnwrappedEdit edit;
                ASSERT_TRUE(orv::action::unwrapEdit(*lists->all.back()->action, {0, 0, 0}, &edit));
                ExpandFrameContentListAction r;
                ASSERT_TRUE(edit.edit.UnpackTo(&r));
                EXPECT_EQ(r.itemcount(), total);
                EXPECT_EQ(r.direction(), k.direction);
                EXPECT_EQ(QString::fromStdString(r.framecontentid()), list->id);
            }
        }));
    }
}

// Pasting the cut frames back puts the same layers back: the layer limit
// does not apply. A paste of copies adds layers: it must fit.
TEST_F(AnimOpsTest, TheLayerLimitAppliesToPastedCopiesNotToCutFramesPutBack)
{
    const int32_t savedLimit = OrvGLView::maxLayerCount.load();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        FrameContentList* list = place(track, 4, 1);
        OrvGLView::maxLayerCount = int32_t(view->getLayerCount(0, true));

        view->animCutFrames(0, uid(), {list}, 0);
        ASSERT_TRUE(c->hasCutContent());
        view->pasteAnimContentOrTrack(0, uid(), track->id, 6, 0);
        EXPECT_EQ(c->frameContentListAt(track->id, 6), list) << "the cut frame is back";
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}, {6, 1}}));

        view->animCopyFrames({list});
        ASSERT_EQ(c->clipboardCopyLists.size(), 1);
        const size_t steps = undoSize();
        view->pasteAnimContentOrTrack(0, uid(), track->id, 9, 0);
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}, {6, 1}}));
        EXPECT_EQ(undoSize(), steps) << "a refused paste files nothing";
        EXPECT_EQ(c->clipboardCopyLists.size(), 1) << "the copy stays to paste later";

        OrvGLView::maxLayerCount = savedLimit;
        view->pasteAnimContentOrTrack(0, uid(), track->id, 9, 0);
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}, {6, 1}, {9, 1}}));
        EXPECT_EQ(undoSize(), steps + 1);
    }));
    OrvGLView::maxLayerCount = savedLimit;
}

// A full-size draft with 48 one-frame lists at 0..47, each filled with a
// colour of its own.
class FullSizeAnimOpsTest : public AnimOpsTest {
protected:
    static constexpr int kFullW = 1920;
    static constexpr int kFullH = 1080;
    static constexpr int kFrames = 48;
    QSize draftSize() const override { return {kFullW, kFullH}; }

    static uint32_t colourOf(int frame)
    {
        return 0xFF000000u | uint32_t((frame * 5) & 0xFF) << 16 | uint32_t(255 - frame * 5) << 8 | 0x40u;
    }
    // Render thread: the draft's first list is frame 0; the others are made.
    void placeColouredFrames()
    {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        for (int f = 1; f < kFrames; ++f)
            place(track, f, 1);
        groups.clear();
        for (int f = 0; f < kFrames; ++f) {
            auto* list = dynamic_cast<LayersFrameContentList*>(c->frameContentListAt(trackId, f));
            ASSERT_NE(list, nullptr) << f;
            ASSERT_EQ(c->getFrameContentListRange(list), (AnimController::Range{f, f + 1}));
            ASSERT_TRUE(list->ensureLayerGroup());
            ASSERT_FALSE(list->rootGroup->children.isEmpty());
            Layer* layer = list->rootGroup->children.first()->layer;
            ASSERT_NE(layer, nullptr);
            OrvCanvas* canvas = layer->getCanvas(false);
            canvas->fillColor(colourOf(f));
            canvas->setModified(true);
            layer->setContentRect(OrvRect(0, 0, float(kFullW), float(kFullH)));
            groups.append(list->rootGroup);
        }
        c->updatePlayDuration();
    }
    // The composed canvas at its centre, premultiplied RGBA.
    std::array<int, 4> centre()
    {
        const QByteArray bytes = orv::test::composeFrame(view, kFullW, kFullH);
        if (bytes.size() != kFullW * kFullH * 4)
            return {-1, -1, -1, -1};
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + ((kFullH / 2) * kFullW + kFullW / 2) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static std::array<int, 4> rgbaOf(uint32_t argb)
    {
        return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
    }

    QString trackId;
    QList<LayerOrGroupItem*> groups;
};

// The host hears every one of 48 steps, in order. The steps start away from
// frame 0 so that the first one is a change as well.
TEST_F(FullSizeAnimOpsTest, SteppingThroughFortyEightFramesTellsTheHostOfEachInOrder)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        placeColouredFrames();
        EXPECT_FALSE(view->animSetActiveFrame(-1, trackId));
        EXPECT_TRUE(view->animSetActiveFrame(kFrames - 1, trackId));
    }));
    ASSERT_TRUE(orv::test::drainHostPosts(view, kWaitMs));
    const int before = countCalls(QStringLiteral("animActiveFrameChanged:"));
    for (int f = 0; f < kFrames; ++f) {
        bool changed = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] { changed = view->animSetActiveFrame(f, trackId); }));
        EXPECT_TRUE(changed) << f;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countCalls(QStringLiteral("animActiveFrameChanged:")) >= before + kFrames; }, kWaitMs));
    ASSERT_TRUE(orv::test::drainHostPosts(view, kWaitMs));
    QList<int> order;
    for (const QString& line : callback.calls()) {
        if (line.startsWith(QStringLiteral("animActiveFrameChanged:")))
            order.append(line.section(':', 2, 2).toInt());
    }
    order = order.mid(before);
    ASSERT_EQ(order.size(), kFrames);
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i);
    // Asking again for the shown frame is no change and tells nothing.
    bool again = true;
    ASSERT_TRUE(runOnRenderThread(view, [&] { again = view->animSetActiveFrame(kFrames - 1, trackId); }));
    EXPECT_FALSE(again);
}

// While playing, each render pass shows the frame the play time names: the
// play time is moved on by one frame at 12 fps and the pass that follows is
// read back.
TEST_F(FullSizeAnimOpsTest, EachRenderPassWhilePlayingShowsTheFrameOfThePlayTime)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        placeColouredFrames();
        ASSERT_EQ(timeline()->frameRate, 12);
        timeline()->setActiveTrackAndFrame(timeline()->tracks[0], 0, true, false);
        timeline()->playing = true;
    }));
    int shown = 0;
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        // The middle of the frame's time, clear of rounding at its edges.
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            timeline()->playTimeSec = (float(f) + 0.5f) / 12.0f;
            view->updateView();
        }));
        // The pass has run once the played frame's group is the one shown.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                bool drawn = false;
                runOnRenderThread(view, [&] {
                    QList<LayerOrGroupItem*>* items = view->context->layerManager->frameRootLists.value(0);
                    drawn = items && items->contains(groups[f]);
                });
                return drawn;
            },
            kWaitMs));
        const std::array<int, 4> got = centre();
        const std::array<int, 4> want = rgbaOf(colourOf(f));
        bool near = true;
        for (int i = 0; i < 4; ++i)
            near = near && std::abs(got[size_t(i)] - want[size_t(i)]) <= 2;
        EXPECT_TRUE(near) << got[0] << "," << got[1] << "," << got[2] << "," << got[3];
        shown += near ? 1 : 0;
    }
    EXPECT_EQ(shown, kFrames);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        timeline()->playing = false;
        // The active frame stayed where it was while playing.
        EXPECT_EQ(timeline()->activeFrameIndex, 0);
    }));
}

TEST_F(AnimOpsTest, ANewFrameIsOneUndoStepAndRedoPutsTheSameFrameBack)
{
    QString trackId;
    QString listId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        FrameContentList* list = view->animAddFrame(0, uid(), 5, trackId, QString(), QString(), QString(), 0, 2);
        ASSERT_NE(list, nullptr);
        listId = list->id;
        EXPECT_EQ(layout(track), (QList<QPair<int, int>>{{0, 1}, {5, 2}}));
        EXPECT_EQ(c->activeFrameIndex, 5);
    }));
    ASSERT_TRUE(runOnRenderThread(view, [&] { ASSERT_TRUE(view->undo(0, false, false, false, true)); }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool gone = false;
            runOnRenderThread(view, [&] { gone = layout(timeline()->tracks[0]).size() == 1; });
            return gone;
        },
        kWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] { ASSERT_TRUE(view->redo(0, false, false, false, true)); }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool back = false;
            runOnRenderThread(view, [&] {
                Track* track = timeline()->tracks[0];
                FrameContentList* found = timeline()->frameContentListAt(trackId, 5);
                back = layout(track) == QList<QPair<int, int>>{{0, 1}, {5, 2}} && found && found->id == listId;
            });
            return back;
        },
        kWaitMs));
}

} // namespace
