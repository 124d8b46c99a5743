#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "gl_fixture.h"
#include "layer_test_support.h"

#include <gtest/gtest.h>

namespace {

// root > outer > inner > leaf, and a sibling group beside outer.
class ViewPathsTest : public orv::test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        tree = std::make_unique<orv::test::LayerTreeHarness>();
        outer = tree->group(QStringLiteral("outer"));
        inner = tree->group(QStringLiteral("inner"), outer);
        leaf = tree->layer(QStringLiteral("leaf"), inner);
        sibling = tree->group(QStringLiteral("sibling"));
        root = tree->manager->getRootItem(0);
    }
    void TearDown() override { tree.reset(); }

    std::unique_ptr<orv::test::LayerTreeHarness> tree;
    LayerOrGroupItem* root = nullptr;
    LayerOrGroupItem* outer = nullptr;
    LayerOrGroupItem* inner = nullptr;
    LayerOrGroupItem* leaf = nullptr;
    LayerOrGroupItem* sibling = nullptr;
};

TEST_F(ViewPathsTest, ChildOnThePathFromAnAncestor)
{
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(OrvGLView::findChildOnPath(outer, leaf), inner);
    EXPECT_EQ(OrvGLView::findChildOnPath(inner, leaf), leaf);
    EXPECT_EQ(OrvGLView::findChildOnPath(root, leaf), outer);
    EXPECT_EQ(OrvGLView::findChildOnPath(sibling, leaf), nullptr);
    EXPECT_EQ(OrvGLView::findChildOnPath(leaf, leaf), nullptr);
}

TEST_F(ViewPathsTest, AncestorsCollectedUpToTheRoot)
{
    QList<LayerOrGroupItem*> list;
    EXPECT_TRUE(OrvGLView::collectAncestorsUntil(list, leaf));
    EXPECT_EQ(list, (QList<LayerOrGroupItem*>{inner, outer, root}));

    // A walk that meets the list's last node stops there.
    QList<LayerOrGroupItem*> fromInner{inner};
    EXPECT_FALSE(OrvGLView::collectAncestorsUntil(fromInner, inner));
    EXPECT_EQ(fromInner, QList<LayerOrGroupItem*>{inner});
}

} // namespace
