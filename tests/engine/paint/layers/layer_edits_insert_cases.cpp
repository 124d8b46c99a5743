// New layers, new groups and clipping changes as do, undo, redo triples.
#include "tree_edit_fixture.h"

#include "DrawModel.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "PaintContext.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

void setClip(LayerOrGroupItem* item, int type, int groupId)
{
    item->setClipMaskType(type);
    item->setClipMaskGroupId(groupId);
}

// An empty layer under parent at index; render thread.
LayerOrGroupItem* extraLayer(OrvGLView& v, const char* id, LayerOrGroupItem* parent, int index)
{
    NewLayerParams p;
    p.id = QString::fromLatin1(id);
    p.parent = parent;
    p.index = index;
    return v.context->layerManager->createLayer(p);
}

// g1 { l2 base, l3 middle, l5 top } of clipping group 1, l3 active.
void clippedStackInG1(TreeEditTest& t, OrvGLView& v)
{
    LayerOrGroupItem* l5 = extraLayer(v, "l5", t.caseItem("g1"), 2);
    ASSERT_NE(l5, nullptr);
    setClip(t.caseItem("l2"), LayerInfo::MASK_BOTTOM, 1);
    setClip(t.caseItem("l3"), LayerInfo::MASK_MIDDLE, 1);
    setClip(l5, LayerInfo::MASK_TOP, 1);
    v.context->layerManager->setActiveItem(0, t.caseItem("l3"));
}

} // namespace

std::vector<TreeEditCase> insertEditCases()
{
    return {
        {"addLayer", nullptr,
         [](TreeEditTest&, OrvGLView& v) { return v.addLayer(0, 1, 0, "", false, 1, false, true) != nullptr; }},
        {"addGroup", nullptr,
         [](TreeEditTest&, OrvGLView& v) { return v.addGroup(0, 1, 0, "", false, false, false) != nullptr; }},
        {"addGroupIntoGroup",
         [](TreeEditTest& t, OrvGLView& v) { v.context->layerManager->setActiveItem(0, t.caseItem("l2")); },
         [](TreeEditTest&, OrvGLView& v) { return v.addGroup(0, 1, 0, "", false, false, false) != nullptr; }},
        {"insertAboveClippedLayer", clippedStackInG1,
         [](TreeEditTest&, OrvGLView& v) { return v.addLayer(0, 1, 0, "", false, 1, false, true) != nullptr; }},
        {"insertGroupIntoClipStack", clippedStackInG1,
         [](TreeEditTest&, OrvGLView& v) { return v.addGroup(0, 1, 0, "", false, false, false) != nullptr; }},
        {"insertOldGroupCuttingClipStack", clippedStackInG1,
         [](TreeEditTest& t, OrvGLView& v) {
             return v.insertGroupByIds(0, 1, 0, "old", t.caseItem("g1"), "l3", true, true, false, 0, false) != nullptr;
         }},
        {"clipOn", nullptr,
         [](TreeEditTest& t, OrvGLView& v) {
             return v.layerClipMask(0, 1, 0, nullptr, nullptr, false, t.caseItem("l3"), true, true, false, 1);
         }},
        {"clipOntoGroup", nullptr,
         [](TreeEditTest& t, OrvGLView& v) {
             return v.layerClipMask(0, 1, 0, nullptr, nullptr, false, t.caseItem("l4"), true, true, false, 1);
         }},
        {"clipOff", clippedStackInG1,
         [](TreeEditTest& t, OrvGLView& v) {
             return v.layerClipMask(0, 1, 0, nullptr, nullptr, false, t.caseItem("l3"), false, true, false, 1);
         }},
        {"clipBaseOntoTop",
         [](TreeEditTest& t, OrvGLView& v) {
             LayerOrGroupItem* g1 = t.caseItem("g1");
             ASSERT_NE(extraLayer(v, "l5", g1, 2), nullptr);
             ASSERT_NE(extraLayer(v, "l6", g1, 3), nullptr);
             setClip(t.caseItem("l2"), LayerInfo::MASK_BOTTOM, 1);
             setClip(t.caseItem("l3"), LayerInfo::MASK_TOP, 1);
             setClip(t.caseItem("l5"), LayerInfo::MASK_BOTTOM, 2);
             setClip(t.caseItem("l6"), LayerInfo::MASK_TOP, 2);
         },
         [](TreeEditTest& t, OrvGLView& v) {
             return v.layerClipMask(0, 1, 0, nullptr, nullptr, false, t.caseItem("l5"), true, true, false, 1);
         }},
    };
}

} // namespace orv::test
