// The timeline's edits and the animation clipboard without a canvas: each
// edit as a table of timelines before and after (starts, sizes, gaps, the
// active track and frame) and the records undo needs; cut, copy and paste
// with their slots, the stored cut content and what the timeline frees.
// Tracks hold sound lists, which need no layer tree.
#include "AnimController.h"

#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "Track.h"
#include "anim_model_support.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using orv::test::layoutOf;
using orv::test::Span;
using Spans = std::vector<Span>;

class AnimEditTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        context = std::make_unique<PaintContext>();
        controller = std::make_unique<AnimController>(context.get());
        context->timeline = controller.get();
        c = controller.get();
        c->frameRate = 12;
        c->totalTimeSec = 10.0f; // 120 frames
        c->audioSliceCloner = [this](IOrvAudioTrackSlice* source) -> IOrvAudioTrackSlice* {
            auto* from = dynamic_cast<OrvAudioTrackSlice*>(source);
            if (!from)
                return nullptr;
            slices.push_back(std::make_unique<OrvAudioTrackSlice>(*from));
            return slices.back().get();
        };
    }
    void TearDown() override
    {
        endTimeline();
        context.reset();
    }
    void endTimeline()
    {
        if (context)
            context->timeline = nullptr;
        controller.reset();
        c = nullptr;
    }

    // A sound list bound to a slice of the given audio length.
    SoundFrameContentList* sound(const QString& id, int size, double audioStart = 0, double audioTotal = 10)
    {
        // With a uid: records name their slice by it.
        slices.emplace_back(OrvAudioTrackSlice::create(0, 0, audioTotal, QStringLiteral("a.wav"), 1.0f, QString()));
        OrvAudioTrackSlice* slice = slices.back().get();
        slice->setAudioTotalDuration(audioTotal);
        auto* list = new SoundFrameContentList(context.get(), slice);
        list->id = id;
        list->size = size;
        list->audioStartTime = audioStart;
        return list;
    }
    // A listed, registered track of the given lists ({frame, list}).
    Track* addTrack(const QString& id, const QList<QPair<int, FrameContentList*>>& lists = {})
    {
        auto* track = new NormalTrack(context.get(), id);
        for (const auto& [frame, list] : lists)
            EXPECT_TRUE(track->insertFrameContentList(frame, list).ok) << id.toStdString();
        c->tracks.append(track);
        c->registerTrack(track);
        for (FrameContentList* list : track->getFrameContentLists())
            c->registerFrameContentList(list);
        return track;
    }
    // Three adjacent lists a, b, c of sizes 2, 3, 4 from frame 0.
    Track* abc(const QString& id = QStringLiteral("t"))
    {
        return addTrack(id, {{0, sound(QStringLiteral("a"), 2)},
                             {2, sound(QStringLiteral("b"), 3)},
                             {5, sound(QStringLiteral("c"), 4)}});
    }
    FrameContentList* list(const QString& id) const { return c->findFrameContentList(QString(), id); }
    QStringList trackIds() const
    {
        QStringList ids;
        for (Track* track : c->tracks)
            ids << track->id;
        return ids;
    }

    // Declared first: slices outlive the lists bound to them.
    std::vector<std::unique_ptr<OrvAudioTrackSlice>> slices;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<AnimController> controller;
    AnimController* c = nullptr;
};

// --- Removal ---

TEST_F(AnimEditTest, RemovingAListKeepsEveryLaterListWhereItWas)
{
    struct Case {
        const char* name;
        const char* removed;
        Spans after;
        const char* previous;
        int gap;
        const char* next;
    };
    const Case cases[] = {
        {"first of three adjacent", "a", {{"b", 2, 3, 2}, {"c", 5, 4, 0}}, "", 0, "b"},
        {"middle", "b", {{"a", 0, 2, 0}, {"c", 5, 4, 3}}, "a", 0, "c"},
        {"last", "c", {{"a", 0, 2, 0}, {"b", 2, 3, 0}}, "b", 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Track* track = abc();
        c->setActiveTrackAndFrame(track, 6, false, false);
        FrameContentList* removed = list(QString::fromLatin1(k.removed));
        const FrameContentListRemoveResult result = c->removeFrameContentList(removed);
        EXPECT_TRUE(result.removed);
        EXPECT_EQ(result.previousListId, QString::fromLatin1(k.previous));
        EXPECT_EQ(result.gap, k.gap);
        EXPECT_EQ(result.nextListId, QString::fromLatin1(k.next));
        EXPECT_EQ(layoutOf(*track), k.after);
        EXPECT_EQ(removed->track, nullptr);
        EXPECT_EQ(c->frameContentListRegistered(QString::fromLatin1(k.removed)), nullptr);
        // The active frame is looked up again: frame 6 lies in c unless c went.
        FrameContentList* active = track->getActiveFrameContentList();
        EXPECT_EQ(active ? active->id : QString(), QString::fromLatin1(k.removed) == "c" ? QString() : "c");
        delete removed;
        EXPECT_TRUE(c->deleteTrack(QStringLiteral("t")));
    }
}

TEST_F(AnimEditTest, RemovalsOfWhatIsNotOnATrackChangeNothing)
{
    Track* track = abc();
    auto* loose = sound(QStringLiteral("loose"), 2);
    FrameContentList* dead = sound(QStringLiteral("dead"), 1);
    delete dead;
    for (FrameContentList* l : {static_cast<FrameContentList*>(loose), dead, static_cast<FrameContentList*>(nullptr)}) {
        const FrameContentListRemoveResult result = c->removeFrameContentList(l);
        EXPECT_FALSE(result.removed);
        EXPECT_EQ(result.previousListId, QString());
        EXPECT_EQ(result.gap, 0);
        EXPECT_EQ(result.nextListId, QString());
    }
    EXPECT_EQ(layoutOf(*track), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));
    delete loose;
}

TEST_F(AnimEditTest, RemovingSeveralListsTakesEachOutAndDropsThemFromTheClipboard)
{
    Track* track = abc();
    c->copyFrameContentLists({list(QStringLiteral("a")), list(QStringLiteral("c"))});
    FrameContentList* a = list(QStringLiteral("a"));
    FrameContentList* b = list(QStringLiteral("b"));
    c->removeFrameContentLists({a, b});
    EXPECT_EQ(layoutOf(*track), (Spans{{"c", 5, 4, 5}}));
    ASSERT_EQ(c->clipboardCopyLists.size(), 1);
    EXPECT_EQ(c->clipboardCopyLists[0]->id, QStringLiteral("c"));
    delete a;
    delete b;
}

// --- Insertion ---

TEST_F(AnimEditTest, InsertingPlacesTheListAndReportsItsNeighbours)
{
    struct Case {
        const char* name;
        bool emptyTrack;
        int frame;
        int size;
        Spans after;
        const char* previous;
        const char* next;
        int nextPreviousGap;
    };
    // Base: a@0+2, b@5+3 (gap 3).
    const Case cases[] = {
        {"first frame of an empty track", true, 0, 2, {{"n", 0, 2, 0}}, "", "", 0},
        {"last frame of the length", true, 119, 1, {{"n", 119, 1, 119}}, "", "", 0},
        {"into the gap", false, 2, 2, {{"a", 0, 2, 0}, {"n", 2, 2, 0}, {"b", 5, 3, 1}}, "a", "b", 3},
        {"inside a list lands after it", false, 1, 1, {{"a", 0, 2, 0}, {"n", 2, 1, 0}, {"b", 5, 3, 2}}, "a", "b", 3},
                // An adjacent first list is pushed back, and the chain with it.
        {"in front of the first", false, 0, 1, {{"n", 0, 1, 0}, {"a", 1, 2, 0}, {"b", 6, 3, 3}}, "", "a", 0},
        {"past the last", false, 20, 1, {{"a", 0, 2, 0}, {"b", 5, 3, 3}, {"n", 20, 1, 12}}, "b", "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString id = QStringLiteral("t-") + QString::fromLatin1(k.name);
        Track* track = k.emptyTrack ? addTrack(id)
                                    : addTrack(id, {{0, sound(QStringLiteral("a"), 2)}, {5, sound(QStringLiteral("b"), 3)}});
        const FrameContentListInsertResult result
            = c->insertFrameContentListAt(track, k.frame, sound(QStringLiteral("n"), k.size));
        EXPECT_TRUE(result.inserted);
        EXPECT_EQ(layoutOf(*track), k.after);
        EXPECT_EQ(result.previousListId, QString::fromLatin1(k.previous));
        EXPECT_EQ(result.nextListId, QString::fromLatin1(k.next));
        EXPECT_EQ(result.nextListPreviousGap, k.nextPreviousGap);
        c->deleteTrack(id);
    }
}

TEST_F(AnimEditTest, InsertionIntoADeadTrackIsTheEmptyRecord)
{
    auto* track = new NormalTrack(context.get(), QStringLiteral("gone"));
    delete track;
    auto* n = sound(QStringLiteral("n"), 1);
    const FrameContentListInsertResult result = c->insertFrameContentListAt(track, 0, n);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.previousListId, QString());
    EXPECT_EQ(result.nextListId, QString());
    EXPECT_EQ(result.nextListPreviousGap, 1);
    delete n;
}

TEST_F(AnimEditTest, UndoPutsARemovedListBackExactlyAndCutsAnInsertedOneOut)
{
    Track* track = abc();
    FrameContentList* b = list(QStringLiteral("b"));
    const FrameContentListRemoveResult removal = c->removeFrameContentList(b);
    ASSERT_TRUE(removal.removed);
    EXPECT_FALSE(c->insertFrameContentListBetween(b, QStringLiteral("t"), removal.previousListId,
                                                  removal.nextListId, -1));
    EXPECT_FALSE(c->insertFrameContentListBetween(b, QString(), removal.previousListId, removal.nextListId,
                                                  removal.gap));
    ASSERT_TRUE(c->insertFrameContentListBetween(b, QStringLiteral("t"), removal.previousListId, removal.nextListId,
                                                 removal.gap));
    EXPECT_EQ(layoutOf(*track), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));

    auto* n = sound(QStringLiteral("n"), 2);
    const FrameContentListInsertResult inserted = c->insertFrameContentListAt(track, 12, n);
    ASSERT_TRUE(inserted.inserted);
    c->relinkNeighbours(QStringLiteral("t"), inserted.previousListId, inserted.nextListId,
                        inserted.nextListPreviousGap);
    EXPECT_EQ(layoutOf(*track), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));
    delete n;
}

// --- Moves ---

TEST_F(AnimEditTest, MovingAListTakesItOutAndPutsItAtTheTarget)
{
    struct Case {
        const char* name;
        const char* target;
        int frame;
        bool moved;
        Spans source;
        Spans other;
        bool removed;
        bool inserted;
    };
    const Case cases[] = {
        {"same place", "t", 2, false, {{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}, {}, false, false},
        {"later on the same track", "t", 12, true, {{"a", 0, 2, 0}, {"c", 5, 4, 3}, {"b", 12, 3, 3}}, {}, true, true},
        {"to the other track", "u", 1, true, {{"a", 0, 2, 0}, {"c", 5, 4, 3}}, {{"b", 1, 3, 1}}, true, true},
        {"to an unknown track", "nowhere", 1, true, {{"a", 0, 2, 0}, {"c", 5, 4, 3}}, {}, true, false},
        {"no target id", "", 1, false, {{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}, {}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Track* track = abc();
        Track* other = addTrack(QStringLiteral("u"));
        FrameContentList* b = list(QStringLiteral("b"));
        const FrameContentListMoveResult result = c->moveFrameContentList(b, QString::fromLatin1(k.target), k.frame);
        EXPECT_EQ(result.moved, k.moved);
        EXPECT_EQ(result.removal.removed, k.removed);
        EXPECT_EQ(result.insertion.inserted, k.inserted);
        EXPECT_EQ(layoutOf(*track), k.source);
        EXPECT_EQ(layoutOf(*other), k.other);
        if (k.removed) {
            EXPECT_EQ(result.removal.previousListId, QStringLiteral("a"));
            EXPECT_EQ(result.removal.nextListId, QStringLiteral("c"));
        }
        if (!k.inserted) {
            EXPECT_EQ(result.insertion.nextListId, QString());
            EXPECT_EQ(result.insertion.nextListPreviousGap, 1);
        }
        if (k.removed && !k.inserted) {
            // Out of every chain but still there for undo, by its id.
            EXPECT_TRUE(context->isFrameContentListAlive(b));
            EXPECT_EQ(c->findFrameContentListInTracks(QStringLiteral("b")), nullptr);
            EXPECT_EQ(c->frameContentListRegistered(QStringLiteral("b")), b);
            EXPECT_TRUE(c->insertFrameContentListBetween(b, QStringLiteral("t"), result.removal.previousListId,
                                                         result.removal.nextListId, result.removal.gap));
            EXPECT_EQ(layoutOf(*track), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));
        }
        EXPECT_TRUE(c->deleteTrack(QStringLiteral("t")));
        EXPECT_TRUE(c->deleteTrack(QStringLiteral("u")));
    }
}

TEST_F(AnimEditTest, AListMovedToNoTrackIsFreedWithTheTimeline)
{
    abc();
    FrameContentList* b = list(QStringLiteral("b"));
    ASSERT_TRUE(c->moveFrameContentList(b, QStringLiteral("nowhere"), 0).moved);
    ASSERT_TRUE(context->isFrameContentListAlive(b));
    endTimeline();
    EXPECT_FALSE(context->isFrameContentListAlive(b));
    EXPECT_TRUE(context->liveFrameContentLists.empty());
}

// A removed list is on no chain and out of the registry; undo may still put
// it back. Either way it ends once with the timeline.
TEST_F(AnimEditTest, ARemovedListIsFreedWithTheTimelineOnceWhereverItIs)
{
    struct Case {
        const char* name;
        QStringList removed;
        bool putBack;
    };
    const Case cases[] = {
        {"one list removed", {"b"}, false},
        {"several lists removed", {"a", "c"}, false},
        {"removed and put back by undo", {"b"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Track* track = abc();
        QList<FrameContentList*> lists;
        for (const QString& id : k.removed)
            lists << list(id);
        FrameContentListRemoveResult removal;
        if (lists.size() == 1)
            removal = c->removeFrameContentList(lists[0]);
        else
            c->removeFrameContentLists(lists);
        for (FrameContentList* l : lists) {
            EXPECT_TRUE(context->isFrameContentListAlive(l));
            EXPECT_EQ(l->track, nullptr);
        }
        if (k.putBack) {
            ASSERT_TRUE(c->insertFrameContentListBetween(lists[0], track->id, removal.previousListId,
                                                         removal.nextListId, removal.gap));
            EXPECT_EQ(layoutOf(*track), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));
        }
        endTimeline();
        for (FrameContentList* l : lists)
            EXPECT_FALSE(context->isFrameContentListAlive(l));
        EXPECT_TRUE(context->liveFrameContentLists.empty());
        EXPECT_TRUE(context->liveTracks.empty());
        controller = std::make_unique<AnimController>(context.get());
        context->timeline = controller.get();
        c = controller.get();
    }
}

// --- Resizing ---

TEST_F(AnimEditTest, ResizingTakesFramesFromTheGapsAndStopsAtOneFrame)
{
    struct Case {
        const char* name;
        const char* list;
        bool atEnd;
        int count;
        int applied;
        Spans after;
        int oldGap;
        int oldSize;
        int oldNextGap;
    };
    // Base: a@1+2 (gap 1), b@6+1 (gap 3), c@7+3 (gap 0).
    const Case cases[] = {
        {"grow at the end into the next gap", "a", true, 2, 2, {{"a", 1, 4, 1}, {"b", 6, 1, 1}, {"c", 7, 3, 0}}, 1, 2, 3},
        {"grow at the end, the gap is the limit", "a", true, 9, 3, {{"a", 1, 5, 1}, {"b", 6, 1, 0}, {"c", 7, 3, 0}}, 1, 2, 3},
        {"the last list grows without limit", "c", true, 50, 50, {{"a", 1, 2, 1}, {"b", 6, 1, 3}, {"c", 7, 53, 0}}, 0, 3, 0},
        {"grow at the start into the own gap", "b", false, 2, 2, {{"a", 1, 2, 1}, {"b", 4, 3, 1}, {"c", 7, 3, 0}}, 3, 1, 0},
        {"first frame: no room at the start", "a", false, 3, 1, {{"a", 0, 3, 0}, {"b", 6, 1, 3}, {"c", 7, 3, 0}}, 1, 2, 3},
        {"adjacent: no room at the end", "b", true, 2, 0, {{"a", 1, 2, 1}, {"b", 6, 1, 3}, {"c", 7, 3, 0}}, 3, 1, 0},
        {"shrink at the end", "c", true, -2, -2, {{"a", 1, 2, 1}, {"b", 6, 1, 3}, {"c", 7, 1, 0}}, 0, 3, 0},
        {"shrink stops at one frame", "c", false, -9, -2, {{"a", 1, 2, 1}, {"b", 6, 1, 3}, {"c", 9, 1, 2}}, 0, 3, 0},
        {"a one-frame list does not shrink", "b", true, -1, 0, {{"a", 1, 2, 1}, {"b", 6, 1, 3}, {"c", 7, 3, 0}}, 3, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Track* track = addTrack(QStringLiteral("r"), {{1, sound(QStringLiteral("a"), 2)},
                                                       {6, sound(QStringLiteral("b"), 1)},
                                                       {7, sound(QStringLiteral("c"), 3)}});
        FrameContentList* l = list(QString::fromLatin1(k.list));
        const FrameContentListResizeResult result = c->resizeFrameContentList(track, l, k.atEnd, k.count);
        EXPECT_TRUE(result.done);
        EXPECT_EQ(result.appliedCount, k.applied);
        EXPECT_EQ(layoutOf(*track), k.after);
        EXPECT_EQ(result.oldGap, k.oldGap);
        EXPECT_EQ(result.oldSize, k.oldSize);
        EXPECT_EQ(result.oldNextGap, k.oldNextGap);
        EXPECT_EQ(result.oldData.id(), std::string(k.list));
        EXPECT_EQ(result.oldData.size(), k.oldSize);
        // Undo of the resize: the old size and gaps come back.
        c->restoreFrameContentListSize(QStringLiteral("r"), l->id, result.oldSize, result.oldGap, result.oldNextGap);
        EXPECT_EQ(layoutOf(*track), (Spans{{"a", 1, 2, 1}, {"b", 6, 1, 3}, {"c", 7, 3, 0}}));
        c->deleteTrack(QStringLiteral("r"));
    }
}

TEST_F(AnimEditTest, ResizingWhatIsNotAliveIsTheEmptyRecord)
{
    Track* track = abc();
    auto* dead = sound(QStringLiteral("dead"), 1);
    delete dead;
    for (const auto& [t, l] : {std::pair<Track*, FrameContentList*>{track, dead}, {nullptr, list(QStringLiteral("a"))}}) {
        const FrameContentListResizeResult result = c->resizeFrameContentList(t, l, true, 2);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.appliedCount, 0);
        EXPECT_EQ(result.oldSize, 1);
        EXPECT_EQ(result.oldData.id(), std::string());
    }
    EXPECT_EQ(layoutOf(*track), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));
}

TEST_F(AnimEditTest, ResizingASoundListAtItsStartMovesItsAudioStart)
{
    struct Case {
        const char* name;
        bool atEnd;
        int count;
        double start;
        double total;
        double expected;
    };
    // At 12 fps, a sound list at frame 6 with a gap of 6 in front.
    const Case cases[] = {
        {"grow 3 at the start", false, 3, 1.0, 10.0, 0.75},
        {"grow 3 at the start, wraps below 0", false, 3, 0.1, 2.0, 1.85},
        {"shrink 2 at the start", false, -2, 1.0, 10.0, 1.0 + 2.0 / 12.0},
        {"shrink at the start, wraps above the length", false, -2, 1.9, 2.0, 1.9 + 2.0 / 12.0 - 2.0},
        {"grow at the end keeps the start", true, 3, 1.0, 10.0, 1.0},
        {"a slice without length keeps the start", false, 3, 0.1, 0.0, 0.1},
        {"a slice of negative length keeps the start", false, 3, 0.1, -1.0, 0.1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SoundFrameContentList* s = sound(QStringLiteral("s"), 4, k.start, k.total);
        Track* track = addTrack(QStringLiteral("r"), {{6, s}});
        c->resizeFrameContentList(track, s, k.atEnd, k.count);
        EXPECT_NEAR(s->audioStartTime, k.expected, 1e-9);
        c->deleteTrack(QStringLiteral("r"));
    }
}

// --- Empty frame positions ---

TEST_F(AnimEditTest, EmptyFramesShiftTheListsBehindThem)
{
    struct Case {
        const char* name;
        int op; // 0 insert one, 1 insert many, 2 delete one, 3 delete many
        int frame;
        int count;
        int answer; // bool as 0/1, or the new start
        Spans after;
    };
    // Base: a@0+2, b@5+3 (gap 3).
    const Case cases[] = {
        {"insert one in the gap", 0, 3, 1, 1, {{"a", 0, 2, 0}, {"b", 6, 3, 4}}},
        {"insert one at the first frame", 0, 0, 1, 1, {{"a", 1, 2, 1}, {"b", 6, 3, 3}}},
        {"insert one inside a list", 0, 6, 1, 0, {{"a", 0, 2, 0}, {"b", 5, 3, 3}}},
        {"insert one past the last", 0, 30, 1, 0, {{"a", 0, 2, 0}, {"b", 5, 3, 3}}},
        {"insert three in the gap", 1, 2, 3, 1, {{"a", 0, 2, 0}, {"b", 8, 3, 6}}},
        {"delete one in the gap", 2, 3, 1, 1, {{"a", 0, 2, 0}, {"b", 4, 3, 2}}},
        {"delete one inside a list", 2, 1, 1, 0, {{"a", 0, 2, 0}, {"b", 5, 3, 3}}},
        {"delete the whole gap", 3, 2, 3, 2, {{"a", 0, 2, 0}, {"b", 2, 3, 0}}},
        {"delete more than the gap", 3, 2, 4, -1, {{"a", 0, 2, 0}, {"b", 5, 3, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Track* track = addTrack(QStringLiteral("e"), {{0, sound(QStringLiteral("a"), 2)}, {5, sound(QStringLiteral("b"), 3)}});
        const QString id = QStringLiteral("e");
        int answer = 0;
        switch (k.op) {
        case 0: answer = c->insertEmptyFrame(id, k.frame); break;
        case 1: answer = c->insertEmptyFrames(id, k.frame, k.count); break;
        case 2: answer = c->deleteEmptyFrame(id, k.frame); break;
        default: answer = c->deleteEmptyFrames(id, k.frame, k.count); break;
        }
        EXPECT_EQ(answer, k.answer);
        EXPECT_EQ(layoutOf(*track), k.after);
        c->deleteTrack(id);
    }
    // No such track: nothing happens.
    EXPECT_FALSE(c->insertEmptyFrame(QStringLiteral("none"), 0));
    EXPECT_FALSE(c->insertEmptyFrames(QStringLiteral("none"), 0, 2));
    EXPECT_FALSE(c->deleteEmptyFrame(QStringLiteral("none"), 0));
    EXPECT_EQ(c->deleteEmptyFrames(QStringLiteral("none"), 0, 2), -1);
}

TEST_F(AnimEditTest, ATrackFullToTheAnimationLengthStillTakesEveryEdit)
{
    struct Case {
        const char* name;
        std::function<int(AnimController*, Track*, FrameContentList*)> edit;
        int answer;
        Spans after;
    };
    // 120 frames: one list from the first frame to the last.
    const Case cases[] = {
        {"insert at the last frame lands after the length",
         [this](AnimController* a, Track* t, FrameContentList*) {
             return int(a->insertFrameContentListAt(t, 119, sound(QStringLiteral("n"), 1)).inserted);
         },
         1, {{"f", 0, 120, 0}, {"n", 120, 1, 0}}},
        {"insert at the first frame pushes the list back",
         [this](AnimController* a, Track* t, FrameContentList*) {
             return int(a->insertFrameContentListAt(t, 0, sound(QStringLiteral("n"), 1)).inserted);
         },
         1, {{"n", 0, 1, 0}, {"f", 1, 120, 0}}},
        {"an empty frame at the first frame",
         [](AnimController* a, Track*, FrameContentList*) { return int(a->insertEmptyFrame(QStringLiteral("full"), 0)); },
         1, {{"f", 1, 120, 1}}},
        {"no empty frame to delete",
         [](AnimController* a, Track*, FrameContentList*) { return int(a->deleteEmptyFrame(QStringLiteral("full"), 0)); },
         0, {{"f", 0, 120, 0}}},
        {"grow at the end",
         [](AnimController* a, Track* t, FrameContentList* f) { return a->resizeFrameContentList(t, f, true, 5).appliedCount; },
         5, {{"f", 0, 125, 0}}},
        {"no room at the start",
         [](AnimController* a, Track* t, FrameContentList* f) { return a->resizeFrameContentList(t, f, false, 5).appliedCount; },
         0, {{"f", 0, 120, 0}}},
        {"shrink to one frame",
         [](AnimController* a, Track* t, FrameContentList* f) { return a->resizeFrameContentList(t, f, true, -200).appliedCount; },
         -119, {{"f", 0, 1, 0}}},
        {"move within its own track",
         [](AnimController* a, Track*, FrameContentList* f) { return int(a->moveFrameContentList(f, QStringLiteral("full"), 10).moved); },
         1, {{"f", 10, 120, 10}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FrameContentList* f = sound(QStringLiteral("f"), 120);
        Track* track = addTrack(QStringLiteral("full"), {{0, f}});
        c->setActiveTrackAndFrame(track, 119, false, false);
        EXPECT_EQ(k.edit(c, track, f), k.answer);
        EXPECT_EQ(layoutOf(*track), k.after);
        EXPECT_EQ(c->activeFrameIndex, 119);
        EXPECT_TRUE(c->deleteTrack(QStringLiteral("full")));
    }
}

// --- Tracks ---

TEST_F(AnimEditTest, NewClonedAndRegisteredTracksAreKnownButNotListed)
{
    Track* t = abc();
    t->trackNumber = 4;
    Track* made = c->getOrCreateTrack(QStringLiteral("new"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->id, QStringLiteral("new"));
    EXPECT_EQ(made->trackNumber, 5);
    EXPECT_EQ(c->trackRegistered(QStringLiteral("new")), made);
    EXPECT_EQ(trackIds(), QStringList{QStringLiteral("t")});
    EXPECT_EQ(c->getOrCreateTrack(QStringLiteral("t")), t);

    Track* clone = c->cloneTrack(t, QStringLiteral("copy"), true);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->id, QStringLiteral("copy"));
    EXPECT_EQ(clone->trackNumber, 5);
    EXPECT_EQ(c->trackRegistered(QStringLiteral("copy")), clone);
    EXPECT_EQ(layoutOf(*clone).size(), 3u);
    const QList<FrameContentList*> copied = clone->getFrameContentLists();
    const QList<FrameContentList*> sources = t->getFrameContentLists();
    for (int i = 0; i < copied.size(); ++i) {
        EXPECT_NE(copied[i], sources[i]);
        EXPECT_NE(copied[i]->id, sources[i]->id);
        EXPECT_EQ(copied[i]->size, sources[i]->size);
    }
    Track* unnamed = c->cloneTrack(t, QString(), true);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_NE(unnamed->id, t->id);
    EXPECT_EQ(c->cloneTrack(nullptr, QString(), true), nullptr);

    AnimTrackData record;
    t->toData(&record);
    record.set_id("from-record");
    c->registerTrackFromData(&record);
    c->registerTrackFromData(nullptr);
    Track* built = c->trackRegistered(QStringLiteral("from-record"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(layoutOf(*built), layoutOf(*t));
    EXPECT_EQ(trackIds(), QStringList{QStringLiteral("t")});

    // Placed after the named track, or first without one; never twice.
    c->insertTrackAfter(made, QStringLiteral("t"));
    c->insertTrackAfter(clone, QString());
    c->insertTrackAfter(unnamed, QStringLiteral("no such"));
    EXPECT_EQ(trackIds(), (QStringList{unnamed->id, "copy", "t", "new"}));
    c->reinsertTrackAfter(unnamed, QStringLiteral("new"));
    EXPECT_EQ(trackIds(), (QStringList{"copy", "t", "new", unnamed->id}));
    c->tracks.append(made);
    c->reinsertTrackAfter(made, QStringLiteral("copy"));
    EXPECT_EQ(trackIds(), (QStringList{"copy", "new", "t", unnamed->id}));
    c->tracks.removeAll(built);
    delete built;
}

TEST_F(AnimEditTest, MovingATrackClampsTheTargetIndex)
{
    struct Case {
        const char* name;
        int from;
        int to;
        QStringList after;
    };
    const Case cases[] = {
        {"down one", 0, 1, {"b", "a", "c"}},
        {"to the end", 0, 2, {"b", "c", "a"}},
        {"past the end", 0, 9, {"b", "c", "a"}},
        {"before the start", 2, -3, {"c", "a", "b"}},
        {"in place", 1, 1, {"a", "b", "c"}},
        {"no such index", 3, 0, {"a", "b", "c"}},
        {"negative index", -1, 0, {"a", "b", "c"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* id : {"a", "b", "c"})
            addTrack(QString::fromLatin1(id));
        c->moveTrack(k.from, k.to);
        EXPECT_EQ(trackIds(), k.after);
        for (const char* id : {"a", "b", "c"})
            c->deleteTrack(QString::fromLatin1(id));
    }
}

TEST_F(AnimEditTest, DeletingATrackMovesTheActiveTrackToTheOneInItsPlace)
{
    struct Case {
        const char* name;
        const char* active;
        const char* deleted;
        const char* activeAfter;
    };
    const Case cases[] = {
        {"the active middle track", "b", "b", "c"},
        {"the active last track", "c", "c", "b"},
        {"a track that is not active", "a", "b", "c"},
        {"the first track, another active", "c", "a", "b"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* id : {"a", "b", "c"})
            addTrack(QString::fromLatin1(id), {{0, sound(QString::fromLatin1(id) + "1", 2)}});
        c->setActiveTrackAndFrame(c->getTrack(QString::fromLatin1(k.active)), 1, false, false);
        EXPECT_TRUE(c->deleteTrack(QString::fromLatin1(k.deleted)));
        EXPECT_EQ(c->getActiveTrackId(), QString::fromLatin1(k.activeAfter));
        EXPECT_EQ(c->activeFrameIndex, 1);
        EXPECT_EQ(c->trackRegistered(QString::fromLatin1(k.deleted)), nullptr);
        EXPECT_FALSE(trackIds().contains(QString::fromLatin1(k.deleted)));
        for (const QString& id : trackIds())
            c->deleteTrack(id);
    }
    EXPECT_FALSE(c->deleteTrack(QStringLiteral("a")));
    EXPECT_EQ(c->activeTrack, nullptr);
}

TEST_F(AnimEditTest, DeletingATrackPurgesItsAndDeadEntriesFromBothListSlots)
{
    Track* t = abc();
    addTrack(QStringLiteral("u"), {{0, sound(QStringLiteral("u1"), 2)}, {4, sound(QStringLiteral("u2"), 2)}});
    // Copied lists of both tracks.
    c->copyFrameContentLists({list("a"), list("u1"), list("b")});
    EXPECT_TRUE(c->deleteTrack(QStringLiteral("t")));
    ASSERT_EQ(c->clipboardCopyLists.size(), 1);
    EXPECT_EQ(c->clipboardCopyLists[0]->id, QStringLiteral("u1"));
    EXPECT_FALSE(context->isTrackAlive(t));

    // Cut lists that came from the track and one that died meanwhile.
    abc();
    auto* loose = sound(QStringLiteral("loose"), 1);
    FrameContentList* a = list("a");
    FrameContentList* u2 = list("u2");
    c->cutFrameContentLists({a, u2, list("c")});
    c->clipboardCutLists.append(loose);
    delete loose;
    EXPECT_TRUE(c->deleteTrack(QStringLiteral("t")));
    ASSERT_EQ(c->clipboardCutLists.size(), 1);
    EXPECT_EQ(c->clipboardCutLists[0], u2);
    // The cut lists of the deleted track left the clipboard but not the
    // timeline's care: they end with it.
    EXPECT_TRUE(context->isFrameContentListAlive(a));
    endTimeline();
    EXPECT_TRUE(context->liveFrameContentLists.empty());
    EXPECT_TRUE(context->liveTracks.empty());
}

TEST_F(AnimEditTest, DeletingACopiedOrCutTrackEmptiesItsSlot)
{
    abc();
    addTrack(QStringLiteral("u"));
    EXPECT_EQ(c->copyTrack(QStringLiteral("t")), c->getTrack(QStringLiteral("t")));
    c->deleteTrack(QStringLiteral("t"));
    EXPECT_EQ(c->clipboardCopyTrack, nullptr);
    EXPECT_FALSE(c->getPasteContent().fromCopy);
}

TEST_F(AnimEditTest, EnablingAndNamingReachOnlyLiveTracksAndLists)
{
    Track* t = abc();
    c->setTrackEnabled(QStringLiteral("t"), false);
    c->setTrackName(QStringLiteral("t"), QStringLiteral("drums"));
    EXPECT_FALSE(t->isEnable);
    EXPECT_EQ(t->title, QStringLiteral("drums"));
    c->setTrackEnabled(QStringLiteral("none"), true);
    c->setTrackName(QStringLiteral("none"), QStringLiteral("x"));
    EXPECT_FALSE(t->isEnable);
    c->setFrameContentListEnabled(list("a"), false);
    EXPECT_FALSE(list("a")->isEnable);
    c->setFrameContentListEnabled(nullptr, true);
    c->setDragPlaying(true);
    EXPECT_TRUE(c->dragPlaying);
    c->setDragPlaying(false);
    EXPECT_FALSE(c->dragPlaying);
}

// --- Content lists ---

TEST_F(AnimEditTest, MakingListsFindsLiveOnesOfTheIdAndRegistersNewOnes)
{
    abc();
    const size_t before = context->liveFrameContentLists.size();
    // The id of a sound list asked for as a layers list: none, none made.
    EXPECT_EQ(c->getOrCreateLayersFrameContentList(QStringLiteral("a"), nullptr, QString(), QString(), 2), nullptr);
    EXPECT_EQ(context->liveFrameContentLists.size(), before);
    EXPECT_EQ(c->getOrCreateSoundFrameContentList(QStringLiteral("a"), nullptr, QString(), 5), list("a"));
    EXPECT_EQ(context->liveFrameContentLists.size(), before);

    slices.push_back(std::make_unique<OrvAudioTrackSlice>());
    OrvAudioTrackSlice* slice = slices.back().get();
    slice->setDuration(1.5);
    SoundFrameContentList* made
        = c->getOrCreateSoundFrameContentList(QStringLiteral("voice"), slice, QStringLiteral("key"), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->id, QStringLiteral("voice"));
    EXPECT_EQ(made->size, 18); // 1.5 s at 12 fps
    EXPECT_EQ(made->track, nullptr);
    EXPECT_EQ(c->frameContentListRegistered(QStringLiteral("voice")), made);

    FrameContentList* clone = c->cloneFrameContentList(list("b"), QString(), true);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->id, QStringLiteral("b"));
    EXPECT_EQ(clone->size, 3);
    EXPECT_EQ(c->frameContentListRegistered(clone->id), clone);
    EXPECT_EQ(c->cloneFrameContentList(nullptr, QString(), true), nullptr);

    AnimFrameContentListData record;
    list("c")->toData(&record);
    record.set_id("rebuilt");
    c->registerFrameContentListFromData(&record);
    c->registerFrameContentListFromData(nullptr);
    FrameContentList* rebuilt = c->frameContentListRegistered(QStringLiteral("rebuilt"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->size, 4);
    // A layers list record whose group cannot be had (no layer tree here):
    // nothing is made and nothing is thrown at the caller.
    AnimFrameContentListData layersRecord;
    layersRecord.set_id("no-group");
    layersRecord.set_size(2);
    const size_t live = context->liveFrameContentLists.size();
    EXPECT_NO_THROW(c->registerFrameContentListFromData(&layersRecord));
    EXPECT_EQ(c->frameContentListRegistered(QStringLiteral("no-group")), nullptr);
    EXPECT_EQ(context->liveFrameContentLists.size(), live);
    delete made;
    delete clone;
    delete rebuilt;
}

// --- Clipboard ---

TEST_F(AnimEditTest, CutListsPasteBackAsTheSameObjectsAndThenAsCopies)
{
    Track* source = addTrack(QStringLiteral("s"), {{0, sound(QStringLiteral("x"), 1)},
                                                    {1, sound(QStringLiteral("two"), 2)},
                                                    {5, sound(QStringLiteral("three"), 3)}});
    Track* target = addTrack(QStringLiteral("empty"));
    FrameContentList* two = list("two");
    FrameContentList* three = list("three");
    const FrameContentListCutResult cut = c->cutFrameContentLists({two, three});
    EXPECT_TRUE(cut.done);
    ASSERT_EQ(cut.removals.size(), 2);
    EXPECT_EQ(cut.removals[0].previousListId, QStringLiteral("x"));
    EXPECT_EQ(cut.removals[0].nextListId, QStringLiteral("three"));
    EXPECT_EQ(cut.removals[1].previousListId, QStringLiteral("x"));
    EXPECT_EQ(cut.removals[1].gap, 4); // the gap of 2 plus the cut list's frames
    EXPECT_EQ(layoutOf(*source), (Spans{{"x", 0, 1, 0}}));
    // Out of the chain, but they remember their track and stay findable.
    EXPECT_EQ(two->track, source);
    EXPECT_EQ(c->frameContentListRegistered(QStringLiteral("two")), two);
    EXPECT_TRUE(c->hasCutContent());
    EXPECT_TRUE(c->isPastedFromClipboard({QStringLiteral("three")}, false));
    EXPECT_FALSE(c->isPastedFromClipboard({QStringLiteral("three")}, true));

    AnimPasteContent content = c->getPasteContent();
    EXPECT_FALSE(content.fromCopy);
    EXPECT_EQ(content.lists, (QList<FrameContentList*>{two, three}));
    const FrameContentListInsertResult pasted = c->pasteFrameContentLists(content.lists, QStringLiteral("empty"), 10);
    EXPECT_TRUE(pasted.inserted);
    EXPECT_EQ(layoutOf(*target), (Spans{{"two", 10, 2, 10}, {"three", 12, 3, 0}}));
    EXPECT_EQ(target->getFrameContentListById(QStringLiteral("two")), two);
    EXPECT_EQ(target->getFrameContentListById(QStringLiteral("three")), three);
    // Pasting the same, now placed, lists again does nothing.
    EXPECT_FALSE(c->pasteFrameContentLists(content.lists, QStringLiteral("empty"), 20).inserted);
    c->promotePasteContent();
    EXPECT_FALSE(c->hasCutContent());
    EXPECT_TRUE(c->isPastedFromClipboard({QStringLiteral("two")}, true));

    // The second paste, as the view makes it: deep copies with new ids.
    content = c->getPasteContent();
    EXPECT_TRUE(content.fromCopy);
    QList<FrameContentList*> copies;
    for (FrameContentList* l : content.lists)
        copies << c->cloneFrameContentList(l, QString(), true);
    ASSERT_EQ(copies.size(), 2);
    ASSERT_NE(copies[0], nullptr);
    ASSERT_NE(copies[1], nullptr);
    EXPECT_TRUE(c->pasteFrameContentLists(copies, QStringLiteral("empty"), 20).inserted);
    const Spans spans = layoutOf(*target);
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[2].start, 20);
    EXPECT_EQ(spans[2].size, 2);
    EXPECT_EQ(spans[3].start, 22);
    EXPECT_EQ(spans[3].size, 3);
    for (FrameContentList* copy : copies) {
        EXPECT_NE(copy, two);
        EXPECT_NE(copy, three);
        EXPECT_NE(copy->id, QStringLiteral("two"));
        EXPECT_NE(copy->id, QStringLiteral("three"));
        EXPECT_EQ(copy->track, target);
    }
    EXPECT_NE(copies[0]->id, copies[1]->id);
    // The copies are not the clipboard's own.
    EXPECT_FALSE(c->isPastedFromClipboard({copies[0]->id, copies[1]->id}, true));
}

TEST_F(AnimEditTest, APasteIntoNoTrackOrOfPlacedListsDoesNothing)
{
    abc();
    FrameContentList* a = list("a");
    c->copyFrameContentLists({a});
    const FrameContentListInsertResult placed = c->pasteFrameContentLists({a}, QStringLiteral("t"), 20);
    EXPECT_FALSE(placed.inserted);
    EXPECT_EQ(placed.nextListPreviousGap, 1);
    auto* loose = sound(QStringLiteral("loose"), 1);
    EXPECT_FALSE(c->pasteFrameContentLists({loose}, QStringLiteral("no such track"), 0).inserted);
    EXPECT_EQ(loose->track, nullptr);
    EXPECT_FALSE(c->pasteFrameContentLists({}, QStringLiteral("t"), 0).inserted);
    delete loose;
}

TEST_F(AnimEditTest, CuttingATrackActivatesTheTrackInItsPlace)
{
    struct Case {
        const char* name;
        const char* active;
        const char* cut;
        const char* activeAfter;
    };
    const Case cases[] = {
        {"the active middle track", "b", "b", "c"},
        {"the active last track", "c", "c", "b"},
        {"the active first track", "a", "a", "b"},
        {"a track that is not active", "a", "c", "a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* id : {"a", "b", "c"})
            addTrack(QString::fromLatin1(id), {{0, sound(QString::fromLatin1(id) + "1", 5)}});
        c->setActiveTrackAndFrame(c->getTrack(QString::fromLatin1(k.active)), 3, false, false);
        Track* cutTrack = c->getTrack(QString::fromLatin1(k.cut));
        c->cutTrack(QString::fromLatin1(k.cut));
        EXPECT_EQ(c->clipboardCutTrack, cutTrack);
        EXPECT_FALSE(c->tracks.contains(cutTrack));
        EXPECT_EQ(c->getActiveTrackId(), QString::fromLatin1(k.activeAfter));
        EXPECT_TRUE(c->hasCutContent());
        EXPECT_TRUE(c->isPastedTrackFromClipboard(QString::fromLatin1(k.cut), false));
        EXPECT_FALSE(c->isPastedTrackFromClipboard(QString::fromLatin1(k.cut), true));
        EXPECT_EQ(c->getPasteContent().track, cutTrack);

        // Pasted in the place of the first track, then the copy source.
        c->pasteTrack(cutTrack, QString());
        EXPECT_EQ(c->tracks.first(), cutTrack);
        c->pasteTrack(cutTrack, QStringLiteral("b"));
        EXPECT_EQ(c->tracks.count(cutTrack), 1);
        c->promotePasteContent();
        EXPECT_EQ(c->clipboardCutTrack, nullptr);
        EXPECT_EQ(c->clipboardCopyTrack, cutTrack);
        EXPECT_TRUE(c->isPastedTrackFromClipboard(QString::fromLatin1(k.cut), true));
        c->clearClipboard();
        for (const QString& id : trackIds())
            c->deleteTrack(id);
    }
}

TEST_F(AnimEditTest, CopyAndCutEmptyTheSlotsTheyDoNotFill)
{
    abc();
    addTrack(QStringLiteral("u"), {{0, sound(QStringLiteral("u1"), 1)}});
    c->copyTrack(QStringLiteral("u"));
    c->copyFrameContentLists({list("a")});
    EXPECT_EQ(c->clipboardCopyTrack, nullptr);
    EXPECT_EQ(c->clipboardCopyLists.size(), 1);
    c->copyTrack(QStringLiteral("u"));
    EXPECT_TRUE(c->clipboardCopyLists.isEmpty());
    EXPECT_EQ(c->clipboardCopyTrack->id, QStringLiteral("u"));
    // An unknown id without a default track copies nothing.
    EXPECT_EQ(c->copyTrack(QStringLiteral("none")), nullptr);
    EXPECT_FALSE(c->getPasteContent().fromCopy);

    c->copyTrack(QStringLiteral("u"));
    c->cutFrameContentLists({list("b")});
    EXPECT_EQ(c->clipboardCopyTrack, nullptr);
    EXPECT_EQ(c->clipboardCutLists.size(), 1);
    EXPECT_FALSE(c->isPastedTrackFromClipboard(QStringLiteral("u"), true));
    // Undo of the cut put it back, then empties the cut slots.
    FrameContentList* b = c->clipboardCutLists[0];
    ASSERT_TRUE(c->insertFrameContentListBetween(b, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("c"), 0));
    c->clearCutContent();
    EXPECT_FALSE(c->hasCutContent());
    EXPECT_EQ(layoutOf(*c->getTrack(QStringLiteral("t"))), (Spans{{"a", 0, 2, 0}, {"b", 2, 3, 0}, {"c", 5, 4, 0}}));
    // Put back, it stays the chain's when the timeline ends.
    endTimeline();
    EXPECT_TRUE(context->liveFrameContentLists.empty());
}

TEST_F(AnimEditTest, CutListsAreStoredInTheHolderTrackAndPasteAfterReopening)
{
    addTrack(QStringLiteral("s"), {{0, sound(QStringLiteral("x"), 1)},
                                   {1, sound(QStringLiteral("two"), 2)},
                                   {5, sound(QStringLiteral("three"), 3, 0.5)}});
    addTrack(QStringLiteral("empty"));
    c->cutFrameContentLists({list("two"), list("three")});
    AnimData saved;
    c->toAnimData(saved);
    ASSERT_TRUE(saved.has_cutcachetrack());
    EXPECT_EQ(saved.cutcachetrack().id(), "cut_cache_track");
    ASSERT_EQ(saved.cutcachetrack().framecontentlistnodes_size(), 2);
    EXPECT_EQ(saved.cutcachetrack().framecontentlistnodes(0).framecontentlistdata().id(), "two");
    EXPECT_EQ(saved.cutcachetrack().framecontentlistnodes(0).framecontentlistdata().trackid(), "cut_cache_track");
    EXPECT_EQ(saved.cutcachetrack().framecontentlistnodes(1).framecontentlistdata().id(), "three");
    EXPECT_EQ(saved.cutcachetrack().framecontentlistnodes(1).distancebefore(), 0);
    ASSERT_EQ(saved.tracklist_size(), 2);
    // A second save stores the same and leaves no object behind.
    const size_t liveTracks = context->liveTracks.size();
    AnimData again;
    c->toAnimData(again);
    EXPECT_EQ(again.cutcachetrack().SerializeAsString(), saved.cutcachetrack().SerializeAsString());
    EXPECT_EQ(context->liveTracks.size(), liveTracks);

    endTimeline();
    EXPECT_TRUE(context->liveFrameContentLists.empty());
    controller = AnimController::fromAnimData(context.get(), saved);
    context->timeline = controller.get();
    c = controller.get();
    EXPECT_EQ(c->tracks.size(), 2);
    ASSERT_EQ(c->clipboardCutLists.size(), 2);
    EXPECT_EQ(c->clipboardCutLists[0]->id, QStringLiteral("two"));
    EXPECT_EQ(c->clipboardCutLists[1]->id, QStringLiteral("three"));
    EXPECT_TRUE(c->hasCutContent());
    const AnimPasteContent content = c->getPasteContent();
    EXPECT_FALSE(content.fromCopy);
    ASSERT_TRUE(c->pasteFrameContentLists(content.lists, QStringLiteral("empty"), 10).inserted);
    EXPECT_EQ(layoutOf(*c->getTrack(QStringLiteral("empty"))), (Spans{{"two", 10, 2, 10}, {"three", 12, 3, 0}}));
    auto* three = dynamic_cast<SoundFrameContentList*>(c->clipboardCutLists[1]);
    ASSERT_NE(three, nullptr);
    EXPECT_DOUBLE_EQ(three->audioStartTime, 0.5);
    c->promotePasteContent();
    endTimeline();
    EXPECT_TRUE(context->liveFrameContentLists.empty());
    EXPECT_TRUE(context->liveTracks.empty());
}

TEST_F(AnimEditTest, CutContentTheClipboardLetsGoOfEndsWithTheTimeline)
{
    struct Case {
        const char* name;
        bool track;
    };
    for (const Case& k : {Case{"cut lists", false}, Case{"cut track", true}}) {
        SCOPED_TRACE(k.name);
        abc();
        addTrack(QStringLiteral("u"));
        FrameContentList* a = list("a");
        if (k.track)
            c->cutTrack(QStringLiteral("t"));
        else
            c->cutFrameContentLists({a});
        c->clearClipboard();
        EXPECT_FALSE(c->hasCutContent());
        // Not freed at once: an undo may still hold it.
        EXPECT_TRUE(context->isFrameContentListAlive(a));
        endTimeline();
        EXPECT_TRUE(context->liveFrameContentLists.empty());
        EXPECT_TRUE(context->liveTracks.empty());
        controller = std::make_unique<AnimController>(context.get());
        context->timeline = controller.get();
        c = controller.get();
    }
}

TEST_F(AnimEditTest, ThePasteSourceQueriesFollowTheSlots)
{
    abc();
    FrameContentList* a = list("a");
    FrameContentList* b = list("b");
    struct Case {
        const char* name;
        QList<FrameContentList*> copy;
        QList<FrameContentList*> cut;
        QList<QString> ids;
        bool fromCopySlot;
        bool fromCutSlot;
    };
    const Case cases[] = {
        {"copied a", {a}, {}, {"a"}, true, false},
        {"copied a, asked for b", {a}, {}, {"b"}, false, false},
        {"cut b", {}, {b}, {"x", "b"}, false, true},
        {"both slots: neither answers", {a}, {b}, {"a", "b"}, false, false},
        {"nothing", {}, {}, {"a"}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->clipboardCopyLists = k.copy;
        c->clipboardCutLists = k.cut;
        EXPECT_EQ(c->isPastedFromClipboard(k.ids, true), k.fromCopySlot);
        EXPECT_EQ(c->isPastedFromClipboard(k.ids, false), k.fromCutSlot);
        EXPECT_EQ(c->hasCutContent(), !k.cut.isEmpty());
    }
    c->clipboardCopyLists.clear();
    c->clipboardCutLists.clear();
}

} // namespace
