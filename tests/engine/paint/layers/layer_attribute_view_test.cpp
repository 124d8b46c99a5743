// Attribute edits of the view beyond the do/undo/redo table: how drags and
// picks are recorded, the background, refusals, notices and the statistics.
#include "tree_edit_fixture.h"

#include "ActionKind.h"
#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "ExportDraftInfoModel.pb.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class AttributeViewTest : public TreeEditTest {
protected:
    // The newest step's record, out of its envelope.
    template <class Record>
    Record newestRecord()
    {
        Record out;
        onRender([&] {
            const KeyActionLists* lists = manager->listsOf(0);
            ASSERT_TRUE(lists && !lists->undo.empty());
            orv::action::UnwrappedEdit edit;
            ASSERT_TRUE(orv::action::unwrapEdit(*lists->undo.back()->action, {0, 0, 0}, &edit));
            ASSERT_TRUE(edit.edit.UnpackTo(&out));
        });
        return out;
    }
    float opacityOf(const char* id)
    {
        float o = -1;
        onRender([&] { o = item(QString::fromLatin1(id))->getLayerInfo().opacity(); });
        return o;
    }
    QByteArray pixelsOf(const char* id, bool mask = false)
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* c = item(QString::fromLatin1(id))->layer->getCanvas(mask);
            out.resize(c->getDataSize(nullptr));
            ASSERT_TRUE(c->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
};

TEST_F(AttributeViewTest, OpacityDragIsOneStepAndTheNextDragAnother)
{
    const size_t start = undoCount();
    onRender([&] {
        LayerOrGroupItem* l2 = item("l2");
        for (float o : {0.9f, 0.8f, 0.6f, 0.4f})
            view->changeLayerOpacity(0, 7, l2, o, 1.0f, true, 0, true, false, false);
        view->recordOpacityChange(0, 7, 0, l2, 1.0f, true);
    });
    ASSERT_EQ(undoCount(), start + 1);
    const auto first = newestRecord<ChangeLayerOpacityAction>();
    EXPECT_EQ(first.layerid(), "l2");
    EXPECT_FLOAT_EQ(first.srcopacity(), 1.0f);
    EXPECT_FLOAT_EQ(first.opacity(), 0.4f);

    // A second drag from the value the first ended with is a step of its own.
    onRender([&] {
        LayerOrGroupItem* l2 = item("l2");
        view->changeLayerOpacity(0, 7, l2, 0.2f, 0.4f, true, 0, true, false, false);
        view->recordOpacityChange(0, 7, 0, l2, 0.4f, true);
    });
    EXPECT_EQ(undoCount(), start + 2);

    ASSERT_TRUE(undo());
    EXPECT_FLOAT_EQ(opacityOf("l2"), 0.4f);
    ASSERT_TRUE(undo());
    EXPECT_FLOAT_EQ(opacityOf("l2"), 1.0f);
    ASSERT_TRUE(redo());
    EXPECT_FLOAT_EQ(opacityOf("l2"), 0.4f);
}

TEST_F(AttributeViewTest, UnchangedValuesRecordNothing)
{
    const size_t start = undoCount();
    onRender([&] {
        LayerOrGroupItem* l3 = item("l3");
        view->changeLayerOpacity(0, 7, l3, 1.0f, 1.0f, true, 0, false, false, false);
        view->changeLayerBlendModel(0, 7, 0, l3, LayerInfo::NORMAL, LayerInfo::NORMAL, true, false);
        view->changeBgColor(0, 7, 0, int(view->backgroundColor()), true, false);
        view->changeBgVisible(0, 7, 0, view->backgroundHidden(), true, false, true);
    });
    EXPECT_EQ(undoCount(), start);
}

TEST_F(AttributeViewTest, BackgroundPickIsOneStepFromTheColourBeforeIt)
{
    onRender([&] {
        view->draftSettings = OrvGLView::DraftSettings();
        view->draftSettings->bgColor = 0xffffffffu;
    });
    const size_t start = undoCount();
    const int before = int(0xffffffffu);
    onRender([&] {
        for (uint32_t c : {0xff808080u, 0xff406080u, 0xff204060u})
            view->changeBgColor(0, 7, 0, before, int(c), false, false);
        view->changeBgColor(0, 7, 0, before, int(0xff102030u), true, false);
    });
    ASSERT_EQ(undoCount(), start + 1);
    const auto rec = newestRecord<ChangeBgColorAction>();
    EXPECT_EQ(uint32_t(rec.oldcolor()), 0xffffffffu);
    EXPECT_EQ(uint32_t(rec.newcolor()), 0xff102030u);

    ASSERT_TRUE(undo());
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销改变背景色")));
    uint32_t stored = 0, painted = 0;
    onRender([&] {
        stored = view->draftSettings->bgColor;
        painted = view->context->params->bgColor;
    });
    EXPECT_EQ(stored, 0xffffffffu);
    EXPECT_EQ(painted, 0xffffffffu);

    ASSERT_TRUE(redo());
    EXPECT_TRUE(waitForToast(QStringLiteral("恢复改变背景色")));
    onRender([&] { stored = view->backgroundColor(); });
    EXPECT_EQ(stored, 0xff102030u);
}

TEST_F(AttributeViewTest, HidingTheBackgroundTwiceRecordsOnceAndUndoShowsIt)
{
    onRender([&] { view->draftSettings = OrvGLView::DraftSettings(); });
    const size_t start = undoCount();
    onRender([&] {
        view->changeBgVisible(0, 7, 0, true, true, false, true);
        view->changeBgVisible(0, 7, 0, true, true, false, true);
    });
    ASSERT_EQ(undoCount(), start + 1);
    EXPECT_FALSE(newestRecord<ChangeBgVisibleActionV2>().isvisible());

    bool hidden = false, visibleParam = true;
    auto read = [&] {
        onRender([&] {
            hidden = view->draftSettings->bgIsHide;
            visibleParam = view->context->params->bgVisible;
        });
    };
    read();
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(visibleParam);

    ASSERT_TRUE(undo());
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销隐藏背景色")));
    read();
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(visibleParam);

    ASSERT_TRUE(redo());
    EXPECT_TRUE(waitForToast(QStringLiteral("恢复隐藏背景色")));
    read();
    EXPECT_TRUE(hidden);
}

TEST_F(AttributeViewTest, ClearingALockedLayerIsRefusedButItsUndoAndRedoStillApply)
{
    const QByteArray original = pixelsOf("l3");
    const size_t start = undoCount();
    onRender([&] {
        item("g1")->setLock(true);
        view->clearLayer(0, 7, 0, item("l3")->layer, true, false, true);
    });
    EXPECT_TRUE(waitForToast(QStringLiteral("当前图层已锁定")));
    EXPECT_EQ(undoCount(), start);
    EXPECT_EQ(pixelsOf("l3"), original);

    // Cleared while unlocked, then locked through its group: undo and redo
    // of the clear apply all the same.
    onRender([&] {
        item("g1")->setLock(false);
        view->clearLayer(0, 7, 0, item("l3")->layer, true, false, true);
        item("g1")->setLock(true);
    });
    drainIo();
    const QByteArray cleared = pixelsOf("l3");
    ASSERT_NE(cleared, original);
    ASSERT_TRUE(undo());
    EXPECT_EQ(pixelsOf("l3"), original);
    ASSERT_TRUE(redo());
    EXPECT_EQ(pixelsOf("l3"), cleared);
}

TEST_F(AttributeViewTest, RenameRecordsTheShownDefaultNameAsTheOldName)
{
    onRender([&] {
        LayerOrGroupItem* l2 = item("l2");
        l2->setName(QString());
        l2->layer->info.set_layerno(5);
        view->renameLayer(0, 7, QStringLiteral("l2"), QStringLiteral("线稿"), true, true);
    });
    const auto rec = newestRecord<ModifyLayerNameActV2>();
    EXPECT_EQ(QString::fromStdString(rec.oldname()), QStringLiteral("图层5"));
    EXPECT_EQ(QString::fromStdString(rec.name()), QStringLiteral("线稿"));

    ASSERT_TRUE(undo());
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销图层重命名")));
    QString shown;
    std::string stored = "?";
    onRender([&] {
        shown = item("l2")->getName();
        stored = item("l2")->getLayerInfo().name();
    });
    EXPECT_EQ(shown, QStringLiteral("图层5"));
    // The default name goes back to being derived, not stored.
    EXPECT_EQ(stored, "");
}

TEST_F(AttributeViewTest, RenameGroupTakesOnlyGroupsWhileRenameLayerTakesAnyId)
{
    const size_t start = undoCount();
    QString l4Name, g1Name;
    onRender([&] {
        l4Name = item("l4")->getName();
        view->renameGroup(0, 7, item("l4"), QStringLiteral("x"), true, true);
        view->renameLayer(0, 7, QStringLiteral("g1"), QStringLiteral("背景组"), true, true);
        view->renameLayer(0, 7, QStringLiteral("gone"), QStringLiteral("y"), true, true);
    });
    onRender([&] {
        EXPECT_EQ(item("l4")->getName(), l4Name);
        g1Name = item("g1")->getName();
    });
    EXPECT_EQ(g1Name, QStringLiteral("背景组"));
    EXPECT_EQ(undoCount(), start + 1);
}

// Each edit's undo and redo notices follow its record.
struct UndoNoticeCase {
    std::string name;
    std::function<void(TreeEditTest&, OrvGLView&)> setup;
    std::function<void(TreeEditTest&, OrvGLView&)> edit;
    QString undoText;
    QString redoText;
};

std::vector<UndoNoticeCase> noticeCases()
{
    using T = TreeEditTest;
    using V = OrvGLView;
    return {
        {"hide_layer", nullptr,
         [](T&, V& v) { v.layerOrGroupHideShow(0, 7, byId(v, "l2"), true, true, 0, false, true); },
         "撤销隐藏图层", "恢复隐藏图层"},
        {"show_layer", [](T&, V& v) { byId(v, "l2")->setVisible(false); },
         [](T&, V& v) { v.layerOrGroupHideShow(0, 7, byId(v, "l2"), false, true, 0, false, true); }, "撤销显示图层",
         "恢复显示图层"},
        {"hide_group", nullptr,
         [](T&, V& v) { v.layerOrGroupHideShow(0, 7, byId(v, "g1"), true, true, 0, false, true); },
         "撤销隐藏图层组", "恢复隐藏图层组"},
        {"lock_layer", nullptr, [](T&, V& v) { v.lockLayerOrGroupItem(0, 7, 0, byId(v, "l4"), true, true); },
         "撤销锁定图层", "恢复锁定图层"},
        {"unlock_group", [](T&, V& v) { byId(v, "g1")->setLock(true); },
         [](T&, V& v) { v.lockLayerOrGroupItem(0, 7, 0, byId(v, "g1"), false, true); }, "撤销解锁图层组",
         "恢复解锁图层组"},
        {"alpha_lock", nullptr,
         [](T&, V& v) { v.lockLayerAlpha(0, 7, 0, byId(v, "l4")->layer, true, true, false, true); },
         "撤销锁定透明度", "恢复锁定透明度"},
        {"alpha_unlock", [](T&, V& v) { byId(v, "l4")->layer->info.set_islockalpha(true); },
         [](T&, V& v) { v.lockLayerAlpha(0, 7, 0, byId(v, "l4")->layer, false, true, false, true); }, "撤销解锁透明度",
         "恢复解锁透明度"},
        {"blend_back_to_normal", [](T&, V& v) { byId(v, "l4")->setBlendMode(LayerInfo::SCREEN); },
         [](T&, V& v) {
             v.changeLayerBlendModel(0, 7, 0, byId(v, "l4"), LayerInfo::NORMAL, LayerInfo::SCREEN, true, false);
         },
         "撤销设置混合模式", "恢复设置混合模式"},
        {"group_opacity", nullptr,
         [](T&, V& v) { v.changeLayerOpacity(0, 7, byId(v, "g1"), 0.5f, 1.0f, true, 0, false, false, false); },
         "撤销设置透明度", "恢复设置透明度"},
        {"rename_group", nullptr, [](T&, V& v) { v.renameGroup(0, 7, byId(v, "g1"), "角色", true, true); },
         "撤销图层组重命名", "恢复图层组重命名"},
        {"clear_jitter_canvas", nullptr, [](T&, V& v) { v.clearLayerContent(0, 7, 0, true, false); }, "撤销清除图层",
         "恢复清除图层"},
        {"show_background", [](T&, V& v) { v.changeBgVisible(0, 7, 0, true, false, false, true); },
         [](T&, V& v) { v.changeBgVisible(0, 7, 0, false, true, false, true); }, "撤销显示背景色", "恢复显示背景色"},
    };
}

class AttributeNoticeTest : public AttributeViewTest, public ::testing::WithParamInterface<UndoNoticeCase> {};

TEST_P(AttributeNoticeTest, UndoAndRedoShowTheRecordsNotices)
{
    const UndoNoticeCase& c = GetParam();
    if (c.setup)
        onRender([&] { c.setup(*this, *view); });
    onRender([&] { c.edit(*this, *view); });
    drainIo();
    ASSERT_TRUE(undo());
    EXPECT_TRUE(waitForToast(c.undoText)) << callback.toasts().join('|').toStdString();
    ASSERT_TRUE(redo());
    EXPECT_TRUE(waitForToast(c.redoText)) << callback.toasts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Edits, AttributeNoticeTest, ::testing::ValuesIn(noticeCases()),
                         [](const ::testing::TestParamInfo<UndoNoticeCase>& info) { return info.param.name; });

// A liquify run over l2 (with a mask) filed on the key's history; returns
// its step.
ActionFragment* recordLiquify(OrvGLView& v)
{
    LayerOrGroupItem* l2 = byId(v, "l2");
    if (!l2->layer->createMask())
        return nullptr;
    ActionRecorders* r = v.recorders();
    const OrvRect rect(2, 2, 20, 14);
    ActionFragment* step = r->addLiquefyActionOfRun(0, 5, 0.0f, 7, 0, "l2", {"l2"}, rect, false);
    if (!step || !r->savePreEditPlanes(step, {l2}, rect))
        return nullptr;
    for (bool mask : {false, true}) {
        OrvCanvas* c = l2->layer->getCanvas(mask);
        QByteArray bytes(c->getDataSize(&rect), char(0x5a));
        if (!c->setRectData(bytes.constData(), bytes.size(), &rect))
            return nullptr;
    }
    return step;
}

TEST_F(AttributeViewTest, LiquifyStepWithTooFewRectsIsReportedAndChangesNothing)
{
    ActionFragment* step = nullptr;
    onRender([&] { step = recordLiquify(*view); });
    ASSERT_NE(step, nullptr);
    drainIo();
    onRender([&] { step->preBoundRectList.pop_back(); });
    const QByteArray pixels = pixelsOf("l2"), mask = pixelsOf("l2", true);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销液化错误")));
    EXPECT_EQ(pixelsOf("l2"), pixels);
    EXPECT_EQ(pixelsOf("l2", true), mask);
}

TEST_F(AttributeViewTest, LiquifyStepWithAMissingPlaneRestoresNoPlaneAndStaysUndoable)
{
    ActionFragment* step = nullptr;
    onRender([&] { step = recordLiquify(*view); });
    ASSERT_NE(step, nullptr);
    drainIo();
    QStringList names;
    onRender([&] { names = step->getPreDataFileNames(); });
    ASSERT_EQ(names.size(), 2);
    // Out of the cache and off the disk: the mask's data is gone.
    replaceSaver();
    ASSERT_TRUE(QFile::remove(dataPath(names[1])));
    const QByteArray pixels = pixelsOf("l2"), mask = pixelsOf("l2", true);
    const size_t count = undoCount();

    undo();
    drainIo();
    EXPECT_TRUE(waitForToast(QStringLiteral("撤销失败")));
    EXPECT_EQ(pixelsOf("l2"), pixels);
    EXPECT_EQ(pixelsOf("l2", true), mask);
    EXPECT_EQ(undoCount(), count);
}

TEST_F(AttributeViewTest, StatisticsFollowTheLayersAndKeepTheirMaximums)
{
    DrawData data;
    ExportDraftInfo info;
    info.set_maxlayercount(9);
    onRender([&] {
        view->draftKind = 1;
        view->openDraftData = &data;
        view->openDraftInfo = &info;
        view->updateLayerStatistics();
    });
    const int64_t fourLayers = int64_t(kW) * kH * 4 * 4;
    EXPECT_EQ(data.layercount(), 4);
    EXPECT_EQ(data.maxlayercount(), 4);
    EXPECT_EQ(info.maxlayercount(), 9);
    EXPECT_EQ(data.finalmem(), fourLayers);
    EXPECT_EQ(info.finalmem(), fourLayers);
    EXPECT_EQ(data.maxcanvassize(), kW);

    // A mask counts a quarter layer.
    onRender([&] {
        ASSERT_TRUE(item("l2")->layer->createMask());
        view->updateLayerStatistics();
    });
    EXPECT_EQ(data.finalmem(), int64_t(kW) * kH * 4 * 4.25);

    // Fewer layers lower the count and memory, never the maximums.
    onRender([&] {
        view->context->layerManager->deleteItem(item("l3"));
        view->updateLayerStatistics();
    });
    EXPECT_EQ(data.layercount(), 3);
    EXPECT_EQ(data.maxlayercount(), 4);
    EXPECT_EQ(data.finalmem(), int64_t(kW) * kH * 4 * 3.25);
    EXPECT_EQ(data.maxmem(), int64_t(kW) * kH * 4 * 4.25);
    EXPECT_EQ(info.layercount(), 3);

    // Drafts from version 26 count the view's own full-canvas surfaces.
    onRender([&] {
        view->draftSettings = OrvGLView::DraftSettings();
        view->draftSettings->createVer = 26;
        view->updateLayerStatistics();
    });
    EXPECT_EQ(data.finalmem(), int64_t(kW) * kH * 4 * (3.25 + 6));

    // A draft open for replay keeps what it came with.
    const std::string kept = data.SerializeAsString();
    onRender([&] {
        view->draftKind = 3;
        view->context->layerManager->deleteItem(item("l1"));
        view->updateLayerStatistics();
        view->openDraftData = nullptr;
        view->openDraftInfo = nullptr;
    });
    EXPECT_EQ(data.SerializeAsString(), kept);
}

} // namespace
} // namespace orv::test
