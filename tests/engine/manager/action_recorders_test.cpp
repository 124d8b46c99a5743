#include "manager_test_support.h"

#include "ActionKind.h"
#include "ActionRecorders.h"
#include "BackgroundPaper.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "OrvCanvas.h"
#include "test_case_name.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

using orv::test::numbers;
using Items = ActionRecorders::Items;

using orv::test::rectText;
using orv::test::Unpacked;
using orv::test::recordOf;
using orv::test::unpack;

class ActionRecordersTest : public orv::test::UndoHarness {
protected:
    void SetUp() override
    {
        UndoHarness::SetUp();
        rec = std::make_unique<ActionRecorders>(*manager, [this] { return currentKey; });
        manager->ensureCanvasKey(2);
        manager->ensureCanvasKey(3);
        l1 = h.layer("L1");
        l2 = h.layer("L2");
        g1 = h.group("G1");
    }
    void TearDown() override
    {
        rec.reset();
        UndoHarness::TearDown();
    }

public: // the table rows reach in
    std::unique_ptr<ActionRecorders> rec;
    int32_t currentKey = 3;
    LayerOrGroupItem* l1 = nullptr;
    LayerOrGroupItem* l2 = nullptr;
    LayerOrGroupItem* g1 = nullptr;
};

// --- The recorder contract, one row per recorder ---

struct ContractRow {
    const char* name;
    std::function<ActionFragment*(ActionRecordersTest&)> call;
    int32_t key;
    const char* type;
    const char* text;  // the record's short text
    bool envelope;     // key 2, user 7, frame 9 when wrapped
    bool undoable;
    bool countTransfer; // every call passes true where it can
    const char* rect;
};

TEST_F(ActionRecordersTest, EachRecorderFilesItsRecordAsTheTableSays)
{
    auto* paper = static_cast<BackgroundPaper*>(BackgroundPaper::catalogue().at(2));
    const OrvRect r(1, 2, 5, 6);
    const std::vector<ContractRow> rows = {
        {"blend", [](ActionRecordersTest& t) { return t.rec->addChangeLayerBlendModelAction(2, 7, 9, "L1", 3, 5, true); },
         2, "ChangeLayerBlendModelAction", "layerId: \"L1\" srcBlendMode: 3 dstBlendMode: 5", true, true, true, "none"},
        {"hideShow", [](ActionRecordersTest& t) { t.l1->setVisible(false); return t.rec->addHideShowAction(2, 7, 9, t.l1, true); },
         2, "HideShowAction", "layerId: \"L1\" isHide: true", true, false, true, "none"},
        {"hideShowV2", [](ActionRecordersTest& t) { return t.rec->addHideShowActionV2(2, 7, 9, t.l2, {t.l2, t.g1}, true); },
         2, "HideShowActionV2", "layerId: \"L2\" modifyItemIds: \"L2\" modifyItemIds: \"G1\"", true, true, true, "none"},
        {"groupHideShow", [](ActionRecordersTest& t) { t.g1->setVisible(false); return t.rec->addGroupHideShowAction(2, 7, 9, t.g1, true); },
         2, "GroupHideShowAction", "groupId: \"G1\" isHide: true", true, false, true, "none"},
        {"groupHideShowV2", [](ActionRecordersTest& t) { t.g1->setVisible(true); return t.rec->addGroupHideShowActionV2(2, 7, 9, t.g1, {t.l1}, true); },
         2, "GroupHideShowActionV2", "groupId: \"G1\" modifyItemIds: \"L1\"", true, true, true, "none"},
        {"lockAlpha", [](ActionRecordersTest& t) { return t.rec->addLockLayerAlphaAction(2, 7, 9, t.l1, true, true); },
         2, "LockLayerAlphaAction", "layerId: \"L1\" isLock: true", true, false, true, "none"},
        {"lockAlphaV2", [](ActionRecordersTest& t) { return t.rec->addLockLayerAlphaActionV2(2, 7, 9, t.l1, true, true); },
         2, "LockLayerAlphaActionV2", "layerId: \"L1\" isLock: true", true, true, true, "none"},
        {"lockItem", [](ActionRecordersTest& t) { return t.rec->addLockLayerOrGroupAction(2, t.g1, true); },
         2, "LockLayerOrGroupAction", "layerOrGroupId: \"G1\"", false, true, true, "none"},
        {"unlockItem", [](ActionRecordersTest& t) { return t.rec->addUnlockLayerOrGroupAction(2, t.g1, {t.l1, t.l2}, true); },
         2, "UnlockLayerOrGroupAction", "layerOrGroupId: \"G1\" modifyItemIds: \"L1\" modifyItemIds: \"L2\"", false, true, true, "none"},
        {"layerName", [](ActionRecordersTest& t) { return t.rec->addModifyLayerNameAct(2, 7, 9, "L1", "天空"); },
         2, "ModifyLayerNameAct", "layerId: \"L1\" name: \"\\345\\244\\251\\347\\251\\272\"", true, false, false, "none"},
        {"layerNameV2", [](ActionRecordersTest& t) { return t.rec->addModifyLayerNameActV2(2, 7, 9, "L1", "b", ""); },
         2, "ModifyLayerNameActV2", "layerId: \"L1\" name: \"b\"", true, true, false, "none"},
        {"groupName", [](ActionRecordersTest& t) { return t.rec->addModifyGroupNameAct(2, 7, 9, "G1", "n"); },
         2, "ModifyGroupNameAct", "groupId: \"G1\" name: \"n\"", true, false, false, "none"},
        {"groupNameV2", [](ActionRecordersTest& t) { return t.rec->addModifyGroupNameActV2(2, 7, 9, "G1", "n", "o"); },
         2, "ModifyGroupNameActV2", "groupId: \"G1\" name: \"n\" oldName: \"o\"", true, true, false, "none"},
        {"flip", [](ActionRecordersTest& t) { return t.rec->addFlipAction(2, 7, 9, "L2", true, 1); },
         2, "FlipAction", "layerId: \"L2\" type: 1", true, true, true, "none"},
        {"clearLayer", [](ActionRecordersTest& t) { return t.rec->addClearLayerAction(2, 7, 9, t.l1, true); },
         2, "ClearLayerAction", "layerId: \"L1\"", true, true, true, "0 0 16 16"},
        {"clearWiggly", [](ActionRecordersTest& t) { return t.rec->addClearLayerWigglyAction(2, 7, 9, true, {t.l2, t.l1}); },
         2, "ClearLayerWigglyAction", "layerIds: \"L2\" layerIds: \"L1\"", true, true, true, "0 0 16 16"},
        {"referLayer", [](ActionRecordersTest& t) { return t.rec->addChangeReferLayerAction(2, 7, 9, "L1", "L2", true); },
         2, "ChangeReferLayerAction", "oldReferLayerId: \"L1\" newReferLayerId: \"L2\"", true, true, true, "none"},
        {"bgColor", [](ActionRecordersTest& t) { return t.rec->addChangeBgColorAction(2, 7, 9, -1, 0x112233, true); },
         2, "ChangeBgColorAction", "oldColor: -1 newColor: 1122867", true, true, true, "none"},
        {"bgPaper", [paper](ActionRecordersTest& t) { return t.rec->addChangeBgPaperAction(2, 7, 9, nullptr, paper, true); },
         2, "ChangeBgPaperAction", nullptr, true, true, true, "none"},
        {"bgVisible", [](ActionRecordersTest& t) { return t.rec->addChangeBgVisibleAction(2, 7, 9, true, true); },
         2, "ChangeBgVisibleAction", "isVisible: true", true, false, true, "none"},
        {"bgVisibleV2", [](ActionRecordersTest& t) { return t.rec->addChangeBgVisibleActionV2(2, 7, 9, true, true); },
         2, "ChangeBgVisibleActionV2", "isVisible: true", true, true, true, "none"},
        {"canvasSize", [](ActionRecordersTest& t) {
             CanvasSizeChange c{10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 1, 2, true};
             return t.rec->addChangeCanvasSize(c, true); },
         3, "ChangeCanvasSize",
         "oldWidth: 10 oldHeight: 20 newWidth: 30 newHeight: 40 srcStartX: 1 srcStartY: 2 imgWidth: 3 imgHeight: 4 "
         "dstStartX: 5 dstStartY: 6 oldRateType: One_One newRateType: Three_Four image: true", false, true, true, "none"},
        {"initCanvas", [](ActionRecordersTest& t) { return t.rec->addInitCanvasAction(2, true, 0.5f, 7, nullptr); },
         2, "InitCanvasAction", "touguangtaiOn: true touguangtaiOpacity: 0.5 bgColor: 7", false, false, false, "none"},
        {"scale", [](ActionRecordersTest& t) { return t.rec->addScaleAction(1, 2, 3, 4, 5, 6, true); },
         3, "ScaleAction", "transx: 3 transy: 4 scalex: 1 scaley: 2 skewX: 5 skewY: 6", false, false, true, "none"},
        {"addMask", [](ActionRecordersTest& t) { return t.rec->addAddLayerMaskAction("L1", 2, 7, 9, true); },
         2, "AddLayerMaskAction", "srcItemId: \"L1\"", true, true, true, "none"},
        {"deleteMask", [r](ActionRecordersTest& t) { return t.rec->addDeleteLayerMaskAction("L1", true, r, 2, 7, 9, true); },
         2, "DeleteLayerMaskAction", "srcLayerId: \"L1\" maskStopped: true", true, true, true, "1 2 5 6"},
        {"stopMask", [r](ActionRecordersTest& t) { return t.rec->addStopLayerMaskAction("L1", true, r, 2, 7, 9, true); },
         2, "StopLayerMaskAction", "srcLayerId: \"L1\" stopped: true", true, true, true, "1 2 5 6"},
        {"combineMask", [r](ActionRecordersTest& t) { return t.rec->addCombineLayerMaskAction("L1", true, r, 2, 7, 9, true); },
         2, "CombineLayerMaskAction", "srcLayerId: \"L1\" maskStopped: true", true, true, true, "1 2 5 6"},
        {"reverseMask", [r](ActionRecordersTest& t) { return t.rec->addReverseLayerMaskAction("G1", r, 2, 7, 9, true); },
         2, "ReverseLayerMaskAction", "srcItemId: \"G1\"", true, true, true, "1 2 5 6"},
        {"clearMask", [r](ActionRecordersTest& t) { return t.rec->addClearLayerMaskAction("G1", r, 2, 7, 9, true); },
         2, "ClearLayerMaskAction", "srcItemId: \"G1\"", true, true, true, "1 2 5 6"},
        {"clearSelection", [](ActionRecordersTest& t) {
             return t.rec->addClearSelectionArea(2, true, true, OrvRect(10.9f, 20.2f, 99.99f, 50.5f)); },
         2, "ClearSelectionArea", "oldLeft: 10 oldTop: 20 oldRight: 99 oldBottom: 50 doubleUndo: true", false, true, true,
         "10.9 20.2 99.99 50.5"},
        {"reverseSelection", [](ActionRecordersTest& t) {
             return t.rec->addReverseSelectionArea(2, true, OrvRect(1.5f, 2, 3, 4), OrvRect(0, 0, 8.7f, 9),
                                                  *t.l2->layer); },
         2, "ReverseSelectionArea",
         "oldLeft: 1 oldTop: 2 oldRight: 3 oldBottom: 4 newRight: 8 newBottom: 9", false, true, true, "0 0 16 16"},
        {"layerToSelection", [r](ActionRecordersTest& t) { return t.rec->addLayerToSelAreaAction(r, "L2", 2, 7, 9, true); },
         2, "LayerToSelAreaAction", "layerId: \"L2\"", true, true, true, "1 2 5 6"},
        {"paintPot", [r](ActionRecordersTest& t) {
             PaintPotAction fill;
             fill.set_layerid("L1");
             fill.set_x(3.5f);
             fill.set_maxx(12);
             fill.set_newcolor(-16777216);
             fill.set_tolerance(30);
             fill.set_referlayerid("L2");
             fill.set_inlayermask(true);
             return t.rec->addPaintPotAction(2, 7, 9, fill, r, true); },
         2, "PaintPotAction",
         "layerId: \"L1\" x: 3.5 newColor: -16777216 maxX: 12 tolerance: 30 referLayerId: \"L2\" inLayerMask: true",
         true, true, true, "1 2 5 6"},
    };

    int32_t lastNumber = manager->actionNumber.load();
    for (const ContractRow& row : rows) {
        SCOPED_TRACE(row.name);
        manager->setDelayGroupOpen(true);
        DelayGroup* group = manager->topDelayGroup();
        ActionFragment* f = row.call(*this);
        manager->setDelayGroupOpen(false);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(group->size(), 1u);
        const DelayedAction entry = group->front();
        delete group;
        EXPECT_EQ(entry.fragment, f);
        EXPECT_EQ(entry.key, row.key);
        EXPECT_EQ(entry.undoable, row.undoable);
        EXPECT_EQ(entry.countTransfer, row.countTransfer);
        EXPECT_EQ(f->number, lastNumber + 1);
        lastNumber = f->number;
        EXPECT_EQ(rectText(f->rect), row.rect);

        ASSERT_TRUE(f->action);
        const Unpacked u = unpack(*f->action);
        EXPECT_EQ(u.wrapped, row.envelope);
        EXPECT_EQ(u.envelope.userid(), row.envelope ? 7 : 0);
        EXPECT_EQ(u.envelope.key(), row.envelope ? 2 : 0);
        EXPECT_EQ(u.envelope.frameid(), row.envelope ? 9 : 0);
        EXPECT_EQ(u.type, row.type);
        if (row.text) {
            EXPECT_EQ(u.text, row.text);
        }
    }
}

TEST_F(ActionRecordersTest, BackgroundPapersAreCopiedFieldByFieldAndNoPaperStaysEmpty)
{
    auto* paper = static_cast<BackgroundPaper*>(BackgroundPaper::catalogue().at(3));
    const auto r = recordOf<ChangeBgPaperAction>(rec->addChangeBgPaperAction(0, 1, 0, nullptr, paper, false));
    EXPECT_TRUE(r.has_oldpaper());
    EXPECT_EQ(r.oldpaper().ByteSizeLong(), 0u);
    EXPECT_EQ(r.newpaper().index(), paper->index());
    EXPECT_EQ(r.newpaper().alphapercent(), paper->alphaPercent());
    EXPECT_EQ(r.newpaper().lightpercent(), paper->lightPercent());
    EXPECT_EQ(r.newpaper().shadowpercent(), paper->shadowPercent());
    EXPECT_EQ(r.newpaper().depositionpercent(), paper->depositionPercent());
    EXPECT_EQ(r.newpaper().scalepercent(), paper->scalePercent());
    EXPECT_EQ(r.newpaper().papertype(), paper->paperType());

    EXPECT_FALSE(recordOf<InitCanvasAction>(rec->addInitCanvasAction(0, false, 1, 0, nullptr)).has_bgpaper());
    BgPaperData data;
    data.set_index(4);
    data.set_scalepercent(0.25f);
    const auto init = recordOf<InitCanvasAction>(rec->addInitCanvasAction(0, false, 1, 0, &data));
    EXPECT_EQ(init.bgpaper().ShortDebugString(), data.ShortDebugString());
    EXPECT_FALSE(init.bghide());
}

TEST_F(ActionRecordersTest, FirstFormsKeepTheRedoListAndSecondFormsEmptyIt)
{
    // One step to undo, so the redo list has something to lose.
    rec->addFlipAction(0, 1, 0, "L1", false, 0);
    manager->popUndo(0);
    ASSERT_EQ(numbers(manager->keys[0].redo), "1");

    rec->addHideShowAction(0, 1, 0, l1, false);
    rec->addModifyLayerNameAct(0, 1, 0, "L1", "x");
    EXPECT_EQ(numbers(manager->keys[0].redo), "1");
    EXPECT_EQ(numbers(manager->keys[0].notUndoable), "2 3");

    rec->addHideShowActionV2(0, 1, 0, l1, {}, false);
    EXPECT_EQ(numbers(manager->keys[0].redo), "");
    EXPECT_EQ(numbers(manager->keys[0].undo), "4");
    EXPECT_EQ(numbers(manager->keys[0].all), "1 2 3 4");
}

TEST_F(ActionRecordersTest, NumbersStartAtOneAndRiseAcrossKeysAndLists)
{
    EXPECT_EQ(rec->addFlipAction(2, 1, 0, "L1", false, 0)->number, 1);
    EXPECT_EQ(rec->addLiquefyScaleAction(1, 1, 0, 0, 0, 0)->number, 2);
    EXPECT_EQ(rec->addFlipAction(0, 1, 0, "L1", false, 0)->number, 3);
    EXPECT_EQ(rec->addScaleAction(1, 1, 0, 0, 0, 0, false)->number, 4);
    EXPECT_EQ(numbers(manager->keys[2].all), "1");
    EXPECT_EQ(numbers(manager->keys[0].all), "3");
    EXPECT_EQ(numbers(manager->keys[3].notUndoable), "4");
}

TEST_F(ActionRecordersTest, ItemsThatAreGoneAreRefusedOnlyWhereTheRecorderChecks)
{
    h.manager->deleteItem(l2);
    const int32_t before = manager->actionNumber.load();
    EXPECT_EQ(rec->addUnlockLayerOrGroupAction(0, l2, {}, false), nullptr);
    EXPECT_EQ(rec->addFilterAction(0, 1, 0, l2, 1, google::protobuf::Any(), false, OrvRect(0, 0, 1, 1), false, false),
              nullptr);
    EXPECT_EQ(rec->addClearLayerWigglyAction(0, 1, 0, false, {}), nullptr);
    EXPECT_EQ(manager->actionNumber.load(), before);
    EXPECT_EQ(numbers(manager->keys[0].all), "");

    // Locking does not check: the gone node reports an empty id.
    ActionFragment* lock = rec->addLockLayerOrGroupAction(0, l2, false);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(recordOf<LockLayerOrGroupAction>(lock).layerorgroupid(), "");
}

// --- Opacity drags ---

// Steps of a script, separated by spaces:
//   L1:0.5>0.7   set L1's opacity to 0.7 and record with start 0.5 (open)
//   L1:0.5>0.9!  the same, closing the run
//   G1:...       the same for the group
//   u5/f6        later steps use user 5 / frame 6
//   b            an unrelated record of the same key
// The expected text lists key 0's fragments: number, item, opacity<start.
struct OpacityCase {
    const char* name;
    const char* script;
    const char* expected;
};

class OpacityMerge : public ActionRecordersTest, public ::testing::WithParamInterface<OpacityCase> {
protected:
    int32_t user = 1;
    int32_t frame = 0;

    void run(const QString& script)
    {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step == "b") {
                rec->addChangeLayerBlendModelAction(0, user, frame, "L2", 0, 1, false);
            } else if (step[0] == 'u') {
                user = step.mid(1).toInt();
            } else if (step[0] == 'f') {
                frame = step.mid(1).toInt();
            } else {
                const bool close = step.endsWith('!');
                const QStringList parts = QString(step).remove('!').split(QRegularExpression("[:>]"));
                LayerOrGroupItem* item = h.find(parts[0]);
                item->setOpacity(parts[2].toFloat());
                if (item->isGroup())
                    rec->addChangeGroupOpacityAction(0, user, frame, item, parts[1].toFloat(), false, close);
                else
                    rec->addChangeLayerOpacityAction(0, user, frame, item, parts[1].toFloat(), false, close);
            }
        }
    }
    QString dump()
    {
        QStringList out;
        for (const ActionFragment* f : manager->keys[0].all) {
            const Unpacked u = unpack(*f->action);
            QString line = QString::number(f->number) + " ";
            if (u.type == "ChangeLayerOpacityAction") {
                const auto r = recordOf<ChangeLayerOpacityAction>(f);
                line += QString("%1 %2<%3").arg(QString::fromStdString(r.layerid())).arg(r.opacity()).arg(r.srcopacity());
            } else if (u.type == "ChangeGroupOpacityAction") {
                const auto r = recordOf<ChangeGroupOpacityAction>(f);
                line += QString("%1 %2<%3").arg(QString::fromStdString(r.groupid())).arg(r.opacity()).arg(r.srcopacity());
            } else {
                line += "other";
            }
            out << line;
        }
        return out.join(" | ");
    }
};

TEST_P(OpacityMerge, ScriptGivesTheFragments)
{
    run(GetParam().script);
    EXPECT_EQ(dump(), GetParam().expected);
    // Every merged step is one undoable step.
    EXPECT_EQ(manager->keys[0].undo.size(), manager->keys[0].all.size());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OpacityMerge,
    ::testing::Values(
        OpacityCase{"oneDragIsOneStep", "L1:1>0.8 L1:1>0.6 L1:1>0.4 L1:1>0.3!", "1 L1 0.3<1"},
        OpacityCase{"twoDragsFromTheSameStart", "L1:1>0.8 L1:1>0.5! L1:1>0.7 L1:1>0.6!", "1 L1 0.5<1 | 2 L1 0.6<1"},
        OpacityCase{"anotherLayerStartsAStep", "L1:1>0.8 L2:1>0.5 L1:1>0.7", "1 L1 0.8<1 | 2 L2 0.5<1 | 3 L1 0.7<1"},
        OpacityCase{"anotherStartOpacity", "L1:1>0.8 L1:0.8>0.5", "1 L1 0.8<1 | 2 L1 0.5<0.8"},
        OpacityCase{"anotherRecordBetween", "L1:1>0.8 b L1:1>0.5", "1 L1 0.8<1 | 2 other | 3 L1 0.5<1"},
        OpacityCase{"groupAndLayerNeverMerge", "G1:1>0.8 L1:1>0.5 G1:1>0.4", "1 G1 0.8<1 | 2 L1 0.5<1 | 3 G1 0.4<1"},
        OpacityCase{"groupDrag", "G1:1>0.8 G1:1>0.2!", "1 G1 0.2<1"},
        OpacityCase{"zeroStartsMerge", "L1:0>0.3 L1:0>0.6", "1 L1 0.6<0"},
        OpacityCase{"openOneOffsStillMerge", "L1:0.5>0.6 L1:0.5>0.7", "1 L1 0.7<0.5"},
        OpacityCase{"closedOneOffDoesNot", "L1:0.5>0.6! L1:0.5>0.7!", "1 L1 0.6<0.5 | 2 L1 0.7<0.5"},
        OpacityCase{"nearlyEqualStartsMerge", "L1:0.3>0.1 L1:0.3000001>0.2", "1 L1 0.2<0.3"}),
    orv::test::CaseName());

TEST_F(ActionRecordersTest, MergedStepTakesTheLatestEnvelope)
{
    l1->setOpacity(0.8f);
    ActionFragment* first = rec->addChangeLayerOpacityAction(0, 1, 0, l1, 1.0f, true, false);
    l1->setOpacity(0.4f);
    ActionFragment* merged = rec->addChangeLayerOpacityAction(0, 5, 6, l1, 1.0f, false, true);
    EXPECT_EQ(merged, first);
    const Unpacked u = unpack(*merged->action);
    EXPECT_EQ(u.envelope.userid(), 5);
    EXPECT_EQ(u.envelope.frameid(), 6);
    EXPECT_EQ(u.envelope.key(), 0);
    EXPECT_EQ(manager->lastClosedOpacityFragment, merged);
    EXPECT_EQ(manager->actionNumber.load(), 1);
}

TEST_F(ActionRecordersTest, OpacityOfAKeyWithoutListsGetsThem)
{
    ASSERT_EQ(manager->listsOf(8), nullptr);
    ActionFragment* f = rec->addChangeLayerOpacityAction(8, 1, 0, l1, 1.0f, false, false);
    ASSERT_NE(manager->listsOf(8), nullptr);
    EXPECT_EQ(numbers(manager->listsOf(8)->undo), QString::number(f->number));
}

// --- Transforms ---

class DeformationRecorders : public ActionRecordersTest {
protected:
    DeformationArgs args(int type)
    {
        DeformationArgs a;
        a.photoFileName = "p1.png";
        a.md5 = "abc";
        a.type = type;
        a.points = {{1.25, 2.5}, {3.0, 4.75}};
        a.parameters.set_canvasw(16);
        a.parameters.set_reversev(true);
        a.newLayer = true;
        a.newLayerId = "N1";
        a.activeLayerId = "L2";
        a.version = 2;
        a.nearestSampler = true;
        a.rect = OrvRect(0, 0, 8, 8);
        a.ver = 3;
        a.sampleType = 4;
        a.photoToMaskCanvas = true;
        return a;
    }
};

TEST_F(DeformationRecorders, OneTransformStoresTheItemAndItsSource)
{
    l1->setOpacity(0.25f);
    ColorSpaceTransform cs{{1, 2, 3}, {0.5f}, {2.2f, 1}};
    DeformationArgs a = args(1);
    a.colorSpaceTrans = {&cs};
    a.isNewAction = false;
    a.countTransfer = true;
    manager->setDelayGroupOpen(true);
    DelayGroup* group = manager->topDelayGroup();
    ActionFragment* f = rec->addDeformationAction(2, 7, 9, l1, a);
    manager->setDelayGroupOpen(false);
    ASSERT_EQ(group->size(), 1u);
    EXPECT_FALSE(group->front().undoable);
    EXPECT_TRUE(group->front().countTransfer);
    delete group;

    EXPECT_EQ(f->photoFileName, "p1.png");
    EXPECT_EQ(rectText(f->rect), "0 0 8 8");
    const Unpacked u = unpack(*f->action);
    EXPECT_TRUE(u.wrapped);
    EXPECT_EQ(u.type, "DeformationAction");
    EXPECT_EQ(u.text,
              "layerId: \"L1\" imagePath: \"p1.png\" type: 1 layerOpacity: 0.25 md5: \"abc\" version: 2 "
              "newLayer: true newLayerId: \"N1\" points { x: 1.25 y: 2.5 } points { x: 3 y: 4.75 } "
              "deforParams { canvasW: 16 reverseV: true } nearestSampler: true ver: 3 "
              "colorSpaceTrans { connectorTransform: 1 connectorTransform: 2 connectorTransform: 3 "
              "sourceGammaParams: 0.5 destinationGammaParams: 2.2 destinationGammaParams: 1 } "
              "sampleType: BICUBIC_SMOOTH photoToMaskCanvas: true");
}

TEST_F(DeformationRecorders, MovesKeepNoSourceButTheFragmentKeepsThePhoto)
{
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        ActionFragment* f = rec->addDeformationAction(0, 1, 0, l1, args(type));
        const auto r = recordOf<DeformationAction>(f);
        EXPECT_EQ(r.imagepath(), "");
        EXPECT_EQ(r.md5(), "");
        EXPECT_EQ(f->photoFileName, "p1.png");
    }
}

TEST_F(DeformationRecorders, NoOrNullColourSpaceLeavesItUnset)
{
    ColorSpaceTransform cs{{1}, {}, {}};
    for (const std::vector<const ColorSpaceTransform*>& list :
         {std::vector<const ColorSpaceTransform*>{}, std::vector<const ColorSpaceTransform*>{nullptr, &cs}}) {
        DeformationArgs a = args(0);
        a.colorSpaceTrans = list;
        EXPECT_FALSE(recordOf<DeformationAction>(rec->addDeformationAction(0, 1, 0, l1, a)).has_colorspacetrans());
    }
}

TEST_F(DeformationRecorders, GoneItemLeavesTheRecordEmptyButStillFilesIt)
{
    h.manager->deleteItem(l2);
    ActionFragment* f = rec->addDeformationAction(0, 1, 0, l2, args(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(recordOf<DeformationAction>(f).ShortDebugString(), "imagePath: \"p1.png\" md5: \"abc\" ver: 3");
    EXPECT_EQ(numbers(manager->keys[0].undo), QString::number(f->number));
}

TEST_F(DeformationRecorders, OneOfSeveralIsAPlainUndoableTransform)
{
    ColorSpaceTransform cs{{1}, {}, {}};
    DeformationArgs a = args(2);
    a.colorSpaceTrans = {&cs};
    a.isNewAction = false;
    ActionFragment* f = rec->addDeformationMultiLayersAction(0, 1, 0, {l1}, a);
    EXPECT_EQ(unpack(*f->action).type, "DeformationAction");
    const auto r = recordOf<DeformationAction>(f);
    EXPECT_EQ(r.ver(), 3);
    EXPECT_FALSE(r.has_colorspacetrans());
    EXPECT_EQ(numbers(manager->keys[0].undo), QString::number(f->number));
}

TEST_F(DeformationRecorders, SeveralItemsGiveOneEntryEach)
{
    ActionFragment* f = rec->addDeformationMultiLayersAction(0, 1, 0, {l1, g1}, args(0));
    EXPECT_EQ(f->photoFileName, "p1.png");
    const auto r = recordOf<DeformationMultiLayersAction>(f);
    EXPECT_EQ(r.ver(), 3);
    EXPECT_EQ(r.activelayerid(), "L2");
    ASSERT_EQ(r.layers_size(), 2);
    EXPECT_EQ(r.layers(0).layerid(), "L1");
    EXPECT_EQ(r.layers(1).layerid(), "G1");
    for (const DeformationAction& layer : r.layers()) {
        EXPECT_EQ(layer.ver(), 0);
        EXPECT_EQ(layer.imagepath(), "p1.png");
        EXPECT_EQ(layer.points_size(), 2);
        EXPECT_FALSE(layer.has_colorspacetrans());
    }
    EXPECT_EQ(numbers(manager->keys[0].undo), QString::number(f->number));
}

TEST_F(DeformationRecorders, SelectionTransformsAskForTheRedoOfTheNextStep)
{
    DeformationArgs a = args(0);
    a.copy = true;
    const auto one = recordOf<LayerSelectionDeformation>(rec->addMultiLayersSelectionDeformation(0, 1, 0, {l1}, a));
    EXPECT_TRUE(one.copy());
    EXPECT_TRUE(one.doubleredo());
    EXPECT_EQ(one.ver(), 3);
    EXPECT_EQ(one.moveparams().layerid(), "L1");
    EXPECT_EQ(one.moveparams().ver(), 3);
    EXPECT_EQ(one.moveparams().imagepath(), "");
    EXPECT_EQ(one.allactions_size(), 0);

    ActionFragment* f = rec->addMultiLayersSelectionDeformation(0, 1, 0, {l1, l2}, a);
    EXPECT_EQ(rectText(f->rect), "0 0 8 8");
    const auto many = recordOf<MultiLayersSelectionDeformation>(f);
    EXPECT_TRUE(many.doubleredo());
    EXPECT_EQ(many.activelayerid(), "L2");
    ASSERT_EQ(many.moveparams_size(), 2);
    EXPECT_EQ(many.moveparams(1).layerid(), "L2");
    EXPECT_EQ(many.moveparams(1).ver(), 3);
}

// --- Tool runs ---

// A fragment whose record tells its number apart: a ScaleAction with scalex n.
ActionFragment* numbered(int32_t n)
{
    ScaleAction s;
    s.set_scalex(float(n));
    return new ActionFragment(nullptr, n, packActionToAny(s, false, {}));
}

QString runOrder(const google::protobuf::RepeatedPtrField<google::protobuf::Any>& actions)
{
    QStringList out;
    for (const google::protobuf::Any& a : actions) {
        ScaleAction s;
        out << (a.UnpackTo(&s) ? QString::number(s.scalex()) : QString("?"));
    }
    return out.join(' ');
}

struct RunCase {
    const char* name;
    std::vector<int32_t> steps;
    std::vector<int32_t> records;
    const char* expected;
};

class ToolRunOrder : public ActionRecordersTest, public ::testing::WithParamInterface<RunCase> {
protected:
    void fill(std::vector<ActionFragment*>& steps, std::vector<ActionFragment*>& records)
    {
        for (int32_t n : GetParam().steps)
            steps.push_back(numbered(n));
        for (int32_t n : GetParam().records)
            records.push_back(numbered(n));
    }
};

TEST_P(ToolRunOrder, LiquifyRunMergesByNumber)
{
    fill(manager->liquefyUndo, manager->liquefyRecords);
    ActionFragment* f = rec->addLiquefyActionOfRun(0, 4, 0.5f, 1, 0, "L1", {"L1", "G1"}, OrvRect(0, 0, 4, 4), false);
    const auto r = recordOf<LiquefyAction>(f);
    EXPECT_EQ(runOrder(r.allactions()), GetParam().expected);
    EXPECT_EQ(r.layerid(), "L1");
    EXPECT_EQ(r.layerids_size(), 2);
    EXPECT_EQ(r.ver(), 4);
    EXPECT_EQ(r.sharping(), 0.5f);
    EXPECT_EQ(rectText(f->rect), "0 0 4 4");
    // The run's lists are the manager's; recording leaves them alone.
    EXPECT_EQ(manager->liquefyUndo.size(), GetParam().steps.size());
    EXPECT_EQ(manager->liquefyRecords.size(), GetParam().records.size());
    EXPECT_EQ(numbers(manager->keys[0].undo), QString::number(f->number));
}

TEST_P(ToolRunOrder, BrushedFilterMergesByNumber)
{
    fill(manager->filterDrawUndo, manager->filterDrawRecords);
    const auto r = recordOf<FilterAction>(
        rec->addFilterAction(0, 1, 0, l1, 1, google::protobuf::Any(), true, OrvRect(0, 0, 4, 4), false, false));
    EXPECT_EQ(runOrder(r.allactions()), GetParam().expected);
    EXPECT_TRUE(r.penmode());
}

INSTANTIATE_TEST_SUITE_P(Runs, ToolRunOrder,
                         ::testing::Values(RunCase{"interleaved", {5, 7, 8}, {6}, "5 6 7 8"},
                                           RunCase{"recordsFirst", {9}, {2, 3}, "2 3 9"},
                                           RunCase{"stepsOnly", {1, 2}, {}, "1 2"},
                                           RunCase{"recordsOnly", {}, {4}, "4"},
                                           RunCase{"empty", {}, {}, ""}),
                         orv::test::CaseName());

TEST_F(ActionRecordersTest, LiquifyStepsGoOnTheToolLists)
{
    manager->liquefyRedo.push_back(numbered(40));
    int changes = 0;
    manager->onLiquefyChanged = [&changes] { ++changes; };
    ActionFragment* recreate = rec->addLiquefyRecreate(0.75f, 2, 7, 9, "L1", OrvRect(0, 0, 2, 2));
    ActionFragment* scale = rec->addLiquefyScaleAction(1, 2, 3, 4, 5, 6);
    ActionFragment* reset = rec->addLiquefyReset(2, 7, 9, "L1", OrvRect(0, 0, 3, 3));
    EXPECT_EQ(numbers(manager->liquefyUndo), "1 3");
    EXPECT_EQ(numbers(manager->liquefyRecords), "2");
    EXPECT_TRUE(manager->liquefyRedo.empty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(numbers(manager->keys[2].all), "");

    EXPECT_EQ(unpack(*recreate->action).text, "layerId: \"L1\" percent: 0.75");
    EXPECT_EQ(unpack(*recreate->action).envelope.key(), 2);
    EXPECT_EQ(rectText(recreate->rect), "0 0 2 2");
    EXPECT_FALSE(unpack(*scale->action).wrapped);
    EXPECT_EQ(unpack(*scale->action).text, "transx: 3 transy: 4 scalex: 1 scaley: 2 skewX: 5 skewY: 6");
    EXPECT_EQ(unpack(*reset->action).type, "LiquefyReset");
    EXPECT_EQ(rectText(reset->rect), "0 0 3 3");
}

TEST_F(ActionRecordersTest, FilterOutsidePenModeCarriesNoStrokes)
{
    manager->filterDrawUndo.push_back(numbered(1));
    FilterAction::GaussianBlurParams blur;
    blur.set_blursize(3);
    google::protobuf::Any params;
    params.PackFrom(blur);
    ActionFragment* f = rec->addFilterAction(2, 7, 9, g1, 1, params, false, OrvRect(0, 0, 4, 4), true, true);
    const auto r = recordOf<FilterAction>(f);
    EXPECT_EQ(r.allactions_size(), 0);
    EXPECT_EQ(r.layerid(), "G1");
    EXPECT_EQ(r.type(), FilterAction::GAUSSIAN_BLUR);
    EXPECT_TRUE(r.inlayermask());
    FilterAction::GaussianBlurParams back;
    ASSERT_TRUE(r.params().UnpackTo(&back));
    EXPECT_EQ(back.blursize(), 3);
}

struct GradientCase {
    const char* name;
    int kind;
    int maskType;
    bool withPot;
    const char* fillType;
    bool hasPot;
};

class GradientRecorder : public ActionRecordersTest, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(GradientRecorder, KindAndMaskTypeDecideTheRecord)
{
    const GradientCase& c = GetParam();
    GradientFill::CtrlPtInfo a;
    a.set_isendpt(true);
    a.set_posx(1);
    a.set_color(-1);
    GradientFill::CtrlPtInfo b;
    b.set_percent(0.5f);
    PaintPotAction pot;
    pot.set_layerid("L1");
    pot.set_tolerance(9);
    manager->setDelayGroupOpen(true);
    DelayGroup* group = manager->topDelayGroup();
    ActionFragment* f = rec->addGradientFill(0, 1, 0, "L1", OrvRect(0, 0, 4, 4), c.kind, c.maskType, 0.5f, {a, b},
                                             c.withPot ? &pot : nullptr, true);
    manager->setDelayGroupOpen(false);
    EXPECT_FALSE(group->front().countTransfer);
    delete group;
    const auto r = recordOf<GradientFill>(f);
    EXPECT_EQ(GradientFill::FillType_Name(r.filltype()), c.fillType);
    EXPECT_EQ(r.has_pot(), c.hasPot);
    EXPECT_EQ(r.masktype(), c.maskType);
    ASSERT_EQ(r.ctrlpts_size(), 2);
    EXPECT_EQ(r.ctrlpts(0).ShortDebugString(), a.ShortDebugString());
    EXPECT_EQ(r.ctrlpts(1).percent(), 0.5f);
    EXPECT_TRUE(r.inlayermask());
}

INSTANTIATE_TEST_SUITE_P(Kinds, GradientRecorder,
                         ::testing::Values(GradientCase{"linear", 1, 2, true, "Linear", true},
                                           GradientCase{"radial0", 0, 2, true, "Radial", true},
                                           GradientCase{"radial2", 2, 0, true, "Radial", false},
                                           GradientCase{"maskType1", 1, 1, true, "Linear", false},
                                           GradientCase{"noArea", 1, 3, false, "Linear", false}),
                         orv::test::CaseName());

} // namespace
