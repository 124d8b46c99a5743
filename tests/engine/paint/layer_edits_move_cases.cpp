#include "tree_edit_fixture.h"

namespace orv::test {

std::vector<TreeEditCase> moveEditCases()
{
    return {};
}

} // namespace orv::test
