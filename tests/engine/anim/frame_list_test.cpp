// Frame content lists without a canvas: defaults, live sets and what dies
// with what, change stamps, sound lists and their slices, drawable
// properties.
#include "anim_model_support.h"

#include "DrawableProperty.h"
#include "OrvAudioTrackSlice.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

using orv::test::AnimModelTest;

class FrameListTest : public AnimModelTest {};

TEST_F(FrameListTest, ANewListHasANewHexIdAndTheDefaults)
{
    SoundFrameContentList* list = sound(QString(), 1);
    auto* other = new SoundFrameContentList(&context, nullptr);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(other->id).hasMatch()) << other->id.toStdString();
    EXPECT_NE(other->id, list->id);
    EXPECT_EQ(other->size, 1);
    EXPECT_EQ(other->activeIndex, 0);
    EXPECT_TRUE(other->isEnable);
    EXPECT_EQ(other->track, nullptr);
    EXPECT_EQ(other->reservedQuery(), 0);
    EXPECT_EQ(other->getAuxiliary(-1, 0), nullptr);
    delete other;
    delete list;
}

TEST_F(FrameListTest, DeletedListsTracksAndDrawablesAreFoundDead)
{
    FrameContentList* list = sound(QStringLiteral("L"), 1);
    list->drawable = new OrvDrawable(&context, nullptr, nullptr);
    FrameDrawable* drawable = list->drawable;
    FrameContentList* stale = list;
    EXPECT_TRUE(context.isFrameContentListAlive(list));
    EXPECT_TRUE(context.isFrameDrawableAlive(drawable));
    context.deleteFrameContentListSafely(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(context.isFrameContentListAlive(stale));
    EXPECT_FALSE(context.isFrameDrawableAlive(drawable));
    // A second delete through a stale copy frees nothing twice.
    context.deleteFrameContentListSafely(stale);
    EXPECT_EQ(stale, nullptr);
    EXPECT_FALSE(context.isFrameContentListAlive(nullptr));
    EXPECT_FALSE(context.isTrackAlive(nullptr));

    auto* track = new NormalTrack(&context, QStringLiteral("T"));
    EXPECT_TRUE(context.isTrackAlive(track));
    delete track;
    EXPECT_FALSE(context.isTrackAlive(track));
}

TEST_F(FrameListTest, ATrackDeletesTheListsOnItsChainAndNoOthers)
{
    auto* track = new NormalTrack(&context, QStringLiteral("T"));
    SoundFrameContentList* kept = sound(QStringLiteral("A"), 2);
    SoundFrameContentList* onChain = sound(QStringLiteral("B"), 1);
    SoundFrameContentList* relinkedAway = sound(QStringLiteral("C"), 1);
    track->insertFrameContentList(0, kept);
    track->insertFrameContentList(4, onChain);
    const FrameContentListPlacement p = track->insertFrameContentList(2, relinkedAway);
    track->removeFrameContentList(kept);
    track->relink(p.beforeFrameContentId, p.nextFrameContentId, p.nextBeforeDistance);
    delete track;
    EXPECT_FALSE(context.isFrameContentListAlive(onChain));
    ASSERT_TRUE(context.isFrameContentListAlive(kept));
    ASSERT_TRUE(context.isFrameContentListAlive(relinkedAway));
    EXPECT_EQ(kept->track, nullptr);
    EXPECT_EQ(relinkedAway->track, nullptr);
    delete kept;
    delete relinkedAway;
    EXPECT_TRUE(context.liveFrameContentLists.empty());
}

// The active node of a list that was removed or relinked away, and then
// freed by its holder, must not be read through (run under ASan).
TEST_F(FrameListTest, TheActiveListTakenOffTheChainAndFreedIsNeverReadAgain)
{
    NormalTrack track(&context, QStringLiteral("T"));
    SoundFrameContentList* a = sound(QStringLiteral("A"), 3);
    SoundFrameContentList* b = sound(QStringLiteral("B"), 2);
    track.insertFrameContentList(0, a);
    track.insertFrameContentList(5, b);

    ASSERT_EQ(track.setActiveFrame(1, false, false), a);
    track.removeFrameContentList(a);
    delete a; // the holder (an undo record) lets it go
    EXPECT_EQ(track.getActiveFrameContentList(), nullptr);
    EXPECT_EQ(track.getActiveFrameContentListRange(), Track::Range(-1, -1));
    AnimTrackData record;
    track.toData(&record);
    EXPECT_TRUE(record.activeframecontentlistid().empty());
    EXPECT_EQ(track.setActiveFrame(6, false, false), b);

    SoundFrameContentList* c = sound(QStringLiteral("C"), 1);
    const FrameContentListPlacement p = track.insertFrameContentList(0, c);
    ASSERT_EQ(track.setActiveFrame(0, false, false), c);
    track.relink(p.beforeFrameContentId, p.nextFrameContentId, p.nextBeforeDistance);
    delete c;
    EXPECT_EQ(track.getActiveFrameContentList(), nullptr);
    AnimTrackData again;
    track.toData(&again);
    EXPECT_TRUE(again.activeframecontentlistid().empty());
    EXPECT_EQ(again.framecontentlistnodes_size(), 1);
}

TEST_F(FrameListTest, ANewListsStampIsAboveEveryStampBefore)
{
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    SoundFrameContentList* first = sound(QStringLiteral("X"), 1);
    EXPECT_GE(first->revision.load(), now);
    for (int i = 0; i < 50; ++i)
        first->touch();
    // Rebuilt under the same id within the same millisecond as its raises.
    SoundFrameContentList* rebuilt = sound(QStringLiteral("X"), 1);
    EXPECT_GT(rebuilt->revision.load(), first->revision.load());
    SoundFrameContentList* next = sound(QStringLiteral("X"), 1);
    EXPECT_GT(next->revision.load(), rebuilt->revision.load());
    const int64_t before = rebuilt->revision.load();
    rebuilt->touch();
    EXPECT_EQ(rebuilt->revision.load(), before + 1);
    delete first;
    delete rebuilt;
    delete next;
}

TEST_F(FrameListTest, ExpandingKeepsTheActiveIndexInTheList)
{
    struct Case {
        bool atEnd;
        int count;
        int size;
        int activeIndex;
    };
    // From size 5 with the last frame active.
    const Case cases[] = {{true, -2, 3, 3}, {false, -2, 3, 2}, {false, 3, 8, 7}, {true, 3, 8, 4}, {false, -9, -4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atEnd << " " << c.count);
        SoundFrameContentList* list = sound(QStringLiteral("E"), 5);
        list->activeIndex = 4;
        list->expand(c.atEnd, c.count);
        EXPECT_EQ(list->size, c.size);
        EXPECT_EQ(list->activeIndex, c.activeIndex);
        delete list;
    }
}

TEST_F(FrameListTest, TheTrackAcceptsDrawingAndSoundListsOnly)
{
    NormalTrack track(&context, QStringLiteral("T"));
    SoundFrameContentList* s = sound(QStringLiteral("S"), 1);
    LayersFrameContentList* l = layers(QStringLiteral("L"), 1);
    FakeFrameContentList fake(&context, QStringLiteral("F"));
    EXPECT_TRUE(track.accepts(s));
    EXPECT_TRUE(track.accepts(l));
    EXPECT_FALSE(track.accepts(&fake));
    EXPECT_EQ(fake.copy(true), nullptr);
    delete l;
    EXPECT_FALSE(track.accepts(l));
    delete s;
}

TEST_F(FrameListTest, ANewAlphaRaisesTheStampOfTheDrawingListsOnly)
{
    NormalTrack track(&context, QStringLiteral("T"));
    LayersFrameContentList* l = layers(QStringLiteral("L"), 1);
    SoundFrameContentList* s = sound(QStringLiteral("S"), 1);
    track.insertFrameContentList(0, l);
    track.insertFrameContentList(1, s);
    const int64_t layersStamp = l->revision.load();
    const int64_t soundStamp = s->revision.load();
    track.setAlpha(1.0f);
    EXPECT_EQ(l->revision.load(), layersStamp);
    track.setAlpha(0.5f);
    EXPECT_EQ(l->revision.load(), layersStamp + 1);
    EXPECT_EQ(s->revision.load(), soundStamp);
    track.setAlpha(std::numeric_limits<float>::quiet_NaN());
    track.setAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(l->revision.load(), layersStamp + 3);
    EXPECT_TRUE(std::isnan(track.alpha));
}

// --- Sound lists and their slices ---

class SoundListTest : public AnimModelTest {
protected:
    void TearDown() override { qDeleteAll(slices); }
    OrvAudioTrackSlice* slice(double duration, double audioStart)
    {
        auto* s = OrvAudioTrackSlice::create(1, 0.0, duration, QStringLiteral("a.wav"), 1.0f, QString());
        s->setAudioStartTime(audioStart);
        slices.append(s);
        return s;
    }
    QList<OrvAudioTrackSlice*> slices; // no view: in no registry, ours to free
};

TEST_F(SoundListTest, AListMadeWithoutASizeTakesItsSlicesFrames)
{
    struct Case {
        double duration; // < 0: no slice
        int fps;
        int size;
        int expected;
    };
    const Case cases[] = {{-1, 24, 0, 1}, {0, 24, 0, 1}, {2.5, 24, 0, 60}, {2.5, 24, -3, 60},
                          {0.99, 10, 0, 9}, {2.5, 24, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.fps << " " << c.size);
        OrvAudioTrackSlice* s = c.duration < 0 ? nullptr : slice(c.duration, 1.25);
        SoundFrameContentList* list = context.createSoundFrameContentList(s, QStringLiteral("uid-1"), c.fps, c.size);
        EXPECT_EQ(list->size, c.expected);
        EXPECT_EQ(list->audioSliceId, QStringLiteral("uid-1"));
        EXPECT_EQ(list->audioStartTime, s ? 1.25 : 0.0);
        EXPECT_EQ(list->audioTrackSlice, s);
        delete list;
    }
}

TEST_F(SoundListTest, TheSliceFollowsItsListUntilTheListIsGone)
{
    OrvAudioTrackSlice* s = slice(4.0, 0.5);
    s->setStartTime(3.0);
    NormalTrack track(&context, QStringLiteral("T"));
    SoundFrameContentList* list = context.createSoundFrameContentList(s, s->getUid(), 1, 2);
    list->audioStartTime = 0.75;
    EXPECT_EQ(s->boundList(), list);
    // Without a track the list starts at 0.
    EXPECT_EQ(s->getStartTime(), 0.0);
    track.insertFrameContentList(5, list);
    // Without a timeline the frame rate is 1.
    EXPECT_EQ(s->getStartTime(), 5.0);
    EXPECT_EQ(s->getDuration(), 2.0);
    EXPECT_EQ(s->getAudioStartTime(), 0.75);
    track.removeFrameContentList(list);
    EXPECT_EQ(s->getStartTime(), 0.0);

    AnimFrameContentListData record;
    list->toData(&record);
    EXPECT_EQ(QString::fromStdString(record.audiosliceid()), s->getUid());
    EXPECT_EQ(record.audiostarttime(), 0.75);

    delete list;
    EXPECT_EQ(s->boundList(), nullptr);
    EXPECT_EQ(s->getStartTime(), 3.0);
    EXPECT_EQ(s->getDuration(), 4.0);
    EXPECT_EQ(s->getAudioStartTime(), 0.5);
}

TEST_F(SoundListTest, TakingAnotherSliceUnbindsTheFirst)
{
    OrvAudioTrackSlice* first = slice(2.0, 0.0);
    OrvAudioTrackSlice* second = slice(3.0, 0.0);
    SoundFrameContentList* list = context.createSoundFrameContentList(first, QString(), 1, 0);
    SoundFrameContentList* other = context.createSoundFrameContentList(second, QString(), 1, 0);
    list->setAudioTrackSlice(second);
    EXPECT_EQ(first->boundList(), nullptr);
    EXPECT_EQ(second->boundList(), list);
    // The other list, no longer bound, leaves the binding alone when it goes.
    delete other;
    EXPECT_EQ(second->boundList(), list);
    delete list;
    EXPECT_EQ(second->boundList(), nullptr);
}

TEST_F(SoundListTest, CopyingAListWithoutASliceGivesADefaultList)
{
    SoundFrameContentList* list = sound(QStringLiteral("S"), 4);
    list->audioSliceId = QStringLiteral("uid");
    list->audioStartTime = 2.0;
    FrameContentList* copied = list->copy(true);
    auto* copy = dynamic_cast<SoundFrameContentList*>(copied);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id, list->id);
    EXPECT_EQ(copy->size, 1);
    EXPECT_EQ(copy->audioTrackSlice, nullptr);
    EXPECT_EQ(copy->audioStartTime, 0.0);
    delete copied;
    delete list;
}

// --- Drawable properties ---

class OtherDrawable : public FrameDrawable {
public:
    using FrameDrawable::FrameDrawable;
    QImage getImage(int, int, FrameRender*) override { return {}; }
    void drawInto(FrameRender*, QList<FrameDrawable*>&) override {}
    bool hasContent() override { return false; }
};

TEST_F(FrameListTest, OnlyAPixelEntryChangesADrawnListsDrawable)
{
    using Map = QMap<QString, float>;
    const auto map = [](std::initializer_list<std::pair<const QString, float>> items) {
        return std::make_shared<const Map>(Map(items));
    };
    struct Case {
        const char* name;
        DrawablePropertyEntry entry;
        QList<float> values;
    };
    const Case cases[] = {
        {"pixel", {4, map({{QStringLiteral("pixel"), 2.5f}})}, {2.5f}},
        {"pixel without a map", {4, nullptr}, {}},
        {"pixel entry without the key", {4, map({{QStringLiteral("scale_x"), 1.0f}})}, {}},
        {"pixel key under another case", {4, map({{QStringLiteral("Pixel"), 1.0f}})}, {}},
        {"translation", {0, map({{QStringLiteral("trans_x"), 3.0f}})}, {}},
        {"scale", {3, map({{QStringLiteral("scale_y"), 2.0f}})}, {}},
        {"unknown kind", {7, map({{QStringLiteral("pixel"), 1.0f}})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvDrawable drawable(&context, nullptr, nullptr);
        applyDrawableProperty(c.entry, &drawable);
        QList<float> got;
        for (float* v : drawable.values)
            got << *v;
        EXPECT_EQ(got, c.values);
    }
    const DrawablePropertyEntry pixel(4, map({{QStringLiteral("pixel"), 2.5f}}));
    OrvDrawable twice(&context, nullptr, nullptr);
    applyDrawableProperty(pixel, &twice);
    applyDrawableProperty(pixel, &twice);
    ASSERT_EQ(twice.values.size(), 2);
    EXPECT_EQ(*twice.values.at(1), 2.5f);
    OtherDrawable other(&context);
    applyDrawableProperty(pixel, &other); // nothing to do, nothing to break
    applyDrawableProperty(pixel, nullptr);

    EXPECT_TRUE(hasProperty(pixel, QStringLiteral("pixel")));
    EXPECT_FALSE(hasProperty(pixel, QStringLiteral("pixe")));
    EXPECT_FALSE(hasProperty(pixel, QStringLiteral("PIXEL")));
    EXPECT_FALSE(hasProperty(DrawablePropertyEntry(4, nullptr), QStringLiteral("pixel")));
}

TEST_F(FrameListTest, ADrawableWithoutAGroupOrPictureShowsNothing)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    OrvDrawable withPicture(&context, nullptr, &picture);
    const QImage image = withPicture.getImage(10, 10, nullptr);
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(1, 1), picture.pixel(1, 1));
    OrvDrawable empty(&context, nullptr, nullptr);
    EXPECT_TRUE(empty.getImage(10, 10, nullptr).isNull());
    EXPECT_FALSE(empty.hasContent());
    EXPECT_EQ(empty.getLayerOrGroup(), nullptr);
}

} // namespace
