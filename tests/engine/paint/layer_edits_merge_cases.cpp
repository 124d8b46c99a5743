#include "tree_edit_fixture.h"

namespace orv::test {

std::vector<TreeEditCase> mergeEditCases()
{
    return {};
}

} // namespace orv::test
