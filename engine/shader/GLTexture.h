#pragma once

#include <QImage>
#include <QOpenGLExtraFunctions>

struct OrvRect;

class CorePaintContext;

// Storage formats of GPU surfaces; the codes are stored as plain integers.
enum TextureFormat { RGBA8 = 0, RGBA16F = 1, R8 = 2, RG32F = 3 };

struct TextureFormatInfo {
    GLenum internalFormat;
    GLenum pixelFormat;
    GLenum pixelType;
    int bytesPerPixel;
};

// Null for a code outside 0..3. R8 rows transfer with alignment 1.
const TextureFormatInfo* textureFormatInfo(int format);

// The engine's one wrapper of a GL 2D texture. Row 0 is GL's bottom row;
// colours are premultiplied. A texture becomes a render target by attaching
// it to its paint context's framebuffer. Render thread only.
class GLTexture : public QOpenGLExtraFunctions {
public:
    explicit GLTexture(CorePaintContext* context);
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // Allocates cleared storage; the same size and format again keeps the
    // texture and its pixels.
    bool create(int width, int height, int format);
    // Uploads the image premultiplied, top scan line at texture row 0. False
    // for a null image or when GL refused the upload (no texture is kept).
    bool loadImage(QImage image, bool mipmap);
    // Width or height 0 means the texture's own.
    bool bindFbo(int width = 0, int height = 0);
    // Sets the sampling filter without changing the remembered one.
    void setFilter(GLenum filter);
    // Clears to transparent, or to fully set when filled; a rectangle in
    // canvas coordinates (y down) limits the clear.
    void clear(const OrvRect* rect = nullptr, bool filled = false);
    bool isValid() const { return m_name != 0; }
    // For a texture whose GL context is gone: drops the name without a GL
    // call, so the wrapper can be deleted from any thread.
    void forgetName() { m_name = 0; }

    GLuint name() const { return m_name; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int format() const { return m_format; }
    GLenum filter() const { return m_filter; }
    CorePaintContext* context() const { return m_context; }

private:
    void deleteTexture();

    CorePaintContext* m_context;
    GLuint m_name = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
    GLenum m_filter = GL_LINEAR;
};

