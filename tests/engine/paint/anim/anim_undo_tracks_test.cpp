// Undo and redo of the track, attribute and empty-position edits of the
// timeline through the view's own undo and redo: each edit is made as the
// host makes it, then undone, redone and undone again; after each step the
// timeline and the composed frames equal what they were before the edit or
// after it. Also the handler lookup by record type.
#include "../draft/draft_open_fixture.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "AnimAction.pb.h"
#include "AnimController.h"
#include "AnimServices.h"
#include "AnimUndoHandlers.h"
#include "FrameContentList.h"
#include "KeyActionLists.h"
#include "LayersFrameContentList.h"
#include "Track.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr int kWaitMs = 60000;
constexpr uint32_t kRed = 0xFFC81E1Eu;
constexpr uint32_t kBlue = 0xFF1E32C8u;
constexpr uint32_t kGreen = 0xFF1EB41Eu;

struct ListState {
    QString id;
    int gap;
    int size;
    bool enabled;
    bool operator==(const ListState& o) const
    {
        return id == o.id && gap == o.gap && size == o.size && enabled == o.enabled;
    }
};

struct TrackState {
    QString id;
    QString title;
    bool enabled;
    float alpha;
    QList<ListState> lists;
    bool operator==(const TrackState& o) const
    {
        return id == o.id && title == o.title && enabled == o.enabled && alpha == o.alpha && lists == o.lists;
    }
};

struct Timeline {
    QList<TrackState> tracks;
    QString active;
    int frame = 0;
    QString cutTrack; // held by the clipboard
    bool operator==(const Timeline& o) const
    {
        return tracks == o.tracks && active == o.active && frame == o.frame && cutTrack == o.cutTrack;
    }
    bool operator!=(const Timeline& o) const { return !(*this == o); }
};

std::string describe(const Timeline& t)
{
    std::ostringstream out;
    for (const TrackState& track : t.tracks) {
        out << "[" << track.id.left(6).toStdString() << " '" << track.title.toStdString() << "' "
            << (track.enabled ? "on" : "off") << " a=" << track.alpha << ":";
        for (const ListState& l : track.lists)
            out << " " << l.id.left(6).toStdString() << "+" << l.gap << "x" << l.size << (l.enabled ? "" : "(off)");
        out << "] ";
    }
    out << "active " << t.active.left(6).toStdString() << "@" << t.frame;
    if (!t.cutTrack.isEmpty())
        out << " cut " << t.cutTrack.left(6).toStdString();
    return out.str();
}

void PrintTo(const Timeline& t, std::ostream* out)
{
    *out << describe(t);
}

// Who does the edit: the render thread job of the host's call, given the
// two tracks of the fixture (the first is the draft's own track).
using Edit = std::function<void(OrvGLView* view, AnimController* c, Track* first, Track* second)>;

struct Case {
    const char* name;
    Edit edit;
    // The edit changes the composed frames (checked to have changed, then
    // to come back on undo and again on redo).
    bool changesPixels;
    // Redo of a step that made a track need not make it active again.
    bool redoKeepsActive = false;
    // Made before the state the undo must give back.
    Edit prepare = {};
};

void PrintTo(const Case& k, std::ostream* out)
{
    *out << k.name;
}

class AnimUndoTracksTest : public DraftOpenTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        DraftOpenTest::SetUp();
        savedServices = drawInfoServices();
        installAnimServices();
        NewDraftParams params;
        params.width = kW;
        params.height = kH;
        params.isAnimDraft = true;
        params.animFrameRate = 12;
        params.animTimeSec = 10.0f;
        drafts.emplace_back(DraftEntity::createNew(params));
        drafts.back()->autoDrawData.set_bgcolor(int32_t(0xFFFFFFFFu));
        ASSERT_TRUE(open(drafts.back().get()));
        ASSERT_TRUE(view->draftLoaded) << errorText().toStdString();
    }
    void TearDown() override
    {
        DraftOpenTest::TearDown();
        drawInfoServices() = savedServices;
    }

    AnimController* timeline() const { return view->animController.get(); }

    // Render thread: fills the active layer of the frame of the track.
    void paint(Track* track, int frame, uint32_t argb)
    {
        timeline()->setActiveTrackAndFrame(track, frame, true, false);
        Layer* layer = view->context->layerManager->getActiveLayer(0);
        ASSERT_NE(layer, nullptr) << "frame " << frame;
        OrvCanvas* canvas = layer->getCanvas(false);
        canvas->fillColor(argb);
        canvas->setModified(true);
        layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
    }

    // The first track: red at 0, a gap of 2, green at 3..4; a second track
    // in front of it (made by the view, as the host makes one): blue at 0
    // over the left half.
    void buildFixture()
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            ASSERT_EQ(c->tracks.size(), 1);
            Track* first = c->tracks[0];
            LayersFrameContentList* later
                = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 2);
            ASSERT_NE(later, nullptr);
            ASSERT_TRUE(c->insertFrameContentListAt(first, 3, later));
            paint(first, 0, kRed);
            paint(first, 3, kGreen);
            Track* second = view->animAddTrack(0, 0, 0);
            ASSERT_NE(second, nullptr);
            LayersFrameContentList* blue
                = c->getOrCreateLayersFrameContentList(QString(), nullptr, QString(), QString(), 1);
            ASSERT_TRUE(c->insertFrameContentListAt(second, 0, blue));
            c->setActiveTrackAndFrame(second, 0, true, false);
            Layer* layer = view->context->layerManager->getActiveLayer(0);
            ASSERT_NE(layer, nullptr);
            OrvCanvas* canvas = layer->getCanvas(false);
            canvas->fillColor(kBlue);
            canvas->setModified(true);
            layer->setContentRect(OrvRect(0, 0, float(kW), float(kH)));
            c->setActiveTrackAndFrame(first, 0, true, false);
            firstId = first->id;
            secondId = second->id;
        }));
    }

    Timeline snapshot()
    {
        Timeline t;
        runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            for (Track* track : c->tracks) {
                TrackState s{track->id, track->title, track->isEnable, track->alpha, {}};
                for (FrameContentList* list : track->getFrameContentLists())
                    s.lists.append({list->id, track->getDistanceBefore(list), list->size, list->isEnable});
                t.tracks.append(s);
            }
            t.active = c->getActiveTrackId();
            t.frame = c->activeFrameIndex;
            if (view->context->isTrackAlive(c->clipboardCutTrack))
                t.cutTrack = c->clipboardCutTrack->id;
        });
        return t;
    }

    // The composed canvas's centre at frames 0, 2 and 4; the active track
    // and frame are given back afterwards.
    std::vector<std::array<int, 4>> frames()
    {
        std::vector<std::array<int, 4>> out;
        Track* active = nullptr;
        int frame = 0;
        runOnRenderThread(view, [&] {
            active = timeline()->activeTrack;
            frame = timeline()->activeFrameIndex;
        });
        for (int f : {0, 2, 4}) {
            runOnRenderThread(view, [&] {
                AnimController* c = timeline();
                c->setActiveTrackAndFrame(view->context->isTrackAlive(active) ? active : c->tracks.value(0), f, true,
                                          false);
            });
            const QByteArray composed = orv::test::composeFrame(view, kW, kH);
            out.push_back(composed.size() == kW * kH * 4 ? compositeAt(composed, kW / 2, kH / 2)
                                                         : std::array<int, 4>{-1, -1, -1, -1});
        }
        runOnRenderThread(view, [&] { timeline()->setActiveTrackAndFrame(active, frame, true, false); });
        return out;
    }

    size_t undoSteps()
    {
        size_t n = 0;
        runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            for (const ActionFragment* f : lists ? lists->undo : std::vector<ActionFragment*>())
                n += f->hidden ? 0 : 1;
        });
        return n;
    }

    // Undo or redo as the host asks for it, then waits until the step ran.
    void step(bool undo)
    {
        bool ran = false;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            ran = undo ? view->undo(0, false, false, false, true) : view->redo(0, false, false, false, true);
        }));
        EXPECT_TRUE(ran) << (undo ? "undo" : "redo") << " refused";
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, kWaitMs));
    }

    int shown(const QString& tip) const
    {
        int n = 0;
        for (const QString& line : callback.calls())
            n += line == QStringLiteral("showInfo:") + tip ? 1 : 0;
        return n;
    }
    // Undo or redo, and the host is told the step's own tip when it has one.
    void stepWithTip(bool undo, const char* tip)
    {
        const QString text = tip ? QString::fromUtf8(tip) : QString();
        const int before = tip ? shown(text) : 0;
        step(undo);
        if (tip)
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown(text) == before + 1; }, kWaitMs)) << tip;
    }

    void expectState(const char* when, const Timeline& expected, bool ignoreActive = false)
    {
        Timeline now = snapshot();
        Timeline want = expected;
        if (ignoreActive) {
            now.active = want.active;
            now.frame = want.frame;
        }
        EXPECT_EQ(now, want) << when;
    }

    DrawInfoServices savedServices;
    QString firstId;
    QString secondId;
};

TEST_P(AnimUndoTracksTest, DoUndoRedoUndoGivesTheTimelineAndFramesOfEachSide)
{
    const Case& k = GetParam();
    buildFixture();
    if (HasFatalFailure())
        return;
    if (k.prepare) {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            AnimController* c = timeline();
            k.prepare(view, c, c->listedTrack(firstId), c->listedTrack(secondId));
        }));
    }
    const Timeline before = snapshot();
    const auto pixelsBefore = frames();
    const size_t steps = undoSteps();

    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        k.edit(view, c, c->listedTrack(firstId), c->listedTrack(secondId));
    }));
    const Timeline done = snapshot();
    const auto pixelsDone = frames();
    EXPECT_NE(done, before) << "the edit changed nothing: " << describe(done);
    EXPECT_EQ(undoSteps(), steps + 1) << "one edit, one undo step";
    if (k.changesPixels)
        EXPECT_NE(pixelsDone, pixelsBefore);

    // Steps of one record show that record's tip.
    static const std::map<std::string, std::pair<const char*, const char*>> tips = {
        {"MoveTrack", {"撤销移动轨道", "恢复移动轨道"}},
        {"CutTrack", {"撤销剪切轨道", "恢复剪切轨道"}},
        {"SetTrackEnable", {"撤销隐藏轨道", "恢复隐藏轨道"}},
        {"SetTrackName", {"撤销设置轨道名称", "恢复设置轨道名称"}},
        {"SetTrackAlpha", {"撤销设置轨道透明度", "恢复设置轨道透明度"}},
        {"SetFrameContentListEnable", {"撤销隐藏帧", "恢复隐藏帧"}},
        {"DeleteTrackPos", {"撤销删除空格", "恢复删除空格"}},
    };
    const auto tip = tips.find(k.name);
    const char* undoTip = tip == tips.end() ? nullptr : tip->second.first;
    const char* redoTip = tip == tips.end() ? nullptr : tip->second.second;

    stepWithTip(true, undoTip);
    expectState("after undo", before);
    EXPECT_EQ(frames(), pixelsBefore) << "after undo";
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(view->context->actionManager->canRedo(0)) << "the undo kept its redo";

    stepWithTip(false, redoTip);
    expectState("after redo", done, k.redoKeepsActive);
    EXPECT_EQ(frames(), pixelsDone) << "after redo";
    EXPECT_EQ(undoSteps(), steps + 1);

    stepWithTip(true, undoTip);
    expectState("after the second undo", before);
    EXPECT_EQ(frames(), pixelsBefore) << "after the second undo";
    EXPECT_TRUE(view->context->actionManager->canRedo(0));
}

// SetFrameContentListEnableAction has no edit of the view yet: it is made
// and filed as its recorder would.
void hideFirstFrame(OrvGLView* view, AnimController* c, Track* first, Track*)
{
    FrameContentList* list = c->frameContentListAt(first->id, 3);
    c->setFrameContentListEnabled(list, false);
    SetFrameContentListEnableAction r;
    r.set_trackid(first->id.toStdString());
    r.set_framecontentid(list->id.toStdString());
    r.set_enable(false);
    ActionManager* manager = view->context->actionManager;
    auto* fragment = new ActionFragment(nullptr, manager->nextActionNumber(), packActionToAny(r, true, {0, 0, 0}));
    manager->addActionFragment(0, fragment, true, false);
}

const Case kCases[] = {
    {"CreateAndAddTrack",
     [](OrvGLView* v, AnimController*, Track*, Track*) { ASSERT_NE(v->animAddTrack(0, 0, 0), nullptr); }, false,
     true},
    {"DeleteTrack", [](OrvGLView* v, AnimController*, Track*, Track* s) { v->animDeleteTrack(0, 0, s->id, 0, 0); },
     true},
    {"CopyAndPasteTrack",
     [](OrvGLView* v, AnimController*, Track* f, Track*) { v->animCopyAndPasteTrack(0, 0, f->id, 0); }, false},
    {"MoveTrack",
     [](OrvGLView* v, AnimController*, Track*, Track* s) {
         v->animMoveTrack(0, 0, 0, 1);
         v->animRecordTrackMove(0, 0, 0, s, QString(), 0);
     },
     false},
    {"CutTrack", [](OrvGLView* v, AnimController*, Track*, Track* s) { v->animCutTrack(0, 0, s->id, 0); }, true},
    {"PasteCopiedTrack",
     [](OrvGLView* v, AnimController*, Track* f, Track* s) {
         v->animCopyTrack(s->id);
         v->pasteAnimContentOrTrack(0, 0, f->id, 0, 0);
     },
     false},
    {"PasteCutTrack",
     [](OrvGLView* v, AnimController* c, Track* f, Track*) {
         v->pasteAnimContentOrTrack(0, 0, f->id, 0, 0);
         EXPECT_FALSE(c->hasCutContent());
     },
     true, false,
     [](OrvGLView* v, AnimController*, Track*, Track* s) { v->animCutTrack(0, 0, s->id, 0); }},
    {"SetTrackEnable",
     [](OrvGLView* v, AnimController*, Track*, Track* s) { v->animSetTrackEnable(0, 0, s->id, false, 0); }, true},
    {"SetTrackName",
     [](OrvGLView* v, AnimController*, Track* f, Track*) { v->animSetTrackName(0, 0, f->id, QStringLiteral("轨道 A"), 0); }, false},
    {"SetTrackAlpha",
     [](OrvGLView* v, AnimController*, Track*, Track* s) { v->animSetTrackAlpha(0, 0, s->id, 1.0f, 0.0f, true); },
     true},
    {"SetFrameContentListEnable", hideFirstFrame, true},
    {"DeleteTrackPos", [](OrvGLView* v, AnimController*, Track* f, Track*) { v->animDeleteTrackPos(0, 0, f->id, 1, 0); },
     true},
    {"CreateTrackPoses",
     [](OrvGLView* v, AnimController*, Track* f, Track*) { v->animAddFramePos(0, 0, f->id, 1, 2, 0); }, true},
    {"DeleteTrackPoses",
     [](OrvGLView* v, AnimController*, Track* f, Track*) { v->animDeleteFramePos(0, 0, f->id, 2, 0); }, true},
};

INSTANTIATE_TEST_SUITE_P(Records, AnimUndoTracksTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A track rebuilt on undo whose frame group is gone makes a new group; that
// making is part of the undo, not a step that would end the redo history.
TEST_F(AnimUndoTracksTest, RebuildingATrackWhoseGroupIsGoneKeepsTheRedoHistory)
{
    const QString goneGroup = hexId(0x5eed);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        Track* first = c->tracks[0];
        view->animSetTrackName(0, 0, first->id, QStringLiteral("before"), 0);
        DeleteTrackAction r;
        r.set_trackid("deleted-track");
        r.set_fonttrackid(first->id.toStdString());
        AnimTrackData* data = r.mutable_data();
        data->set_id("deleted-track");
        data->set_isenable(true);
        data->set_alpha(1.0f);
        AnimFrameContentListNodeData* node = data->add_framecontentlistnodes();
        node->set_distancebefore(2);
        node->mutable_framecontentlistdata()->set_id("rebuilt-list");
        node->mutable_framecontentlistdata()->set_size(1);
        node->mutable_framecontentlistdata()->set_rootgroupid(goneGroup.toStdString());
        ActionManager* manager = view->context->actionManager;
        manager->addActionFragment(
            0, new ActionFragment(nullptr, manager->nextActionNumber(), packActionToAny(r, true, {0, 0, 0})), true,
            false);
    }));
    step(true);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        AnimController* c = timeline();
        ASSERT_EQ(c->tracks.size(), 2);
        Track* rebuilt = c->tracks[1];
        EXPECT_EQ(rebuilt->id, QStringLiteral("deleted-track"));
        auto* list = dynamic_cast<LayersFrameContentList*>(rebuilt->getFrameContentListById(QStringLiteral("rebuilt-list")));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(view->context->isLayerOrGroupValid(list->rootGroup));
    }));
    EXPECT_TRUE(view->context->actionManager->canRedo(0)) << "the undo ended the redo history";
    // The earlier step is still the one the next undo takes.
    step(true);
    ASSERT_TRUE(runOnRenderThread(view, [&] { EXPECT_EQ(timeline()->tracks[0]->title, QString()); }));
    step(false);
    step(false);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        EXPECT_EQ(timeline()->tracks.size(), 1);
        EXPECT_EQ(timeline()->tracks[0]->title, QStringLiteral("before"));
    }));
}

google::protobuf::Any typed(const std::string& url)
{
    google::protobuf::Any any;
    any.set_type_url(url);
    return any;
}

TEST(AnimUndoRegistry, EveryTimelineRecordHasItsHandlerFoundByTheNameAfterTheLastSlash)
{
    const std::vector<std::string> tracks = {
        "CreateTrackAction", "AddTrackAction", "DeleteTrackAction", "CopyTrackAction", "PasteTrackAction",
        "MoveTrackAction", "CutTrackAction", "SetTrackEnableAction", "SetTrackNameAction",
        "SetFrameContentListEnableAction", "DeleteTrackPosAction", "SetTrackAlphaAction", "CreateTrackPosesAction",
        "DeleteTrackPosesAction", "SetActiveTrackAndFrameIndexAction", "SetAnimTimingAction"};
    const std::vector<std::string> frames = {
        "CreateFrameContentListAction", "AddFrameContentListAction", "DeleteFrameContentListAction",
        "CopyFrameContentListAction", "PasteFrameContentListsAction", "MoveFrameContentListAction",
        "CutFrameContentListAction", "ExpandFrameContentListAction"};
    auto& registry = animActionHandlerRegistry();
    for (const std::string& name : tracks) {
        ASSERT_EQ(registry.count(name), 1u) << name;
        EXPECT_NE(registry.at(name), nullptr) << name;
    }
    // The frame family is filled in by its own handlers; once it is in, the
    // registry holds exactly the 24 records and nothing else.
    bool framesIn = true;
    for (const std::string& name : frames)
        framesIn = framesIn && registry.count(name) == 1;
    if (framesIn)
        EXPECT_EQ(registry.size(), tracks.size() + frames.size());
    for (const auto& [name, handler] : registry) {
        const bool known = std::find(tracks.begin(), tracks.end(), name) != tracks.end()
            || std::find(frames.begin(), frames.end(), name) != frames.end();
        EXPECT_TRUE(known) << "unexpected key " << name;
    }
    // Distinct handlers, one per record.
    std::set<UnReDoActionHandler*> distinct;
    for (const auto& [name, handler] : registry)
        distinct.insert(handler);
    EXPECT_EQ(distinct.size(), registry.size());

    UnReDoActionHandler* cut = registry.at("CutTrackAction");
    EXPECT_EQ(findAnimActionHandler(typed("type.googleapis.com/CutTrackAction")), cut);
    EXPECT_EQ(findAnimActionHandler(typed("type.example.org/x/CutTrackAction")), cut);
    EXPECT_EQ(findAnimActionHandler(typed("CutTrackAction")), nullptr);
    EXPECT_EQ(findAnimActionHandler(typed("")), nullptr);
    EXPECT_EQ(findAnimActionHandler(typed("type.googleapis.com/")), nullptr);
    EXPECT_EQ(findAnimActionHandler(typed("type.googleapis.com/cuttrackaction")), nullptr);
    SetTrackNameAction record;
    google::protobuf::Any packed;
    packed.PackFrom(record);
    EXPECT_EQ(findAnimActionHandler(packed), registry.at("SetTrackNameAction"));
}

} // namespace
