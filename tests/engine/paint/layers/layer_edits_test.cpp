// Every layer-tree edit as a do, undo, redo triple on the small tree: after
// undo the tree equals the state before, after redo the state after.
#include "tree_edit_fixture.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

std::vector<TreeEditCase> allCases()
{
    std::vector<TreeEditCase> out;
    for (auto family : {insertEditCases, copyDeleteEditCases, moveEditCases, mergeEditCases, attributeEditCases}) {
        for (TreeEditCase& c : family())
            out.push_back(std::move(c));
    }
    return out;
}

class TreeEditTriple : public TreeEditTest, public ::testing::WithParamInterface<TreeEditCase> {};

TEST_P(TreeEditTriple, UndoRestoresBeforeAndRedoRestoresAfter)
{
    const TreeEditCase& c = GetParam();
    if (c.setup) {
        onRender([&] { c.setup(*this, *view); });
        drainIo();
    }
    const TreeSnapshot before = snapshot();
    bool made = false;
    onRender([&] { made = c.edit(*this, *view); });
    ASSERT_TRUE(made);
    drainIo();
    const TreeSnapshot after = snapshot();
    ASSERT_NE(before, after) << "the edit changed nothing";

    ASSERT_TRUE(undo());
    drainIo();
    const TreeSnapshot undone = snapshot();
    EXPECT_EQ(undone, before) << undone.differenceFrom(before);

    ASSERT_TRUE(redo());
    drainIo();
    const TreeSnapshot redone = snapshot();
    EXPECT_EQ(redone, after) << redone.differenceFrom(after);

    // A second round trip lands on the same states again.
    ASSERT_TRUE(undo());
    drainIo();
    const TreeSnapshot undoneAgain = snapshot();
    EXPECT_EQ(undoneAgain, before) << undoneAgain.differenceFrom(before);
}

std::vector<TreeEditCase> casesOrPlaceholder()
{
    std::vector<TreeEditCase> cases = allCases();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Edits, TreeEditTriple, ::testing::ValuesIn(casesOrPlaceholder()),
                         [](const ::testing::TestParamInfo<TreeEditCase>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TreeEditTriple);

} // namespace
} // namespace orv::test
