// The frame arithmetic of a track's chain over one small fixture: A at 0
// (3 frames) and B after a gap of 2 (2 frames, starting at 5).
#include "anim_model_support.h"

#include <functional>

namespace {

using orv::test::AnimModelTest;
using orv::test::Span;
using orv::test::layoutOf;

class TrackChainTest : public AnimModelTest {
public:
    void SetUp() override
    {
        track = new NormalTrack(&context, QStringLiteral("T"));
        a = sound(QStringLiteral("A"), 3);
        b = sound(QStringLiteral("B"), 2);
        ASSERT_TRUE(track->insertFrameContentList(0, a).ok);
        ASSERT_TRUE(track->insertFrameContentList(5, b).ok);
        ASSERT_EQ(layoutOf(*track), (std::vector<Span>{{"A", 0, 3, 0}, {"B", 5, 2, 2}}));
    }
    void TearDown() override
    {
        delete track;
        // Lists the case took off the chain are the case's to free.
        for (FrameContentList* list : offChain)
            context.deleteFrameContentListSafely(list);
    }
    SoundFrameContentList* extra(const char* id, int size)
    {
        SoundFrameContentList* list = sound(QString::fromLatin1(id), size);
        offChain.append(list);
        return list;
    }

    Track* track = nullptr;
    SoundFrameContentList* a = nullptr;
    SoundFrameContentList* b = nullptr;
    QList<FrameContentList*> offChain;
};

struct ChainCase {
    const char* name;
    // Runs the operation and checks what it answers.
    std::function<void(TrackChainTest& t)> run;
    std::vector<Span> layout;
};

void expectPlacement(const FrameContentListPlacement& p, const char* before, const char* next, int nextBefore)
{
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.beforeFrameContentId, QString::fromLatin1(before));
    EXPECT_EQ(p.nextFrameContentId, QString::fromLatin1(next));
    EXPECT_EQ(p.nextBeforeDistance, nextBefore);
}

TEST_F(TrackChainTest, EveryEditGivesTheStartsSizesAndGapsOfTheChain)
{
    const std::vector<ChainCase> cases = {
        {"the fixture itself",
         [](TrackChainTest& t) {
             EXPECT_EQ(t.track->getLastFrameIndex(), 6);
             EXPECT_EQ(t.track->getFrameContentListAt(2), t.a);
             EXPECT_EQ(t.track->getFrameContentListAt(3), nullptr);
             EXPECT_EQ(t.track->getFrameContentListAt(4), nullptr);
             EXPECT_EQ(t.track->getFrameContentListAt(5), t.b);
             EXPECT_EQ(t.track->getFrameContentListAt(7), nullptr);
             EXPECT_EQ(t.track->getFrameContentListRange(t.b), Track::Range(5, 7));
             EXPECT_EQ(t.track->getDistanceBefore(t.b), 2);
             EXPECT_EQ(t.track->getDistanceAfter(t.a), 2);
             EXPECT_EQ(t.track->getDistanceAfter(t.b), 0);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"one frame into the gap: B stays",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(3, t.extra("C", 1)), "A", "B", 2); },
         {{"A", 0, 3, 0}, {"C", 3, 1, 0}, {"B", 5, 2, 1}}},
        {"three frames into the gap: B moves once, its gap clamps to 0",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(3, t.extra("C", 3)), "A", "B", 2); },
         {{"A", 0, 3, 0}, {"C", 3, 3, 0}, {"B", 6, 2, 0}}},
        {"inside A: right after A",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(1, t.extra("C", 1)), "A", "B", 2); },
         {{"A", 0, 3, 0}, {"C", 3, 1, 0}, {"B", 5, 2, 1}}},
        {"at frame 0: first, A moves later",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(0, t.extra("C", 1)), "", "A", 0); },
         {{"C", 0, 1, 0}, {"A", 1, 3, 0}, {"B", 6, 2, 2}}},
        {"late in the gap: the gap after it absorbs it",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(4, t.extra("C", 1)), "A", "B", 2); },
         {{"A", 0, 3, 0}, {"C", 4, 1, 1}, {"B", 5, 2, 0}}},
        {"on B's first frame: before B, B moves",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(5, t.extra("C", 2)), "A", "B", 2); },
         {{"A", 0, 3, 0}, {"C", 5, 2, 2}, {"B", 7, 2, 0}}},
        {"past the end: a gap after B",
         [](TrackChainTest& t) { expectPlacement(t.track->insertFrameContentList(20, t.extra("C", 1)), "B", "", 0); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}, {"C", 20, 1, 13}}},
        {"a dead list is refused",
         [](TrackChainTest& t) {
             FrameContentList* dead = t.sound(QStringLiteral("D"), 1);
             delete dead;
             const FrameContentListPlacement p = t.track->insertFrameContentList(3, dead);
             EXPECT_FALSE(p.ok);
             EXPECT_EQ(p.nextBeforeDistance, 1);
             EXPECT_TRUE(p.beforeFrameContentId.isEmpty());
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"a placeholder kind is refused",
         [](TrackChainTest& t) {
             auto* fake = new FakeFrameContentList(&t.context, QStringLiteral("F"));
             t.offChain.append(fake);
             const FrameContentListPlacement p = t.track->insertFrameContentList(3, fake);
             EXPECT_FALSE(p.ok);
             EXPECT_EQ(p.nextBeforeDistance, 0);
             EXPECT_EQ(fake->track, nullptr);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"empty frame on B's first frame: B moves",
         [](TrackChainTest& t) { EXPECT_TRUE(t.track->insertEmptyFrame(5)); },
         {{"A", 0, 3, 0}, {"B", 6, 2, 3}}},
        {"empty frame inside B: refused",
         [](TrackChainTest& t) { EXPECT_FALSE(t.track->insertEmptyFrame(6)); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"empty frame in the gap: B moves",
         [](TrackChainTest& t) { EXPECT_TRUE(t.track->insertEmptyFrame(3)); },
         {{"A", 0, 3, 0}, {"B", 6, 2, 3}}},
        {"empty frame past the end: refused",
         [](TrackChainTest& t) { EXPECT_FALSE(t.track->insertEmptyFrame(7)); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"removing B's first frame: refused",
         [](TrackChainTest& t) { EXPECT_FALSE(t.track->removeEmptyFrame(5)); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"removing a gap frame: B moves back",
         [](TrackChainTest& t) { EXPECT_TRUE(t.track->removeEmptyFrame(4)); },
         {{"A", 0, 3, 0}, {"B", 4, 2, 1}}},
        {"frames opened after A's last frame move B, not A",
         [](TrackChainTest& t) { EXPECT_TRUE(t.track->insertEmptyFrames(2, 1)); },
         {{"A", 0, 3, 0}, {"B", 6, 2, 3}}},
        {"frames opened inside A, past its first frame: refused",
         [](TrackChainTest& t) { EXPECT_FALSE(t.track->insertEmptyFrames(1, 2)); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"two gap frames removed after A: B starts at 3",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->removeEmptyFrames(2, 2), 3); },
         {{"A", 0, 3, 0}, {"B", 3, 2, 0}}},
        {"more gap frames than there are: refused",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->removeEmptyFrames(2, 3), -1); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"A grows at its end up to B",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.a, true, 5), 2); },
         {{"A", 0, 5, 0}, {"B", 5, 2, 0}}},
        {"the last list grows freely",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.b, true, 10), 10); },
         {{"A", 0, 3, 0}, {"B", 5, 12, 2}}},
        {"no room before A",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.a, false, 1), 0); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"B keeps one frame",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.b, true, -5), -1); },
         {{"A", 0, 3, 0}, {"B", 5, 1, 2}}},
        {"B grows at its start into the gap, clamped",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.b, false, 5), 2); },
         {{"A", 0, 3, 0}, {"B", 3, 4, 0}}},
        {"A shrinks at its end: the gap after it grows, B stays",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.a, true, -2), -2); },
         {{"A", 0, 1, 0}, {"B", 5, 2, 4}}},
        {"a list not on the track: nothing",
         [](TrackChainTest& t) { EXPECT_EQ(t.track->expandFrameContentList(t.extra("C", 1), true, 2), 0); },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"a block of 2 and 1 pasted at 3 moves B once",
         [](TrackChainTest& t) {
             const FrameContentListPlacement p
                 = t.track->insertFrameContentLists(3, {t.extra("P", 2), t.extra("Q", 1)});
             expectPlacement(p, "A", "B", 2);
         },
         {{"A", 0, 3, 0}, {"P", 3, 2, 0}, {"Q", 5, 1, 0}, {"B", 6, 2, 0}}},
        {"a block with a refused kind changes nothing",
         [](TrackChainTest& t) {
             auto* fake = new FakeFrameContentList(&t.context, QStringLiteral("F"));
             t.offChain.append(fake);
             const FrameContentListPlacement p = t.track->insertFrameContentLists(3, {t.extra("P", 2), fake});
             EXPECT_FALSE(p.ok);
             EXPECT_EQ(p.nextBeforeDistance, 1);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"removing A leaves B where it was",
         [](TrackChainTest& t) {
             t.offChain.append(t.a);
             const FrameContentListRemoval r = t.track->removeFrameContentList(t.a);
             EXPECT_TRUE(r.found);
             EXPECT_EQ(r.beforeDistance, 0);
             EXPECT_TRUE(r.beforeFrameContentId.isEmpty());
             EXPECT_EQ(r.nextFrameContentId, QStringLiteral("B"));
             EXPECT_EQ(t.a->track, nullptr);
             EXPECT_EQ(t.track->getLastFrameIndex(), 6);
         },
         {{"B", 5, 2, 5}}},
        {"removing A and adding it back",
         [](TrackChainTest& t) {
             const FrameContentListRemoval r = t.track->removeFrameContentList(t.a);
             EXPECT_TRUE(t.track->addFrameContentList(t.a, r.beforeFrameContentId, r.nextFrameContentId,
                                                      r.beforeDistance));
             EXPECT_EQ(t.a->track, t.track);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"removing B and adding it back",
         [](TrackChainTest& t) {
             const FrameContentListRemoval r = t.track->removeFrameContentList(t.b);
             EXPECT_EQ(r.beforeDistance, 2);
             EXPECT_EQ(r.beforeFrameContentId, QStringLiteral("A"));
             EXPECT_EQ(t.track->getLastFrameIndex(), 2);
             EXPECT_TRUE(t.track->addFrameContentList(t.b, r.beforeFrameContentId, r.nextFrameContentId,
                                                      r.beforeDistance));
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"a list in the middle removed and added back",
         [](TrackChainTest& t) {
             SoundFrameContentList* c = t.extra("C", 1);
             t.track->insertFrameContentList(3, c);
             const FrameContentListRemoval r = t.track->removeFrameContentList(c);
             EXPECT_EQ(r.beforeFrameContentId, QStringLiteral("A"));
             EXPECT_EQ(r.nextFrameContentId, QStringLiteral("B"));
             EXPECT_TRUE(t.track->addFrameContentList(c, r.beforeFrameContentId, r.nextFrameContentId,
                                                      r.beforeDistance));
             t.offChain.removeOne(c);
         },
         {{"A", 0, 3, 0}, {"C", 3, 1, 0}, {"B", 5, 2, 1}}},
        {"adding with a neighbour that is not on the track is refused",
         [](TrackChainTest& t) {
             EXPECT_FALSE(t.track->addFrameContentList(t.extra("C", 1), QStringLiteral("nope"), QString(), 0));
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"an insertion undone by relinking its neighbours",
         [](TrackChainTest& t) {
             SoundFrameContentList* c = t.extra("C", 3);
             const FrameContentListPlacement p = t.track->insertFrameContentList(3, c);
             t.track->relink(p.beforeFrameContentId, p.nextFrameContentId, p.nextBeforeDistance);
             EXPECT_EQ(c->track, nullptr);
             EXPECT_EQ(t.track->getLastFrameIndex(), 6);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"an insertion at the front undone by relinking",
         [](TrackChainTest& t) {
             const FrameContentListPlacement p = t.track->insertFrameContentList(0, t.extra("C", 2));
             t.track->relink(p.beforeFrameContentId, p.nextFrameContentId, p.nextBeforeDistance);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"an expansion undone by restoring the sizes and gaps",
         [](TrackChainTest& t) {
             EXPECT_EQ(t.track->expandFrameContentList(t.a, true, 2), 2);
             t.track->restoreFrameContentList(QStringLiteral("A"), 3, 0, 2);
             t.track->restoreFrameContentList(QStringLiteral("nope"), 9, 9, 9);
         },
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        offChain.clear();
        SetUp();
        c.run(*this);
        EXPECT_EQ(layoutOf(*track), c.layout);
        const int lastEnd = c.layout.empty() ? 0 : c.layout.back().start + c.layout.back().size;
        EXPECT_EQ(track->getLastFrameIndex(), lastEnd - 1);
    }
}

// Empty frames opened or closed at indexes around the chain's bounds. A
// lead of empty frames before A shows an index before frame 0 taking the
// gap at frame 0; without one, A itself would start below frame 0.
TEST_F(TrackChainTest, EmptyFramesStayWithinTheTrack)
{
    enum Op { InsertOne, InsertMany, RemoveOne, RemoveMany };
    struct Case {
        const char* name;
        int lead; // empty frames before A
        Op op;
        int frame;
        int count;
        int answer; // bool as 0/1, or where the closed run ends (-1: nothing)
        std::vector<Span> layout;
    };
    const std::vector<Span> plain = {{"A", 0, 3, 0}, {"B", 5, 2, 2}};
    const std::vector<Span> led = {{"A", 2, 3, 2}, {"B", 7, 2, 2}};
    const Case cases[] = {
        {"remove one before frame 0, A at 0", 0, RemoveOne, -1, 1, 0, plain},
        {"remove one before frame 0, gap at 0", 2, RemoveOne, -3, 1, 0, led},
        {"remove many before frame 0, A at 0", 0, RemoveMany, -2, 1, -1, plain},
        {"remove many far before frame 0, gap at 0", 2, RemoveMany, -5, 1, -1, led},
        {"remove many after -1 closes the gap at frame 0", 2, RemoveMany, -1, 2, 0,
         {{"A", 0, 3, 0}, {"B", 5, 2, 2}}},
        {"remove no frames", 0, RemoveMany, 2, 0, -1, plain},
        {"remove a negative count", 0, RemoveMany, 2, -2, -1, plain},
        {"remove one inside the gap", 0, RemoveOne, 4, 1, 1, {{"A", 0, 3, 0}, {"B", 4, 2, 1}}},
        {"remove one at frame 0 inside the lead", 2, RemoveOne, 0, 1, 1, {{"A", 1, 3, 1}, {"B", 6, 2, 2}}},
        {"remove many from the gap's first frame", 0, RemoveMany, 3, 2, 3, {{"A", 0, 3, 0}, {"B", 3, 2, 0}}},
        {"remove one on A", 0, RemoveOne, 1, 1, 0, plain},
        {"remove many inside A", 0, RemoveMany, 1, 1, -1, plain},
        {"remove many on B's first frame", 0, RemoveMany, 5, 1, -1, plain},
        {"remove one past the end", 0, RemoveOne, 7, 1, 0, plain},
        {"remove many past the end", 0, RemoveMany, 20, 1, -1, plain},
        {"insert one before frame 0", 0, InsertOne, -1, 1, 0, plain},
        {"insert one far before frame 0, gap at 0", 2, InsertOne, -4, 1, 0, led},
        {"insert many before -1", 0, InsertMany, -2, 1, 0, plain},
        {"insert many after -1 opens them at frame 0", 0, InsertMany, -1, 2, 1, led},
        {"insert no frames", 0, InsertMany, 3, 0, 0, plain},
        {"insert a negative count", 0, InsertMany, 3, -3, 0, plain},
        {"insert many past the end", 0, InsertMany, 20, 1, 0, plain},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        offChain.clear();
        track = new NormalTrack(&context, QStringLiteral("T"));
        a = sound(QStringLiteral("A"), 3);
        b = sound(QStringLiteral("B"), 2);
        ASSERT_TRUE(track->insertFrameContentList(k.lead, a).ok);
        ASSERT_TRUE(track->insertFrameContentList(k.lead + 5, b).ok);
        ASSERT_EQ(layoutOf(*track), k.lead ? led : plain);
        int answer = 0;
        switch (k.op) {
        case InsertOne: answer = track->insertEmptyFrame(k.frame); break;
        case InsertMany: answer = track->insertEmptyFrames(k.frame, k.count); break;
        case RemoveOne: answer = track->removeEmptyFrame(k.frame); break;
        case RemoveMany: answer = track->removeEmptyFrames(k.frame, k.count); break;
        }
        EXPECT_EQ(answer, k.answer);
        EXPECT_EQ(layoutOf(*track), k.layout);
        EXPECT_EQ(track->getLastFrameIndex(), k.layout.back().start + k.layout.back().size - 1);
    }
}

TEST_F(TrackChainTest, AnEmptyTrackAnswersNeutrally)
{
    NormalTrack empty(&context, QString());
    EXPECT_EQ(empty.id.size(), 32);
    EXPECT_EQ(empty.getLastFrameIndex(), -1);
    EXPECT_EQ(empty.getFrameContentListAt(0), nullptr);
    EXPECT_EQ(empty.getStartIndex(a), 0);
    EXPECT_EQ(empty.getFrameContentListRange(a), Track::Range(-1, -1));
    EXPECT_EQ(empty.getActiveFrameContentListRange(), Track::Range(-1, -1));
    EXPECT_FALSE(empty.insertEmptyFrame(0));
    EXPECT_EQ(empty.removeEmptyFrames(0, 1), -1);
    EXPECT_EQ(empty.expandFrameContentList(a, true, 1), 0);
    EXPECT_FALSE(empty.removeFrameContentList(extra("C", 1)).found);
}

TEST_F(TrackChainTest, ActivatingACoveredFrameSetsTheListsActiveIndex)
{
    EXPECT_EQ(track->setActiveFrame(6, false, false), b);
    EXPECT_EQ(b->activeIndex, 1);
    EXPECT_EQ(track->getActiveFrameContentList(), b);
    EXPECT_EQ(track->getActiveFrameContentListRange(), Track::Range(5, 7));
}

} // namespace

namespace {

TEST_F(TrackChainTest, APlacementIsReadFromTheListsOwnTrack)
{
    SoundFrameContentList* c = extra("C", 1);
    track->insertFrameContentList(3, c);
    offChain.removeOne(c);
    NormalTrack other(&context, QStringLiteral("O"));
    // Asked of another track, the answer still comes from C's own track.
    const FrameContentListPlacement p = other.getFrameContentListPlacement(c);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.list, c);
    EXPECT_EQ(p.beforeFrameContentId, QStringLiteral("A"));
    EXPECT_EQ(p.nextFrameContentId, QStringLiteral("B"));
    EXPECT_EQ(p.nextBeforeDistance, 2);
    const FrameContentListPlacement last = track->getFrameContentListPlacement(b);
    EXPECT_TRUE(last.ok);
    EXPECT_TRUE(last.nextFrameContentId.isEmpty());
    EXPECT_EQ(last.nextBeforeDistance, 0);
    EXPECT_FALSE(track->getFrameContentListPlacement(extra("D", 1)).ok);
}

} // namespace
