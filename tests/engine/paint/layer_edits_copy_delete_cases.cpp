#include "tree_edit_fixture.h"

namespace orv::test {

std::vector<TreeEditCase> copyDeleteEditCases()
{
    return {};
}

} // namespace orv::test
