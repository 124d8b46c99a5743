#include "layer_copy_delete_support.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

LayerOrGroupItem* liveAt(OrvGLView& v, const char* id) { return findOnKey0(v, QString::fromLatin1(id)); }

void activate(OrvGLView& v, const char* id) { v.context->layerManager->setActiveItem(0, liveAt(v, id)); }

bool deleteOne(OrvGLView& v, const char* id)
{
    v.deleteLayer(0, 0, 0, nullptr, false, false, liveAt(v, id), true, true, false, true, 1);
    return liveAt(v, id) == nullptr;
}

} // namespace

std::vector<TreeEditCase> copyDeleteEditCases()
{
    std::vector<TreeEditCase> cases;
    cases.push_back({"CopyLayer", nullptr, [](TreeEditTest&, OrvGLView& v) {
                         return v.copyLayer(0, 0, 0, QString(), liveAt(v, "l4"), true, true, 49, false) !=
                                nullptr;
                     }});
    cases.push_back({"CopyLayerWithMask",
                     [](TreeEditTest&, OrvGLView& v) {
                         ASSERT_TRUE(giveLayerMask(liveAt(v, "l2"), OrvRect(4, 4, 12, 10)));
                         activate(v, "l2");
                     },
                     [](TreeEditTest&, OrvGLView& v) {
                         return v.copyLayer(0, 0, 0, QString(), liveAt(v, "l2"), true, true, 49, false) !=
                                nullptr;
                     }});
    cases.push_back({"CopyGroup", [](TreeEditTest&, OrvGLView& v) { activate(v, "g1"); },
                     [](TreeEditTest&, OrvGLView& v) {
                         QMap<QString, QString> ids;
                         return v.copyGroup(0, 0, 0, ids, liveAt(v, "g1"), true, true, false, true, 1) !=
                                nullptr;
                     }});
    cases.push_back({"CopyGroupWithClippedStack",
                     [](TreeEditTest&, OrvGLView& v) {
                         clipPair(v, "l2", "l3", 1);
                         activate(v, "g1");
                     },
                     [](TreeEditTest&, OrvGLView& v) {
                         QMap<QString, QString> ids;
                         return v.copyGroup(0, 0, 0, ids, liveAt(v, "g1"), true, true, false, true, 1) !=
                                nullptr;
                     }});
    cases.push_back({"CopyClippedTopLayer",
                     [](TreeEditTest&, OrvGLView& v) {
                         clipPair(v, "l2", "l3", 1);
                         activate(v, "l3");
                     },
                     [](TreeEditTest&, OrvGLView& v) {
                         return v.copyLayer(0, 0, 0, QString(), liveAt(v, "l3"), true, true, 49, false) !=
                                nullptr;
                     }});
    cases.push_back({"DeleteLayer", nullptr, [](TreeEditTest&, OrvGLView& v) { return deleteOne(v, "l4"); }});
    cases.push_back({"DeleteLayerWithMask",
                     [](TreeEditTest&, OrvGLView& v) {
                         ASSERT_TRUE(giveLayerMask(liveAt(v, "l2"), OrvRect(4, 4, 12, 10)));
                         activate(v, "l2");
                     },
                     [](TreeEditTest&, OrvGLView& v) { return deleteOne(v, "l2"); }});
    cases.push_back({"DeleteGroupWithNestedContent",
                     [](TreeEditTest&, OrvGLView& v) { ASSERT_NE(addNestedMaskedGroup(v), nullptr); },
                     [](TreeEditTest&, OrvGLView& v) {
                         return v.deleteGroup(0, 0, 0, liveAt(v, "g1"), nullptr, false, true, true, false,
                                              true, 1) &&
                                liveAt(v, "g2") == nullptr;
                     }});
    cases.push_back({"DeleteSeveralItems", [](TreeEditTest&, OrvGLView& v) { activate(v, "l2"); },
                     [](TreeEditTest&, OrvGLView& v) {
                         return v.deleteMultiItems(0, 0, 0, {liveAt(v, "l2"), liveAt(v, "l4")}, true,
                                                   false, true, 1);
                     }});
    cases.push_back({"DeleteGroupAndLayerInsideIt",
                     [](TreeEditTest&, OrvGLView& v) {
                         clipPair(v, "l2", "l3", 1);
                         activate(v, "g1");
                     },
                     [](TreeEditTest&, OrvGLView& v) {
                         return v.deleteMultiItems(0, 0, 0, {liveAt(v, "g1"), liveAt(v, "l3")}, true,
                                                   false, true, 1);
                     }});
    cases.push_back({"DeleteBaseOfClippingStack",
                     [](TreeEditTest&, OrvGLView& v) {
                         clipPair(v, "l2", "l3", 1);
                         activate(v, "l2");
                     },
                     [](TreeEditTest&, OrvGLView& v) { return deleteOne(v, "l2"); }});
    cases.push_back({"DeleteTopOfClippingStack",
                     [](TreeEditTest&, OrvGLView& v) {
                         clipPair(v, "l2", "l3", 1);
                         activate(v, "l3");
                     },
                     [](TreeEditTest&, OrvGLView& v) { return deleteOne(v, "l3"); }});
    return cases;
}

} // namespace orv::test
