// Legacy frame list edits on a view hosted in a real window, with the change
// sets the main program receives.
#include "frames_fake_model_test.h"
#include "tree_edit_fixture.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionKind.h"
#include "ActionRecorders.h"
#include "AudioAction.pb.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "common/TaskThread.h"

#include <QTest>

#include <future>

namespace orv::test {
namespace {

// What reached the main program, in order.
struct HostLog {
    std::mutex mutex;
    std::vector<OrvLegacyFrameChangeSet> sets;
    QStringList olderCalls;

    std::vector<OrvLegacyFrameChangeSet> takeSets()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sets;
    }
    size_t setCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sets.size();
    }
    QStringList older()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return olderCalls;
    }
};

OrvLegacyFrameEventCallbackV2 v2Into(std::shared_ptr<HostLog> log)
{
    OrvLegacyFrameEventCallbackV2 cb;
    cb.onChangeSet = [log](OrvPaint*, const OrvLegacyFrameChangeSet& set) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->sets.push_back(set);
    };
    return cb;
}

class FramesTest : public TreeEditTest {
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        if (HasFatalFailure())
            return;
        model = std::make_shared<FakeFrameModel>(std::initializer_list<int>{1, 2, 3});
        // Frame 1 shows l1, frame 2 the group with l2, frame 3 l4 and l2
        // without its group.
        model->show(1, "l1", true);
        model->show(2, "g1", true, 0.8f);
        model->show(2, "l2", true, 0.5f);
        model->show(3, "l4", true);
        model->show(3, "l2", true);
        onRender([this] {
            view->installLegacyFrameModel(model);
            view->frameListHook = [this](bool changed) { hookCalls.append(changed); };
            view->draftLoaded = true;
        });
        const OrvLegacyFrameEventCallbackV2 cb = v2Into(log);
        view->setLegacyFrameEventCallbackV2(&cb);
    }

    // Reports frame 3's thumbnail and waits until it arrived: the async
    // thread runs jobs in order, so every earlier report arrived before it.
    std::vector<OrvLegacyFrameChangeSet> setsBeforeSentinel()
    {
        onRender([this] { view->markLegacyFramesChanged(QList<int>{3}); });
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto sets = log->takeSets();
            return !sets.empty() && sets.back().changes.size() == 1 && sets.back().changes[0].type == 3
                && sets.back().changes[0].frameId == 3;
        }, 10000));
        auto sets = log->takeSets();
        sets.pop_back();
        return sets;
    }

    bool visible(const QString& id)
    {
        bool v = false;
        onRender([&] { v = item(id)->isVisible(); });
        return v;
    }
    float opacity(const QString& id)
    {
        float a = 0;
        onRender([&] { a = item(id)->getAlpha(); });
        return a;
    }
    QList<int> frameIds()
    {
        QList<int> ids;
        for (const GifFrameData& f : model->data.datas())
            ids << f.id();
        return ids;
    }

    std::shared_ptr<FakeFrameModel> model;
    std::shared_ptr<HostLog> log = std::make_shared<HostLog>();
    QList<bool> hookCalls;
};

TEST_F(FramesTest, AddedFrameIsSelectedShownAndReportedOnce)
{
    int id = 0;
    onRender([&] {
        VisLayerInfo info;
        info.set_visible(true);
        info.set_opacity(0.5f);
        id = view->addNewFrame(0, -1, -1, {{QStringLiteral("l1"), info}}, true, true);
    });
    EXPECT_EQ(id, 4);
    EXPECT_EQ(frameIds(), (QList<int>{1, 4, 2, 3}));
    EXPECT_EQ(model->selFrameId(), 4);
    EXPECT_TRUE(visible("l1"));
    EXPECT_FLOAT_EQ(opacity("l1"), 0.5f);
    EXPECT_FALSE(visible("l4"));
    EXPECT_FALSE(visible("g1"));
    EXPECT_EQ(hookCalls, QList<bool>{true});

    // An existing id inserts nothing and reports nothing.
    onRender([&] { EXPECT_EQ(view->addNewFrame(0, -1, 2, {}, true, true), -1); });
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    const OrvLegacyFrameChangeSet& set = sets[0];
    EXPECT_EQ(set.version, 2);
    EXPECT_EQ(set.revision, 1u);
    EXPECT_EQ(set.baseRevision, 0u);
    EXPECT_EQ(set.selectedFrameId, 4);
    EXPECT_EQ(set.coverFrameIndex, 0);
    EXPECT_FALSE(set.snapshot);
    ASSERT_EQ(set.changes.size(), 1);
    const OrvLegacyFrameChange& c = set.changes[0];
    EXPECT_EQ(int(c.type), 0);
    EXPECT_EQ(c.frameId, 4);
    EXPECT_EQ(c.fromIndex, -1);
    EXPECT_EQ(c.toIndex, 1);
    EXPECT_EQ(c.thumbRevision, 1u);
    EXPECT_EQ(c.frame, model->objectOf(4));
}

TEST_F(FramesTest, DeletingTheSelectedFrameSelectsAnotherAndReportsOneRemoval)
{
    onRender([&] { ASSERT_NE(view->selectLegacyFrame(2), nullptr); });
    EXPECT_EQ(model->selectedChanges, QList<int>{2});
    EXPECT_TRUE(visible("l2"));
    EXPECT_FLOAT_EQ(opacity("g1"), 0.8f);
    EXPECT_FALSE(visible("l1"));

    onRender([&] { view->deleteFrame(0, 2, 0, true); });
    EXPECT_EQ(frameIds(), (QList<int>{1, 3}));
    EXPECT_EQ(model->selFrameId(), 1);
    EXPECT_TRUE(visible("l1"));
    EXPECT_FALSE(visible("l2"));
    EXPECT_EQ(hookCalls, QList<bool>{true});

    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].changes.size(), 1);
    const OrvLegacyFrameChange& c = sets[0].changes[0];
    EXPECT_EQ(int(c.type), 1);
    EXPECT_EQ(c.frameId, 2);
    EXPECT_EQ(c.fromIndex, 1);
    EXPECT_EQ(c.toIndex, -1);
    EXPECT_EQ(c.frame, nullptr);
    EXPECT_EQ(sets[0].selectedFrameId, 1);
}

TEST_F(FramesTest, SelectingAMissingFrameChangesNothing)
{
    onRender([&] { EXPECT_EQ(view->selectLegacyFrame(99), nullptr); });
    EXPECT_EQ(model->selFrameId(), 1);
    EXPECT_TRUE(model->selectedChanges.isEmpty());
    EXPECT_TRUE(visible("l4")); // the tree as it was
}

TEST_F(FramesTest, MovingOntoItsOwnIndexReportsNothing)
{
    onRender([&] { view->moveFrame(0, 1, 1, false, true); });
    EXPECT_TRUE(setsBeforeSentinel().empty());
    EXPECT_EQ(frameIds(), (QList<int>{1, 2, 3}));

    log->sets.clear();
    onRender([&] { view->moveFrame(0, 0, 2, false, true); });
    EXPECT_EQ(frameIds(), (QList<int>{2, 3, 1}));
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    const OrvLegacyFrameChange& c = sets[0].changes.value(0);
    EXPECT_EQ(int(c.type), 2);
    EXPECT_EQ(c.frameId, 1);
    EXPECT_EQ(c.fromIndex, 0);
    EXPECT_EQ(c.toIndex, 2);
}

TEST_F(FramesTest, LayerVisibilityInAllFrames)
{
    // No frame lists l3: hiding it there changes nothing.
    const uint64_t before = model->revision();
    onRender([&] { view->setLayerVisibleInAllFrames(0, "l3", false, true); });
    EXPECT_EQ(model->revision(), before);
    EXPECT_TRUE(setsBeforeSentinel().empty());

    log->sets.clear();
    onRender([&] { view->setLayerVisibleInAllFrames(0, "l3", true, true); });
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    QList<int> ids;
    for (const auto& c : sets[0].changes) {
        EXPECT_EQ(int(c.type), 3);
        ids << c.frameId;
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(visible("l3")); // the selected frame's map now shows it

    // Undoing hides it again in the listed frames only; hiding where a
    // frame has no entry leaves it hidden rather than adding one.
    onRender([&] { view->rebuildLegacyFrames(0, "l3", {1, 2}, false, false); });
    GifFrameData f1, f3;
    ASSERT_TRUE(model->frameById(1, f1));
    ASSERT_TRUE(model->frameById(3, f3));
    EXPECT_FALSE(f1.allvislayersinfo().at("l3").visible());
    EXPECT_TRUE(f3.allvislayersinfo().at("l3").visible());
    EXPECT_FALSE(visible("l3"));
    onRender([&] { view->rebuildLegacyFrames(0, "l1", {3}, false, false); });
    ASSERT_TRUE(model->frameById(3, f3));
    EXPECT_EQ(f3.allvislayersinfo().count("l1"), 0u);
}

TEST_F(FramesTest, ThumbnailsOfTheFramesShowingAnItem)
{
    // l2 shows in frame 2 only: frame 3 lists it but not its group.
    onRender([&] { view->markLegacyFramesChanged(item("l2")); });
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].changes.size(), 1);
    EXPECT_EQ(sets[0].changes[0].frameId, 2);
    EXPECT_EQ(sets[0].changes[0].thumbRevision, 2u);
    EXPECT_EQ(sets[0].revision, sets[0].baseRevision + 1);

    log->sets.clear();
    onRender([&] { view->markAllLegacyFramesChanged(); });
    const auto all = setsBeforeSentinel();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(all[0].changes.size(), 1);
    EXPECT_EQ(all[0].changes[0].frameId, -1);
    EXPECT_EQ(all[0].changes[0].thumbRevision, 0u);
}

TEST_F(FramesTest, StoringTheCurrentVisibilityReportsTheFrame)
{
    onRender([&] {
        item("l1")->setVisible(false);
        item("l4")->setOpacity(0.25f);
        view->collectVisibleLayerInfo(2);
    });
    GifFrameData f2;
    ASSERT_TRUE(model->frameById(2, f2));
    EXPECT_EQ(f2.allvislayersinfo().count("l1"), 0u);
    EXPECT_FLOAT_EQ(f2.allvislayersinfo().at("l4").opacity(), 0.25f);
    EXPECT_TRUE(f2.allvislayersinfo().at("l3").visible());
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].changes.value(0).frameId, 2);
}

TEST_F(FramesTest, FramesFromLayersSkipClippedLayersAndReportOneSet)
{
    onRender([&] { item("l3")->setClipMaskType(1); });
    const uint64_t before = model->revision();
    onRender([&] { view->addNewFrameFromCurrentLayers(0, 1, nullptr, true, false); });
    EXPECT_EQ(frameIds(), (QList<int>{1, 4, 5, 6, 2, 3}));
    GifFrameData f5;
    ASSERT_TRUE(model->frameById(5, f5));
    EXPECT_EQ(f5.allvislayersinfo().size(), 2u); // l2 with its group
    EXPECT_FLOAT_EQ(f5.allvislayersinfo().at("g1").opacity(), 1.0f);
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].baseRevision, before);
    EXPECT_EQ(sets[0].revision, model->revision() - 1); // the sentinel added one
    ASSERT_EQ(sets[0].changes.size(), 3);
    EXPECT_EQ(sets[0].changes[2].toIndex, 3);

    // Recorded actions that do not chain go one by one after their sources.
    AddFrameAction a, b;
    a.set_frameid(10);
    a.set_srcframeid(3);
    b.set_frameid(11);
    b.set_srcframeid(1);
    const QList<AddFrameAction*> actions{&a, &b};
    onRender([&] { view->addNewFrameFromCurrentLayers(0, 1, &actions, false, false); });
    EXPECT_EQ(frameIds(), (QList<int>{1, 11, 4, 5, 6, 2, 3, 10}));
}

TEST_F(FramesTest, AChangeSetPostedBeforeANewInstallIsDropped)
{
    // Hold the async-call thread so that the first report waits there.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    view->context->asyncThread->post(0, [opened] { opened.wait(); }, "test-gate");
    onRender([&] { view->markLegacyFramesChanged(QList<int>{1}); });
    auto second = std::make_shared<HostLog>();
    const OrvLegacyFrameEventCallbackV2 cb = v2Into(second);
    view->setLegacyFrameEventCallbackV2(&cb);
    gate.set_value();
    onRender([&] { view->markLegacyFramesChanged(QList<int>{2}); });
    // Reports go out in order on the async-call thread: the first one has had
    // its turn before the second arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->setCount() == 1; }, 10000));
    ASSERT_TRUE(drainAsyncThread(view));
    EXPECT_EQ(second->setCount(), 1u);
    EXPECT_EQ(second->takeSets()[0].changes.value(0).frameId, 2);
    EXPECT_EQ(log->setCount(), 0u);
}

TEST_F(FramesTest, OnlyTheOlderCallbackGetsThumbnailOrListCalls)
{
    view->setLegacyFrameEventCallbackV2(nullptr);
    OrvLegacyFrameEventCallback older;
    older.onFrameDataSetChanged = [l = log](bool changed) {
        std::lock_guard<std::mutex> lock(l->mutex);
        l->olderCalls << QStringLiteral("list:%1").arg(changed);
    };
    older.onOneFrameDataChanged = [l = log](int id) {
        std::lock_guard<std::mutex> lock(l->mutex);
        l->olderCalls << QStringLiteral("thumb:%1").arg(id);
    };
    view->setLegacyFrameEventCallback(&older);
    onRender([&] {
        view->markLegacyFramesChanged(QList<int>{2});
        view->markLegacyFramesChanged(QList<int>{1, 3});
        view->addNewFrame(0, -1, -1, {}, true, false);
    });
    const QStringList expected{"thumb:2", "list:1", "list:1"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->older().size() == 3; }, 10000));
    EXPECT_EQ(log->older(), expected);
}

TEST_F(FramesTest, NothingIsReportedDuringReplayPlayback)
{
    view->replayPlaying = true;
    onRender([&] {
        view->markLegacyFramesChanged(QList<int>{1});
        view->deleteFrame(0, 2, 0, false);
    });
    view->replayPlaying = false;
    EXPECT_TRUE(setsBeforeSentinel().empty());
    EXPECT_EQ(frameIds(), (QList<int>{1, 3}));
}

TEST_F(FramesTest, HiddenBackgroundIsStoredIntoTheSelectedFrame)
{
    onRender([&] {
        view->draftSettings = OrvGLView::DraftSettings();
        view->draftSettings->bgIsHide = true;
        view->refreshFrameBackground();
        // Already stored: no second report.
        view->refreshFrameBackground();
        EXPECT_TRUE(view->differsFromSelectedFrame(2));
        EXPECT_FALSE(view->differsFromSelectedFrame(1));
    });
    GifFrameData f1;
    ASSERT_TRUE(model->frameById(1, f1));
    EXPECT_FALSE(f1.bgvisible());
    const auto sets = setsBeforeSentinel();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].changes.value(0).frameId, 1);
}

// The frame list as a text: each frame's id, background and map, and the
// selected frame.
QString frameListText(FakeFrameModel& model)
{
    QStringList out;
    for (const GifFrameData& f : model.data.datas()) {
        QStringList entries;
        for (const auto& [id, info] : f.allvislayersinfo())
            // No entry and a hidden one at full opacity show the same.
            if (info.visible() || info.opacity() != 1.0f)
                entries << QStringLiteral("%1:%2:%3").arg(QString::fromStdString(id)).arg(info.visible()).arg(info.opacity());
        entries.sort();
        out << QStringLiteral("%1%2{%3}").arg(f.id()).arg(f.bgvisible() ? "" : "-").arg(entries.join(','));
    }
    return out.join(' ') + QStringLiteral(" sel=%1").arg(model.selFrameId());
}

// Each recorded frame list edit: do it, then undo, redo and undo again
// through the view's undo path; the list and the layers it shows return to
// the state before and after the edit each time.
TEST_F(FramesTest, EveryRecordedFrameEditUndoesAndRedoes)
{
    struct Case {
        const char* name;
        std::function<void(OrvGLView*)> edit;
        bool oneByOne = false;
    };
    const std::vector<Case> cases{
        {"add", [](OrvGLView* v) { v->addNewFrame(0, -1, -1, {}, true, true); }},
        {"delete", [](OrvGLView* v) { v->deleteFrame(0, 2, 1, true); }},
        {"reorder", [](OrvGLView* v) { v->moveFrame(0, 0, 2, false, true); }},
        {"layer in all frames", [](OrvGLView* v) { v->setLayerVisibleInAllFrames(0, "l3", true, true); }},
        {"frames from layers", [](OrvGLView* v) { v->addNewFrameFromCurrentLayers(0, 1, nullptr, true, true); }},
        {"frames from layers, one by one",
         [](OrvGLView* v) { v->addNewFrameFromCurrentLayers(0, 1, nullptr, true, true); }, true},
        {"one frame per layer", [](OrvGLView* v) { v->addFramesFromLayersV1(0, 3, nullptr, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRender([&] {
            model->data.clear_datas();
            for (int id : {1, 2, 3}) {
                GifFrameData* f = model->data.add_datas();
                f->set_id(id);
                f->set_bgvisible(true);
            }
            model->nextId = 4;
            model->show(1, "l1", true);
            model->show(2, "l2", true, 0.5f);
            model->show(3, "l4", true);
            model->failDeleteFrames = c.oneByOne;
            view->selectLegacyFrame(2);
        });
        const QString before = frameListText(*model);
        const bool l2Before = visible("l2");
        const size_t steps = undoCount();
        onRender([&] { c.edit(view); });
        const QString after = frameListText(*model);
        const bool l2After = visible("l2");
        ASSERT_NE(after, before);
        ASSERT_EQ(undoCount(), steps + 1);

        ASSERT_TRUE(undo());
        EXPECT_EQ(frameListText(*model), before);
        EXPECT_EQ(visible("l2"), l2Before);
        ASSERT_TRUE(redo());
        EXPECT_EQ(frameListText(*model), after);
        EXPECT_EQ(visible("l2"), l2After);
        ASSERT_TRUE(undo());
        EXPECT_EQ(frameListText(*model), before);
    }
}

// Redo brings a frame back as it was when it was undone, not as it was made.
TEST_F(FramesTest, RedoOfAnAddedFrameKeepsWhatItShowedWhenUndone)
{
    onRender([&] { view->addNewFrame(0, 1, -1, {}, true, true); });
    const int added = model->selFrameId();
    onRender([&] { item("l4")->setVisible(true); view->collectVisibleLayerInfo(added); });
    GifFrameData shown;
    ASSERT_TRUE(model->frameById(added, shown));
    ASSERT_TRUE(shown.allvislayersinfo().at("l4").visible());
    ASSERT_TRUE(undo());
    EXPECT_EQ(model->indexOf(added), -1);
    EXPECT_EQ(model->selFrameId(), 1);
    ASSERT_TRUE(redo());
    GifFrameData back;
    ASSERT_TRUE(model->frameById(added, back));
    EXPECT_TRUE(back.allvislayersinfo().at("l4").visible());
    EXPECT_TRUE(visible("l4"));
}

// The first frame of a draft cannot be undone; the second can.
TEST_F(FramesTest, TheFirstFrameIsNoUndoStep)
{
    onRender([&] { model->data.clear_datas(); model->data.set_selframeid(0); });
    const size_t steps = undoCount();
    onRender([&] { view->addNewFrame(0, -1, -1, {}, true, true); });
    EXPECT_EQ(model->frameCount(), 1);
    EXPECT_EQ(undoCount(), steps);
    onRender([&] { view->addNewFrame(0, -1, -1, {}, true, true); });
    EXPECT_EQ(undoCount(), steps + 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(model->frameCount(), 1);
}

// Light table steps never enter the undo list, so they keep a redo; an
// audio edit is an ordinary undo step in its envelope.
TEST_F(FramesTest, LightTableStepsKeepTheRedoListAndAudioEditsAreUndoSteps)
{
    onRender([&] { view->moveFrame(0, 0, 2, false, true); });
    ASSERT_TRUE(undo());
    auto redoCount = [&] {
        size_t n = 0;
        onRender([&] { n = manager->listsOf(0)->redo.size(); });
        return n;
    };
    ASSERT_EQ(redoCount(), 1u);
    const size_t steps = undoCount();
    ActionFragment* audio = nullptr;
    onRender([&] {
        view->recorders()->addSwitchTouguangtaiAction(0, true);
        view->recorders()->addChangeTouguangtaiOpacityAction(0, 0.4f);
    });
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(redoCount(), 1u);
    onRender([&] { audio = view->recorders()->addBaseAction(3, QStringLiteral("{\"a\":1}"), 0, 42); });
    EXPECT_EQ(undoCount(), steps + 1);
    orv::action::UnwrappedEdit edit;
    onRender([&] { ASSERT_TRUE(orv::action::unwrapEdit(*audio->action, {0, 0, 0}, &edit)); });
    EXPECT_TRUE(edit.wrapped);
    EXPECT_EQ(edit.envelope.userId, 42);
    BaseAction r;
    ASSERT_TRUE(edit.edit.UnpackTo(&r));
    EXPECT_EQ(r.actiontype(), 3);
    EXPECT_EQ(r.actionjson(), "{\"a\":1}");
}

} // namespace
} // namespace orv::test
