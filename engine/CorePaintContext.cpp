#include "CorePaintContext.h"

#include <QOpenGLContext>

CorePaintContext::CorePaintContext()
    : QOpenGLExtraFunctions(QOpenGLContext::currentContext())
{
    Q_ASSERT(QOpenGLContext::currentContext()); // the view's context, on the render thread
    glGenFramebuffers(1, &fboA);
    glGenFramebuffers(1, &fboB);
}

CorePaintContext::~CorePaintContext()
{
    Q_ASSERT(QOpenGLContext::currentContext());
    glDeleteFramebuffers(1, &fboA);
    glDeleteFramebuffers(1, &fboB);
}

bool CorePaintContext::bindTextureFbo(uint32_t texture, int32_t width, int32_t height)
{
    const uint32_t fbo = !isGLThread() ? 0 : (useFboB ? fboB : fboA);
    return attachTextureToFbo(fbo, texture, width, height);
}

bool CorePaintContext::attachTextureToFbo(uint32_t fbo, uint32_t texture, int32_t width, int32_t height)
{
    if (fbo == 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    if (width > 0 && height > 0)
        glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void CorePaintContext::getFbos(int32_t& a, int32_t& b) const
{
    const bool onRenderThread = isGLThread();
    a = onRenderThread ? static_cast<int32_t>(fboA) : 0;
    b = onRenderThread ? static_cast<int32_t>(fboB) : 0;
}
