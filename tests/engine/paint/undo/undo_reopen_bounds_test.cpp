// The undo history across a reopen and under its bounds, with real undo
// data files: steps restored from the stored record undo and redo byte for
// byte; evicted steps reach the draft's permanent list and lose their files.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"

#include <QFileInfo>
#include <QTest>

using orv::test::strokeOn;
using orv::test::UndoViewTest;

namespace {

QString numbersOf(const std::vector<ActionFragment*>& list)
{
    QStringList parts;
    for (const ActionFragment* f : list)
        parts << QString::number(f->number) + (f->hidden ? "h" : "");
    return parts.join(' ');
}

class UndoReopenBoundsTest : public UndoViewTest {
protected:
    void TearDown() override
    {
        if (view && draft) {
            onRender([this] {
                view->context->draft = nullptr;
                view->replayPlaying = false;
            });
        }
        draft.reset();
        UndoViewTest::TearDown();
    }
    // The open draft whose permanent list the bounds write to.
    void openDraft()
    {
        draft = std::make_unique<DraftEntity>();
        onRender([this] { view->context->draft = draft.get(); });
    }
    ActionFragment* notUndoableStep()
    {
        ActionFragment* f = nullptr;
        onRender([&] {
            ClearLayerAction clear;
            clear.set_layerid("l1");
            auto packed = packActionToAny(clear, true, {7, 0, 0});
            f = new ActionFragment(nullptr, manager->nextActionNumber(), std::move(packed));
            manager->addActionFragment(0, f, false, false);
        });
        return f;
    }
    QString listsText()
    {
        QString out;
        onRender([&] {
            const KeyActionLists* l = manager->listsOf(0);
            out = QString("%1 | %2 | %3 | %4").arg(numbersOf(l->undo), numbersOf(l->redo), numbersOf(l->notUndoable))
                      .arg(l->visibleCount);
        });
        return out;
    }
    QStringList permanentTypes()
    {
        QStringList out;
        for (const google::protobuf::Any& a : draft->autoDrawData.allactions()) {
            orv::action::UnwrappedEdit e;
            EXPECT_TRUE(orv::action::unwrapEdit(a, {}, &e));
            out << QString::fromStdString(e.edit.type_url()).section('/', -1);
        }
        return out;
    }
    void freeCache()
    {
        onRender([this] { view->freeRedoUndoCache(0); });
        drainIo();
    }

    std::unique_ptr<DraftEntity> draft;
};

TEST_F(UndoReopenBoundsTest, RestoredHistoryUndoesAndRedoesByteForByte)
{
    QByteArray states[4];
    states[0] = layerBytes();
    for (int i = 1; i <= 3; ++i) {
        recordPaint(strokeOn("l1"), kRect, i);
        states[i] = layerBytes();
    }
    ASSERT_TRUE(undo()); // the third edit to redo, with its after file
    ASSERT_EQ(layerBytes(), states[2]);
    drainIo();
    const QString lists = listsText();
    ActionFragmentProtoUndoRedo4Reopen record;
    int32_t number = 0;
    onRender([&] {
        manager->saveUndoRedo4Reopen(0, &record);
        number = manager->actionNumber.load();
    });
    DrawData data;
    *data.mutable_afundoredo4reopen() = record;

    // Reopened: empty lists and a cold cache; only the folder holds the data.
    onRender([&] {
        manager->reset();
        manager->actionNumber = 0;
    });
    replaceSaver();
    onRender([&] { manager->restoreUndoRedo4Reopen(0, &data); });

    EXPECT_EQ(listsText(), lists);
    onRender([&] { EXPECT_EQ(manager->actionNumber.load(), number); });
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), states[1]);
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), states[0]);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), states[1]);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), states[2]);
    EXPECT_TRUE(redo());
    EXPECT_EQ(layerBytes(), states[3]);
}

TEST_F(UndoReopenBoundsTest, StepLimitEvictsTheOldestStepIntoTheDraft)
{
    openDraft();
    onRender([this] { view->undoBounds.maxVisibleSteps = 2; });
    notUndoableStep();                                   // 2: before the evicted step
    ActionFragment* first = recordPaint(strokeOn("l1"), kRect, 1);
    const QByteArray afterFirst = layerBytes();
    ActionFragment* later = notUndoableStep();           // stays
    recordPaint(strokeOn("l1"), kRect, 2);
    recordPaint(strokeOn("l1"), kRect, 3);
    drainIo();
    const QString firstFile = dataPath(first->getDataFileName());
    ASSERT_TRUE(QFileInfo(firstFile).isFile());
    const int64_t bytesBefore = orv::undo::undoCacheBytes();

    freeCache();

    EXPECT_EQ(listsText(), QString("5 6 |  | %1 | 2").arg(later->number));
    EXPECT_EQ(permanentTypes(), QStringList({"ClearLayerAction", "DrawLine"}));
    EXPECT_FALSE(QFileInfo(firstFile).exists());
    const int64_t stepBytes = int64_t(kRect.right - kRect.left) * int64_t(kRect.bottom - kRect.top) * 4;
    EXPECT_EQ(orv::undo::undoCacheBytes(), bytesBefore - stepBytes);
    // The rest still undoes; the evicted step cannot.
    EXPECT_TRUE(undo());
    EXPECT_TRUE(undo());
    EXPECT_EQ(layerBytes(), afterFirst);
    onRender([this] { EXPECT_FALSE(manager->canUndo(0)); });
}

TEST_F(UndoReopenBoundsTest, ComposedStepLeavesWithAllItsMembers)
{
    openDraft();
    onRender([this] { view->undoBounds.maxVisibleSteps = 1; });
    ActionFragment* m1 = recordPaint(strokeOn("l1"), kRect, 1);
    ActionFragment* m2 = recordPaint(strokeOn("l1"), kRect, 2);
    onRender([this] {
        Action head;
        head.set_actiontype(PasteContent);
        head.set_realactioncount(2);
        auto packed = packActionToAny(head, true, {7, 0, 0});
        manager->addAction(0, packed.get(), nullptr, false);
    });
    recordPaint(strokeOn("l1"), kRect, 3);
    drainIo();
    ASSERT_EQ(listsText(), "2h 3h 4 5 |  |  | 2");

    freeCache();

    EXPECT_EQ(listsText(), "5 |  |  | 1");
    EXPECT_EQ(permanentTypes(), QStringList({"DrawLine", "DrawLine", "Action"}));
    EXPECT_FALSE(QFileInfo(dataPath(m1->getDataFileName())).exists());
    EXPECT_FALSE(QFileInfo(dataPath(m2->getDataFileName())).exists());
}

TEST_F(UndoReopenBoundsTest, ByteLimitMarksOnlyTheOldestLiquefyStep)
{
    openDraft();
    std::vector<ActionFragment*> liquefy;
    onRender([&] {
        for (int i = 0; i < 3; ++i) {
            auto* f = new ActionFragment(nullptr, manager->nextActionNumber(), nullptr);
            f->cacheSize = 3 << 20;
            manager->liquefyUndo.push_back(f);
            liquefy.push_back(f);
        }
        view->undoBounds.maxBytes = 100 << 20;
        orv::undo::setUndoCacheBytes((100 << 20) + (1 << 20));
    });
    recordPaint(strokeOn("l1"), kRect, 1);
    drainIo();

    freeCache();

    EXPECT_TRUE(liquefy[0]->hasDelete);
    EXPECT_FALSE(liquefy[1]->hasDelete);
    EXPECT_FALSE(liquefy[2]->hasDelete);
    EXPECT_EQ(listsText(), "5 |  |  | 1");
    EXPECT_TRUE(permanentTypes().isEmpty());
    onRender([&] {
        EXPECT_TRUE(manager->canLiquefyUndo());
        liquefy[2]->hasDelete = true;
        EXPECT_FALSE(manager->canLiquefyUndo());
    });
}

TEST_F(UndoReopenBoundsTest, NothingIsEvictedWhileAReplayPlaysAnAnimationDraft)
{
    openDraft();
    draft->animDataLookedUp = true;
    draft->hasAnimDataFile = true;
    onRender([this] {
        view->undoBounds.maxVisibleSteps = 0;
        view->replayPlaying = true;
    });
    recordPaint(strokeOn("l1"), kRect, 1);
    freeCache();
    EXPECT_EQ(listsText(), "2 |  |  | 1");

    onRender([this] { view->replayPlaying = false; });
    freeCache();
    EXPECT_EQ(listsText(), " |  |  | 0");
}

// Evicted steps whose data never reached the disk leave the cache too.
TEST_F(UndoReopenBoundsTest, EvictionForgetsCachedDataOfItsSteps)
{
    openDraft();
    auto gate = blockIo();
    ActionFragment* first = recordPaint(strokeOn("l1"), kRect, 1);
    recordPaint(strokeOn("l1"), kRect, 2);
    const QString path = dataPath(first->getDataFileName());
    ASSERT_TRUE(saver->isPaintDataCached(path));
    onRender([this] {
        view->undoBounds.maxVisibleSteps = 1;
        view->freeRedoUndoCache(0);
    });
    EXPECT_FALSE(saver->isPaintDataCached(path));
    gate->set_value();
    drainIo();
    // Written by its queued job, then deleted by the eviction's job behind it.
    EXPECT_FALSE(QFileInfo(path).exists());
}

TEST_F(UndoReopenBoundsTest, LayerStructureRecordsReachTheDraftSlim)
{
    openDraft();
    MergeItemsActionV2 merge;
    merge.set_baselayerid("b");
    merge.set_activelayerid("a");
    merge.add_selectedids("s1");
    merge.set_ver(2);
    merge.add_groupandsubs()->set_groupid("g");
    merge.add_deleteditems()->set_id("d");
    merge.add_clipmasklayerinfos();
    HideShowActionV2 hide;
    hide.add_modifyitemids("x");
    onRender([&] {
        ActionFragment* wrapped = new ActionFragment(nullptr, 1, packActionToAny(merge, true, {7, 3, 9}));
        ActionFragment* bare = new ActionFragment(nullptr, 2, packActionToAny(hide, false, {}));
        view->commitActionToDraft(wrapped, &draft->autoDrawData);
        view->commitActionToDraft(bare, &draft->autoDrawData);
    });
    ASSERT_EQ(draft->autoDrawData.allactions_size(), 2);
    orv::action::UnwrappedEdit e;
    ASSERT_TRUE(orv::action::unwrapEdit(draft->autoDrawData.allactions(0), {}, &e));
    EXPECT_TRUE(e.wrapped);
    EXPECT_EQ(e.envelope.userId, 7);
    EXPECT_EQ(e.envelope.key, 3);
    EXPECT_EQ(e.envelope.frameId, 9);
    MergeItemsActionV2 slim;
    ASSERT_TRUE(e.edit.UnpackTo(&slim));
    EXPECT_EQ(slim.baselayerid(), "b");
    EXPECT_EQ(slim.activelayerid(), "a");
    EXPECT_EQ(slim.selectedids_size(), 1);
    EXPECT_EQ(slim.ver(), 2);
    EXPECT_EQ(slim.groupandsubs_size(), 0);
    EXPECT_EQ(slim.deleteditems_size(), 0);
    EXPECT_EQ(slim.clipmasklayerinfos_size(), 0);
    HideShowActionV2 slimHide;
    ASSERT_TRUE(draft->autoDrawData.allactions(1).UnpackTo(&slimHide));
    EXPECT_EQ(slimHide.modifyitemids_size(), 0);
}

} // namespace
