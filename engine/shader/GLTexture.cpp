#include "GLTexture.h"

#include "OrvGeometry.h"
#include "CorePaintContext.h"
#include "ShaderLog.h"

#include <cmath>

namespace {
const TextureFormatInfo kFormats[] = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1},
    {GL_RG32F, GL_RG, GL_FLOAT, 8},
};
} // namespace

const TextureFormatInfo* textureFormatInfo(int format)
{
    return format >= 0 && format < 4 ? &kFormats[format] : nullptr;
}

GLTexture::GLTexture(CorePaintContext* context) : m_context(context) { initializeOpenGLFunctions(); }

GLTexture::~GLTexture() { deleteTexture(); }

void GLTexture::deleteTexture()
{
    if (m_name)
        glDeleteTextures(1, &m_name);
    m_name = 0;
}

bool GLTexture::create(int width, int height, int format)
{
    if (m_name) {
        if (width == m_width && height == m_height && format == m_format)
            return true;
        deleteTexture();
    }
    if (width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_filter = GL_LINEAR;

    glGenTextures(1, &m_name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glGetError();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (const TextureFormatInfo* info = textureFormatInfo(format))
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->internalFormat), width, height, 0, info->pixelFormat,
                     info->pixelType, nullptr);
    if (const GLenum error = glGetError())
        qCInfo(lcOrvShader) << "init type" << width << height << format << error;

    const bool bound = bindFbo(m_width, m_height);
    if (bound && !(m_context && m_context->newTexturesZeroed)) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return bound;
}

bool GLTexture::loadImage(QImage image, bool mipmap)
{
    if (image.isNull())
        return false;
    deleteTexture();
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    m_width = image.width();
    m_height = image.height();
    m_format = RGBA8;
    m_filter = GL_LINEAR;

    glGetError();
    glGenTextures(1, &m_name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    if (mipmap)
        glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (const GLenum error = glGetError()) {
        qCInfo(lcOrvShader) << "init image glerror" << m_width << m_height << error;
        deleteTexture();
        return false;
    }
    return true;
}

bool GLTexture::bindFbo(int width, int height)
{
    if (!m_context || !m_name)
        return false;
    const bool own = width == 0 || height == 0;
    if (!m_context->bindTextureFbo(m_name, own ? m_width : width, own ? m_height : height))
        return false;
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void GLTexture::setFilter(GLenum filter)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLTexture::clear(const OrvRect* rect, bool filled)
{
    if (!bindFbo(m_width, m_height))
        return;
    if (filled)
        glClearColor(1, 0, 0, 1);
    else
        glClearColor(0, 0, 0, 0);
    if (rect) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(int(rect->left), int(float(m_height) - rect->bottom), int(rect->right - rect->left),
                  int(std::fabs(rect->bottom - rect->top)));
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

