#include "Shader.h"
#include "ShaderSource.h"
#include "shader_test_support.h"

#include <QOffscreenSurface>

namespace orv {
namespace {
using test::MessageCapture;

const QByteArray kVertex = "#version 300 es\nin vec3 inPosition;\nuniform mat4 mvpMatrix;\n"
                           "void main(){ gl_Position = mvpMatrix * vec4(inPosition, 1.0); }\n";
const QByteArray kFragment = "#version 300 es\nprecision mediump float;\nout vec4 fragColor;\n"
                             "void main(){ fragColor = vec4(1.0); }\n";

class SourceShader : public Shader {
public:
    explicit SourceShader(int sets = 1) : Shader(sets) {}
};

class ShaderFrameworkTest : public test::ShaderGLTest {};

TEST_F(ShaderFrameworkTest, BuildsFromSourcesWithEsPrecisionLines)
{
    SourceShader shader;
    shader.init(kVertex, kFragment, false);
    EXPECT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    EXPECT_GE(shader.positionLocation(), 0);
    EXPECT_GE(shader.mvpLocation(), 0);
    EXPECT_TRUE(shader.bind());
    EXPECT_TRUE(shader.canDraw());
    shader.release();
}

TEST_F(ShaderFrameworkTest, FailuresNameTheirStageAndLeaveTheProgramUnbuilt)
{
    struct Case {
        QByteArray vertex, fragment, words;
    };
    const Case cases[] = {
        {"garbage", kFragment, "shader init vertex fail"},
        {kVertex, "", "shader init fragment fail"},
        {kVertex, "#version 300 es\nout vec4 c;\nvoid f(){}\n", "shader link fail"},
    };
    for (const Case& c : cases) {
        MessageCapture capture;
        SourceShader shader;
        shader.init(c.vertex, c.fragment, false);
        EXPECT_FALSE(shader.isBuilt()) << c.words.constData();
        EXPECT_EQ(shader.programId(), 0u);
        EXPECT_FALSE(shader.bind());
        EXPECT_TRUE(shader.skipDraw());
        EXPECT_EQ(capture.count(QString::fromLatin1(c.words)), 1) << capture.lines().join('\n').toStdString();
        EXPECT_FALSE(shader.logText().isEmpty());
    }
}

TEST_F(ShaderFrameworkTest, MissingResourceFileFailsAtCompileNamingTheFile)
{
    MessageCapture capture;
    SourceShader shader;
    shader.initFromFiles("shaders/blit.vsh", "shaders/no_such_file.fsh", false);
    EXPECT_FALSE(shader.isBuilt());
    // An empty stage fails at compile or at link, depending on the driver;
    // the line names the file.
    int failures = 0;
    for (const QString& line : capture.lines())
        failures += (line.contains("shader init fragment fail") || line.contains("shader link fail")) &&
                    line.contains("no_such_file.fsh");
    EXPECT_EQ(failures, 1) << capture.lines().join('\n').toStdString();
}

TEST_F(ShaderFrameworkTest, UploadFailuresSkipTheDrawAndLogOnce)
{
    SourceShader shader;
    shader.init(kVertex, kFragment, false);
    const float data[6] = {};
    MessageCapture capture;
    ASSERT_TRUE(shader.bind());
    EXPECT_FALSE(shader.bindVbo(20, data, 6));
    EXPECT_TRUE(shader.skipDraw());
    ASSERT_EQ(capture.count("Shader::bindVbo fail"), 1);
    EXPECT_EQ(capture.count("index"), 1);
    EXPECT_EQ(capture.count("bytes= 0"), 1);

    // The next bind clears the flag; a second failure is not logged again.
    ASSERT_TRUE(shader.bind());
    EXPECT_FALSE(shader.skipDraw());
    EXPECT_FALSE(shader.bindVbo(0, nullptr, 6));
    EXPECT_TRUE(shader.skipDraw());
    EXPECT_EQ(capture.count("Shader::bindVbo fail"), 1);

    ASSERT_TRUE(shader.bind());
    EXPECT_TRUE(shader.bindVbo(19, data, 6));
    EXPECT_FALSE(shader.skipDraw());
    shader.release();
}

TEST_F(ShaderFrameworkTest, PendingGlErrorsAreDrainedBeforeAnUpload)
{
    SourceShader shader;
    shader.init(kVertex, kFragment, false);
    ASSERT_TRUE(shader.bind());
    MessageCapture capture;
    gl()->glEnable(0xFFFF); // raises GL_INVALID_ENUM
    const float data[3] = {};
    EXPECT_TRUE(shader.bindVbo(0, data, 3));
    EXPECT_EQ(capture.count("Shader::bindVbo previous GL error"), 1);
    EXPECT_EQ(gl()->glGetError(), GLenum(GL_NO_ERROR));
    shader.release();
}

GLuint boundArrayBuffer()
{
    GLint id = 0;
    test::GLTest::gl()->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &id);
    return GLuint(id);
}

TEST_F(ShaderFrameworkTest, VboSetsRotateWithEachRelease)
{
    const float data[9] = {};
    for (int sets : {1, 3}) {
        SourceShader shader(sets);
        shader.init(kVertex, kFragment, false);
        std::vector<GLuint> ids;
        for (int draw = 0; draw < 4; ++draw) {
            ASSERT_TRUE(shader.bind());
            ASSERT_TRUE(shader.bindVbo(0, data, 9));
            ids.push_back(boundArrayBuffer());
            shader.release();
        }
        if (sets == 1) {
            EXPECT_EQ(ids[0], ids[1]);
            EXPECT_EQ(ids[0], ids[3]);
        } else {
            EXPECT_NE(ids[0], ids[1]);
            EXPECT_NE(ids[1], ids[2]);
            EXPECT_EQ(ids[0], ids[3]);
        }
    }
}

TEST_F(ShaderFrameworkTest, BuffersGrowAndNeverShrink)
{
    SourceShader shader;
    shader.init(kVertex, kFragment, false);
    std::vector<float> big(1000, 0.f);
    ASSERT_TRUE(shader.bind());
    ASSERT_TRUE(shader.bindVbo(0, big.data(), 1000));
    GLint size = 0;
    gl()->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 4000 + 256);
    ASSERT_TRUE(shader.bindVbo(0, big.data(), 10));
    gl()->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 4000 + 256);
    shader.release();
}

TEST_F(ShaderFrameworkTest, ReleasedInAForeignGroupIsQueuedUntilItsGroupIsCurrent)
{
    auto shader = std::make_unique<SourceShader>();
    shader->init(kVertex, kFragment, false);
    const GLuint id = shader->programId();
    ASSERT_NE(id, 0u);

    QOffscreenSurface surface;
    surface.setFormat(context()->format());
    surface.create();
    QOpenGLContext other;
    other.setFormat(context()->format());
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(&surface));
    ASSERT_NE(other.shareGroup(), context()->shareGroup());
    const int before = Shader::pendingDeletionCount();
    shader.reset();
    EXPECT_EQ(Shader::pendingDeletionCount(), before + 1);
    other.doneCurrent();

    test::ShaderGLTest::SetUp();
    EXPECT_TRUE(gl()->glIsProgram(id));
    // Binding any program of the group flushes the queue.
    SourceShader next;
    next.init(kVertex, kFragment, false);
    EXPECT_EQ(Shader::pendingDeletionCount(), before);
    EXPECT_FALSE(gl()->glIsProgram(id));
}

TEST_F(ShaderFrameworkTest, NoCurrentContextLeavesTheProgramUnbuilt)
{
    context()->doneCurrent();
    MessageCapture capture;
    SourceShader shader;
    shader.init(kVertex, kFragment, false);
    EXPECT_FALSE(shader.isBuilt());
    EXPECT_EQ(shader.logText(), QString("No current OpenGL context"));
    EXPECT_EQ(capture.count("shader create fail"), 1);
    test::ShaderGLTest::SetUp();
}

} // namespace
} // namespace orv
