#include "tree_edit_fixture.h"

namespace orv::test {

std::vector<TreeEditCase> attributeEditCases()
{
    return {};
}

} // namespace orv::test
