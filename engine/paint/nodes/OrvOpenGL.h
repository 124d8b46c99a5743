#pragma once

#include "OrvRender.h"

#include <QOpenGLExtraFunctions>

// A node the host places once so that the device's OpenGL facts are probed
// and written to the log on the render thread; it draws nothing.
class OrvOpenGL : public OrvRender, protected QOpenGLExtraFunctions {
public:
    OrvOpenGL() = default;
    OrvOpenGL(const OrvOpenGL&) = delete;
    OrvOpenGL& operator=(const OrvOpenGL&) = delete;

    // Render thread, with the window's context current.
    void initializeGL() override;
    void render(const RenderState* state) override;
};
