// What the host hears from each attribute edit: the layer list, one item or
// the background, in order, and nothing for edits that leave the panel alone.
#include "quick_fixture.h"
#include "view_test_support.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerManager.h"
#include "AutoSaveManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace orv::test {
namespace {

class PanelCallback : public RecordingCallback {
public:
    void onUpdateCanvasBg() override { lines << QStringLiteral("bg"); }
    void onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool, bool) override
    {
        lines << QStringLiteral("list");
    }
    void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) override
    {
        lines << QStringLiteral("item %1").arg(item->getId());
    }
    QStringList lines; // GUI thread
};

using Step = std::function<void(OrvGLView&)>;

struct PanelNoticeCase {
    std::string name;
    Step step;
    QStringList heard;
};

class AttributeHostNoticeTest : public QuickTest, public ::testing::WithParamInterface<PanelNoticeCase> {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        host = std::make_unique<ViewHostItem>(&panel);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            ASSERT_TRUE(view->setCanvasTargetsSize(16, 16));
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            LayerManager* layers = view->context->layerManager;
            NewGroupParams g;
            g.parent = layers->getRootItem(0);
            g.id = QStringLiteral("g1");
            LayerOrGroupItem* group = layers->createGroup(g);
            ASSERT_NE(group, nullptr);
            NewLayerParams p;
            p.parent = group;
            p.id = QStringLiteral("l1");
            ASSERT_NE(layers->createLayer(p), nullptr);
            p.parent = layers->getRootItem(0);
            p.index = 1;
            p.id = QStringLiteral("l2");
            LayerOrGroupItem* top = layers->createLayer(p);
            ASSERT_NE(top, nullptr);
            layers->setActiveItem(0, top);
            // Notices go out once a draft is up; nothing here draws frames.
            view->draftReady = true;
            // Recorded edits keep their undo data here.
            if (view->context->autoSaveManager)
                view->context->autoSaveManager->setUndoDataDir(undoDir.path());
        }));
    }
    void TearDown() override
    {
        host.reset();
        QuickTest::TearDown();
    }

    // What the host heard from the step, up to an end marker posted after it.
    QStringList heardAfter(const Step& step)
    {
        panel.lines.clear();
        bool ended = false;
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            step(*view);
            view->postEvent([&ended] { ended = true; });
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        return panel.lines;
    }

    QTemporaryDir undoDir;
    PanelCallback panel;
    std::unique_ptr<ViewHostItem> host;
    TestView* view = nullptr;
};

TEST_P(AttributeHostNoticeTest, HostHearsWhatTheEditChanged)
{
    EXPECT_EQ(heardAfter(GetParam().step), GetParam().heard);
}

std::vector<PanelNoticeCase> cases()
{
    const QStringList none;
    const QStringList list{"list"};
    const QStringList bg{"bg"};
    return {
        {"rename_layer", [](OrvGLView& v) { v.renameLayer(0, 7, "l1", "线稿", true, true); }, {"item l1"}},
        {"rename_group", [](OrvGLView& v) { v.renameGroup(0, 7, byId(v, "g1"), "组", true, true); }, {"item g1"}},
        {"rename_missing_layer", [](OrvGLView& v) { v.renameLayer(0, 7, "gone", "x", true, true); }, none},
        {"lock_ids_skipping_a_missing_one", [](OrvGLView& v) { v.setItemsLock(0, {"gone", "l1"}, true); }, list},
        {"visible_ids_leave_the_list_to_the_caller", [](OrvGLView& v) { v.setItemsVisible(0, 0, {"l1"}, false); },
         none},
        {"hide", [](OrvGLView& v) { v.layerOrGroupHideShow(0, 7, byId(v, "l2"), true, false, 0, false, true); }, list},
        {"lock", [](OrvGLView& v) { v.lockLayerOrGroupItem(0, 7, 0, byId(v, "l2"), true, false); }, list},
        {"lock_unregistered", [](OrvGLView& v) { v.lockLayerOrGroupItem(0, 7, 0, nullptr, true, false); }, none},
        {"alpha_lock", [](OrvGLView& v) { v.lockLayerAlpha(0, 7, 0, byId(v, "l1")->layer, true, false, false, true); },
         {"item l1"}},
        {"blend_recorded",
         [](OrvGLView& v) {
             v.changeLayerBlendModel(0, 7, 0, byId(v, "l2"), LayerInfo::MULTIPLY, LayerInfo::NORMAL, true, false);
         },
         {"item l2"}},
        {"blend_replayed",
         [](OrvGLView& v) {
             v.changeLayerBlendModel(0, 7, 0, byId(v, "l2"), LayerInfo::MULTIPLY, LayerInfo::NORMAL, false, false);
         },
         none},
        {"opacity_drag_step",
         [](OrvGLView& v) { v.changeLayerOpacity(0, 7, byId(v, "l2"), 0.5f, 1.0f, false, 0, false, false, false); },
         none},
        {"opacity_drag_end", [](OrvGLView& v) { v.recordOpacityChange(0, 7, 0, byId(v, "l2"), 1.0f, true); },
         {"item l2"}},
        {"clear_recorded", [](OrvGLView& v) { v.clearLayer(0, 7, 0, byId(v, "l1")->layer, true, false, true); },
         {"item l1"}},
        {"clear_replayed", [](OrvGLView& v) { v.clearLayer(0, 7, 0, byId(v, "l1")->layer, false, false, false); },
         none},
        {"background_colour", [](OrvGLView& v) { v.changeBgColor(0, 7, 0, int(0xff123456u), false, false); }, bg},
        {"background_colour_unchanged",
         [](OrvGLView& v) { v.changeBgColor(0, 7, 0, int(v.backgroundColor()), false, false); }, none},
        {"background_hidden", [](OrvGLView& v) { v.changeBgVisible(0, 7, 0, true, false, false, true); }, bg},
    };
}

INSTANTIATE_TEST_SUITE_P(Edits, AttributeHostNoticeTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<PanelNoticeCase>& info) { return info.param.name; });

} // namespace
} // namespace orv::test
