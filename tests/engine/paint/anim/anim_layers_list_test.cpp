// Layers frame content lists on a real view: their frame groups are found,
// restored or created, copied and deleted, and their edits reach the undo
// history or are held, as the kind of list asks.
#include "undo_fixture.h"

#include "test_env.h"

#include "AnimData.pb.h"
#include "DraftEntity.h"
#include "FrameContentList.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "Track.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>

namespace orv::test {
namespace {

class AnimLayersListTest : public UndoViewTest {
protected:
    void SetUp() override
    {
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        onRender([this] {
            manager->ensureCanvasKey(0);
            context = view->context;
        });
    }
    void TearDown() override
    {
        // Frame groups live outside the key's tree: a test takes down what
        // its lists made.
        onRender([this] {
            for (FrameContentList* list : made) {
                if (context->isFrameContentListAlive(list))
                    list->removeContent(false);
                context->deleteFrameContentListSafely(list);
            }
            context->clearTemporaryFrameContentList();
        });
        UndoViewTest::TearDown();
    }
    // Render thread.
    size_t undoSize()
    {
        const KeyActionLists* lists = manager->listsOf(0);
        return lists ? lists->undo.size() : 0;
    }
    LayersFrameContentList* recorded(int size = 1)
    {
        LayersFrameContentList* list
            = context->createLayersFrameContentList(nullptr, size, QString(), QString(), false, false);
        made.append(list);
        return list;
    }
    static bool isFrameGroupId(const QString& id)
    {
        return QRegularExpression(QStringLiteral("^__anim_layers-frame-content-list_root__[0-9a-f]{32}$"))
            .match(id)
            .hasMatch();
    }
    // Marks the layer's whole canvas as drawn.
    static void draw(LayerOrGroupItem* layer)
    {
        layer->layer->getCanvas(false)->fillColor(0xff00ff00u);
        layer->layer->setContentRect(OrvRect(0, 0, kW, kH));
    }

    PaintContext* context = nullptr;
    QList<FrameContentList*> made;
};

TEST_F(AnimLayersListTest, ARecordedListMakesADetachedRootGroupWithOneLayerAndFilesItsEdits)
{
    onRender([&] {
        const size_t before = undoSize();
        LayersFrameContentList* list = recorded(2);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->size, 2);
        LayerOrGroupItem* group = list->rootGroup;
        ASSERT_TRUE(context->isLayerOrGroupValid(group));
        EXPECT_TRUE(group->isRoot());
        EXPECT_EQ(group->getName(), QStringLiteral("__anim_layers-frame-content-list_root__"));
        EXPECT_TRUE(isFrameGroupId(group->getId())) << group->getId().toStdString();
        EXPECT_EQ(list->rootGroupId, group->getId());
        EXPECT_EQ(group->parent, nullptr);
        EXPECT_FALSE(context->layerManager->getRootItem(0)->children.contains(group));
        ASSERT_EQ(group->children.size(), 1);
        LayerOrGroupItem* first = group->children.first();
        EXPECT_TRUE(first->isLayer());
        EXPECT_EQ(first->parent, group);
        EXPECT_EQ(list->firstLayerId, first->getId());
        EXPECT_EQ(first->getLayerInfo().layerno(), 1);
        EXPECT_EQ(context->layersRoots.value(group->getId()), list);
        EXPECT_EQ(list->getLayerOrGroup(), group);
        // The group's and the layer's creation are undoable; no capture stays open.
        EXPECT_GT(undoSize(), before);
        EXPECT_TRUE(manager->delayGroups.empty());
        EXPECT_EQ(list->heldActions, nullptr);
    });
}

TEST_F(AnimLayersListTest, AListWithItemsToAdoptMovesThemInInsteadOfMakingALayer)
{
    onRender([&] {
        LayerOrGroupItem* root = context->layerManager->getRootItem(0);
        LayerOrGroupItem* first = context->layerManager->getItemById(0, QStringLiteral("l1"), false);
        ASSERT_TRUE(context->isLayerOrGroupValid(first));
        NewLayerParams p;
        p.id = QStringLiteral("00000000000000000000000000000a02");
        LayerOrGroupItem* second = context->layerManager->createLayer(p);
        ASSERT_NE(second, nullptr);
        QList<LayerOrGroupItem*> items{first, second};
        LayersFrameContentList* list
            = context->createLayersFrameContentList(&items, 1, QString(), QString(), false, false);
        made.append(list);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(context->isLayerOrGroupValid(list->rootGroup));
        EXPECT_EQ(list->rootGroup->children, items);
        EXPECT_EQ(first->parent, list->rootGroup);
        EXPECT_FALSE(root->children.contains(first));
        EXPECT_FALSE(root->children.contains(second));
        EXPECT_TRUE(list->firstLayerId.isEmpty());
        EXPECT_FLOAT_EQ(list->layerUnits(), context->layerManager->countLayerUnits(list->rootGroup));
        EXPECT_GE(list->layerUnits(), 2.0f);
    });
}

TEST_F(AnimLayersListTest, ATemporaryListHoldsItsEditsOutOfTheUndoHistory)
{
    onRender([&] {
        const size_t before = undoSize();
        LayersFrameContentList* list
            = context->createLayersFrameContentList(nullptr, 1, QString(), QString(), false, true);
        made.append(list);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(context->isLayerOrGroupValid(list->rootGroup));
        EXPECT_EQ(undoSize(), before);
        ASSERT_NE(list->heldActions, nullptr);
        EXPECT_FALSE(list->heldActions->empty());
        EXPECT_TRUE(manager->delayGroups.empty());
    });
}

TEST_F(AnimLayersListTest, ACopyHasItsOwnGroupAndTheActiveLayerAtTheSamePlace)
{
    onRender([&] {
        LayersFrameContentList* source = recorded(3);
        LayerOrGroupItem* second = context->createFrameLayerItem(false, false, QStringLiteral("second"));
        ASSERT_NE(second, nullptr);
        context->moveLayerItemToGroup(second, source->rootGroup);
        ASSERT_EQ(source->rootGroup->children.size(), 2);
        source->activeLayerId = QStringLiteral("second");
        source->activeIndex = 2;
        source->isEnable = false;

        auto* copy = dynamic_cast<LayersFrameContentList*>(source->copy(true));
        made.append(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->id, source->id);
        ASSERT_TRUE(context->isLayerOrGroupValid(copy->rootGroup));
        EXPECT_NE(copy->rootGroup, source->rootGroup);
        EXPECT_TRUE(isFrameGroupId(copy->rootGroup->getId())) << copy->rootGroup->getId().toStdString();
        EXPECT_TRUE(copy->rootGroup->isRoot());
        ASSERT_EQ(copy->rootGroup->children.size(), 2);
        const QString copiedSecond = copy->rootGroup->children.at(1)->getId();
        EXPECT_NE(copiedSecond, QStringLiteral("second"));
        EXPECT_EQ(copy->activeLayerId, copiedSecond);
        EXPECT_EQ(copy->size, 3);
        EXPECT_EQ(copy->activeIndex, 2);
        EXPECT_FALSE(copy->isEnable);
        EXPECT_EQ(copy->track, nullptr);
        EXPECT_TRUE(manager->delayGroups.empty());
        // The source keeps its own group and layers.
        EXPECT_EQ(source->rootGroup->children.at(1)->getId(), QStringLiteral("second"));
    });
}

TEST_F(AnimLayersListTest, RemovedContentIsNotRebuiltForARecordedListButIsForADirectOne)
{
    onRender([&] {
        LayersFrameContentList* list = recorded();
        LayerOrGroupItem* group = list->rootGroup;
        const QString groupId = group->getId();
        list->removeContent(true);
        EXPECT_FALSE(context->isLayerOrGroupValid(group));
        EXPECT_FALSE(context->layersRoots.contains(groupId));
        EXPECT_TRUE(list->ensureLayerGroup());
        EXPECT_EQ(list->rootGroup, group);
        EXPECT_EQ(list->rootGroupId, groupId);

        LayersFrameContentList* direct
            = context->createLayersFrameContentList(nullptr, 1, QString(), QString(), true, false);
        made.append(direct);
        ASSERT_NE(direct, nullptr);
        LayerOrGroupItem* directGroup = direct->rootGroup;
        ASSERT_TRUE(context->isLayerOrGroupValid(directGroup));
        const QString directId = directGroup->getId();
        direct->removeContent(false);
        EXPECT_EQ(direct->rootGroup, nullptr);
        EXPECT_FALSE(context->isLayerOrGroupValid(directGroup));
        EXPECT_TRUE(direct->ensureLayerGroup());
        ASSERT_TRUE(context->isLayerOrGroupValid(direct->rootGroup));
        EXPECT_NE(direct->rootGroup->getId(), directId);
    });
}

TEST_F(AnimLayersListTest, RestoringReusesTheGroupOrMakesOneWithTheWantedFirstLayer)
{
    onRender([&] {
        LayersFrameContentList* original = recorded();
        LayerOrGroupItem* group = original->rootGroup;
        group->setName(QStringLiteral("renamed"));
        AnimFrameContentListData record;
        original->toData(&record);
        record.set_activelayerid("l-active");
        const int children = int(group->children.size());

        auto* restored = dynamic_cast<LayersFrameContentList*>(context->frameContentListFromData(record));
        made.append(restored);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->id, original->id);
        EXPECT_EQ(restored->rootGroup, group);
        EXPECT_EQ(group->getName(), QStringLiteral("__anim_layers-frame-content-list_root__"));
        EXPECT_EQ(int(group->children.size()), children);
        EXPECT_EQ(restored->activeLayerId, QStringLiteral("l-active"));

        AnimFrameContentListData gone;
        gone.set_id("restored-new");
        gone.set_rootgroupid("__anim_layers-frame-content-list_root__00000000000000000000000000000000");
        gone.set_firstlayerid("wanted-layer");
        gone.set_size(4);
        auto* rebuilt = dynamic_cast<LayersFrameContentList*>(context->frameContentListFromData(gone));
        made.append(rebuilt);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(rebuilt->size, 4);
        ASSERT_TRUE(context->isLayerOrGroupValid(rebuilt->rootGroup));
        EXPECT_NE(rebuilt->rootGroup, group);
        EXPECT_TRUE(isFrameGroupId(rebuilt->rootGroupId));
        ASSERT_EQ(rebuilt->rootGroup->children.size(), 1);
        EXPECT_EQ(rebuilt->rootGroup->children.first()->getId(), QStringLiteral("wanted-layer"));
        EXPECT_EQ(rebuilt->firstLayerId, QStringLiteral("wanted-layer"));
    });
}

TEST_F(AnimLayersListTest, AGroupGoneFromTheTreeIsRebuiltFromItsRecord)
{
    DraftEntity draft;
    draft.folderPath = workDir() + QStringLiteral("/rebuild-draft");
    const QString groupId = QStringLiteral("__anim_layers-frame-content-list_root__0123456789abcdef0123456789abcdef");
    AnimFrameContentListData record;
    record.set_id("kept-id");
    record.set_rootgroupid(groupId.toStdString());
    LayerInfo* info = record.mutable_layerinfo();
    info->set_id(groupId.toStdString());
    info->set_isgroup(true);
    LayerInfo* kid = info->add_children();
    kid->set_id("00000000000000000000000000000c1d");
    kid->set_parentid(groupId.toStdString());
    onRender([&] {
        context->draft = &draft;
        auto* list = dynamic_cast<LayersFrameContentList*>(context->frameContentListFromData(record));
        made.append(list);
        context->draft = nullptr;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->id, QStringLiteral("kept-id"));
        ASSERT_TRUE(context->isLayerOrGroupValid(list->rootGroup));
        EXPECT_EQ(list->rootGroup->getId(), groupId);
        EXPECT_TRUE(list->rootGroup->isRoot());
        EXPECT_EQ(list->rootGroup->getName(), QStringLiteral("__anim_layers-frame-content-list_root__"));
        ASSERT_EQ(list->rootGroup->children.size(), 1);
        EXPECT_EQ(list->rootGroup->children.first()->getId(), QStringLiteral("00000000000000000000000000000c1d"));
        // The record comes back with the group it describes.
        AnimFrameContentListData again;
        list->toData(&again);
        EXPECT_EQ(again.rootgroupid(), groupId.toStdString());
        EXPECT_EQ(again.layerinfo().children_size(), 1);
    });
}

TEST_F(AnimLayersListTest, DirectAndTemporaryListsAreRefusedWhileARepairReplays)
{
    onRender([&] {
        view->draftRepairing = true;
        view->replayPlaying = true;
        EXPECT_EQ(context->createLayersFrameContentList(nullptr, 1, QString(), QString(), true, false), nullptr);
        EXPECT_EQ(context->createLayersFrameContentList(nullptr, 1, QString(), QString(), false, true), nullptr);
        LayersFrameContentList* list = recorded();
        EXPECT_NE(list, nullptr);
        view->replayPlaying = false;
        LayersFrameContentList* direct
            = context->createLayersFrameContentList(nullptr, 1, QString(), QString(), true, false);
        made.append(direct);
        EXPECT_NE(direct, nullptr);
        view->draftRepairing = false;
    });
}

TEST_F(AnimLayersListTest, DrawingOnAnEmptyFrameBecomesAOneFrameListAtTheNextActivation)
{
    onRender([&] {
        NormalTrack track(context, QStringLiteral("T"));
        LayersFrameContentList* a = recorded(3);
        LayersFrameContentList* b = recorded(2);
        made.clear(); // the track owns them
        track.insertFrameContentList(0, a);
        track.insertFrameContentList(5, b);
        ASSERT_EQ(track.setActiveFrame(1, false, true), a);

        FrameContentList* answer = track.setActiveFrame(4, false, true);
        LayersFrameContentList* temporary = context->getTemporaryFrameContentList();
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(answer, temporary);
        EXPECT_TRUE(temporary->isTemporary);
        EXPECT_EQ(track.activeNode, nullptr);
        EXPECT_EQ(track.getFrameContentListAt(4), nullptr);
        // Nothing drawn yet: it stays a drawing list for the empty position.
        EXPECT_EQ(track.setActiveFrame(4, false, true), temporary);
        EXPECT_EQ(track.getFrameContentListAt(4), nullptr);
        EXPECT_EQ(track.getDrawableAt(4, true, false), temporary->drawable);

        ASSERT_TRUE(context->isLayerOrGroupValid(temporary->rootGroup));
        ASSERT_EQ(temporary->rootGroup->children.size(), 1);
        draw(temporary->rootGroup->children.first());
        EXPECT_EQ(track.setActiveFrame(4, false, true), temporary);
        EXPECT_FALSE(context->hasTemporaryFrameContentList());
        EXPECT_FALSE(temporary->isTemporary);
        EXPECT_EQ(track.getFrameContentListAt(4), temporary);
        EXPECT_EQ(track.getFrameContentListRange(temporary), Track::Range(4, 5));
        EXPECT_EQ(track.getFrameContentListRange(b), Track::Range(5, 7));
        EXPECT_EQ(temporary->track, &track);
        EXPECT_NE(track.activeNode, nullptr);
        track.removeAllContent(false);
    });
}

TEST_F(AnimLayersListTest, ClearingTheDrawingListRemovesItsGroupAndDropsOpenCaptures)
{
    onRender([&] {
        NormalTrack track(context, QStringLiteral("T"));
        FrameContentList* answer = track.setActiveFrame(0, false, true);
        LayersFrameContentList* temporary = context->getTemporaryFrameContentList();
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(answer, temporary);
        LayerOrGroupItem* group = temporary->rootGroup;
        ASSERT_TRUE(context->isLayerOrGroupValid(group));
        // Asking again on an empty position keeps the one list.
        EXPECT_EQ(track.setActiveFrame(3, false, false), temporary);
        manager->setDelayGroupOpen(true);
        context->clearTemporaryFrameContentList();
        EXPECT_FALSE(context->hasTemporaryFrameContentList());
        EXPECT_FALSE(context->isFrameContentListAlive(temporary));
        EXPECT_FALSE(context->isLayerOrGroupValid(group));
        EXPECT_TRUE(manager->delayGroups.empty());
        // A later empty position gets a fresh list.
        LayersFrameContentList* fresh = dynamic_cast<LayersFrameContentList*>(track.setActiveFrame(0, false, true));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh, context->getTemporaryFrameContentList());
        EXPECT_NE(fresh->rootGroup, group);
    });
}

TEST_F(AnimLayersListTest, ADrawingShowsContentUnlessItIsOneEmptyLayer)
{
    onRender([&] {
        LayersFrameContentList* list = recorded();
        FrameDrawable* drawable = list->getDrawable(-1, false, false);
        ASSERT_NE(drawable, nullptr);
        EXPECT_EQ(list->getDrawable(-1, false, false), drawable);
        LayerOrGroupItem* group = list->rootGroup;
        LayerOrGroupItem* only = group->children.first();
        EXPECT_FALSE(drawable->hasContent());
        draw(only);
        EXPECT_TRUE(drawable->hasContent());
        only->layer->setContentRect(OrvRect(3, 3, 3, 9));
        EXPECT_FALSE(drawable->hasContent());
        LayerOrGroupItem* extra = context->createFrameLayerItem(false, false, QString());
        context->moveLayerItemToGroup(extra, group);
        EXPECT_TRUE(drawable->hasContent()); // two empty layers
        context->detachLayerItem(extra);
        context->detachLayerItem(only);
        EXPECT_TRUE(group->children.isEmpty());
        EXPECT_TRUE(drawable->hasContent()); // no layer at all
        context->layerManager->deleteItem(extra);
        context->layerManager->deleteItem(only);
        list->isEnable = false;
        EXPECT_EQ(list->getDrawable(-1, false, false), nullptr);
        EXPECT_EQ(list->getDrawable(-1, false, true), drawable);
    });
}

TEST_F(AnimLayersListTest, AFailedGroupLeavesNoCaptureOpenAndLaterEditsAreRecorded)
{
    onRender([&] {
        LayerManager* layers = context->layerManager;
        // Without its layer manager the context can find or make no group.
        context->layerManager = nullptr;
        EXPECT_THROW(context->createLayersFrameContentList(nullptr, 1, QString(), QString(), false, true),
                     std::runtime_error);
        context->layerManager = layers;
        EXPECT_TRUE(manager->delayGroups.empty());
        EXPECT_FALSE(view->frameEditInProgress);
        EXPECT_FALSE(view->quietFrameEdit);

        const size_t before = undoSize();
        LayersFrameContentList* list = recorded();
        ASSERT_NE(list, nullptr);
        EXPECT_GT(undoSize(), before);
    });
}

} // namespace
} // namespace orv::test
