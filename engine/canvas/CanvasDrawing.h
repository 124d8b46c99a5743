#pragma once

#include "BlitShader.h"
#include "CorePaintContext.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

// Helpers shared by the canvas's drawing files. Render thread only.
namespace canvas_drawing {

inline ViewTransform* viewOf(const CorePaintContext* owner) { return owner ? owner->viewTransform : nullptr; }

// The GL functions of the context current on this thread.
inline QOpenGLExtraFunctions& glf() { return *QOpenGLContext::currentContext()->extraFunctions(); }

// Premultiplied over.
constexpr GLenum kOverSrc = GL_ONE;
constexpr GLenum kOverDst = GL_ONE_MINUS_SRC_ALPHA;

inline void enableBlend(QOpenGLExtraFunctions& gl, GLenum src, GLenum dst)
{
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(src, dst);
}

// Streams six vertices (three floats each), draws them as triangles when the
// program can draw, then releases it. Texture coordinates go in before.
inline void drawSix(Shader& shader, const QMatrix4x4& mvp, const float* vertices)
{
    shader.setUniformMatrix4(shader.mvpLocation(), mvp);
    shader.bindPositions(vertices, 18);
    if (shader.canDraw())
        shader.glDrawArrays(GL_TRIANGLES, 0, 6);
    shader.release();
}

inline BlitShader* blitShader(const ShaderManager::BlitSwitches& switches = {})
{
    return ShaderManager::getInstance()->getBlitShader(switches);
}

} // namespace canvas_drawing
