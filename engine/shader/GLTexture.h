#pragma once

#include "OrvGeometry.h"

#include <QImage>
#include <QOpenGLExtraFunctions>

#include <optional>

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
//
// The texture keeps the area drawn into it since its last whole clear, so
// that clearing it again costs that area, not the texture: binding it as a
// render target notes the whole texture unless a draw limit is in force,
// and uploads and copies note their own rectangles. Writers that bypass
// bindFbo must note what they write.
class GLTexture : public QOpenGLExtraFunctions {
public:
    // What the texture holds outside its drawn area: zeros after creation
    // and transparent clears, ones in red and alpha after filled clears.
    enum class Rest { Zero, Filled };

    // While it lives, binding the texture as a render target notes only
    // the rectangle (GL coordinates, y up): the caller's promise that what
    // it draws stays inside. Without a texture or a rectangle it does
    // nothing. A limit inside another holds until it ends, then the outer
    // one again.
    class DrawLimit {
    public:
        DrawLimit(GLTexture* texture, const std::optional<OrvIntRect>& glRect);
        ~DrawLimit();
        DrawLimit(const DrawLimit&) = delete;
        DrawLimit& operator=(const DrawLimit&) = delete;

    private:
        GLTexture* m_texture;
        bool m_hadLimit;
        OrvIntRect m_previous;
    };

    explicit GLTexture(CorePaintContext* context);
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // Allocates cleared storage; the same size and format again keeps the
    // texture and its pixels. With pixels (rows bottom-up, the format's
    // layout) a new texture is made holding them, in one call; an existing
    // one of that shape takes them in.
    bool create(int width, int height, int format, const void* pixels = nullptr);
    // Takes the size and format now and makes the cleared storage when the
    // texture is first used (its name asked for, bound, cleared), so that a
    // texture nothing has used yet costs no memory. Render thread.
    bool createLater(int width, int height, int format);
    // Of a texture whose storage waits, the colour (premultiplied RGBA)
    // the storage is filled with when it is made, instead of zeros. A
    // texture waiting with a fill reads as that colour: it counts as
    // waiting only to the whole clears that drop the fill, and any other
    // use makes it. False when the storage is made or holds a part.
    bool fillWhenMade(const float rgba[4]);
    // Whether storage is waiting for the first use, reading as zeros.
    bool isLater() const { return m_later && !m_fillWhenMade; }
    // Of a texture whose storage waits, makes storage for only the
    // rectangle (GL coordinates, inside the texture): the rest reads as
    // zero. The first use that asks for the name grows the texture to its
    // whole size with the part in place; the part's own name and the reads
    // below do not. Render thread.
    bool makePart(const OrvIntRect& glRect);
    bool hasPart() const { return m_partName != 0; }
    // Empty without a part.
    const OrvIntRect& part() const { return m_partRect; }
    GLuint partName() const { return m_partName; }
    // Uploads rows (the format's layout, bottom-up) into the area (GL
    // coordinates, inside the texture), making storage that waits. No wait
    // for draws pending on the texture: for storage being filled before
    // anything draws into it.
    bool uploadArea(int x, int y, int width, int height, const void* pixels);
    // Uploads into the part when the area lies inside it; false otherwise.
    bool uploadToPart(int x, int y, int width, int height, const void* pixels);
    // The area (GL coordinates) of a texture whose storage waits, read as
    // the whole texture would read: zeros outside the part. Rows of width
    // pixels in the format's layout. False when the storage is made.
    bool readWaiting(void* buffer, int x, int y, int width, int height);
    // Copies the part's share of the area (GL coordinates) into the same
    // place of a texture of this one's size and format, without growing.
    bool copyPartInto(GLTexture& target, const OrvIntRect& glArea);
    // Bytes of GPU storage the texture holds now: none while it waits, the
    // part's while it holds one.
    int64_t storageBytes() const;
    // Uploads the image premultiplied, top scan line at texture row 0. False
    // for a null image or when GL refused the upload (no texture is kept).
    bool loadImage(QImage image, bool mipmap);
    // Width or height 0 means the texture's own. As a render target: notes
    // the whole texture as drawn, or the draw limit in force.
    bool bindFbo(int width = 0, int height = 0);
    // Binds the texture to be read from (glReadPixels, glCopyTexSubImage2D):
    // notes nothing.
    bool bindFboForReading();
    // Sets the sampling filter without changing the remembered one.
    void setFilter(GLenum filter);
    // Clears to transparent, or to fully set when filled; a rectangle in
    // canvas coordinates (y down) limits the clear.
    void clear(const OrvRect* rect = nullptr, bool filled = false);
    // A texture made later counts as made.
    bool isValid() const { return m_name != 0 || m_later; }

    // --- The drawn area (GL coordinates, y up) ---
    // Clipped to the texture; an empty rectangle notes nothing.
    void noteDrawn(const OrvIntRect& glRect);
    void noteDrawnWhole();
    // A rectangle cleared to the fill: it leaves the drawn area when the
    // fill is the rest value and the rectangle holds the whole drawn area,
    // and joins it otherwise.
    void noteCleared(const OrvIntRect& glRect, bool filled);
    const OrvIntRect& drawnArea() const { return m_drawn; }
    bool drawnIsEmpty() const;
    bool drawnIsWhole() const;
    Rest rest() const { return m_rest; }
    // Clears to transparent, or to fully set when filled: only the drawn
    // area when the rest already holds that value, else the whole texture.
    // Nothing at all when nothing was drawn.
    void clearDrawn(bool filled);
    // For a texture whose GL context is gone: drops the name without a GL
    // call, so the wrapper can be deleted from any thread.
    void forgetName()
    {
        m_name = 0;
        m_partName = 0;
    }

    // Makes storage that was left for later (render thread).
    GLuint name() const
    {
        if (m_later)
            const_cast<GLTexture*>(this)->makeLaterStorage();
        return m_name;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int format() const { return m_format; }
    GLenum filter() const { return m_filter; }
    CorePaintContext* context() const { return m_context; }

private:
    void deleteTexture();

    CorePaintContext* m_context;
    void clearRect(const OrvIntRect& glRect, bool filled);
    bool makeStorage(const void* pixels);
    // makeStorage at a first use, leaving the GL state as the user had it.
    void makeLaterStorage();
    void restIs(Rest rest);
    void deletePart();
    // Puts the part into storage just made, then drops it.
    void movePartIn();

    GLuint m_name = 0;
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
    GLenum m_filter = GL_LINEAR;
    OrvIntRect m_drawn;
    Rest m_rest = Rest::Zero;
    bool m_limited = false;
    bool m_later = false;
    OrvIntRect m_limit;
    GLuint m_partName = 0;
    OrvIntRect m_partRect;
    GLenum m_waitingFilter = 0; // none set while the storage waited
    bool m_fillWhenMade = false;
    float m_fill[4] = {};
};

