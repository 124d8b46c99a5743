#include "GLTexture.h"

#include "OrvGeometry.h"
#include "CorePaintContext.h"
#include "ShaderLog.h"

#include <algorithm>
#include <cmath>

namespace {
bool isEmptyRect(const OrvIntRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool holds(const OrvIntRect& outer, const OrvIntRect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right
        && outer.bottom >= inner.bottom;
}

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
    m_later = false;
    m_waitingFilter = 0;
    m_fillWhenMade = false;
    deletePart();
}

void GLTexture::deletePart()
{
    if (m_partName)
        glDeleteTextures(1, &m_partName);
    m_partName = 0;
    m_partRect = OrvIntRect();
}

bool GLTexture::create(int width, int height, int format, const void* pixels)
{
    if (m_name || m_later) {
        if (width == m_width && height == m_height && format == m_format) {
            if (!pixels)
                return true;
            if (m_later) {
                deletePart();
                return makeStorage(pixels);
            }
            const TextureFormatInfo* info = textureFormatInfo(format);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, info && info->bytesPerPixel == 1 ? 1 : 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, info->pixelFormat, info->pixelType, pixels);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glBindTexture(GL_TEXTURE_2D, 0);
            noteDrawnWhole();
            return true;
        }
        deleteTexture();
    }
    if (width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_filter = GL_LINEAR;
    return makeStorage(pixels);
}

bool GLTexture::createLater(int width, int height, int format)
{
    if (m_name || m_later) {
        if (width == m_width && height == m_height && format == m_format)
            return true;
        deleteTexture();
    }
    if (width <= 0 || height <= 0 || !textureFormatInfo(format))
        return false;
    m_width = width;
    m_height = height;
    m_format = format;
    m_filter = GL_LINEAR;
    m_later = true;
    m_waitingFilter = 0;
    m_drawn = OrvIntRect();
    m_rest = Rest::Zero;
    return true;
}

void GLTexture::makeLaterStorage()
{
    // The first use may be halfway through setting up a draw or a blit:
    // what making and clearing the storage binds is put back.
    GLint active = 0, texture = 0, drawFbo = 0, readFbo = 0, viewport[4] = {}, unpack = 4;
    GLfloat clearColor[4] = {};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    makeStorage(nullptr);
    movePartIn();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glActiveTexture(GLenum(active));
}

bool GLTexture::fillWhenMade(const float rgba[4])
{
    if (!m_later || m_partName)
        return false;
    std::copy(rgba, rgba + 4, m_fill);
    m_fillWhenMade = true;
    noteDrawnWhole();
    return true;
}

bool GLTexture::makeStorage(const void* pixels)
{
    const bool later = m_later;
    const bool fill = later && m_fillWhenMade && !pixels;
    m_later = false;
    m_fillWhenMade = false;
    glGenTextures(1, &m_name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glGetError();
    // A filter set while the storage waited holds for the storage.
    const GLint sampling = GLint(m_waitingFilter ? m_waitingFilter : GL_LINEAR);
    m_waitingFilter = 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (const TextureFormatInfo* info = textureFormatInfo(m_format)) {
        if (pixels)
            glPixelStorei(GL_UNPACK_ALIGNMENT, info->bytesPerPixel == 1 ? 1 : 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->internalFormat), m_width, m_height, 0, info->pixelFormat,
                     info->pixelType, pixels);
        if (pixels)
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    const GLenum error = glGetError();
    if (error)
        qCInfo(lcOrvShader) << "init type" << m_width << m_height << m_format << error;
    glBindTexture(GL_TEXTURE_2D, 0);

    const bool zeroed = !fill && (pixels || (m_context && m_context->newTexturesZeroed));
    bool bound = false;
    if (!later) {
        bound = bindFboForReading();
        if (bound && !zeroed) {
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else if (!zeroed) {
        // A framebuffer of its own: the context's may hold what the first
        // user is setting up.
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
        bound = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (bound) {
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, m_width, m_height);
            if (fill)
                glClearColor(m_fill[0], m_fill[1], m_fill[2], m_fill[3]);
            else
                glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
    } else {
        // Storage that needs no clear is there once GL took it.
        bound = error == GL_NO_ERROR;
    }
    if (!later)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    restIs(Rest::Zero);
    if (pixels || fill)
        noteDrawnWhole();
    return bound;
}

void GLTexture::movePartIn()
{
    if (!m_partName)
        return;
    const OrvIntRect r = m_partRect;
    // A framebuffer of its own, as for the clear of later storage.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_partName, 0);
    if (m_name && glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, 0, 0, r.right - r.left, r.bottom - r.top);
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        qCWarning(lcOrvShader) << "the part of a texture could not be put in place" << m_width << m_height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    deletePart();
    noteDrawn(r);
}

bool GLTexture::makePart(const OrvIntRect& glRect)
{
    OrvIntRect r = glRect;
    const TextureFormatInfo* info = textureFormatInfo(m_format);
    if (!m_later || m_fillWhenMade || m_partName || !m_context || !info || !r.intersect(0, 0, m_width, m_height)
        || isEmptyRect(r))
        return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    glGetError();
    glGenTextures(1, &m_partName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_partName);
    const GLint sampling = GLint(m_waitingFilter ? m_waitingFilter : m_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->internalFormat), w, h, 0, info->pixelFormat, info->pixelType, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (const GLenum error = glGetError()) {
        qCInfo(lcOrvShader) << "part refused" << w << h << m_format << error;
        deletePart();
        return false;
    }
    if (!m_context->newTexturesZeroed) {
        if (!m_context->bindTextureFbo(m_partName, w, h)) {
            deletePart();
            return false;
        }
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    m_partRect = r;
    noteDrawn(r);
    return true;
}

bool GLTexture::uploadArea(int x, int y, int width, int height, const void* pixels)
{
    const TextureFormatInfo* info = textureFormatInfo(m_format);
    const OrvIntRect area(x, y, x + width, y + height);
    if (!info || !pixels || isEmptyRect(area) || !holds(OrvIntRect(0, 0, m_width, m_height), area) || !name())
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, info->bytesPerPixel == 1 ? 1 : 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, info->pixelFormat, info->pixelType, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    noteDrawn(area);
    return true;
}

bool GLTexture::uploadToPart(int x, int y, int width, int height, const void* pixels)
{
    const TextureFormatInfo* info = textureFormatInfo(m_format);
    const OrvIntRect area(x, y, x + width, y + height);
    if (!m_later || !m_partName || !info || !pixels || isEmptyRect(area) || !holds(m_partRect, area))
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_partName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, info->bytesPerPixel == 1 ? 1 : 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x - m_partRect.left, y - m_partRect.top, width, height, info->pixelFormat,
                    info->pixelType, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool GLTexture::readWaiting(void* buffer, int x, int y, int width, int height)
{
    const TextureFormatInfo* info = textureFormatInfo(m_format);
    if (!isLater() || !info || !buffer || width <= 0 || height <= 0)
        return false;
    const int bpp = info->bytesPerPixel;
    std::fill_n(static_cast<uint8_t*>(buffer), size_t(width) * size_t(height) * size_t(bpp), uint8_t(0));
    OrvIntRect r(x, y, x + width, y + height);
    if (!m_partName || !r.intersect(m_partRect.left, m_partRect.top, m_partRect.right, m_partRect.bottom)
        || isEmptyRect(r))
        return true;
    if (!m_context || !m_context->bindTextureFbo(m_partName, 0, 0))
        return false;
    uint8_t* at = static_cast<uint8_t*>(buffer) + (size_t(r.top - y) * size_t(width) + size_t(r.left - x)) * bpp;
    glPixelStorei(GL_PACK_ALIGNMENT, bpp == 1 ? 1 : 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    glReadPixels(r.left - m_partRect.left, r.top - m_partRect.top, r.right - r.left, r.bottom - r.top,
                 info->pixelFormat, info->pixelType, at);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

bool GLTexture::copyPartInto(GLTexture& target, const OrvIntRect& glArea)
{
    if (!isLater() || target.width() != m_width || target.height() != m_height || target.format() != m_format)
        return false;
    OrvIntRect r = glArea;
    if (!m_partName || !r.intersect(m_partRect.left, m_partRect.top, m_partRect.right, m_partRect.bottom)
        || isEmptyRect(r))
        return true;
    const GLuint into = target.name();
    if (!into || !m_context || !m_context->bindTextureFbo(m_partName, 0, 0))
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, into);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.left - m_partRect.left, r.top - m_partRect.top,
                        r.right - r.left, r.bottom - r.top);
    glBindTexture(GL_TEXTURE_2D, 0);
    target.noteDrawn(r);
    return true;
}

int64_t GLTexture::storageBytes() const
{
    const TextureFormatInfo* info = textureFormatInfo(m_format);
    if (!info)
        return 0;
    if (m_later) {
        const OrvIntRect& r = m_partRect;
        return m_partName ? int64_t(r.right - r.left) * (r.bottom - r.top) * info->bytesPerPixel : 0;
    }
    return m_name ? int64_t(m_width) * m_height * info->bytesPerPixel : 0;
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
    noteDrawnWhole();
    return true;
}

bool GLTexture::bindFbo(int width, int height)
{
    if (!m_context || !name())
        return false;
    const bool own = width == 0 || height == 0;
    if (!m_context->bindTextureFbo(m_name, own ? m_width : width, own ? m_height : height))
        return false;
    glDisable(GL_SCISSOR_TEST);
    if (m_limited)
        noteDrawn(m_limit);
    else
        noteDrawnWhole();
    return true;
}

bool GLTexture::bindFboForReading()
{
    if (!m_context || !name() || !m_context->bindTextureFbo(m_name, m_width, m_height))
        return false;
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void GLTexture::setFilter(GLenum filter)
{
    // Filtering is no use of the pixels: a texture that waits keeps waiting,
    // and its storage takes the filter when it is made.
    if (m_later)
        m_waitingFilter = filter;
    const GLuint target = m_later ? m_partName : m_name;
    if (!target)
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLTexture::clear(const OrvRect* rect, bool filled)
{
    if (!rect) {
        clearRect(OrvIntRect(0, 0, m_width, m_height), filled);
        return;
    }
    const int x = int(rect->left);
    const int y = int(float(m_height) - rect->bottom);
    clearRect(OrvIntRect(x, y, x + int(rect->right - rect->left), y + int(std::fabs(rect->bottom - rect->top))),
              filled);
}

void GLTexture::clearRect(const OrvIntRect& glRect, bool filled)
{
    // Clearing all a waiting texture holds leaves it waiting, with nothing;
    // one waiting with a fill holds all of itself.
    const OrvIntRect held = m_fillWhenMade ? OrvIntRect(0, 0, m_width, m_height) : m_partRect;
    if (m_later && !filled && ((!m_partName && !m_fillWhenMade) || holds(glRect, held))) {
        deletePart();
        m_fillWhenMade = false;
        restIs(Rest::Zero);
        return;
    }
    if (!bindFboForReading())
        return;
    if (filled)
        glClearColor(1, 0, 0, 1);
    else
        glClearColor(0, 0, 0, 0);
    const bool whole = glRect.left <= 0 && glRect.top <= 0 && glRect.right >= m_width && glRect.bottom >= m_height;
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(glRect.left, glRect.top, glRect.right - glRect.left, glRect.bottom - glRect.top);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (whole)
        restIs(filled ? Rest::Filled : Rest::Zero);
    else
        noteCleared(glRect, filled);
}

void GLTexture::restIs(Rest rest)
{
    m_rest = rest;
    m_drawn = OrvIntRect();
}

void GLTexture::noteDrawn(const OrvIntRect& glRect)
{
    OrvIntRect r = glRect;
    if (!r.intersect(0, 0, m_width, m_height) || isEmptyRect(r))
        return;
    if (isEmptyRect(m_drawn)) {
        m_drawn = r;
        return;
    }
    m_drawn.set(std::min(m_drawn.left, r.left), std::min(m_drawn.top, r.top), std::max(m_drawn.right, r.right),
                std::max(m_drawn.bottom, r.bottom));
}

void GLTexture::noteDrawnWhole() { noteDrawn(OrvIntRect(0, 0, m_width, m_height)); }

void GLTexture::noteCleared(const OrvIntRect& glRect, bool filled)
{
    const bool toRest = filled == (m_rest == Rest::Filled);
    if (!toRest)
        noteDrawn(glRect);
    else if (holds(glRect, m_drawn))
        m_drawn = OrvIntRect();
}

bool GLTexture::drawnIsEmpty() const { return isEmptyRect(m_drawn); }

bool GLTexture::drawnIsWhole() const { return holds(m_drawn, OrvIntRect(0, 0, m_width, m_height)); }

void GLTexture::clearDrawn(bool filled)
{
    const bool toRest = filled == (m_rest == Rest::Filled);
    // Storage still to be made is cleared when it is made.
    if ((toRest && drawnIsEmpty()) || !isValid())
        return;
    clearRect(toRest ? m_drawn : OrvIntRect(0, 0, m_width, m_height), filled);
}

GLTexture::DrawLimit::DrawLimit(GLTexture* texture, const std::optional<OrvIntRect>& glRect)
    : m_texture(glRect ? texture : nullptr)
    , m_hadLimit(m_texture && m_texture->m_limited)
    , m_previous(m_texture ? m_texture->m_limit : OrvIntRect())
{
    if (!m_texture)
        return;
    m_texture->m_limited = true;
    m_texture->m_limit = *glRect;
}

GLTexture::DrawLimit::~DrawLimit()
{
    if (!m_texture)
        return;
    m_texture->m_limited = m_hadLimit;
    m_texture->m_limit = m_previous;
}
