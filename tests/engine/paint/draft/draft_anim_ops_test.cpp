// The view's timeline operations on an opened animation draft: track and
// frame edits change the timeline as a table of cases says and file their
// records; the clipboard gives back cut frames and copies copied ones; a
// paste of a frame whose group is gone is refused; the host hears every
// active frame and the frames a content covers; a new frame is one undo
// step.
#include "draft_open_fixture.h"

#include "ActionFragment.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimServices.h"
#include "ComposeAction.pb.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayerItemRegistry.h"
#include "LayersFrameContentList.h"
#include "Track.h"

#include <QRegularExpression>

namespace {

constexpr int kWaitMs = 60000;

QStringList* g_warnings = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void keepWarning(QtMsgType type, const QMessageLogContext& where, const QString& text)
{
    if (g_warnings && type == QtWarningMsg)
        g_warnings->append(text);
    if (g_previousHandler)
        g_previousHandler(type, where, text);
}

// The message name of a filed fragment; the envelope's inner record for a
// wrapped one.
std::string recordName(const ActionFragment* fragment)
{
    if (!fragment || !fragment->action)
        return {};
    orv::action::UnwrappedEdit edit;
    if (!orv::action::unwrapEdit(*fragment->action, {0, 0, 0}, &edit))
        return {};
    const std::string& url = edit.edit.type_url();
    return url.substr(url.rfind('/') + 1);
}

class AnimOpsTest : public DraftOpenTest {
protected:
    void SetUp() override
    {
        DraftOpenTest::SetUp();
        savedServices = drawInfoServices();
        installAnimServices();
        g_warnings = &warnings;
        g_previousHandler = qInstallMessageHandler(keepWarning);
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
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
        g_warnings = nullptr;
        DraftOpenTest::TearDown();
        drawInfoServices() = savedServices;
    }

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

    DrawInfoServices savedServices;
    QStringList warnings;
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
    bool seen = false;
    for (const QString& w : warnings)
        seen = seen || warning.match(w).hasMatch();
    EXPECT_TRUE(seen) << warnings.join('\n').toStdString();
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

TEST_F(AnimOpsTest, SteppingThroughFortyEightFramesTellsTheHostOfEachInOrder)
{
    QString trackId;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* track = c->tracks[0];
        trackId = track->id;
        for (int f = 1; f < 48; ++f)
            place(track, f, 1);
        EXPECT_FALSE(view->animSetActiveFrame(-1, trackId));
    }));
    const int before = countCalls(QStringLiteral("animActiveFrameChanged:"));
    for (int f = 1; f < 48; ++f) {
        bool changed = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] { changed = view->animSetActiveFrame(f, trackId); }));
        EXPECT_TRUE(changed) << f;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countCalls(QStringLiteral("animActiveFrameChanged:")) >= before + 47; }, kWaitMs));
    QList<int> order;
    for (const QString& line : callback.calls()) {
        if (line.startsWith(QStringLiteral("animActiveFrameChanged:")))
            order.append(line.section(':', 2, 2).toInt());
    }
    order = order.mid(before);
    ASSERT_EQ(order.size(), 47);
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i + 1);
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
