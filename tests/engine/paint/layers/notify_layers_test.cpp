#include "view_fixture.h"

#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"

using orv::test::RecordingCallback;
using orv::test::runOnRenderThread;

namespace {

// Records the layer-panel calls as text lines, on the GUI thread.
class PanelCallback : public RecordingCallback {
public:
    void onUpdateCanvasBg() override { lines << QStringLiteral("bg"); }
    void onUpdateLayerList(IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDelete, bool scroll) override
    {
        lastRoot = root;
        lastActive = active;
        lines << QStringLiteral("list %1 %2").arg(canDelete ? "canDelete" : "last").arg(scroll ? "scroll" : "stay");
    }
    void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) override
    {
        lastItem = item;
        lines << QStringLiteral("item");
    }
    QStringList lines;
    IOrvLayerOrGroup* lastRoot = nullptr;
    IOrvLayerOrGroup* lastActive = nullptr;
    IOrvLayerOrGroup* lastItem = nullptr;
};

class NotifyLayersTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        host = std::make_unique<orv::test::ViewHostItem>(&panel);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            ASSERT_TRUE(view->setCanvasTargetsSize(16, 16));
            first = addLayer();
            view->context->layerManager->setActiveItem(0, first);
            view->addRenderAssist(0, QStringLiteral("main"), 0);
            view->context->viewTransform->init(16, 16, float(view->glWidth), float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
    }
    void TearDown() override
    {
        host.reset();
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    LayerOrGroupItem* addLayer()
    {
        NewLayerParams p;
        p.key = 0;
        return view->context->layerManager->createLayer(p);
    }

    // Runs the step on the render thread, then a background notice as an
    // end marker, and returns what the host heard before the marker.
    QStringList heardAfter(const std::function<void()>& step)
    {
        panel.lines.clear();
        EXPECT_TRUE(runOnRenderThread(view, [&] {
            step();
            view->notifyUpdateBg();
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.lines.contains(QStringLiteral("bg")); }, 10000));
        QStringList heard = panel.lines;
        heard.removeAll(QStringLiteral("bg"));
        return heard;
    }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    PanelCallback panel;
    std::unique_ptr<orv::test::ViewHostItem> host;
    orv::test::TestView* view = nullptr;
    LayerOrGroupItem* first = nullptr;
};

} // namespace

TEST_F(NotifyLayersTest, ListNoticeCarriesTheTreeAndWhetherTheActiveItemMayGo)
{
    EXPECT_EQ(heardAfter([&] { view->notifyUpdateLayerList(false, false); }), QStringList{"list last stay"});
    EXPECT_EQ(panel.lastActive, first);
    LayerOrGroupItem* root = nullptr;
    EXPECT_EQ(heardAfter([&] {
        addLayer();
        root = view->context->layerManager->getRootItem(0);
        view->notifyUpdateLayerList(true, true);
    }), QStringList{"list canDelete scroll"});
    EXPECT_EQ(panel.lastRoot, root);
    // The host reads the new child through the published snapshot.
    EXPECT_EQ(root->getSubLayerOrGroup().size(), 2);
}

TEST_F(NotifyLayersTest, EveryEditIsToldOnceWithoutMerging)
{
    EXPECT_EQ(heardAfter([&] {
        view->notifyUpdateLayerList(false, false);
        view->notifyUpdateLayerList(false, false);
        view->notifyUpdateLayer(first, false, 0);
    }), (QStringList{"list last stay", "list last stay", "item"}));
    EXPECT_EQ(panel.lastItem, first);
}

TEST_F(NotifyLayersTest, SuppressedNoticesAreDropped)
{
    struct Case {
        const char* name;
        std::function<void(orv::test::TestView*, bool)> set;
    };
    const Case cases[] = {
        {"replay", [](orv::test::TestView* v, bool on) { v->replayPlaying = on; }},
        {"not initialised", [](orv::test::TestView* v, bool on) { v->draftReady = !on; }},
        {"repair", [](orv::test::TestView* v, bool on) { v->draftRepairing = on; }},
        {"closed", [](orv::test::TestView* v, bool on) { v->closing = on; }},
    };
    for (const Case& c : cases) {
        const QStringList heard = heardAfter([&] {
            c.set(view, true);
            view->notifyUpdateLayerList(false, false);
            view->notifyUpdateLayer(first, false, 0);
            c.set(view, false);
        });
        EXPECT_TRUE(heard.isEmpty()) << c.name << ": " << heard.join(',').toStdString();
    }
    // Background notices obey the same rules.
    panel.lines.clear();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->replayPlaying = true;
        view->notifyUpdateBg();
        view->replayPlaying = false;
        view->notifyUpdateLayer(first, false, 0);
    }));
    // Both notices take the same way to the host, so a background notice
    // sent first would arrive before the item's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.lines.contains(QStringLiteral("item")); }, 10000));
    EXPECT_EQ(panel.lines, QStringList{"item"});
}

TEST_F(NotifyLayersTest, LegacyAnimationPlayingSilencesListsExceptOnJitterDrafts)
{
    EXPECT_TRUE(heardAfter([&] {
        view->context->params->animationPlaying = true;
        view->notifyUpdateLayerList(false, false);
    }).isEmpty());
    EXPECT_EQ(heardAfter([&] {
        view->context->params->wigglyDraft = true;
        view->notifyUpdateLayerList(false, false);
        view->context->params->animationPlaying = false;
        view->context->params->wigglyDraft = false;
    }), QStringList{"list last stay"});
}

TEST_F(NotifyLayersTest, ClearSelectionLeavesNothingSelected)
{
    LayerOrGroupItem* second = nullptr;
    heardAfter([&] {
        second = addLayer();
        first->setIsSelected(true);
        second->setIsSelected(true);
        view->notifyUpdateLayerList(false, false);
    });
    // The host sees the active item as selected anyway; look at the flags.
    bool flags[4] = {};
    heardAfter([&] {
        flags[0] = first->selected;
        flags[1] = second->selected;
        view->notifyUpdateLayerList(true, false);
        flags[2] = first->selected;
        flags[3] = second->selected;
    });
    EXPECT_TRUE(flags[0] && flags[1]);
    EXPECT_FALSE(flags[2]);
    EXPECT_FALSE(flags[3]);
    EXPECT_FALSE(second->getIsSelected());
}

TEST_F(NotifyLayersTest, OnAJitterDraftAnItemNoticeBecomesAListNotice)
{
    EXPECT_EQ(heardAfter([&] {
        view->context->params->wigglyDraft = true;
        view->notifyUpdateLayer(first, true, 0);
        view->context->params->wigglyDraft = false;
    }), QStringList{"list last stay"});
}

TEST_F(NotifyLayersTest, ThumbnailFlagMarksTheCanvasBeingEdited)
{
    bool pixelStale = false, maskStale = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        ASSERT_TRUE(first->layer->createMask());
        OrvCanvas* pixels = first->layer->getCanvas(false);
        OrvCanvas* mask = first->layer->getCanvas(true);
        pixels->setThumbnailStale(false);
        mask->setThumbnailStale(false);
        first->layer->setMaskEditing(true);
        view->notifyUpdateLayer(first, true, 0);
        pixelStale = pixels->isThumbnailStale();
        maskStale = mask->isThumbnailStale();
        first->layer->setMaskEditing(false);
        mask->setThumbnailStale(false);
        view->notifyUpdateLayer(first, false, 0);
        EXPECT_FALSE(pixels->isThumbnailStale()) << "no thumbnail flag, nothing marked";
        view->notifyUpdateLayer(first, true, 0);
        EXPECT_TRUE(pixels->isThumbnailStale());
        EXPECT_FALSE(mask->isThumbnailStale());
    }));
    EXPECT_FALSE(pixelStale);
    EXPECT_TRUE(maskStale);
}
