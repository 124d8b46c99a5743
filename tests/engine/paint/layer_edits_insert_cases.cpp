#include "tree_edit_fixture.h"

namespace orv::test {

std::vector<TreeEditCase> insertEditCases()
{
    return {};
}

} // namespace orv::test
