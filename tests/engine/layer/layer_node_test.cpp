#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "gl_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Nodes built from canvas-less records; enough for every slot that reads the
// record, the tree links and the registry.
class LayerNodeTest : public orv::test::GLTest {
protected:
    ~LayerNodeTest() override
    {
        // No tree owns the nodes a case builds; the disposed ones go with the registry.
        for (LayerOrGroupItem* item : made) {
            if (LayerItemRegistry::isLayerOrGroupValid(&context, item))
                delete item;
        }
        LayerItemRegistry::clearLayerItemRegistry(&context);
    }

    LayerOrGroupItem* layer(const char* name, LayerOrGroupItem* parent = nullptr)
    {
        Layer* record = Layer::createBare(&context);
        record->info.set_name(name);
        return attach(LayerOrGroupItem::createForLayer(&context, record), parent);
    }
    LayerOrGroupItem* group(const char* name, LayerOrGroupItem* parent = nullptr)
    {
        auto* record = new LayerGroup(&context, false);
        record->info.set_name(name);
        return attach(LayerOrGroupItem::createForGroup(&context, record), parent);
    }
    LayerOrGroupItem* attach(LayerOrGroupItem* item, LayerOrGroupItem* parent)
    {
        made.append(item);
        if (parent) {
            item->setParent(parent);
            parent->children.append(item);
        }
        return item;
    }
    LayerOrGroupItem* root()
    {
        auto* item = new LayerOrGroupItem(&context, nullptr, nullptr, true);
        item->markAsRoot();
        made.append(item);
        return item;
    }

    PaintContext context;
    QList<LayerOrGroupItem*> made;
};

TEST_F(LayerNodeTest, NodeThatIsGoneAnswersNeutralValuesAndIgnoresSetters)
{
    LayerOrGroupItem* parent = group("G");
    LayerOrGroupItem* item = layer("L", parent);
    item->setOpacity(0.25f);
    item->setVisible(false);
    ASSERT_TRUE(LayerItemRegistry::deleteLayerItem(&context, item));

    IOrvLayerOrGroup* host = item;
    EXPECT_FALSE(host->isLayer());
    EXPECT_EQ(host->getAlpha(), 1.0f);
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(host->getIsMaskOpened());
    EXPECT_EQ(host->getName(), QString());
    EXPECT_EQ(host->getId(), QString());
    EXPECT_EQ(host->getParent(), nullptr);
    host->setIsSelected(true);
    host->setIsDragging(true);
    EXPECT_FALSE(host->getIsSelected());
    EXPECT_FALSE(host->getIsDragging());
    EXPECT_EQ(&item->getLayerInfo(), &item->getLayerInfo());
    EXPECT_TRUE(item->getLayerInfo().id().empty());
    EXPECT_FALSE(LayerItemRegistry::deleteLayerItem(&context, item));
}

TEST_F(LayerNodeTest, DisplayNameFallsBackToNumberedDefault)
{
    LayerOrGroupItem* l = layer("");
    LayerOrGroupItem* g = group("");
    l->layer->info.set_layerno(7);
    g->group->info.set_layerno(7);
    EXPECT_EQ(l->getName(), QStringLiteral("图层7"));
    EXPECT_EQ(g->getName(), QStringLiteral("图层组7"));
    l->setName(QStringLiteral("Ink"));
    EXPECT_EQ(l->getName(), QStringLiteral("Ink"));
}

TEST_F(LayerNodeTest, VisibilityAndLockInTreeStopAtTheRoot)
{
    LayerOrGroupItem* r = root();
    LayerOrGroupItem* g = group("G", r);
    LayerOrGroupItem* l = layer("L", g);
    g->setVisible(false);
    EXPECT_TRUE(l->isVisible());
    EXPECT_FALSE(l->isVisibleInTree());

    g->setVisible(true);
    r->setVisible(false); // a root has no record: nothing to hide
    EXPECT_TRUE(l->isVisibleInTree());

    EXPECT_FALSE(l->isLockInTree());
    g->setLock(true);
    EXPECT_FALSE(l->isLock());
    EXPECT_TRUE(l->isLockInTree());
}

TEST_F(LayerNodeTest, GroupSettersReachTheGroupRecordAndItsRecordLayer)
{
    LayerOrGroupItem* g = group("G");
    g->setLayer(Layer::createBare(&context));
    g->layer->setLayerInfo(g->group->info);

    g->setOpacity(0.5f);
    g->setBlendMode(LayerInfo::MULTIPLY);
    EXPECT_EQ(g->group->info.opacity(), 0.5f);
    EXPECT_EQ(g->layer->info.opacity(), 0.5f);
    EXPECT_EQ(g->layer->info.blendmodel(), LayerInfo::MULTIPLY);

    // Visibility and clipping live in the group record only.
    g->setVisible(false);
    g->setClipMaskType(2);
    EXPECT_FALSE(g->group->info.visible());
    EXPECT_TRUE(g->layer->info.visible());
    EXPECT_EQ(g->layer->info.clipmasktype(), 0);
    EXPECT_EQ(g->getClipMask(), 2);
}

TEST_F(LayerNodeTest, DeletingAGroupKeepsItsChildrenDetached)
{
    LayerOrGroupItem* r = root();
    LayerOrGroupItem* g = group("G", r);
    LayerOrGroupItem* a = layer("A", g);
    LayerOrGroupItem* b = layer("B", g);
    ASSERT_TRUE(LayerItemRegistry::deleteLayerItem(&context, g));
    EXPECT_TRUE(LayerItemRegistry::isLayerOrGroupValid(&context, a));
    EXPECT_TRUE(LayerItemRegistry::isLayerOrGroupValid(&context, b));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_TRUE(r->children.isEmpty());
}

TEST_F(LayerNodeTest, SubItemsComeFromTheSnapshotAndSkipMovedChildren)
{
    LayerOrGroupItem* g = group("G");
    LayerOrGroupItem* other = group("O");
    LayerOrGroupItem* a = layer("A", g);
    LayerOrGroupItem* b = layer("B", g);
    EXPECT_TRUE(g->getSubLayerOrGroup().isEmpty()); // not yet published

    g->syncChildrenSnapshot();
    EXPECT_EQ(g->getSubLayerOrGroup(), (QList<IOrvLayerOrGroup*>{a, b}));

    g->children.removeAll(a);
    a->setParent(other);
    other->children.append(a);
    EXPECT_EQ(g->getSubLayerOrGroup(), (QList<IOrvLayerOrGroup*>{b}));
    EXPECT_EQ(a->getParentId(), other->getId());
}

TEST_F(LayerNodeTest, MaskSlotsWithoutAMaskCanvas)
{
    LayerOrGroupItem* l = layer("L");
    EXPECT_FALSE(l->getHasMask());
    EXPECT_TRUE(l->getIsMaskOpened());
    l->layer->setMaskStopped(true); // no mask canvas: still opened
    EXPECT_TRUE(l->getIsMaskOpened());
}

TEST_F(LayerNodeTest, PropertyRecordAndFlipsTouchOnlyTheirFields)
{
    LayerOrGroupItem* l = layer("L");
    l->layer->info.set_opacity(0.3f);
    CanNotRedoInfos record;
    record.set_visible(false);
    record.set_islock(true);
    record.set_islockalpha(true);
    record.set_name("N");
    l->layer->applyPropertyRecord(record);
    EXPECT_FALSE(l->isVisible());
    EXPECT_TRUE(l->isLock());
    EXPECT_TRUE(l->isLockAlpha());
    EXPECT_EQ(l->getName(), QStringLiteral("N"));
    EXPECT_FLOAT_EQ(l->getAlpha(), 0.3f);

    EXPECT_TRUE(l->toggleFlip(true));
    EXPECT_FALSE(l->toggleFlip(true));
    EXPECT_TRUE(l->toggleFlip(false));
    EXPECT_FALSE(l->getLayerInfo().flipx());
    EXPECT_TRUE(l->getLayerInfo().flipy());
}

TEST_F(LayerNodeTest, OpacityMultipliesDownFromTheRoot)
{
    LayerOrGroupItem* r = root();
    LayerOrGroupItem* outer = group("O", r);
    LayerOrGroupItem* inner = group("I", outer);
    LayerOrGroupItem* l = layer("L", inner);
    outer->setOpacity(0.5f);
    inner->setOpacity(0.5f);
    l->setOpacity(0.5f);
    EXPECT_FLOAT_EQ(l->getInheritedOpacity(), 0.25f);
    EXPECT_FLOAT_EQ(l->getEffectiveOpacity(), 0.125f);
}

TEST_F(LayerNodeTest, GroupDepthCountsBlendingGroups)
{
    LayerOrGroupItem* r = root();
    LayerOrGroupItem* outer = group("O", r); // GROUP_NORMAL counts
    LayerOrGroupItem* inner = group("I", outer);
    layer("L", inner);
    inner->setBlendMode(LayerInfo::NORMAL); // mode 0 is pass-through here
    EXPECT_EQ(outer->getGroupDepth(false), 1);
    EXPECT_EQ(outer->getGroupDepth(true), 2);
    EXPECT_EQ(r->getGroupDepth(false), 1);
    EXPECT_EQ(inner->children.first()->getGroupDepth(true), 0);
}

TEST_F(LayerNodeTest, RetiredNodesStayValidButAreNotFound)
{
    LayerOrGroupItem* l = layer("L");
    const QString id = l->getId();
    EXPECT_EQ(LayerItemRegistry::findLiveItemById(&context, id), l);
    LayerItemRegistry::retireAllLayerItems(&context);
    EXPECT_TRUE(LayerItemRegistry::isLayerOrGroupValid(&context, l));
    EXPECT_EQ(LayerItemRegistry::findLiveItemById(&context, id), nullptr);
    EXPECT_TRUE(LayerItemRegistry::getLiveLayerItems(&context).isEmpty());
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(&context, nullptr));
    EXPECT_FALSE(LayerItemRegistry::isLayerOrGroupValid(nullptr, l));
}

struct IdCase {
    const char* id;
    bool known;
};

class LayerIdFormTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(LayerIdFormTest, OnlyKnownFormsAreAccepted)
{
    EXPECT_EQ(orv::layers::isKnownLayerId(QString::fromUtf8(GetParam().id)), GetParam().known)
        << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Ids, LayerIdFormTest, ::testing::Values(
    IdCase{"0123456789abcdef0123456789abcdef", true},
    IdCase{"0123456789ABCDEF0123456789abcdef", false},
    IdCase{"0123456789abcdef0123456789abcde", false},
    IdCase{"__anim_layers-frame-content-list_root__", true},
    IdCase{"__anim_layers-frame-content-list_root__a1-b_2", true},
    IdCase{"__anim_layers-frame-content-list_root__/../x", false},
    IdCase{"100001", true},
    IdCase{"sellayer", true},
    IdCase{"../../etc/passwd", false},
    IdCase{"", false},
    IdCase{"0123456789abcdef0123456789abcde/", false}));

TEST(LayerIdTest, NewIdsHaveTheKnownForm)
{
    const QString id = orv::layers::newLayerId();
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(orv::layers::isKnownLayerId(id));
    EXPECT_NE(id, orv::layers::newLayerId());
}

} // namespace
