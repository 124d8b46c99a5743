#include "tree_edit_fixture.h"

#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "LayerManager.h"
#include "PaintContext.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

void clip(LayerOrGroupItem* item, int type, int group)
{
    item->setClipMaskType(type);
    item->setClipMaskGroupId(group);
}

// l2 is the base of a stack inside g1 and l3 is clipped onto it.
void stackInGroup(TreeEditTest& t, OrvGLView&)
{
    clip(t.caseItem("l2"), LayerInfo::MASK_BOTTOM, 1);
    clip(t.caseItem("l3"), LayerInfo::MASK_TOP, 1);
}

bool move(TreeEditTest& t, OrvGLView& v, const QStringList& ids, const QString& target, int index)
{
    QList<LayerOrGroupItem*> items;
    for (const QString& id : ids)
        items.append(t.caseItem(id));
    v.moveItems(0, 0, 0, items, target.isEmpty() ? nullptr : t.caseItem(target), index, true, false, true, true,
                nullptr, 1, false);
    return true;
}

bool group(TreeEditTest& t, OrvGLView& v, const QStringList& ids)
{
    QList<LayerOrGroupItem*> items;
    for (const QString& id : ids)
        items.append(t.caseItem(id));
    return v.moveItemsToNewGroup(0, 0, 0, QString(), items, true, false, 1);
}

bool release(TreeEditTest& t, OrvGLView& v, const QString& id)
{
    return v.releaseGroup(0, 0, 0, t.caseItem(id), true, false, true, 1, false);
}

} // namespace

std::vector<TreeEditCase> moveEditCases()
{
    return {
        {"move_layer_into_group", {}, [](TreeEditTest& t, OrvGLView& v) { return move(t, v, {"l4"}, "g1", 1); }},
        {"move_group_to_root_top", {}, [](TreeEditTest& t, OrvGLView& v) { return move(t, v, {"g1"}, {}, 3); }},
        {"move_clipped_layer_out_of_stack", stackInGroup,
         [](TreeEditTest& t, OrvGLView& v) { return move(t, v, {"l3"}, {}, 0); }},
        {"move_layer_above_stack_base", stackInGroup,
         [](TreeEditTest& t, OrvGLView& v) { return move(t, v, {"l1"}, "g1", 1); }},
        {"move_layers_of_two_parents", {},
         [](TreeEditTest& t, OrvGLView& v) { return move(t, v, {"l3", "l1"}, {}, 3); }},
        {"group_two_layers", {}, [](TreeEditTest& t, OrvGLView& v) { return group(t, v, {"l1", "l4"}); }},
        {"group_items_of_different_parents", {},
         [](TreeEditTest& t, OrvGLView& v) { return group(t, v, {"l2", "l4"}); }},
        {"group_clipped_layer",
         [](TreeEditTest& t, OrvGLView& v) {
             stackInGroup(t, v);
             v.context->layerManager->setActiveItem(0, t.caseItem("l3"));
         },
         [](TreeEditTest& t, OrvGLView& v) { return group(t, v, {"l3"}); }},
        {"group_middle_of_stack",
         [](TreeEditTest& t, OrvGLView& v) {
             NewLayerParams p;
             p.parent = t.caseItem("g1");
             p.index = 2;
             p.id = QStringLiteral("l5");
             ASSERT_NE(v.context->layerManager->createLayer(p), nullptr);
             clip(t.caseItem("l2"), LayerInfo::MASK_BOTTOM, 1);
             clip(t.caseItem("l3"), LayerInfo::MASK_MIDDLE, 1);
             clip(t.caseItem("l5"), LayerInfo::MASK_TOP, 1);
             v.context->layerManager->setActiveItem(0, t.caseItem("l3"));
         },
         [](TreeEditTest& t, OrvGLView& v) { return group(t, v, {"l3"}); }},
        {"release_group", {}, [](TreeEditTest& t, OrvGLView& v) { return release(t, v, "g1"); }},
        {"release_group_with_mask",
         [](TreeEditTest& t, OrvGLView& v) {
             LayerOrGroupItem* g = t.caseItem("g1");
             ASSERT_TRUE(g->group->createMask(v.context, 32, 24));
             const OrvRect hidden(4, 4, 20, 12);
             g->group->maskCanvas->clear(&hidden);
             g->group->maskCanvas->setContentRect(OrvRect(0, 0, 32, 24), false);
         },
         [](TreeEditTest& t, OrvGLView& v) { return release(t, v, "g1"); }},
        {"release_group_that_is_a_stack_base",
         [](TreeEditTest& t, OrvGLView&) {
             clip(t.caseItem("g1"), LayerInfo::MASK_BOTTOM, 1);
             clip(t.caseItem("l4"), LayerInfo::MASK_TOP, 1);
         },
         [](TreeEditTest& t, OrvGLView& v) { return release(t, v, "g1"); }},
        {"reorder_by_index", {},
         [](TreeEditTest&, OrvGLView& v) {
             ReorderLayerAction r;
             r.set_srclayerindex(0);
             r.set_dstlayerindex(2);
             r.set_ver(1);
             ClipMaskAction_ClipMaskLayerInfo* base = r.add_clipmasklayerinfos();
             base->set_layerid("l4");
             base->set_newgroupid(3);
             base->set_newtype(LayerInfo::MASK_BOTTOM);
             ClipMaskAction_ClipMaskLayerInfo* top = r.add_clipmasklayerinfos();
             top->set_layerid("l1");
             top->set_newgroupid(3);
             top->set_newtype(LayerInfo::MASK_TOP);
             const auto packed = orv::action::packActionToAny(r, true, {0, 0, 0});
             v.reorderLayer(0, 0, 0, packed.get(), &r, false, 0, 2, true, true, false, 1);
             return true;
         }},
    };
}

} // namespace orv::test
