#pragma once

#include "CanvasParams.h"
#include "OrvGeometry.h"
#include "StrokeRenderState.h"

#include <QByteArray>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class ColSpaPara;
class CorePaintContext;
class GLTexture;
class DrawPoint;
struct DabVertexStreams;
struct BrushStampDecision;
struct SalixLeafParams;
struct BlendLayerWithStrokeParams;
struct SalixLeafStrips;

// A stroke buffer laid over the bound framebuffer with its brush's look
// (pen preview, brush thumbnails).
struct StrokeBufferDraw {
    const OrvCanvas* dualCanvas = nullptr; // the dual brush's stroke, or none
    const Brush* brush = nullptr;
    uint32_t color = 0xFF000000u; // 0xAARRGGBB
    float opacity = 1.0f;
    int lineVersion = 38;
    bool eraser = false; // shown as a grey mask
    bool leafLine = false;
    bool pixelCanvas = false;
    const OrvCanvas* selection = nullptr;
    bool useSelection = false;
    const OrvPath* path = nullptr; // texture offsets and colour jitter of the stroke
    QMatrix4x4 matrix;
    const float* vertices = nullptr;  // 18 floats
    const float* texcoords = nullptr; // 12 floats
};

// The engine's GPU drawing surface: one texture of its paint context plus
// the bookkeeping around it (content rectangle, modified and thumbnail-stale
// state). Layers, masks, stroke buffers, selections and scratch surfaces are
// all canvases. Render thread only, with the owner's GL context current; the
// constructor resolves the GL functions, so it needs that context too.
//
// Canvas rectangles are in canvas pixels with y down; GL rectangles and
// transfers have y up (y = H - bottom). Colours are premultiplied.
class OrvCanvas : public QOpenGLExtraFunctions {
public:
    explicit OrvCanvas(CorePaintContext* owner);
    ~OrvCanvas();
    OrvCanvas(const OrvCanvas&) = delete;
    OrvCanvas& operator=(const OrvCanvas&) = delete;

    // --- Surface (OrvCanvas.cpp) ---

    // Replaces the texture pointer without deleting the previous one, so a
    // caller can lend a texture and take it back with null.
    void init(GLTexture* lent, int kind, bool reduced);
    // Allocates the texture lazily; a mask is always R8. An existing texture
    // of the same size and format keeps its pixels. Sizes of 0 or less,
    // beyond the device's texture limit, or an unknown format fail and leave
    // no GL texture. With pixels (rows bottom-up, the format's layout) the
    // texture is made holding them, in one call.
    bool resize(int width, int height, int format, const void* pixels = nullptr);
    // The same, with the storage made when the canvas is first used: a work
    // canvas no edit has needed yet costs no memory. Reads and uploads
    // inside a part the texture holds (GLTexture::makePart) make no storage.
    bool resizeLater(int width, int height, int format);

    void setContentRect(const OrvRect& rect, bool markModified);
    void setContentRect(int left, int top, int right, int bottom);
    // Truncates toward zero, then unites; marks modified even when empty.
    void unionContentRect(const OrvRect& rect);
    void unionContentRect(int left, int top, int right, int bottom, bool markModified);

    void setModified(bool value);
    bool isModified() const { return m_modified; }
    bool isThumbnailStale() const { return m_thumbnailStale; }
    void setThumbnailStale(bool stale) { m_thumbnailStale = stale; }
    uint64_t modificationCount() const { return m_modificationCount; }
    int64_t creationTime() const { return m_creationTime; }
    const OrvPoint& grid() const { return m_grid; }
    // A liquefy grid canvas's cell scale and margin (x, y, pressure of the grid).
    void setGrid(float scaleX, float scaleY, float margin) { m_grid = OrvPoint(scaleX, scaleY, margin); }

    // In place; false and a zero rectangle when nothing is left on the canvas.
    bool mapRectToGrid(OrvRect& rect) const;
    bool mapRectFromGrid(OrvRect& rect) const;

    bool hasTexture() const;
    // A canvas that exists and has its texture.
    static bool usable(const OrvCanvas* canvas) { return canvas && canvas->hasTexture(); }
    // Clears a usable canvas; none, or one without a texture, is left alone.
    static void clearIfUsable(OrvCanvas* canvas)
    {
        if (usable(canvas))
            canvas->clear();
    }
    int width() const;
    int height() const;
    // The rect (canvas pixels, y down) grown to whole pixels and by `grow`
    // more, as a GL rectangle (x0, y0, x1, y1, y up): what a draw limit
    // takes.
    OrvIntRect glRectAround(const OrvRect& rect, int grow) const;
    // The draw limit for a quad of six vertices (18 floats, canvas pixels
    // of a surface w x h): none unless the surface is this canvas's size.
    std::optional<OrvIntRect> drawLimitOfQuad(const float* vertices, float w, float h) const;
    int format() const;
    bool isR8() const;
    CorePaintContext* owner() const { return m_owner; }

    // --- Drawing (OrvCanvasDraw.cpp, OrvCanvasMask.cpp) ---

    // Scissored to the rect when one is given; a whole-canvas clear also
    // empties the content rect. The flag has no effect. Without a rect it
    // clears what was drawn since the canvas was last cleared (see
    // GLTexture): nothing, a scissored part or the whole canvas.
    void clear(const OrvRect* rect = nullptr, bool unused = false);
    void fillColor(uint32_t argb);
    // The same, for a canvas whose storage waits when the storage is made:
    // filling does not make it.
    void fillColorWhenMade(uint32_t argb);
    // GL integer rectangles (x0, y0, x1, y1 in left, top, right, bottom).
    void blitFrom(const OrvCanvas& source, const OrvIntRect& from, const OrvIntRect& to, GLenum filter);
    // Clipped to this canvas; GL coordinates.
    void copyRectFrom(const OrvCanvas& source, int x, int y, int width, int height);
    // The source's GL rect to (x, y) of this canvas of the same format,
    // texture to texture: no framebuffer and no draw, so a software
    // renderer copies it on this thread. False where the driver has no such
    // copy or the formats differ; nothing is copied then.
    bool copyImageFrom(const OrvCanvas& source, const OrvIntRect& from, int x, int y);

    void drawTexturePlaced(const PlacedDraw& draw);
    void drawTextureArrays(const ArrayDraw& draw);
    void drawTextureQuad(const QuadDraw& draw);
    // The texture over the view's image placement for a width x height
    // image, taken through matrix (canvas pixels to canvas pixels, a
    // projective map embedded in 4 x 4); blended over the content when keep,
    // else drawn on a cleared canvas. flipped: the texture's row 0 is its
    // top line (an uploaded picture), not its bottom (a canvas).
    void drawTextureMatrix(const GLTexture& texture, const QMatrix4x4& matrix, float opacity, bool keep,
                           bool flipped, bool linear, int width, int height);
    void drawTextureInRect(const RectDraw& draw);
    // With flip, the caller's destination has its top and bottom swapped.
    void drawTextureRegion(const GLTexture& texture, bool sourceR8, const OrvRect& source, OrvRect& destination,
                           bool flip, const ColorTransformList* transforms);

    void multiplyByCanvas(const OrvCanvas& other);
    // A mask's value, a colour canvas's alpha.
    void invert();
    static void layerToSelectArea(OrvCanvas& target, const OrvCanvas& layer, bool skip);
    static void drawColorDifference(const OrvCanvas& source, OrvCanvas& target, int tolerance, uint32_t argb,
                                    float version);
    void drawSelected(const OrvCanvas& source, const OrvCanvas& selectionMask, bool selectionOn,
                      const OrvRect* rect);
    // Does not mark modified: the selection is a preview until committed.
    // Remembers the two points as the selection-shape rect.
    void drawEllipseSelection(OrvRect& out, const DrawPoint& first, const DrawPoint& second);
    void drawRectSelection(OrvRect& out, const DrawPoint& first, const DrawPoint& second, float alpha);
    // Leaves blending on with premultiplied over.
    static void drawAlphaTexture(const AlphaTextureDraw& draw);
    // Mirrors through the scratch canvas, which is cleared afterwards.
    void flip(OrvCanvas& scratch, bool vertical, int blitType);
    void applyColorTransform(const ColorTransformList* transforms, ColSpaPara& parameters);

    // --- Compositing (OrvCanvasComposite.cpp) ---

    // Draws into whatever framebuffer the caller bound; nothing (and no GL
    // state change) without a texture. Leaves blending off.
    void drawCanvasWarped(const WarpedDraw& draw);
    // Composites the source onto this canvas in a layer blend mode.
    void blendOnto(const BlendOntoParams& params);
    // Blend modes above 10 and creation versions outside 1..32 need the
    // general layer program.
    // The compositor's layer blend over the geometry's region.
    void blendLayer(const BlendLayerParams& params);
    static bool usesSecondGenerationBlend(int blendMode, int creationVersion, bool force);
    // The layer blend with a live stroke laid over the layer first, for
    // blend modes GL blending cannot express.
    void blendLayerWithStroke(const BlendLayerWithStrokeParams& params);
    // The rect (y down) as RGBA8 rows from its top row down, drawn through
    // the scratch canvas; zeroed when the scratch cannot be bound.
    QByteArray readRectAsRgba8(const OrvRect& rect, OrvCanvas& scratch);

    // --- Strokes (OrvCanvasStroke.cpp, OrvCanvasDabs.cpp) ---

    // Renders the path's pending points as dabs and returns the dirty rect of
    // the call (the dabs themselves; mirror copies are left to the caller).
    // The callbacks are destroyed before it returns.
    OrvRect drawStroke(const StrokeArgs& args, StrokeCallbacks callbacks);
    OrvRect drawStrokeCurrent(const StrokeArgs& args, const StrokeCallbacks& callbacks);
    void beginStrokeState(const StrokeArgs& args);
    void setupStrokeMirror(bool liquify);
    // Draws the dabs laid out in the streams with the brush program;
    // smudge and colour-mixing batches read and update the source canvas.
    void drawDabBatch(const StrokeRenderState& state, const DabVertexStreams& streams);
    // Strokes of line versions below 8, with the oldest brush program.
    OrvRect drawStrokeLegacy(const StrokeArgs& args, const StrokeCallbacks& callbacks);
    void drawDabBatchLegacy(const StrokeRenderState& state, const DabVertexStreams& streams);
    // Lays this stroke buffer over the bound framebuffer, premultiplied
    // over; leaves blending off.
    void drawStrokeBuffer(const StrokeBufferDraw& draw);
    const StrokeRenderState& strokeState() const { return m_stroke; }

    // --- Salix-leaf strokes (OrvCanvasSalix.cpp) ---

    // Fills the leaf outlined by the path's pending points on this canvas,
    // once per mirror copy, and strokes the outline on the outline canvas;
    // returns the dirty rect of the call.
    OrvRect drawMirroredStroke(const SalixLeafParams& params, StrokeCallbacks callbacks);
    OrvRect drawSalixLeafCopy(const SalixLeafParams& params, const SalixLeafStrips& strips,
                              StrokeCallbacks callbacks, OrvRect result);

    // --- Liquify strokes (OrvCanvasLiquify.cpp) ---

    // Displaces this grid canvas along the path's pending segments, reading
    // the source grid canvas; returns the dirty rect in canvas pixels.
    OrvRect drawLiquifyStroke(const LiquifyStrokeParams& params);
    // Rewrites this map to rest, keeping `fade` of the old map; not marked
    // modified.
    void resetLiquifyMap(int version, float fade);
    // Scales every displacement by percent through the scratch, which is
    // cleared afterwards.
    void relaxLiquifyMap(float percent, OrvCanvas& scratch, int version);

    // --- Read-back and upload (OrvCanvasPixels.cpp) ---

    // GL coordinates; false (and an info log line) when the texture cannot be
    // bound, the buffer is too small or the format is unknown.
    bool getTextureData(void* buffer, int64_t bufferSize, int x, int y, int width, int height);
    bool getRectData(void* buffer, int64_t bufferSize, const OrvRect* rect);
    int64_t getDataSize(const OrvRect* rect) const;
    // Reads in chunks of rows; empty when cancelled (checked before every
    // chunk), when the texture cannot be bound or the area is invalid.
    QByteArray readPixelsChunked(int x, int y, int width, int height, const std::atomic<int>* cancel);
    QByteArray readPixelsChunked(int x, int y, int width, int height, const std::function<bool()>& cancelled);
    // The same into a caller's buffer, which savers reuse: a fresh buffer of
    // a large canvas costs more in page faults than the read itself. False
    // when cancelled, unbindable, invalid or the buffer is too small.
    bool readPixelsChunkedInto(void* buffer, int64_t bufferSize, int x, int y, int width, int height,
                               const std::function<bool()>& cancelled);
    static int chunkRows(int width, int height);
    // Uploads when the length covers the area (never RG32F); marks modified
    // once past the argument check, also when it refused.
    bool setTextureData(const void* pixels, int64_t length, int x, int y, int width, int height);
    bool setRectData(const void* pixels, int64_t length, const OrvRect* rect);
    // Canvas pixel (x, y down) as 0xAARRGGBB; 0 outside the canvas.
    uint32_t pixelAt(int x, int y, bool alphaOnly);
    bool getContentBounds(const OrvRect& rect, OrvRect& out, uint8_t* buffer, int64_t bufferLength);
    QImage toImage(OrvCanvas& scratch, const OrvRect& rect, const ColorTransformList* transforms);

    // --- Fields the layer code and the renderers use directly ---
    bool cleared = false;
    GLTexture* texture = nullptr;
    OrvRect contentRect;
    bool isMask = false;
    OrvRect selectionShapeRect;
    OrvRect strokeRect;
    int blendMode = 0;
    int kind = 0;
    bool reducedTextures = false;
    QMatrix4x4 mirrorMatrices[3];

private:
    // Attaches this canvas's texture to the owner's framebuffer; viewport of
    // the given size, or of the whole texture. To draw into it: the texture
    // notes the drawing; reading binds note nothing.
    bool bind(int viewportWidth = 0, int viewportHeight = 0) const;
    bool bindForReading() const;
    void assertRenderThread() const;
    bool fitsDevice(int width, int height, int format);
    // Rect (y down) to the GL rect (x, y, w, h), each truncated.
    void glRectOf(const OrvRect& rect, int& x, int& y, int& w, int& h) const;
    bool checkReadArea(int64_t bufferSize, int width, int height);
    // The projection dabs are drawn with, by canvas kind.
    QMatrix4x4 dabMatrix() const;
    double strokeEndAngle() const;
    // The draw limit of a batch of dabs whose bounds are given; none when
    // the dabs could land elsewhere (mirror copies, another projection).
    std::optional<OrvIntRect> dabLimit(const OrvRect& dabs) const;
    void drawPlainDabs(const StrokeRenderState& state, const DabVertexStreams& streams);
    void drawMixingDabsInShader(const StrokeRenderState& state, const DabVertexStreams& streams,
                                const BrushStampDecision& decision);
    void drawMixingDabsPingPong(const StrokeRenderState& state, const DabVertexStreams& streams);
    OrvRect drawLiquify(const StrokeArgs& args);
    void copyBackdrop(const OrvCanvas& backdrop, const QMatrix4x4& mvp, const float* vertices, const float* texcoords);
    struct LiquifyQuads;
    void liquifyPass(const LiquifyStrokeParams& params, const LiquifyQuads& quads, bool grid);
    void drawThroughLiquifyMap(const WarpedDraw& draw);
    void drawThroughLiquifyGrid(const WarpedDraw& draw);
    void fillSalixLeaf(const SalixLeafParams& params, const SalixLeafStrips& strips);
    OrvRect drawSalixClosingSegment(const SalixLeafParams& params, const StrokeCallbacks& callbacks);

    CorePaintContext* m_owner;
    bool m_modified = false;
    bool m_thumbnailStale = true;
    uint64_t m_modificationCount = 0;
    int64_t m_creationTime = 0;
    OrvPoint m_grid{1.0f, 1.0f, 0.0f};
    StrokeRenderState m_stroke;
};

// Builds ahead, on the render thread, the brush program variant a stroke
// with this brush and these switches will ask for. Ribbons need no variant
// of their own.
void prepareBrushShader(const Brush* brush, bool mixing, int brushType, int lineVersion, bool pixelCanvas,
                        bool ribbon, int imageKind);
