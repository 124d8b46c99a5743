#include "tree_edit_fixture.h"

namespace orv::test {

std::vector<TreeEditCase> maskEditCases()
{
    return {};
}

} // namespace orv::test
