#include "LayerListRebuild.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::schema;

LayerInfo record(const std::string& id, const std::string& parent, bool group = false, int key = 0)
{
    LayerInfo info;
    info.set_id(id);
    info.set_parentid(parent);
    info.set_isgroup(group);
    info.set_mpkey(group ? 0 : key);
    return info;
}

// "key:id(parent)" per step, parents named by id; root shown as "-".
std::string dump(const std::vector<RebuildStep>& steps)
{
    std::string out;
    for (const RebuildStep& s : steps) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(s.treeKey) + ':' + s.record->id() + (s.asGroup ? "[G]" : "") + '('
               + (s.parent < 0 ? std::string("-") : steps[std::size_t(s.parent)].record->id()) + ')';
    }
    return out;
}

TEST(LayerRebuild, PreorderListGivesBackTheTree)
{
    DrawData draft;
    MpLayers& layers = (*draft.mutable_mplayers())[0];
    *layers.add_layers() = record("G", "", true);
    *layers.add_layers() = record("A", "G");
    *layers.add_layers() = record("B", "");
    *layers.add_layers() = record("C", "missing");
    *layers.add_layers() = record("D", "B"); // a layer cannot hold items
    EXPECT_EQ(dump(planLayerRebuild(draft)), "0:G[G](-) 0:A(G) 0:B(-) 0:C(-) 0:D(-)");
}

TEST(LayerRebuild, FlatteningAndRebuildingRoundTrip)
{
    const LayerInfo g = record("G", "", true), a = record("A", "G"), h = record("H", "G", true),
                    b = record("B", "H"), c = record("C", "");
    LayerNode root;
    root.children = {LayerNode{&g, {LayerNode{&a, {}}, LayerNode{&h, {LayerNode{&b, {}}}}}},
                     LayerNode{&c, {}}};
    DrawData draft;
    appendPreorder(root, (*draft.mutable_mplayers())[0]);
    EXPECT_EQ(dump(planLayerRebuild(draft)), "0:G[G](-) 0:A(G) 0:H[G](G) 0:B(H) 0:C(-)");
}

TEST(LayerRebuild, IdsAreCutAtNulAndStoredBack)
{
    DrawData draft;
    *(*draft.mutable_mplayers())[0].add_layers() = record(std::string("abc\0def", 7), "");
    const auto steps = planLayerRebuild(draft);
    EXPECT_EQ(steps[0].record->id(), "abc");
    EXPECT_EQ(draft.mplayers().at(0).layers(0).id(), "abc");
}

// Keys are taken in ascending order so numbering does not depend on the
// map's iteration order.
TEST(LayerRebuild, RunningNumbersContinueAcrossKeysInKeyOrder)
{
    DrawData draft;
    auto& map = *draft.mutable_mplayers();
    *map[7].add_layers() = record("z", "", false, 7);
    *map[2].add_layers() = record("x", "", false, 2);
    LayerInfo numbered = record("n", "", false, 2);
    numbered.set_layerno(9);
    *map[2].add_layers() = numbered;
    *map[2].add_layers() = record("y", "", false, 2);
    const auto steps = planLayerRebuild(draft);
    EXPECT_EQ(dump(steps), "2:x(-) 2:n(-) 2:y(-) 7:z(-)");
    EXPECT_EQ(steps[0].record->layerno(), 1);
    EXPECT_EQ(steps[1].record->layerno(), 9);
    EXPECT_EQ(steps[2].record->layerno(), 2);
    EXPECT_EQ(steps[3].record->layerno(), 3);
}

TEST(LayerRebuild, FrameRootIdsAreGroupsAndGroupsKeepTheirNumber)
{
    DrawData draft;
    *(*draft.mutable_mplayers())[0].add_layers() =
        record("__anim_layers-frame-content-list_root__abc", "");
    const auto steps = planLayerRebuild(draft);
    EXPECT_TRUE(steps[0].asGroup);
    EXPECT_EQ(steps[0].record->layerno(), 0);
}

TEST(LayerRebuild, LayersGoToTheTreeOfTheirKey)
{
    DrawData draft;
    MpLayers& layers = (*draft.mutable_mplayers())[1];
    *layers.add_layers() = record("G", "", true);
    *layers.add_layers() = record("A", "G", false, 1);
    *layers.add_layers() = record("B", "G", false, 4);
    EXPECT_EQ(dump(planLayerRebuild(draft)), "1:G[G](-) 1:A(G) 4:B(-)");
}

TEST(LayerRebuild, LegacyLayersMoveToTheViewKey)
{
    DrawData draft;
    for (const char* id : {"a", "b", "c"})
        *draft.add_layers() = record(id, "");
    *(*draft.mutable_mplayers())[5].add_layers() = record("x", "");
    moveLegacyLayers(draft, 5);
    EXPECT_EQ(draft.layers_size(), 0);
    const MpLayers& moved = draft.mplayers().at(5);
    ASSERT_EQ(moved.layers_size(), 4);
    EXPECT_EQ(moved.layers(1).id(), "a");
    EXPECT_EQ(moved.layers(3).id(), "c");
}

TEST(FrameVisibility, HiddenFullOpacityItemsAreLeftOutAndMeanHidden)
{
    LayerInfo shown = record("s", ""), hiddenFaded = record("h", ""), hiddenFull = record("f", "");
    shown.set_visible(true);
    shown.set_opacity(0.7f);
    hiddenFaded.set_opacity(0.4f);
    hiddenFull.set_opacity(1.0f);
    const FrameVisibility frame = captureFrameVisibility({&shown, &hiddenFaded, &hiddenFull});
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_FALSE(frame.at("h").visible());
    EXPECT_EQ(frame.at("h").opacity(), 0.4f);

    LayerInfo other = record("o", "");
    other.set_visible(true);
    other.set_opacity(0.2f);
    applyFrameVisibility(frame, {&shown, &hiddenFull, &other});
    EXPECT_TRUE(shown.visible());
    EXPECT_FALSE(other.visible());
    EXPECT_EQ(other.opacity(), 1.0f);

    applyFrameVisibility(FrameVisibility(), {&shown});
    EXPECT_FALSE(shown.visible());
    EXPECT_EQ(shown.opacity(), 1.0f);
}

} // namespace
