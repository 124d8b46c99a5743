#include "brush_object_test_support.h"

#include "EnginePaths.h"
#include "test_env.h"

namespace orv::test {

void BrushObjectTest::SetUp()
{
    m_root = std::make_unique<QTemporaryDir>(workDir() + QStringLiteral("/brushobj-XXXXXX"));
    ASSERT_TRUE(m_root->isValid());
    orv::paths::setWorkRootPath(m_root->path());
    orv::paths::createWorkFolders();
}

WraperPtr makeBrush(const char* id)
{
    auto* record = new Brush;
    record->set_id(id);
    record->set_spacing(1.0f);
    record->set_bruwmaxscale(1.0f);
    record->set_bruwscale(0.1f);
    record->set_width(50.0f);
    return WraperPtr(BrushWraper::wrap(record, false));
}

} // namespace orv::test
