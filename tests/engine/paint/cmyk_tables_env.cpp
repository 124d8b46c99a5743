// Opening a draft asks the colour manager to build its CMYK proofing tables
// in the background when the work root has none yet. A painter's work root
// builds them once; every test here opens drafts in a new work root, so each
// test would start the build again: most of a minute of processor time per
// test, which starves the test's own render and engine threads on a small
// machine. The colour tests build and check those tables themselves; here
// the build is left out. A CMYK canvas still makes what its display needs
// when it is shown.
#include "EngineServices.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

class CmykTablesOnOpenEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (engineServices().rebuildColorTransforms)
            engineServices().rebuildColorTransforms = [](int) {};
    }
};

::testing::Environment* const g_cmykTablesEnvironment =
    ::testing::AddGlobalTestEnvironment(new CmykTablesOnOpenEnvironment);

} // namespace
} // namespace orv::test
