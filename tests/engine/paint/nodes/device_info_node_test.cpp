// The device-information node: made only with a current OpenGL context, it
// probes the device and writes its OpenGL report to the log once set up.
#include "view_fixture.h"

#include "GLCapabilities.h"
#include "OrvEngine.h"
#include "OrvOpenGL.h"
#include "../../paint_engine/log_capture.h"

#include <memory>
#include <thread>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

class DeviceInfoNodeTest : public ViewTest {
protected:
    LogCapture log;
};

} // namespace

TEST_F(DeviceInfoNodeTest, WithoutAContextNoNodeIsMade)
{
    // A thread of its own has no current context, whatever earlier tests
    // left current on this one.
    bool hadContext = true;
    OrvRender* made = nullptr;
    std::thread([&] {
        hadContext = QOpenGLContext::currentContext() != nullptr;
        made = OrvEngine::createRenderFroDeviceInfo();
    }).join();
    ASSERT_FALSE(hadContext);
    EXPECT_EQ(made, nullptr);
    delete made;
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("createRenderFroDeviceInfo context=null")));
}

TEST_F(DeviceInfoNodeTest, SettingUpTheNodeLogsTheDeviceReport)
{
    QString report;
    bool made = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        glCapabilities().deviceReport.clear();
        std::unique_ptr<OrvRender> node(OrvEngine::createRenderFroDeviceInfo());
        made = dynamic_cast<OrvOpenGL*>(node.get()) != nullptr;
        if (!node)
            return;
        node->initializeGL();
        node->render(nullptr); // draws nothing
        report = glCapabilities().deviceReport;
    }));
    ASSERT_TRUE(made);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(glCapabilities().probed);
    const QString first = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    EXPECT_TRUE(LogCapture::contains(first)) << first.toStdString();
}
