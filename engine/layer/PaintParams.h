#pragma once

#include "CanvasParams.h"
#include "OrvGeometry.h"
#include "RenderAssist.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QOpenGLExtraFunctions>
#include <QString>
#include <QVector4D>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AssistLineModule;
class BackgroundPaper;
class GifFrameData;
class GLTexture;
class GradientModule;
class ImgDeformation;
class Layer;
class LayerOrGroupItem;
class MirrorModule;
class OrvCanvas;
class PaintContext;
class ShapeModule;
class TouchModule;

// What the brush and stroke core sees of the paint parameters.
class CorePaintParams {
public:
    virtual ~CorePaintParams();
    // Find-or-insert: an id without an assist gets an empty entry and null.
    virtual CoreRenderAssist* getAssist(int id) = 0;
    virtual int getCanvasKey() = 0;
    virtual QList<BackgroundPaper*>* getBackgroundPapers() = 0;
    virtual OrvCanvas* getTextureMember() = 0;
    virtual OrvCanvas* getBrushMember() = 0;
};

// Square work canvases of one side for composing a small region apart from
// the canvas-size targets: the region's pixels of each layer and mask copied
// out, a target, the two work canvases and the two pools. A software
// renderer pays for each canvas-size target or texture a draw touches about
// as much as for a small region's pixels, so a region composed here costs
// what its pixels cost.
struct RegionTiles {
    explicit RegionTiles(PaintContext* context);
    ~RegionTiles();
    RegionTiles(const RegionTiles&) = delete;
    RegionTiles& operator=(const RegionTiles&) = delete;

    // Sizes the target and work canvases; false when one cannot be made.
    bool prepare(int side, int targetFormat, int workFormat);
    // A canvas of the tile's side and the format holding the rect (GL
    // coordinates of a source of its own size) of the source at the tile's
    // bottom left; null when it cannot be made. Copies are lent until
    // releaseCopies.
    OrvCanvas* copyOut(const OrvCanvas& source, const OrvIntRect& glRect);
    void releaseCopies() { copiesUsed = 0; }
    // A canvas of at least `count` tiles side by side in the format; null
    // when it cannot be made. It keeps what was drawn into it.
    OrvCanvas* chainSlots(int count, int format);
    // The record of a group composed in a slot of the chain slots, one per
    // group of the region; its canvas is the slots' canvas.
    Layer* slotGroup(size_t index);

    PaintContext* const context;
    int side = 0;
    std::unique_ptr<Layer> target;
    std::unique_ptr<OrvCanvas> work1;
    std::unique_ptr<OrvCanvas> work2;
    QList<OrvCanvas*> tempFramebuffers;
    QList<Layer*> tempLayers;
    std::vector<std::unique_ptr<OrvCanvas>> copies;
    size_t copiesUsed = 0;
    std::unique_ptr<OrvCanvas> slotCanvas;
    std::vector<std::unique_ptr<Layer>> slotGroups; // their canvas is slotCanvas, not theirs
};

// The shared GL drawing state of one paint context: the inputs of the
// current frame, the render assists by canvas key, the pools of canvas-size
// targets for group composition, the paper textures and the frame data of
// the animation frame being drawn. Owned by the paint context; render
// thread only.
class PaintParams final : public CorePaintParams, public QOpenGLExtraFunctions {
public:
    // Clip-group id -> (base present, top present, -, -), 1.0 when set.
    using ClipGroupTable = QMap<int, QVector4D>;

    // Needs the context's GL context current.
    explicit PaintParams(PaintContext* owner);
    ~PaintParams() override;
    PaintParams(const PaintParams&) = delete;
    PaintParams& operator=(const PaintParams&) = delete;

    RenderAssist* getAssist(int id) override;
    int getCanvasKey() override { return canvasKey; }
    QList<BackgroundPaper*>* getBackgroundPapers() override { return &backgroundPapers; }
    OrvCanvas* getTextureMember() override { return workFramebuffer1; }
    OrvCanvas* getBrushMember() override { return workFramebuffer2; }

    // --- Pool A: canvas-size temporary framebuffers ---
    // Pool canvases are lent clean: what a user left is cleared (no more
    // than it drew) when the next one takes the canvas, or at the end of
    // the composition's pass (clearTargets) when the pass drew it whole.
    OrvCanvas* acquireTempFramebuffer();
    void releaseTempFramebuffer();
    void trimTempFramebuffers(int count);

    // --- Pool B: canvas-size temporary layers ---
    // Null when the layer cannot be sized (no canvas size yet).
    Layer* acquireTempLayer();
    // The layer of the enclosing level: two below the next index.
    Layer* peekTempLayer() const;
    void releaseTempLayer();
    void trimTempLayers(int count);
    bool isTempLayer(const Layer* layer) const { return tempLayers.contains(const_cast<Layer*>(layer)); }

    // --- Canvases cleared together at the end of a tree render ---
    void addClearTarget(OrvCanvas* canvas);
    void clearTargets();

    // --- Paper ---
    // Nothing when the first path is unchanged; otherwise drops both textures.
    void setPaperTextures(const QString& path1, const QString& path2);
    bool hasPaper() const { return !paperPath1.isEmpty(); }
    // The GL texture of each path, loaded on first use; 0xffffffff when the
    // path is empty or the image cannot be read.
    uint32_t paperTexture1();
    uint32_t paperTexture2();
    // Negative values are stored as 0.
    void setPaperValues(float alpha, float light, float shadow, float deposition);
    void setPaperSettings(float scale, bool depositionOn, int type, int kind);

    // --- Frame data ---
    // Keeps a deep copy of the data, or nothing for null.
    void setFrameData(const GifFrameData* data);

    PaintContext* const context;
    QMap<int, RenderAssist*> assists; // by canvas key; filled by the canvas view

    // Canvas-size work targets, made and resized by the canvas resize. The
    // composition uses the first as its copy and top-level clip canvas, the
    // second as the copy of the destination for blending and the third as
    // its high-precision scratch.
    OrvCanvas* workFramebuffer1 = nullptr;
    OrvCanvas* workFramebuffer2 = nullptr;
    Layer* mainLayer = nullptr; // holds the composed picture; the view is not ready without it
    OrvCanvas* workFramebuffer3 = nullptr;

    QList<OrvCanvas*> tempFramebuffers;
    int tempFramebufferIndex = 0;
    QList<Layer*> tempLayers;
    int tempLayerIndex = 0;
    QList<OrvCanvas*> canvasesToClear;
    // Dirty regions up to this side (grown by a pixel) are composed in
    // region tiles; 0 composes every region on the canvas-size targets.
    int regionTileMaxSide = 512;
    std::unique_ptr<RegionTiles> regionTiles;

    int canvasWidth = 0;
    int canvasHeight = 0;
    int canvasKey = 0;
    float devicePixelRatio = 1.0f;
    uint32_t workspaceColor = 0xff030303u;
    uint32_t workspaceColor2 = 0xff0c0c0cu;
    bool keepWorkspaceColors = false;
    // The host's view theme: the surround's checkerboard and its unit in dp.
    bool workspacePattern = true;
    int workspaceGridDp = 24;

    // The draft's background paper, copied by the view every frame.
    float paperAlpha = 0.0f;
    float paperLight = 0.0f;
    float paperShadow = 0.0f;
    float paperDeposition = 0.0f;
    float paperScale = 0.0f;
    bool paperDepositionOn = false;
    int paperType = 0;
    int paperKind = 0;
    QString paperPath1; // the paper image
    QString paperPath2; // the deposition image
    GLTexture* paperTexture1Object = nullptr;
    GLTexture* paperTexture2Object = nullptr;
    bool paperTexture1Failed = false;
    bool paperTexture2Failed = false;

    QList<BackgroundPaper*> backgroundPapers; // of the current colour space
    // The composite's way to the display: from the canvas colour space to
    // the surface profile; empty when nothing changes. Set with the colour
    // space and its revision by the view.
    ColorTransformList colorTransforms;
    int64_t colorSpaceRevision = 0;
    GifFrameData* frameData = nullptr; // owned; the legacy frame being rendered

    // Tool modules, owned by the view; null until the tools exist.
    MirrorModule* mirrorModule = nullptr;
    ImgDeformation* imageDeformation = nullptr;
    ShapeModule* shapeModule = nullptr;
    AssistLineModule* assistLineModule = nullptr;
    GradientModule* gradientModule = nullptr;
    TouchModule* touchModule = nullptr;

    // The mask a held item is drawn with while a layer-content transform
    // is open, set with transformStandIn (null: its own mask).
    std::function<OrvCanvas*(LayerOrGroupItem* item, OrvCanvas* mask)> transformMaskStandIn;
    // --- Per-frame inputs, set by the render pass ---
    int touchMode = 0;
    int windowWidth = 0; // device pixels
    int windowHeight = 0;
    int screenWidth = 0; // the window's screen, 0 without one; by setQuickItem
    int screenHeight = 0;
    int viewportWidth = 0; // the item in device pixels; by resizeGL
    int viewportHeight = 0;
    float lightTableOpacity = 1.0f; // 0.1 to 1
    bool wholeCanvas = false;
    bool replayMode = false;
    bool replayExporting = false;
    Layer* targetLayer = nullptr; // explicit target of the pass, or null for the main layer
    float strokeOpacity = 1.0f;

    bool fillSampling = false;
    bool keepOpacity = false;
    bool opaqueSetting = false;
    bool fullOpacity = false;
    bool touchFlag1 = false;
    bool touchFlag2 = false;
    bool animationFrame = false;
    bool itemsOnly = false;
    QList<LayerOrGroupItem*> itemsOnlyList;
    bool mergeAll = false;
    int mergeAllVersion = 1;
    bool mergeItems = false;
    int mergeItemsVersion = 0;
    const ClipGroupTable* mergeClipGroups = nullptr; // only while items are merged
    int strokeConstant = 24;
    bool strokeFlag = true;

    // --- Animation exports: set by the export for its run and cleared at
    // its end, read by the frame source on the IO thread ---
    std::atomic<bool> exportByTrack{false};
    std::atomic<bool> intervalExport{false}; // limited to the timeline's play interval
    std::atomic<int> intervalStart{-1};
    std::atomic<int> intervalEnd{-1};        // one past the last frame
    std::atomic<int> exportWidth{0};         // 0: the canvas size
    std::atomic<int> exportHeight{0};

    // --- Read by the composition; who sets each is noted ---
    uint32_t bgColor = 0xffffffffu; // the draft's, by the render pass
    bool bgVisible = true;          // the draft's, by the render pass
    bool lightTableOn = false;      // the draft's switch, by the render pass
    int mergeAllCount = 0;          // items of a merge-all, by the merge
    int mergeItemCount = 0;         // items being merged, by mergeItemsV2
    QList<LayerOrGroupItem*> mergedItems; // by mergeItemsV2
    bool onionTintOn = false;       // by the animation's onion skin
    QHash<QString, uint32_t> onionTints; // group id -> tint colour
    bool renderingFrame = false;    // by the frame bitmap render
    bool frameBitmapMode = false;   // by the frame bitmap render
    bool pixelCanvas = false;       // the draft's, on opening
    int createVer = 0;              // the draft's, on opening
    int viewState = 0;              // 5 while a free transform runs; by the transform tool
    bool transformBoundsDirty = false; // by the transform tool
    OrvRect previousTransformBounds;
    bool wigglyDraft = false;       // the draft's, on opening
    bool singleItemDeform = false;  // by the transform tool
    bool previewPinned = false;     // by the shape tool
    bool filterPreview = false;     // the host's, with each filter parameter set; cleared when the mode ends
    bool bucketReference = false;   // by the paint bucket
    bool animationPlaying = false;  // by the animation player
    bool sameSizeTarget = false;    // by callers composing into a canvas-size target
    float liveStrokeOpacity = 1.0f; // by the render pass
    // Frame mode: the node list the render pass composes for the current
    // key instead of the frame roots' items, and the switch that keeps the
    // caller's lists.
    QList<LayerOrGroupItem*> frameNodes;
    bool keepCallerLists = false;

    // The open free transform's part in the composition, set by the canvas
    // view with viewState: the ids of the items it holds, its current
    // bounding rectangle (canvas pixels), and the canvas a held layer is
    // drawn from instead of its own pixels (null: its own).
    QList<QString> transformedItems;
    std::function<OrvRect()> transformBounds;
    std::function<OrvCanvas*(LayerOrGroupItem* item, OrvCanvas* pixels)> transformStandIn;

    // The open liquefy edit of the current key: the ids of the items drawn
    // through its displacement grid, and the share of the displacement shown.
    QSet<QString> liquefyItemIds;
    float liquefyScale = 1.0f;

private:
    uint32_t paperTexture(const QString& path, GLTexture*& texture, bool& failed);
    void dropPaperTextures();
};
