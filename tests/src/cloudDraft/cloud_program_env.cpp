// What the program does around its cloud drafts, done once for this binary.
// The cloud records' database lies under the program's data root; with none
// chosen it would be /db/orvina.db, one file for every test process running
// at once, whose writes then fail on each other's locks. So the tests keep it
// in their own work folder unless a fixture chooses another. And as the
// program does at quit, the sync workers are stopped before the process
// ends: one still reading the database would meet it closed under it.
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "helper/SettingsHelper.h"
#include "test_env.h"

#include <gtest/gtest.h>

namespace cloud_program_env {
namespace {

class CloudProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SettingsHelper::instance()->setRootDir(orv::test::workDir()); }
    void TearDown() override { EXPECT_TRUE(orv::app::CloudDraftImplManager::instance()->stop()); }
};

::testing::Environment* const g_cloudProgramEnvironment =
    ::testing::AddGlobalTestEnvironment(new CloudProgramEnvironment);

} // namespace
} // namespace cloud_program_env
