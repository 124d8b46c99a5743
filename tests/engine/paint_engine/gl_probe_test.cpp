#include "GLCapabilities.h"

#include "EngineInfo.h"
#include "PaintEngine.h"
#include "api/OrvEngine.h"
#include "gl_fixture.h"

#include <QDir>
#include <QFile>

using orv::test::GLTest;

class GLProbeTest : public GLTest {};

TEST_F(GLProbeTest, ProbesMesaOnceAndReportsIt)
{
    OrvEngine::setWorkRootPath(QDir::current().absoluteFilePath(QStringLiteral("root")));
    QFile marker(QDir(OrvEngine::getWorkRootPath()).filePath(QStringLiteral("pc_draw_type_3.txt")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    probeGLCapabilities(gl());
    const GLCapabilities& caps = glCapabilities();
    ASSERT_TRUE(caps.probed);
    EXPECT_GE(caps.major * 10 + caps.minor, 41);
    EXPECT_EQ(caps.checkGLError, 0u);
    EXPECT_FALSE(caps.gles);
    EXPECT_TRUE(caps.loadStore); // llvmpipe offers image load/store
    EXPECT_FALSE(caps.arbLock);
    EXPECT_FALSE(caps.isAMD);
    EXPECT_TRUE(caps.supportMemoryBarrier);
    EXPECT_GT(caps.NORMAL_CANVAS_MAX_SIZE, 0);
    EXPECT_LE(caps.NORMAL_CANVAS_MAX_SIZE, 6000);
    EXPECT_EQ(OrvEngine::getMaxCanvasHeight(), caps.NORMAL_CANVAS_MAX_SIZE);

    // The decisions over what this driver answered are those of the pure rules.
    GLCapabilities again;
    applyGLFacts(again, readGLFacts(gl()));
    EXPECT_EQ(again.drawCallUseGlFinish, caps.drawCallUseGlFinish);
    EXPECT_EQ(again.extFetch, caps.extFetch);

    PaintEngine::recordOpenglDeviceInfo(gl());
    EXPECT_EQ(caps.pc_draw_type, 3);
    EXPECT_EQ(caps.DEDICATED_VIDMEM_NVX, 0); // Mesa has no NVX memory info
    EXPECT_TRUE(caps.deviceReport.startsWith(QStringLiteral("opengl ") + caps.renderer + QLatin1Char('\n')));
    EXPECT_TRUE(caps.deviceReport.contains(QStringLiteral("opengl pc_draw_type=3\n")));
    EXPECT_TRUE(OrvEngine::getDeviceInfo().contains(caps.deviceReport));

    const QString runtime = OrvEngine::getRuntimeSystemInfo();
    EXPECT_TRUE(runtime.contains(QStringLiteral("\"supportMemoryBarrier\":1"))) << runtime.toStdString();
    EXPECT_TRUE(orv::info::buildGLDictionaryText().contains(caps.renderer));
}

TEST_F(GLProbeTest, StartupCheckAcceptsMesaAndKeepsItsVersion)
{
    EXPECT_TRUE(OrvEngine::checkOpenGLSupport());
    const orv::info::GLVersion v = orv::info::startupGLVersion();
    EXPECT_GE(v.major * 10 + v.minor, 41);
}
