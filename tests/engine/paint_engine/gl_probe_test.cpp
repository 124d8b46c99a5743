#include "GLCapabilities.h"

#include "EngineInfo.h"
#include "PaintEngine.h"
#include "api/OrvEngine.h"
#include "gl_fixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <utility>

using orv::test::GLTest;

namespace {
QSet<QString> driverExtensions(QOpenGLExtraFunctions* f)
{
    GLint count = 0;
    f->glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    QSet<QString> names;
    for (GLint i = 0; i < count; ++i)
        names.insert(QString::fromLatin1(reinterpret_cast<const char*>(f->glGetStringi(GL_EXTENSIONS, GLuint(i)))));
    return names;
}

// The context's own function table with the texture size query answered as a
// driver that rejects it would: an error raised and `answer` left behind.
// Every other call goes to the driver.
class RejectedMaxTextureSize : public QOpenGLExtraFunctions {
public:
    explicit RejectedMaxTextureSize(GLint answer, GLenum error)
    {
        initializeOpenGLFunctions();
        s_answer = answer;
        s_error = error;
        s_pending = GL_NO_ERROR;
        s_getIntegerv = std::exchange(d_ptr->f.GetIntegerv, &getIntegerv);
        s_getError = std::exchange(d_ptr->f.GetError, &getError);
    }
    ~RejectedMaxTextureSize()
    {
        d_ptr->f.GetIntegerv = s_getIntegerv;
        d_ptr->f.GetError = s_getError;
    }

private:
    static void QOPENGLF_APIENTRY getIntegerv(GLenum name, GLint* value)
    {
        if (name != GL_MAX_TEXTURE_SIZE)
            return s_getIntegerv(name, value);
        *value = s_answer;
        s_pending = s_error;
    }
    static GLenum QOPENGLF_APIENTRY getError()
    {
        return s_pending != GL_NO_ERROR ? std::exchange(s_pending, GLenum(GL_NO_ERROR)) : s_getError();
    }

    static inline GLint s_answer = 0;
    static inline GLenum s_error = GL_NO_ERROR;
    static inline GLenum s_pending = GL_NO_ERROR;
    static inline void(QOPENGLF_APIENTRYP s_getIntegerv)(GLenum, GLint*) = nullptr;
    static inline GLenum(QOPENGLF_APIENTRYP s_getError)() = nullptr;
};
} // namespace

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

    // Against the driver's own answers, read here without the probe.
    QOpenGLExtraFunctions* f = gl();
    GLint major = 0, minor = 0, maxTexture = 0;
    f->glGetIntegerv(GL_MAJOR_VERSION, &major);
    f->glGetIntegerv(GL_MINOR_VERSION, &minor);
    f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    ASSERT_GT(maxTexture, 0);
    EXPECT_EQ(caps.major, major);
    EXPECT_EQ(caps.minor, minor);
    EXPECT_EQ(caps.NORMAL_CANVAS_MAX_SIZE, std::min(int(maxTexture), 6000));
    EXPECT_EQ(caps.renderer, QString::fromLatin1(reinterpret_cast<const char*>(f->glGetString(GL_RENDERER))));
    const QSet<QString> extensions = driverExtensions(f);
    EXPECT_EQ(caps.loadStore, extensions.contains(QStringLiteral("GL_ARB_shader_image_load_store")));
    EXPECT_EQ(caps.extFetch, extensions.contains(QStringLiteral("GL_EXT_shader_framebuffer_fetch")));
    // Framebuffer fetch or, failing it, load/store with the plain barrier
    // orders overlapping dabs here: no draw has to wait for glFinish.
    EXPECT_FALSE(caps.drawCallUseGlFinish);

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

TEST_F(GLProbeTest, RejectedTextureSizeQueryKeepsTheDefaultCanvasSide)
{
    struct Case {
        const char* what;
        GLint answer;
        GLenum error;
    };
    const Case cases[] = {
        {"zero and an error", 0, GL_INVALID_ENUM},
        {"junk and an error", 77, GL_INVALID_ENUM},
        {"zero without an error", 0, GL_NO_ERROR},
    };
    for (const Case& c : cases) {
        GLFacts facts;
        {
            RejectedMaxTextureSize driver(c.answer, c.error);
            facts = readGLFacts(&driver);
        }
        EXPECT_EQ(facts.maxTextureSize, 0) << c.what;
        EXPECT_GE(facts.major * 10 + facts.minor, 41) << c.what; // the other queries still reach the driver
        GLCapabilities caps;
        applyGLFacts(caps, facts);
        EXPECT_EQ(caps.NORMAL_CANVAS_MAX_SIZE, 6000) << c.what;
    }
    EXPECT_EQ(gl()->glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLProbeTest, StartupCheckAcceptsMesaAndKeepsItsVersion)
{
    EXPECT_TRUE(OrvEngine::checkOpenGLSupport());
    const orv::info::GLVersion v = orv::info::startupGLVersion();
    EXPECT_GE(v.major * 10 + v.minor, 41);
}
