// Onion-skin neighbours along a track: counts on each side, wrapping, the
// placeholder of an empty position, and lists that are not drawings.
#include "anim_model_support.h"

namespace {

using orv::test::AnimModelTest;

class TrackOnionTest : public AnimModelTest {
protected:
    // Lists "0".."n" at the given starts: 'L' a layers list, 'S' a sound list.
    void build(const QString& kinds, const QList<int>& starts)
    {
        for (int i = 0; i < kinds.size(); ++i) {
            const QString id = QString::number(starts.at(i));
            FrameContentList* list = kinds.at(i) == 'L' ? static_cast<FrameContentList*>(layers(id, 1))
                                                        : sound(id, 1);
            ASSERT_TRUE(track.insertFrameContentList(starts.at(i), list).ok);
        }
    }
    static QStringList ids(const OnionFrameContentLists& onion)
    {
        QStringList out;
        for (FrameContentList* list : onion.lists)
            out << list->id;
        return out;
    }

    NormalTrack track{&context, QStringLiteral("T")};
};

struct OnionCase {
    const char* name;
    QString kinds;
    QList<int> starts;
    int frame, before, after;
    bool loop;
    QStringList expected;
    int beforeCount;
};

TEST_F(TrackOnionTest, NeighboursComeInTheOrderAndCountOfTheCases)
{
    const QList<OnionCase> cases = {
        {"loop on: the later side wraps to the first lists", "LLLLLL", {0, 1, 2, 3, 4, 5}, 5, 2, 2, true,
         {"3", "4", "0", "1"}, 2},
        {"loop off: only earlier lists", "LLLLLL", {0, 1, 2, 3, 4, 5}, 5, 2, 2, false, {"3", "4"}, 2},
        {"in the middle, both sides", "LLLLLL", {0, 1, 2, 3, 4, 5}, 2, 1, 2, false, {"1", "3", "4"}, 1},
        {"empty track", "", {}, 0, 2, 2, true, {}, 0},
        {"a gap: the placeholder stands between its neighbours", "LLLL", {0, 1, 4, 5}, 2, 1, 1, false, {"1", "4"},
         1},
        {"past the end: the last lists are earlier", "LLL", {0, 1, 2}, 9, 2, 2, false, {"1", "2"}, 2},
        {"past the end with loop: the later side wraps", "LLL", {0, 1, 2}, 9, 1, 1, true, {"2", "0"}, 1},
        {"sound lists are walked over", "LSLS", {0, 1, 2, 3}, 3, 1, 1, false, {"2"}, 1},
        {"the sides meet after wrapping: counted once", "LL", {0, 1}, 0, 2, 2, true, {"1"}, 1},
        {"the centre reached by wrapping is dropped", "L", {0}, 0, 1, 0, true, {}, 0},
        {"no counts", "LLL", {0, 1, 2}, 1, 0, 0, true, {}, 0},
    };
    for (const OnionCase& c : cases) {
        SCOPED_TRACE(c.name);
        NormalTrack fresh(&context, QStringLiteral("T"));
        // Each case on a track of its own.
        std::swap(track.head, fresh.head);
        std::swap(track.lastFrameIndex, fresh.lastFrameIndex);
        build(c.kinds, c.starts);
        const int livesBefore = int(context.liveFrameContentLists.size());
        const OnionFrameContentLists onion = track.getOnionFrameContentLists(c.frame, c.before, c.after, c.loop);
        EXPECT_EQ(ids(onion), c.expected);
        EXPECT_EQ(onion.beforeCount, c.beforeCount);
        // The placeholder never outlives the walk, and the chain is unchanged.
        EXPECT_EQ(int(context.liveFrameContentLists.size()), livesBefore);
        EXPECT_EQ(track.getFrameContentLists().size(), c.kinds.size());
    }
}

} // namespace
