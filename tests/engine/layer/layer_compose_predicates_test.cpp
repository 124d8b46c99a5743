#include "Layer.h"
#include "LayerCompositor.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

namespace {

using orv::test::LayerTreeHarness;

class LayerComposePredicatesTest : public orv::test::GLTest {
protected:
    // g1 (normal, 0.5) > g2 (normal, 0.5) > l (0.8); iso (group normal, 0.5) > m; t.
    void SetUp() override
    {
        GLTest::SetUp();
        LayerOrGroupItem* g1 = h.group("g1");
        LayerOrGroupItem* g2 = h.group("g2", g1);
        h.layer("l", g2)->setOpacity(0.8f);
        h.layer("m", h.group("iso"));
        h.layer("t");
        for (LayerOrGroupItem* g : {g1, g2}) {
            g->setBlendMode(0);
            g->setOpacity(0.5f);
        }
        h.find("iso")->setOpacity(0.5f);
    }

    static void addEntry(GifFrameData& frame, const char* id, float opacity, bool visible)
    {
        VisLayerInfo& entry = (*frame.mutable_allvislayersinfo())[id];
        entry.set_opacity(opacity);
        entry.set_visible(visible);
    }

    LayerOrGroupItem* item(const char* id) { return h.find(QString::fromUtf8(id)); }
    LayerCompositor& c() { return *h.manager->compositor; }

    LayerTreeHarness h;
};

TEST_F(LayerComposePredicatesTest, ChainOpacityMultipliesNonIsolatedAncestors)
{
    EXPECT_FLOAT_EQ(c().chainOpacity(item("g2"), nullptr, nullptr), 0.25f);
    EXPECT_FLOAT_EQ(c().chainOpacity(item("g1"), nullptr, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(c().chainOpacity(item("iso"), nullptr, nullptr), 1.0f);
    EXPECT_FLOAT_EQ(c().chainOpacity(nullptr, nullptr, nullptr), 1.0f);

    GifFrameData frame;
    addEntry(frame, "g2", 0.5f, true);
    addEntry(frame, "g1", 0.4f, true);
    EXPECT_FLOAT_EQ(c().chainOpacity(item("g2"), &frame, nullptr), 0.2f);
    frame.mutable_allvislayersinfo()->erase("g1");
    EXPECT_FLOAT_EQ(c().chainOpacity(item("g2"), &frame, nullptr), 0.0f);

    item("g1")->setBlendMode(1); // blends on its own: the chain stops below it
    EXPECT_FLOAT_EQ(c().chainOpacity(item("g2"), nullptr, nullptr), 0.5f);
}

TEST_F(LayerComposePredicatesTest, FrameEntriesOverrideLayerVisibilityAndOpacity)
{
    GifFrameData empty;
    GifFrameData frame;
    addEntry(frame, "l", 0.3f, true);
    addEntry(frame, "t", 1.0f, false);
    struct Case {
        const GifFrameData* frame;
        const char* id;
        bool visible;
        float opacity;
    };
    for (const Case& k : {Case{nullptr, "l", true, 0.8f}, Case{&frame, "l", true, 0.3f},
                          Case{&frame, "t", false, 1.0f}, Case{&frame, "m", false, 1.0f},
                          Case{&empty, "l", false, 0.8f}}) {
        Layer* layer = item(k.id)->layer;
        EXPECT_EQ(c().layerVisible(layer, k.frame), k.visible) << k.id;
        EXPECT_EQ(c().itemVisible(item(k.id), k.frame), k.visible) << k.id;
        EXPECT_FLOAT_EQ(c().layerOpacity(layer, k.frame), k.opacity) << k.id;
    }
    EXPECT_FALSE(c().layerVisible(nullptr, nullptr));
}

TEST_F(LayerComposePredicatesTest, HiddenAncestorsHideOnlyNonIsolatedChains)
{
    const LayerManager::ItemList items = h.manager->getItems(0, true);
    EXPECT_EQ(c().nextVisibleLayer(-1, items, nullptr, nullptr), item("l"));

    item("g1")->setVisible(false);
    EXPECT_FALSE(c().chainVisible(item("g2"), nullptr, nullptr));
    EXPECT_EQ(c().nextVisibleLayer(-1, items, nullptr, nullptr), item("m"));

    item("iso")->setVisible(false); // isolated: its own draw hides it, not the chain
    EXPECT_TRUE(c().chainVisible(item("iso"), nullptr, nullptr));

    GifFrameData frame;
    addEntry(frame, "g2", 1.0f, true);
    addEntry(frame, "l", 1.0f, true);
    EXPECT_FALSE(c().chainVisible(item("g2"), &frame, nullptr)); // g1 has no entry
    addEntry(frame, "g1", 1.0f, true);
    EXPECT_TRUE(c().chainVisible(item("g2"), &frame, nullptr));
    EXPECT_EQ(c().nextVisibleLayer(-1, items, &frame, nullptr), item("l"));
}

TEST_F(LayerComposePredicatesTest, ClipTypeCountsOnlyCompleteGroupsWhileMerging)
{
    LayerOrGroupItem* t = item("t");
    t->setClipMaskType(3);
    t->setClipMaskGroupId(4);
    const MergeClipGroups whole{{4, QVector4D(1, 1, 0, 0)}};
    const MergeClipGroups noBase{{4, QVector4D(0, 1, 0, 0)}};
    EXPECT_EQ(c().effectiveClipType(t, nullptr), 3);
    EXPECT_EQ(c().effectiveClipType(t, &whole), 3);
    EXPECT_EQ(c().effectiveClipType(t, &noBase), 0);
    EXPECT_EQ(c().effectiveClipType(nullptr, nullptr), 0);
}

} // namespace
