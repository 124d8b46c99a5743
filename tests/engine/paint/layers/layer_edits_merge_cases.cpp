#include "tree_edit_fixture.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

namespace orv::test {
namespace {

LayerOrGroupItem* at(TreeEditTest& t, const char* id) { return t.caseItem(QString::fromLatin1(id)); }

void activate(TreeEditTest& t, OrvGLView& v, const char* id)
{
    v.context->layerManager->setActiveItem(0, at(t, id));
}

// A mask hiding part of the layer by value over rect.
void maskLayer(LayerOrGroupItem* item, const OrvRect& rect, uint8_t value)
{
    Layer* layer = item->layer;
    if (!layer->hasMask())
        layer->createMask();
    QByteArray bytes(int((rect.right - rect.left) * (rect.bottom - rect.top)), char(value));
    layer->maskCanvas->setRectData(bytes.constData(), bytes.size(), &rect);
    layer->unionContentRect(rect, true);
}

bool mergeDown(TreeEditTest& t, OrvGLView& v, const char* id)
{
    return v.mergeLayerDown(0, 0, 0, nullptr, false, at(t, id)->layer, nullptr, 49, false, true, false, true, 1);
}

QList<LayerOrGroupItem*> items(TreeEditTest& t, std::initializer_list<const char*> ids)
{
    QList<LayerOrGroupItem*> out;
    for (const char* id : ids)
        out.append(at(t, id));
    return out;
}

} // namespace

std::vector<TreeEditCase> mergeEditCases()
{
    return {
        {"MergeDown", [](TreeEditTest& t, OrvGLView& v) { activate(t, v, "l3"); },
         [](TreeEditTest& t, OrvGLView& v) { return mergeDown(t, v, "l3"); }},
        {"MergeDownOntoALayerWithAMask",
         [](TreeEditTest& t, OrvGLView& v) {
             t.enableComposition();
             maskLayer(at(t, "l2"), OrvRect(4, 4, 12, 12), 0x30);
             maskLayer(at(t, "l3"), OrvRect(12, 8, 20, 16), 0x00);
             at(t, "l3")->setOpacity(0.6f);
             activate(t, v, "l3");
         },
         [](TreeEditTest& t, OrvGLView& v) { return mergeDown(t, v, "l3"); }},
        {"MergeDownOntoAMaskSwitchedOff",
         [](TreeEditTest& t, OrvGLView& v) {
             maskLayer(at(t, "l2"), OrvRect(4, 4, 12, 12), 0x30);
             at(t, "l2")->layer->setMaskStopped(true);
             activate(t, v, "l3");
         },
         [](TreeEditTest& t, OrvGLView& v) { return mergeDown(t, v, "l3"); }},
        {"MergeDownAClippedLayer",
         [](TreeEditTest& t, OrvGLView& v) {
             LayerOrGroupItem* l2 = at(t, "l2");
             LayerOrGroupItem* l3 = at(t, "l3");
             l2->setClipMaskType(LayerInfo::MASK_BOTTOM);
             l2->setClipMaskGroupId(1);
             l2->setOpacity(0.5f);
             l3->setClipMaskType(LayerInfo::MASK_TOP);
             l3->setClipMaskGroupId(1);
             activate(t, v, "l3");
         },
         [](TreeEditTest& t, OrvGLView& v) { return mergeDown(t, v, "l3"); }},
        {"MergeSelectedItems",
         [](TreeEditTest& t, OrvGLView& v) {
             t.enableComposition();
             activate(t, v, "l4");
         },
         [](TreeEditTest& t, OrvGLView& v) {
             return v.mergeItemsV2(0, 0, 0, items(t, {"l1", "g1", "l4"}), true, false, true, 3);
         }},
        {"MergeItemsAroundAnUnselectedSibling",
         [](TreeEditTest& t, OrvGLView& v) {
             t.enableComposition();
             NewLayerParams p;
             p.parent = at(t, "g1");
             p.index = 1;
             p.id = QStringLiteral("l5");
             v.context->layerManager->createLayer(p);
             activate(t, v, "l3");
         },
         [](TreeEditTest& t, OrvGLView& v) {
             return v.mergeItemsV2(0, 0, 0, items(t, {"l2", "l3"}), true, false, true, 3);
         }},
        {"MergeAGroup",
         [](TreeEditTest& t, OrvGLView& v) {
             t.enableComposition();
             at(t, "g1")->setBlendMode(LayerInfo::MULTIPLY);
             at(t, "g1")->setOpacity(0.5f);
             activate(t, v, "g1");
         },
         [](TreeEditTest& t, OrvGLView& v) {
             return v.mergeItemsV2(0, 0, 0, items(t, {"g1"}), true, false, true, 3);
         }},
        {"MergeSelectedItemsFirstComposition",
         [](TreeEditTest& t, OrvGLView& v) {
             t.enableComposition();
             activate(t, v, "l3");
         },
         [](TreeEditTest& t, OrvGLView& v) {
             return v.mergeItemsV2(0, 0, 0, items(t, {"l2", "l3", "l4"}), true, false, true, 1);
         }},
        {"MergeItemsFirstVersion",
         [](TreeEditTest& t, OrvGLView& v) {
             t.enableComposition();
             activate(t, v, "l4");
         },
         [](TreeEditTest& t, OrvGLView& v) {
             return v.mergeItems(0, 0, 0, items(t, {"l2", "l3", "l4"}), true, false, true, 0);
         }},
        {"StampVisibleToNewLayer",
         [](TreeEditTest& t, OrvGLView&) { t.enableComposition(); },
         [](TreeEditTest&, OrvGLView& v) {
             QString source;
             v.mergeAllToNewLayer(0, 0, 0, QStringLiteral("stamp"), source, true, false, true, 2);
             return source == QStringLiteral("l4");
         }},
        {"FlipCanvas", [](TreeEditTest& t, OrvGLView&) { t.enableComposition(); },
         [](TreeEditTest&, OrvGLView& v) {
             v.flipCanvas(0, 0, 0, true, QString(), false, 0, true);
             return true;
         }},
        {"FlipOneLayer", [](TreeEditTest& t, OrvGLView&) { t.enableComposition(); },
         [](TreeEditTest&, OrvGLView& v) {
             v.flipCanvas(0, 0, 0, true, QStringLiteral("l4"), false, 1, true);
             return true;
         }},
    };
}

} // namespace orv::test
