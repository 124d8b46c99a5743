#include "tree_edit_fixture.h"

#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

namespace orv::test {
namespace {

using View = OrvGLView;
using T = TreeEditTest;

LayerOrGroupItem* find(View& v, const char* id)
{
    return v.context->layerManager->getItemById(0, QString::fromLatin1(id), false);
}

// Paints a seeded pattern into the rect of the canvas, as a tool would.
bool paint(OrvCanvas* canvas, const OrvRect& rect, int seed)
{
    if (!canvas)
        return false;
    QByteArray bytes(canvas->getDataSize(&rect), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + seed * 13) % 251);
    if (!canvas->setRectData(bytes.constData(), bytes.size(), &rect))
        return false;
    OrvRect content = canvas->contentRect;
    content.unite(rect);
    canvas->setContentRect(content, true);
    return true;
}

// A liquify run over the items, recorded as the liquify tool files it on
// the key's history, then its result painted into every plane.
bool liquify(View& v, const char* activeId, const QStringList& ids, const OrvRect& rect)
{
    ActionRecorders* r = v.recorders();
    if (!r)
        return false;
    ActionRecorders::Items items;
    for (const QString& id : ids)
        items.push_back(v.context->layerManager->getItemById(0, id, false));
    ActionFragment* step =
        r->addLiquefyActionOfRun(0, 5, 0.0f, 7, 0, QString::fromLatin1(activeId), ids, rect, false);
    if (!step || !r->savePreEditPlanes(step, items, rect))
        return false;
    int seed = 1;
    for (LayerOrGroupItem* item : items) {
        if (item->isGroup()) {
            if (!paint(item->getGroupMaskCanvas(), rect, seed++))
                return false;
            continue;
        }
        if (!paint(item->layer->getCanvas(false), rect, seed++))
            return false;
        if (item->layerHasMask() && !paint(item->layer->getCanvas(true), rect, seed++))
            return false;
    }
    return true;
}

} // namespace

std::vector<TreeEditCase> attributeEditCases()
{
    std::vector<TreeEditCase> cases;
    // Many drag steps and the drag's end: one undo step back to 1.0.
    cases.push_back({"opacity_drag_of_layer", nullptr, [](T&, View& v) {
                         LayerOrGroupItem* l2 = find(v, "l2");
                         for (float o : {0.9f, 0.7f, 0.4f})
                             v.changeLayerOpacity(0, 7, l2, o, 1.0f, true, 0, true, false, false);
                         v.recordOpacityChange(0, 7, 0, l2, 1.0f, true);
                         return l2->getLayerInfo().opacity() == 0.4f;
                     }});
    cases.push_back({"opacity_of_group", nullptr, [](T&, View& v) {
                         LayerOrGroupItem* g1 = find(v, "g1");
                         v.changeLayerOpacity(0, 7, g1, 0.25f, 1.0f, true, 0, false, false, false);
                         v.recordOpacityChange(0, 7, 0, g1, 1.0f, false);
                         return true;
                     }});
    cases.push_back({"blend_mode", nullptr, [](T&, View& v) {
                         v.changeLayerBlendModel(0, 7, 0, find(v, "l3"), LayerInfo::MULTIPLY, LayerInfo::NORMAL, true,
                                                 false);
                         return true;
                     }});
    cases.push_back({"hide_layer", nullptr, [](T&, View& v) {
                         v.layerOrGroupHideShow(0, 7, find(v, "l2"), true, true, 0, false, true);
                         return true;
                     }});
    cases.push_back({"hide_group", nullptr, [](T&, View& v) {
                         v.layerOrGroupHideShow(0, 7, find(v, "g1"), true, true, 0, false, true);
                         return true;
                     }});
    // Showing a layer in a hidden group shows the group too; undo hides both.
    cases.push_back({"show_layer_in_hidden_group",
                     [](T&, View& v) {
                         find(v, "g1")->setVisible(false);
                         find(v, "l3")->setVisible(false);
                     },
                     [](T&, View& v) {
                         v.layerOrGroupHideShow(0, 7, find(v, "l3"), false, true, 0, false, true);
                         return find(v, "g1")->getLayerInfo().visible();
                     }});
    cases.push_back({"lock_layer", nullptr, [](T&, View& v) {
                         v.lockLayerOrGroupItem(0, 7, 0, find(v, "l4"), true, true);
                         return true;
                     }});
    // Unlocking a layer in a locked group unlocks the group; undo locks both.
    cases.push_back({"unlock_layer_in_locked_group",
                     [](T&, View& v) {
                         find(v, "g1")->setLock(true);
                         find(v, "l2")->setLock(true);
                     },
                     [](T&, View& v) {
                         v.lockLayerOrGroupItem(0, 7, 0, find(v, "l2"), false, true);
                         return !find(v, "g1")->getLayerInfo().islock();
                     }});
    cases.push_back({"alpha_lock", nullptr, [](T&, View& v) {
                         v.lockLayerAlpha(0, 7, 0, find(v, "l1")->layer, true, true, false, true);
                         return true;
                     }});
    cases.push_back({"rename_layer", nullptr, [](T&, View& v) {
                         v.renameLayer(0, 7, QStringLiteral("l2"), QStringLiteral("草稿"), true, true);
                         return true;
                     }});
    cases.push_back({"rename_named_layer", [](T&, View& v) { find(v, "l4")->setName(QStringLiteral("天空")); },
                     [](T&, View& v) {
                         v.renameLayer(0, 7, QStringLiteral("l4"), QStringLiteral("云"), true, true);
                         return true;
                     }});
    cases.push_back({"rename_group", nullptr, [](T&, View& v) {
                         v.renameGroup(0, 7, find(v, "g1"), QStringLiteral("人物"), true, true);
                         return true;
                     }});
    // The user clears the current layer.
    cases.push_back({"clear_layer",
                     [](T&, View& v) { v.context->layerManager->setActiveItem(0, find(v, "l3")); },
                     [](T&, View& v) {
                         v.clearLayer(0, 7, 0, find(v, "l3")->layer, true, false, true);
                         return true;
                     }});
    // A jitter draft clears every layer; undo restores each from its own file.
    cases.push_back({"clear_every_layer_of_jitter_canvas", nullptr, [](T&, View& v) {
                         v.clearLayerContent(0, 7, 0, true, false);
                         return true;
                     }});
    // An empty layer keeps no data file and stays empty through undo.
    cases.push_back({"clear_jitter_canvas_with_an_empty_layer",
                     [](T&, View& v) { find(v, "l2")->layer->getCanvas(false)->clear(); },
                     [](T&, View& v) {
                         v.clearLayerContent(0, 7, 0, true, false);
                         return true;
                     }});
    cases.push_back({"liquify_layer", nullptr, [](T&, View& v) {
                         return liquify(v, "l4", {QStringLiteral("l4")}, OrvRect(6, 8, 26, 20));
                     }});
    // Planes in record order: l2 pixels, l2 mask, then g1's mask.
    cases.push_back({"liquify_layer_and_group_with_masks",
                     [](T&, View& v) {
                         LayerOrGroupItem* l2 = find(v, "l2");
                         LayerOrGroupItem* g1 = find(v, "g1");
                         ASSERT_TRUE(l2->layer->createMask());
                         ASSERT_TRUE(g1->group->createMask(v.context, 32, 24));
                         ASSERT_TRUE(paint(l2->layer->getCanvas(true), OrvRect(0, 0, 16, 12), 9));
                         ASSERT_TRUE(paint(g1->getGroupMaskCanvas(), OrvRect(10, 6, 30, 24), 11));
                         v.context->layerManager->setActiveItem(0, l2);
                     },
                     [](T&, View& v) {
                         return liquify(v, "l2", {QStringLiteral("l2"), QStringLiteral("g1")}, OrvRect(4, 4, 24, 18));
                     }});
    return cases;
}

} // namespace orv::test
