// Masks of layers and groups: each edit done, undone and redone on the small
// tree, compared byte for byte; and the rules of the edits themselves.
#include "tree_edit_fixture.h"

#include "ActionManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

using View = OrvGLView;
using T = TreeEditTest;

OrvCanvas* maskOf(View& v, const char* id)
{
    LayerOrGroupItem* item = v.context->layerManager->getItemById(0, QString::fromLatin1(id), false);
    if (!item)
        return nullptr;
    return item->isGroup() ? item->getGroupMaskCanvas() : item->getLayerCanvas(true);
}

// A mask that hides everything but a window, made without recording.
bool maskWithWindow(View& v, const char* id, const OrvRect& window)
{
    const QString name = QString::fromLatin1(id);
    v.addLayerMask(0, false, name, 0, 0, 0, false, false);
    v.reverseLayerMask(0, 0, 0, name, 0, false);
    OrvCanvas* mask = maskOf(v, id);
    if (!mask)
        return false;
    mask->clear(&window);
    return true;
}

const OrvRect kWindow(6, 8, 16, 14);

std::vector<TreeEditCase> maskCases()
{
    std::vector<TreeEditCase> out;
    out.push_back({"AddToLayer", nullptr, [](T&, View& v) {
                       v.addLayerMask(0, true, "l2", 0, 0, 0, true, true);
                       return maskOf(v, "l2") != nullptr;
                   }});
    out.push_back({"AddToGroup", nullptr, [](T&, View& v) {
                       v.addLayerMask(0, true, "g1", 0, 0, 0, true, true);
                       return maskOf(v, "g1") != nullptr;
                   }});
    out.push_back({"ClearLayerMask", [](T&, View& v) { ASSERT_TRUE(maskWithWindow(v, "l4", kWindow)); },
                   [](T&, View& v) {
                       v.clearLayerMask(0, 0, 0, "l4", 0, true);
                       return true;
                   }});
    out.push_back({"ClearGroupMask", [](T&, View& v) { ASSERT_TRUE(maskWithWindow(v, "g1", kWindow)); },
                   [](T&, View& v) {
                       v.clearLayerMask(0, 0, 0, "g1", 0, true);
                       return true;
                   }});
    out.push_back({"Invert", [](T&, View& v) { ASSERT_TRUE(maskWithWindow(v, "l4", kWindow)); },
                   [](T&, View& v) {
                       v.reverseLayerMask(0, 0, 0, "l4", 0, true);
                       return true;
                   }});
    out.push_back({"SwitchOff", [](T&, View& v) { ASSERT_TRUE(maskWithWindow(v, "l4", kWindow)); },
                   [](T&, View& v) {
                       v.setLayerMaskOpened(0, 0, 0, "l4", true, 0, true);
                       return true;
                   }});
    out.push_back({"SwitchOn",
                   [](T&, View& v) {
                       ASSERT_TRUE(maskWithWindow(v, "l4", kWindow));
                       v.setLayerMaskOpened(0, 0, 0, "l4", true, 0, false);
                   },
                   [](T&, View& v) {
                       v.setLayerMaskOpened(0, 0, 0, "l4", false, 0, true);
                       return true;
                   }});
    out.push_back({"DeleteSwitchedOff",
                   [](T&, View& v) {
                       ASSERT_TRUE(maskWithWindow(v, "l4", kWindow));
                       v.setLayerMaskOpened(0, 0, 0, "l4", true, 0, false);
                   },
                   [](T&, View& v) {
                       v.deleteLayerMask(0, 0, 0, "l4", 0, true);
                       return maskOf(v, "l4") == nullptr;
                   }});
    out.push_back({"DeleteGroupMask", [](T&, View& v) { ASSERT_TRUE(maskWithWindow(v, "g1", kWindow)); },
                   [](T&, View& v) {
                       v.deleteLayerMask(0, 0, 0, "g1", 0, true);
                       return maskOf(v, "g1") == nullptr;
                   }});
    out.push_back({"Apply", [](T&, View& v) { ASSERT_TRUE(maskWithWindow(v, "l4", kWindow)); },
                   [](T&, View& v) {
                       v.applyLayerMaskToLayer(0, 0, 0, "l4", 0, true);
                       return maskOf(v, "l4") == nullptr;
                   }});
    out.push_back({"ApplySwitchedOff",
                   [](T&, View& v) {
                       ASSERT_TRUE(maskWithWindow(v, "l2", kWindow));
                       v.setLayerMaskOpened(0, 0, 0, "l2", true, 0, false);
                   },
                   [](T&, View& v) {
                       v.applyLayerMaskToLayer(0, 0, 0, "l2", 0, true);
                       return maskOf(v, "l2") == nullptr;
                   }});
    return out;
}

// Inverting and baking draw through the canvas transform, as in an open draft.
class MaskEditTriple : public TreeEditTest, public ::testing::WithParamInterface<TreeEditCase> {
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        if (!HasFatalFailure())
            onRender([this] { enableComposition(); });
    }
};

TEST_P(MaskEditTriple, UndoRestoresBeforeAndRedoRestoresAfterByteForByte)
{
    const TreeEditCase& c = GetParam();
    if (c.setup) {
        onRender([&] { c.setup(*this, *view); });
        drainIo();
    }
    const TreeSnapshot before = snapshot();
    bool made = false;
    onRender([&] { made = c.edit(*this, *view); });
    ASSERT_TRUE(made);
    drainIo();
    const TreeSnapshot after = snapshot();
    ASSERT_NE(before, after) << "the edit changed nothing";

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        drainIo();
        const TreeSnapshot undone = snapshot();
        EXPECT_EQ(undone, before) << "round " << round << ": " << undone.differenceFrom(before);
        ASSERT_TRUE(redo());
        drainIo();
        const TreeSnapshot redone = snapshot();
        EXPECT_EQ(redone, after) << "round " << round << ": " << redone.differenceFrom(after);
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskEditTriple, ::testing::ValuesIn(maskCases()),
                         [](const ::testing::TestParamInfo<TreeEditCase>& info) { return info.param.name; });

class LayerMaskTest : public TreeEditTest {
protected:
    void SetUp() override
    {
        TreeEditTest::SetUp();
        if (!HasFatalFailure())
            onRender([this] { enableComposition(); });
    }
    size_t undoSteps() { return manager->keys[0].undo.size(); }
    // The mask's value at a canvas pixel (0..255), or -1.
    int maskAt(const char* id, int x, int y)
    {
        int out = -1;
        onRender([&] {
            OrvCanvas* mask = maskOf(*view, id);
            if (!mask)
                return;
            const OrvRect px(float(x), float(y), float(x + 1), float(y + 1));
            QByteArray b(mask->getDataSize(&px), Qt::Uninitialized);
            if (mask->getRectData(b.data(), b.size(), &px))
                out = uint8_t(b[0]);
        });
        return out;
    }
};

TEST_F(LayerMaskTest, AddingASecondMaskRecordsNothing)
{
    size_t steps = 0;
    onRender([&] {
        view->addLayerMask(0, true, "l4", 0, 0, 0, true, true);
        steps = undoSteps();
        view->addLayerMask(0, true, "l4", 0, 0, 0, true, true);
    });
    onRender([&] { EXPECT_EQ(undoSteps(), steps); });
}

TEST_F(LayerMaskTest, AddOverTheLayerBudgetIsRefusedWithItsToast)
{
    const int32_t saved = OrvGLView::maxLayerCount.load();
    onRender([&] { OrvGLView::maxLayerCount = int32_t(view->getLayerCount(0, false)); });
    size_t steps = 0;
    onRender([&] {
        steps = undoSteps();
        view->addLayerMask(0, true, "l4", 0, 0, 0, true, true);
    });
    EXPECT_TRUE(waitForToast(QStringLiteral("不能再添加图层蒙版了")));
    onRender([&] {
        EXPECT_EQ(maskOf(*view, "l4"), nullptr);
        EXPECT_EQ(undoSteps(), steps);
    });
    OrvGLView::maxLayerCount = saved;
}

TEST_F(LayerMaskTest, InvertingAFreshMaskTwiceRestoresItsPixels)
{
    onRender([&] { view->addLayerMask(0, false, "l4", 0, 0, 0, false, false); });
    EXPECT_EQ(maskAt("l4", 3, 3), 255);
    onRender([&] { view->reverseLayerMask(0, 0, 0, "l4", 0, true); });
    EXPECT_EQ(maskAt("l4", 3, 3), 0);
    EXPECT_EQ(maskAt("l4", kW - 1, kH - 1), 0);
    onRender([&] { view->reverseLayerMask(0, 0, 0, "l4", 0, true); });
    EXPECT_EQ(maskAt("l4", 3, 3), 255);
}

TEST_F(LayerMaskTest, DeletingTheEditedMaskEndsMaskEditing)
{
    onRender([&] {
        view->addLayerMask(0, false, "l4", 0, 0, 0, true, true);
        LayerOrGroupItem* l4 = item("l4");
        ASSERT_TRUE(l4->getIsMaskActive());
        view->deleteLayerMask(0, 0, 0, "l4", 0, true);
        EXPECT_FALSE(l4->getIsMaskActive());
        EXPECT_FALSE(l4->getHasMask());
    });
}

TEST_F(LayerMaskTest, BakingASwitchedOffMaskStillHidesThePixels)
{
    QByteArray pixel;
    onRender([&] {
        ASSERT_TRUE(maskWithWindow(*view, "l4", kWindow));
        view->setLayerMaskOpened(0, 0, 0, "l4", true, 0, false);
        view->applyLayerMaskToLayer(0, 0, 0, "l4", 0, true);
        OrvCanvas* pixels = item("l4")->getLayerCanvas(false);
        const OrvRect outside(20, 20, 21, 21); // inside l4's fill, outside the window
        pixel.resize(int(pixels->getDataSize(&outside)));
        ASSERT_TRUE(pixels->getRectData(pixel.data(), pixel.size(), &outside));
    });
    ASSERT_EQ(pixel.size(), 4);
    EXPECT_EQ(pixel, QByteArray(4, '\0'));
}

TEST_F(LayerMaskTest, EditsOfAnItemWithoutMaskOrOfAMissingItemRecordNothing)
{
    size_t steps = 0;
    onRender([&] {
        steps = undoSteps();
        for (const char* id : {"l4", "nope"}) {
            const QString name = QString::fromLatin1(id);
            view->clearLayerMask(0, 0, 0, name, 0, true);
            view->reverseLayerMask(0, 0, 0, name, 0, true);
            view->setLayerMaskOpened(0, 0, 0, name, true, 0, true);
            view->deleteLayerMask(0, 0, 0, name, 0, true);
            view->applyLayerMaskToLayer(0, 0, 0, name, 0, true);
        }
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_FALSE(item("l4")->getHasMask());
    });
}

} // namespace
} // namespace orv::test
