// Undo and redo of the frame edits of the timeline through the view's real
// undo and redo: each edit of a table, made as the host makes it, is undone,
// redone and undone again, and each time the tracks with their frames, gaps
// and sizes, the active frame and every frame's pixels are what they were;
// a new frame comes back with its id, place and drawing; an undo that has to
// build a frame's group again leaves the redo list alone; the history of a
// timeline edit survives a save and a new opening of the draft.
#include "draft_open_fixture.h"

#include "ActionFragment.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimServices.h"
#include "AnimUndoHandlers.h"
#include "DrawInfo.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayerItemRegistry.h"
#include "LayersFrameContentList.h"
#include "OrvAudioTrackSlice.h"
#include "PaintEngine.h"
#include "Track.h"
#include "stroke_test_brush.h"

#include <QCryptographicHash>

#include <chrono>
#include <future>
#include <ostream>

namespace frames_undo_test {

using orv::test::runOnRenderThread;

constexpr int kStepWaitMs = 60000;

// What the timeline shows: per track in order, its frames as id@start+size
// (the gap in front of each is implied by the starts), the active track and
// frame, and a hash of the pixels of every layer of every frame.
struct Shot {
    QStringList tracks;
    QMap<QString, QByteArray> pixels; // frame id -> its layers' pixels
    QString activeTrack;
    int activeFrame = -1;
    bool operator==(const Shot& o) const
    {
        return tracks == o.tracks && pixels == o.pixels && activeTrack == o.activeTrack
            && activeFrame == o.activeFrame;
    }
};

void PrintTo(const Shot& s, std::ostream* out)
{
    *out << "active " << s.activeTrack.toStdString() << "@" << s.activeFrame << "\n";
    for (const QString& t : s.tracks)
        *out << "  " << t.toStdString() << "\n";
    for (auto it = s.pixels.begin(); it != s.pixels.end(); ++it)
        *out << "  pixels " << it.key().toStdString() << " " << it.value().toHex().left(12).toStdString() << "\n";
}

// The ids of the starting timeline: track A holds the draft's first frame at
// 0, then frames at 3 (two frames long), 5 and 9; track B a frame at 2 and
// a sound frame from 14 (six frames long).
struct Ids {
    QString a, b;
    QString first, l1, l2, l3, m1, s1;
};

class FramesUndoFixture : public DraftOpenTest {
protected:
    void SetUp() override
    {
        DraftOpenTest::SetUp();
        savedServices = drawInfoServices();
        installAnimServices();
        ASSERT_TRUE(open(newAnimationDraft()));
        ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    }
    void TearDown() override
    {
        DraftOpenTest::TearDown();
        drawInfoServices() = savedServices;
    }

    DraftEntity* newAnimationDraft()
    {
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.isAnimDraft = true;
        params.animFrameRate = 12;
        params.animTimeSec = 10.0f;
        drafts.emplace_back(DraftEntity::createNew(params));
        DraftEntity* draft = drafts.back().get();
        draft->autoDrawData.set_bgcolor(int32_t(0xFFFFFFFFu));
        return draft;
    }

    AnimController* timeline() const { return view->animController.get(); }
    int uid() const { return 0; }
    FrameContentList* list(const QString& trackId, const QString& id) const
    {
        return timeline()->findFrameContentList(trackId, id);
    }

    // Render thread: a frame of size frames at start, its layer filled.
    QString place(Track* track, int start, int size, uint32_t argb)
    {
        AnimController* c = timeline();
        LayersFrameContentList* made = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), size);
        EXPECT_NE(made, nullptr);
        if (!made)
            return {};
        EXPECT_TRUE(c->insertFrameContentListAt(track, start, made));
        fill(made, argb);
        return made->id;
    }
    static void fill(FrameContentList* frame, uint32_t argb)
    {
        auto* layers = dynamic_cast<LayersFrameContentList*>(frame);
        ASSERT_TRUE(layers && layers->ensureLayerGroup());
        ASSERT_FALSE(layers->rootGroup->children.isEmpty());
        Layer* layer = layers->rootGroup->children.first()->layer;
        ASSERT_NE(layer, nullptr);
        OrvCanvas* canvas = layer->getCanvas(false);
        canvas->fillColor(argb);
        canvas->setModified(true);
        layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
    }

    // Render thread: the starting timeline, with (A, 0) active.
    Ids build()
    {
        Ids ids;
        AnimController* c = timeline();
        Track* a = c->tracks[0];
        Track* b = c->getOrCreateTrack(QString());
        c->insertTrackAfter(b, a->id);
        ids.a = a->id;
        ids.b = b->id;
        FrameContentList* first = c->frameContentListAt(a->id, 0);
        EXPECT_NE(first, nullptr);
        if (!first)
            return ids;
        ids.first = first->id;
        fill(first, 0xFFC81E1Eu);
        ids.l1 = place(a, 3, 2, 0xFF1E32C8u);
        ids.l2 = place(a, 5, 1, 0xFF20A040u);
        ids.l3 = place(a, 9, 1, 0xFFE0C020u);
        ids.m1 = place(b, 2, 1, 0xFF8020C0u);
        OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(1, 0.2, 0.5, QStringLiteral("voice.m4a"), 0.5f, {});
        EXPECT_NE(slice, nullptr);
        if (slice) {
            slice->setAudioTotalDuration(2.0);
            SoundFrameContentList* sound
                = view->context->createSoundFrameContentList(slice, slice->getUid(), c->frameRate, 0);
            EXPECT_TRUE(c->insertFrameContentListAt(b, 14, sound));
            ids.s1 = sound->id;
        }
        c->setActiveTrackAndFrame(a, 0, true, false);
        return ids;
    }

    // Render thread.
    Shot shotNow()
    {
        Shot s;
        AnimController* c = timeline();
        LayerManager* layers = view->context->layerManager;
        for (Track* track : c->tracks) {
            QString line = track->id + QLatin1Char(':');
            for (FrameContentList* frame : track->getFrameContentLists()) {
                const auto range = track->getFrameContentListRange(frame);
                line += QStringLiteral(" %1@%2+%3").arg(frame->id).arg(range.first).arg(range.second - range.first);
                if (auto* sound = dynamic_cast<SoundFrameContentList*>(frame))
                    line += QStringLiteral("~%1").arg(sound->audioStartTime, 0, 'f', 4);
                auto* framed = dynamic_cast<LayersFrameContentList*>(frame);
                LayerOrGroupItem* group = framed ? layers->getItemById(0, framed->rootGroupId, true) : nullptr;
                QCryptographicHash hash(QCryptographicHash::Sha256);
                if (!view->context->isLayerOrGroupValid(group)) {
                    hash.addData(QByteArrayLiteral("no group"));
                } else {
                    for (LayerOrGroupItem* item : layers->getItemsFromItem(group)) {
                        OrvCanvas* canvas = item && item->isLayer() ? item->getLayerCanvas(false) : nullptr;
                        QByteArray bytes(kW * kH * 4, 0);
                        if (canvas && canvas->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH))
                            hash.addData(bytes);
                    }
                }
                s.pixels.insert(frame->id, hash.result());
            }
            s.tracks.append(line);
        }
        s.activeTrack = c->getActiveTrackId();
        s.activeFrame = c->activeFrameIndex;
        return s;
    }
    Shot shot()
    {
        Shot s;
        EXPECT_TRUE(runOnRenderThread(view, [&] { s = shotNow(); }));
        return s;
    }

    // One undo or redo as the host asks for it: asked again while the view
    // is not ready (it refuses and leaves both lists as they were); true
    // once the step moved to the other list.
    bool step(bool undo)
    {
        bool ended = false;
        bool moved = false;
        (void)QTest::qWaitFor(
            [&] {
                runOnRenderThread(view, [&] {
                    const auto sizes = [&] {
                        const KeyActionLists* lists = view->context->actionManager->listsOf(0);
                        return lists ? std::make_pair(lists->undo.size(), lists->redo.size())
                                     : std::make_pair(size_t(0), size_t(0));
                    };
                    const auto before = sizes();
                    const bool ran = undo ? view->undo(0, false, false, false, true)
                                          : view->redo(0, false, false, false, true);
                    const auto after = sizes();
                    ended = ran || after != before;
                    moved = undo ? after.second > before.second : after.first > before.first;
                });
                return ended;
            },
            kStepWaitMs);
        return ended && moved;
    }
    // Waits for the timeline to show want; a step that loads its data from
    // disk ends after the call that started it.
    ::testing::AssertionResult reaches(const Shot& want)
    {
        Shot got;
        const bool ok = QTest::qWaitFor(
            [&] {
                got = shot();
                return got == want;
            },
            kStepWaitMs);
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "want\n" << ::testing::PrintToString(want) << "got\n"
                                             << ::testing::PrintToString(got);
    }

    static Shot withActiveOf(Shot frames, const Shot& active)
    {
        frames.activeTrack = active.activeTrack;
        frames.activeFrame = active.activeFrame;
        return frames;
    }

    size_t undoSteps()
    {
        size_t n = 0;
        runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? size_t(lists->visibleIn(lists->undo)) : 0;
        });
        return n;
    }

    DrawInfoServices savedServices;
    orv::test::PaintingBrushLibrary paintingBrushes;
};

// --- The table ---

using Edit = std::function<void(FramesUndoFixture*, OrvGLView*, AnimController*, const Ids&)>;

struct Case {
    const char* tag;
    // Records of the step whose handlers live with the track records.
    std::vector<std::string> needs;
    Edit earlier; // edits made first and undone at the end; may be empty
    Edit edit;
};

// A resize gesture of one step, recorded as the view records it.
void resizeGesture(OrvGLView* v, AnimController* c, const QString& trackId, const QString& frameId, int direction,
                   int delta)
{
    Track* track = c->getTrack(trackId);
    FrameContentList* frame = c->findFrameContentList(trackId, frameId);
    const FrameContentListResizeResult first = v->animChangeFrame(0, 0, track, frame, direction, delta);
    ASSERT_TRUE(first);
    ASSERT_EQ(first.appliedCount, delta);
    v->animRecordFrameChange(0, 0, track, frame, direction, first.appliedCount, first, 0);
}

FrameContentList* frameOf(AnimController* c, const QString& trackId, const QString& id)
{
    FrameContentList* frame = c->findFrameContentList(trackId, id);
    EXPECT_NE(frame, nullptr) << id.toStdString();
    return frame;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"DeleteFramesOnTwoTracks", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             v->animDeleteFrames(0, 0, {frameOf(c, i.a, i.l1), frameOf(c, i.b, i.m1)}, 0);
         }},
        {"CopyAndPasteFrames", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             v->animCopyAndPasteFrames(0, 0, {frameOf(c, i.a, i.l1), frameOf(c, i.a, i.l2)}, i.b, 4, 0);
         }},
        {"CutTwoAdjacentFrames", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             v->animCutFrames(0, 0, {frameOf(c, i.a, i.l1), frameOf(c, i.a, i.l2)}, 0);
         }},
        {"PasteCutFramesOnAnotherTrack", {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             v->animCutFrames(0, 0, {frameOf(c, i.a, i.l1), frameOf(c, i.a, i.l2)}, 0);
         },
         [](auto*, OrvGLView* v, AnimController*, const Ids& i) { v->pasteAnimContentOrTrack(0, 0, i.b, 6, 0); }},
        {"PasteCopiedFrames", {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) { v->animCopyFrames({frameOf(c, i.a, i.l3)}); },
         [](auto*, OrvGLView* v, AnimController*, const Ids& i) { v->pasteAnimContentOrTrack(0, 0, i.a, 12, 0); }},
        {"MoveToAnotherTrack", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             ASSERT_TRUE(v->animMoveFrame(0, 0, frameOf(c, i.a, i.l1), i.b, 5, 0));
         }},
        {"MoveWithinItsTrack", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             ASSERT_TRUE(v->animMoveFrame(0, 0, frameOf(c, i.a, i.l1), i.a, 12, 0));
         }},
        {"GrowAtItsStart", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) { resizeGesture(v, c, i.a, i.l1, 0, 2); }},
        {"ShrinkAtItsStart", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) { resizeGesture(v, c, i.a, i.l1, 0, -1); }},
        {"GrowASoundFrameAtItsStart", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) { resizeGesture(v, c, i.b, i.s1, 0, 2); }},
        {"GrowAtItsEnd", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) { resizeGesture(v, c, i.a, i.l3, 1, 3); }},
        {"ShrinkAtItsEndBeforeANeighbour", {}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) { resizeGesture(v, c, i.a, i.l1, 1, -1); }},
        {"AddAFrame", {}, {},
         [](auto*, OrvGLView* v, AnimController*, const Ids& i) {
             ASSERT_NE(v->animAddFrame(0, 0, 7, i.a, QString(), QString(), QString(), 0, 2), nullptr);
         }},
        {"AddPositionsInsideAFrame", {"CreateTrackPosesAction"}, {},
         [](auto*, OrvGLView* v, AnimController* c, const Ids& i) {
             // The frame right behind it makes room: the positions open
             // after the frame's last frame, and the frame takes them.
             v->animAddFramePos(0, 0, i.a, 3, 2, 0);
             EXPECT_EQ(c->getFrameContentListRange(frameOf(c, i.a, i.l1)), (AnimController::Range{3, 7}));
             EXPECT_EQ(c->getFrameContentListRange(frameOf(c, i.a, i.l2)), (AnimController::Range{7, 8}));
             EXPECT_EQ(c->getFrameContentListRange(frameOf(c, i.a, i.l3)), (AnimController::Range{11, 12}));
         }},
        {"DeleteAPositionOfALongerFrame", {"DeleteTrackPosesAction"}, {},
         [](auto*, OrvGLView* v, AnimController*, const Ids& i) { v->animDeleteFramePos(0, 0, i.a, 4, 0); }},
        {"DeleteAPositionOfAOneFrameFrame", {"DeleteTrackPosesAction"}, {},
         [](auto*, OrvGLView* v, AnimController*, const Ids& i) { v->animDeleteFramePos(0, 0, i.a, 9, 0); }},
    };
    return table;
}

void PrintTo(const Case& k, std::ostream* out)
{
    *out << k.tag;
}

class FrameEditUndoTable : public FramesUndoFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(FrameEditUndoTable, UndoRedoAndUndoAgainGiveBackEachState)
{
    const Case& k = GetParam();
    Ids ids;
    ASSERT_TRUE(runOnRenderThread(view, [&] { ids = build(); }));
    const Shot start = shot();
    const size_t startSteps = undoSteps();
    if (k.earlier)
        ASSERT_TRUE(runOnRenderThread(view, [&] { k.earlier(this, view, timeline(), ids); }));
    const Shot before = shot();
    const size_t steps = undoSteps();
    ASSERT_TRUE(runOnRenderThread(view, [&] { k.edit(this, view, timeline(), ids); }));
    const Shot after = shot();
    ASSERT_NE(after.tracks, before.tracks) << "the edit changed the timeline";
    EXPECT_EQ(undoSteps(), steps + 1) << "one undo step";
    for (const std::string& name : k.needs) {
        if (!animActionHandlerRegistry().count(name))
            GTEST_SKIP() << name << " has no handler in this build";
    }

    // The records put frames back, not the play head: the frame the edit
    // made active stays active.
    const Shot undone = withActiveOf(before, after);
    ASSERT_TRUE(step(true));
    EXPECT_TRUE(reaches(undone)) << "undo";
    ASSERT_TRUE(step(false));
    EXPECT_TRUE(reaches(after)) << "redo";
    ASSERT_TRUE(step(true));
    EXPECT_TRUE(reaches(undone)) << "undo again";
    if (k.earlier) {
        while (undoSteps() > startSteps)
            ASSERT_TRUE(step(true));
        EXPECT_TRUE(reaches(withActiveOf(start, after))) << "the earlier edits undone as well";
    }
}

INSTANTIATE_TEST_SUITE_P(FrameEdits, FrameEditUndoTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.tag); });

// A new frame is made and placed by one composed step; after it is undone
// and redone the frame is back under its id, in its place, and the stroke
// drawn into it afterwards redoes into the same layer.
TEST_F(FramesUndoFixture, ANewFrameComesBackWithItsIdPlaceAndDrawing)
{
    Ids ids;
    QString made;
    size_t steps = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ids = build();
        engineServices().brushLibrary = [this] { return &paintingBrushes; };
        paintingBrushes.firstOfType[1] = &pen;
        brush = orv::test::roundBrush(8);
        brush.set_color(int32_t(0xFF00C800u));
        view->currentToolId = TOOL_ID_Brush;
        view->draftReady = true;
    }));
    const Shot start = shot();
    steps = undoSteps();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        FrameContentList* frame = view->animAddFrame(0, uid(), 7, ids.a, QString(), QString(), QString(), 0, 2);
        ASSERT_NE(frame, nullptr);
        made = frame->id;
    }));
    ASSERT_FALSE(made.isEmpty());
    const Shot added = shot();
    ASSERT_EQ(added.activeFrame, 7);
    ASSERT_TRUE(added.tracks[0].contains(QStringLiteral(" %1@7+2").arg(made)));
    ASSERT_TRUE(runOnRenderThread(view, [&] { orv::test::penStrokeOn(view, 8, kW - 8, float(kH / 2), 8); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot().pixels.value(made) != added.pixels.value(made); }, kStepWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == steps + 2; }, kStepWaitMs));
    const Shot drawn = shot();

    ASSERT_TRUE(step(true));
    EXPECT_TRUE(reaches(added)) << "the stroke undone";
    ASSERT_TRUE(step(true));
    EXPECT_TRUE(reaches(withActiveOf(start, added))) << "the frame undone";
    ASSERT_TRUE(step(false));
    EXPECT_TRUE(reaches(added)) << "the frame redone: same id, place, size and blank layer";
    ASSERT_TRUE(step(false));
    EXPECT_TRUE(reaches(drawn)) << "the stroke redone into the frame";
}

// Undoing a cut builds the cut frame again; when its group is gone the
// group is made anew. The layer edits of that making are not steps of
// their own: the redo list keeps the cut, and the undo list gains nothing.
TEST_F(FramesUndoFixture, AnUndoThatMakesAFramesGroupAgainKeepsTheRedoList)
{
    Ids ids;
    size_t steps = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] { ids = build(); }));
    steps = undoSteps();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        auto* cut = dynamic_cast<LayersFrameContentList*>(timeline()->findFrameContentList(ids.a, ids.l1));
        ASSERT_NE(cut, nullptr);
        view->animCutFrames(0, uid(), {cut}, 0);
        ASSERT_EQ(timeline()->frameContentListAt(ids.a, 3), nullptr);
        LayerOrGroupItem* group = cut->rootGroup;
        for (LayerOrGroupItem* child : QList<LayerOrGroupItem*>(group->children))
            LayerItemRegistry::deleteLayerItem(view->context, child);
        LayerItemRegistry::deleteLayerItem(view->context, group);
    }));
    ASSERT_TRUE(step(true)) << "the undone cut lands on the redo list and stays there";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool back = false;
            runOnRenderThread(view, [&] {
                FrameContentList* frame = timeline()->frameContentListAt(ids.a, 3);
                back = frame && frame->id == ids.l1;
            });
            return back;
        },
        kStepWaitMs));
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        auto* back = dynamic_cast<LayersFrameContentList*>(timeline()->frameContentListAt(ids.a, 3));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(view->context->isLayerOrGroupValid(back->rootGroup)) << "a group made for it";
        EXPECT_TRUE(view->context->actionManager->canRedo(0)) << "the cut is still there to redo";
    }));
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(step(false));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bool gone = false;
            runOnRenderThread(view, [&] { gone = timeline()->frameContentListAt(ids.a, 3) == nullptr; });
            return gone;
        },
        kStepWaitMs)) << ::testing::PrintToString(shot());
}

// The undo history of timeline edits is kept with the draft: after a save
// and a new opening on a new view, undo gives back the timeline before the
// last edit, and a further undo the one before that.
class FramesUndoReopenTest : public FramesUndoFixture {
protected:
    bool save() { return orv::test::fullSaveOnIOThread(view, false, true, true, kStepWaitMs).saved; }
    DraftEntity* reopened(DraftEntity* saved)
    {
        ExportDraftInfo info;
        QFile file(saved->getFilePath(QStringLiteral("info")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(info.ParseFromString(file.readAll().toStdString()));
        drafts.emplace_back(DraftEntity::fromFolderInfo(QFileInfo(saved->folderPath).fileName(), info));
        return drafts.back().get();
    }
};

TEST_F(FramesUndoReopenTest, UndoAfterReopeningGivesBackTheTimelineBeforeEachEdit)
{
    Ids ids;
    ASSERT_TRUE(runOnRenderThread(view, [&] { ids = build(); }));
    const Shot start = shot();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ASSERT_TRUE(view->animMoveFrame(0, uid(), timeline()->findFrameContentList(ids.a, ids.l1), ids.b, 6, 0));
    }));
    const Shot moved = shot();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->animDeleteFrames(0, uid(), {timeline()->findFrameContentList(ids.a, ids.l3)}, 0);
    }));
    const Shot deleted = shot();
    ASSERT_NE(moved.tracks, start.tracks);
    ASSERT_NE(deleted.tracks, moved.tracks);

    DraftEntity* draft = drafts.back().get();
    ASSERT_TRUE(save()) << errorText().toStdString();
    freshView();
    DraftEntity* again = reopened(draft);
    ASSERT_TRUE(open(again));
    ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    EXPECT_TRUE(reaches(deleted)) << "opened as saved";

    ASSERT_TRUE(step(true));
    EXPECT_TRUE(reaches(moved)) << "the delete undone, the frame's pixels back";
    ASSERT_TRUE(step(true));
    EXPECT_TRUE(reaches(start)) << "the move undone";
    ASSERT_TRUE(step(false));
    EXPECT_TRUE(reaches(moved)) << "and redone";
}

} // namespace frames_undo_test
