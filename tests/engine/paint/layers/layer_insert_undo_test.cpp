// Undo and redo of new layers and groups: what re-running the insertion
// would not bring back is kept in the step at undo and applied at redo.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class LayerInsertUndoTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (!HasFatalFailure())
            onRender([this] { manager->ensureCanvasKey(0); });
    }

    // Render thread.
    LayerOrGroupItem* at(const char* id)
    {
        LayerOrGroupItem* found = view->context->layerManager->getItemById(0, QString::fromLatin1(id), false);
        return found && found->isValid() ? found : nullptr;
    }
    LayerOrGroupItem* find(const QString& id)
    {
        LayerOrGroupItem* found = nullptr;
        onRender([&] {
            found = view->context->layerManager->getItemById(0, id, false);
            if (found && !found->isValid())
                found = nullptr;
        });
        return found;
    }
    LayerInfo recordOf(const QString& id)
    {
        LayerInfo out;
        onRender([&] {
            if (LayerOrGroupItem* item = view->context->layerManager->getItemById(0, id, false))
                out = item->getLayerInfo();
        });
        return out;
    }
    template <class Record>
    Record stepRecord(ActionFragment* step)
    {
        Record r;
        onRender([&] {
            EXPECT_TRUE(step->visitAction([&](const google::protobuf::Any& a) { return a.UnpackTo(&r); }));
        });
        return r;
    }
};

TEST_F(LayerInsertUndoTest, ALockedHiddenRenamedNewLayerComesBackAsItWas)
{
    ActionFragment* step = nullptr;
    QStringList discarded;
    onRender([&] {
        view->discardAnimPasteOf = [&](const QString& id) { discarded << id; };
        LayerOrGroupItem* made = view->addLayer(0, 1, 0, "n", false, 1, false, true);
        ASSERT_NE(made, nullptr);
        step = manager->keys[0].undo.back();
        made->setLock(true);
        made->setVisible(false);
        made->setName("天空");
        made->layer->info.set_islockalpha(true);
    });
    ASSERT_NE(step, nullptr);
    const LayerInfo before = recordOf("n");

    ASSERT_TRUE(undo());
    EXPECT_EQ(find("n"), nullptr);
    EXPECT_EQ(discarded, QStringList{"n"});
    const AddLayerAction rewritten = stepRecord<AddLayerAction>(step);
    EXPECT_EQ(rewritten.cannotredoinfos().ShortDebugString(),
              "isLock: true isLockAlpha: true name: \"\\345\\244\\251\\347\\251\\272\"");
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销添加图层")));

    ASSERT_TRUE(redo());
    ASSERT_NE(find("n"), nullptr);
    EXPECT_EQ(recordOf("n").ShortDebugString(), before.ShortDebugString());
    EXPECT_TRUE(waitForToast(QStringLiteral("恢复添加图层")));
    onRender([&] {
        EXPECT_EQ(view->context->layerManager->getActiveItem(0)->getId(), "n");
        view->discardAnimPasteOf = nullptr;
    });
}

TEST_F(LayerInsertUndoTest, ALockedHiddenRenamedNewGroupComesBackAsItWas)
{
    ActionFragment* step = nullptr;
    onRender([&] {
        LayerOrGroupItem* made = view->addGroup(0, 1, 0, "h", false, false, false);
        ASSERT_NE(made, nullptr);
        step = manager->keys[0].undo.back();
        made->setLock(true);
        made->setVisible(false);
        made->setName("组");
    });
    ASSERT_NE(step, nullptr);
    const LayerInfo before = recordOf("h");
    EXPECT_TRUE(before.isgroup());

    ASSERT_TRUE(undo());
    EXPECT_EQ(find("h"), nullptr);
    const AddGroupAction rewritten = stepRecord<AddGroupAction>(step);
    EXPECT_TRUE(rewritten.cannotredoinfos().islock());
    EXPECT_FALSE(rewritten.cannotredoinfos().visible());
    EXPECT_EQ(rewritten.cannotredoinfos().name(), "组");
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销添加图层组")));

    ASSERT_TRUE(redo());
    ASSERT_NE(find("h"), nullptr);
    EXPECT_EQ(recordOf("h").ShortDebugString(), before.ShortDebugString());
    EXPECT_TRUE(waitForToast(QStringLiteral("恢复添加图层组")));
}

TEST_F(LayerInsertUndoTest, UndoOfAnOldGroupPutsTheCutClippingStackBack)
{
    onRender([&] {
        LayerManager* layers = view->context->layerManager;
        for (const char* id : {"a", "b"}) {
            NewLayerParams p;
            p.id = QString::fromLatin1(id);
            ASSERT_NE(layers->createLayer(p), nullptr);
        }
        layer->setClipMaskType(LayerInfo::MASK_BOTTOM);
        layer->setClipMaskGroupId(3);
        at("a")->setClipMaskType(LayerInfo::MASK_MIDDLE);
        at("a")->setClipMaskGroupId(3);
        at("b")->setClipMaskType(LayerInfo::MASK_TOP);
        at("b")->setClipMaskGroupId(3);
        ASSERT_NE(view->insertGroupByIds(0, 1, 0, "old", nullptr, "a", true, true, false, 0, false), nullptr);
        EXPECT_EQ(at("a")->getClipMask(), LayerInfo::MASK_TOP);
        EXPECT_EQ(at("b")->getClipMask(), LayerInfo::Mask_NONE);
    });
    ASSERT_TRUE(undo());
    onRender([&] {
        EXPECT_EQ(at("a")->getClipMask(), LayerInfo::MASK_MIDDLE);
        EXPECT_EQ(at("b")->getClipMask(), LayerInfo::MASK_TOP);
        EXPECT_EQ(at("b")->getClipMaskGroupId(), 3);
    });
    ASSERT_TRUE(redo());
    onRender([&] {
        ASSERT_NE(at("old"), nullptr);
        EXPECT_EQ(at("old")->getLayerInfo().blendmodel(), LayerInfo::NORMAL);
        EXPECT_EQ(at("a")->getClipMask(), LayerInfo::MASK_TOP);
        EXPECT_EQ(at("b")->getClipMask(), LayerInfo::Mask_NONE);
    });
}

} // namespace
} // namespace orv::test
