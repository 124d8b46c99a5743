#include "gl_fixture.h"

#include <QOpenGLFramebufferObject>

using orv::test::GLTest;

// Renders a known colour into a framebuffer and reads it back.
TEST_F(GLTest, ClearColourReadsBack)
{
    QOpenGLFramebufferObject fbo(16, 8);
    ASSERT_TRUE(fbo.bind());
    gl()->glViewport(0, 0, 16, 8);
    gl()->glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl()->glClear(GL_COLOR_BUFFER_BIT);
    // Then a scissored rectangle of another colour, to prove rows are not flipped.
    gl()->glEnable(GL_SCISSOR_TEST);
    gl()->glScissor(0, 6, 4, 2);  // top-left corner in GL's bottom-up rows
    gl()->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl()->glClear(GL_COLOR_BUFFER_BIT);
    gl()->glDisable(GL_SCISSOR_TEST);

    const QImage image = readFramebuffer(16, 8);
    fbo.release();

    const QColor body = image.pixelColor(10, 4);
    EXPECT_EQ(body.red(), 255);
    EXPECT_NEAR(body.green(), 128, 1);
    EXPECT_EQ(body.blue(), 0);
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(3, 1), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(0, 7), QColor(0, 0, 255));
    if (HasFailure())
        orv::test::saveImageForFailure(image, "ClearColourReadsBack");
}

TEST_F(GLTest, ContextIsCoreProfileOnTheTestThread)
{
    EXPECT_EQ(context()->format().profile(), QSurfaceFormat::CoreProfile);
    EXPECT_EQ(QOpenGLContext::currentContext(), context());
}
