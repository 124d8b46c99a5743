#pragma once

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <gtest/gtest.h>
#include <memory>

namespace orv::test {

// An OpenGL 4.x core context on an offscreen surface, current on the test
// thread for the whole test suite.
class GLTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static QOpenGLContext* context();
    static QOpenGLExtraFunctions* gl();

    // Reads the RGBA8 pixels of the currently bound read framebuffer,
    // top row first.
    static QImage readFramebuffer(int width, int height);

protected:
    void SetUp() override;
};

// Saves an image beside the test log when a comparison fails.
void saveImageForFailure(const QImage& image, const QString& name);

} // namespace orv::test
