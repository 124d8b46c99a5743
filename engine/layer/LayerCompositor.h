#pragma once

#include "CanvasParams.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector4D>

#include <array>

#include <cstdint>
#include <functional>

class Brush;
class GifFrameData;
struct LiveStrokeParams;
struct StrokeMergeParams;
struct LiquifyPreviewParams;
class Layer;
class LayerManager;
class LayerOrGroupItem;
class OrvCanvas;
class QMatrix4x4;
struct OrvRect;
class ViewTransform;

// Clip-group id -> flags (x: base present, y: top present, 1.0 when set);
// exists only while layers are merged.
using MergeClipGroups = QMap<int, QVector4D>;

// A small canvas standing on an anchor point over the canvas.
struct PlacedCanvas {
    OrvCanvas* canvas = nullptr;
    float anchorX = 0.0f; // canvas pixels
    float anchorY = 0.0f;
    bool shown = false;
    QString ownerId;
    int canvasKey = 0;
};

// What presenting the composite reads of the render parameters and the
// host's settings.
struct PresentParams {
    int viewport[4] = {0, 0, 0, 0}; // x, y, width, height in device pixels
    unsigned framebuffer = 0;       // the window's default framebuffer
    uint32_t surroundColor = 0xff030303u;
    uint32_t surroundColor2 = 0xff0c0c0cu;
    bool surroundPatternOn = true;
    int surroundUnitDp = 24;
    uint32_t bgColor = 0xffffffffu;
    bool bgVisible = true;
    bool renderingFrame = false;
    bool pixelCanvas = false;
    QString paperPath;
    int mergeAllCount = 0; // items of a merge-all under way
    bool replayMode = false;
    const ColorTransformList* transforms = nullptr;
    QList<PlacedCanvas> placedCanvases;
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool upInterpolation = true;
    bool upShowGrid = false;
    QString engineId;
    // Whether the key's render state has a visible compose target.
    std::function<bool(int key)> composeTargetVisible;
};

// The layer manager's composition object. Render thread only, with the
// canvas view's GL context current.
class LayerCompositor {
public:
    explicit LayerCompositor(LayerManager& manager);

    // With nearest, GL_NEAREST on the nodes' pixel and mask textures and on
    // the two extra canvases; otherwise each texture's own filter again.
    // Callers pair the two calls around one drawing pass.
    void setNearestFiltering(const QList<LayerOrGroupItem*>& nodes, OrvCanvas* extraA, OrvCanvas* extraB,
                             bool nearest);
    // Reallocates at the draft canvas size, RGBA8.
    bool resizeToCanvasSize(OrvCanvas* canvas);

    bool isClipGroupComplete(LayerOrGroupItem* node, const MergeClipGroups* table);
    bool isCompleteClippedGroup(LayerOrGroupItem* node, const MergeClipGroups* table);
    bool isIsolatedGroup(LayerOrGroupItem* node, const MergeClipGroups* table);

    // --- Per-item predicates (LayerCompositorPredicates.cpp); a legacy
    // frame, when given, overrides visibility and opacity by item id ---
    bool layerVisible(const Layer* layer, const GifFrameData* frame);
    bool itemVisible(LayerOrGroupItem* item, const GifFrameData* frame);
    float layerOpacity(const Layer* layer, const GifFrameData* frame);
    // Opacity of the enclosing non-isolated groups, up to the first item
    // that blends on its own; 1 for an isolated group or none.
    float chainOpacity(LayerOrGroupItem* group, const GifFrameData* frame, const MergeClipGroups* table);
    bool chainVisible(LayerOrGroupItem* group, const GifFrameData* frame, const MergeClipGroups* table);
    int effectiveClipType(LayerOrGroupItem* item, const MergeClipGroups* table);
    // The first visible layer after the index whose parent chain is visible.
    LayerOrGroupItem* nextVisibleLayer(int index, const QList<LayerOrGroupItem*>& items, const GifFrameData* frame,
                                       const MergeClipGroups* table);

    // --- Composition (LayerCompositorCompose*.cpp) ---
    // Composites the item lists of every key into their targets, region by
    // region, and sets contentBounds to the union of what it composed.
    void composeKeys(QMap<int, LayerOrGroupItem*>& activeItems, const QMap<int, QList<LayerOrGroupItem*>>& lists,
                     std::array<float, 4>& contentBounds);
    // Recolours the region of the canvas with the tint (0xAARRGGBB).
    void tintOnion(OrvCanvas* canvas, const OrvRect& region, const QMatrix4x4& matrix, const float* vertices,
                   uint32_t color);
    // Lays the background paper over the region of the canvas.
    void applyPaper(OrvCanvas* canvas, const OrvRect& region, const QMatrix4x4& matrix, const float* vertices);
    // Set by the canvas view: presents the composite when the pass has no
    // explicit target.
    std::function<void(OrvCanvas& composite)> presentComposite;
    // The brush of a canvas key for the stroke in progress; unset, the
    // paint engine's. Previews and tests put their own.
    std::function<const Brush*(int key)> brushOfKey;

    // --- Presenting (LayerCompositorPresent.cpp), into params.framebuffer ---
    void presentCanvas(const PresentParams& params, OrvCanvas& composite);
    // The canvas-resize preview: the caller's quad (18 floats, view pixels),
    // no placed canvases.
    void presentCanvasInto(const PresentParams& params, OrvCanvas& composite, const float* quad);
    void drawPixelGrid(int canvasWidth, int canvasHeight, const QMatrix4x4& matrix, const float* quad,
                       const float* texcoords, float zoom, float fade);
    void drawSubCanvases(const PresentParams& params);

    // --- Live stroke and stroke merge (LayerCompositorLive.cpp) ---
    // Draws the layer with the stroke over it into the bound framebuffer.
    void drawLiveStroke(const LiveStrokeParams& params);
    // Writes the stroke into the layer canvas within the rectangle; the
    // caller grows the layer's content rect by it.
    void mergeStroke(const StrokeMergeParams& params);
    // The liquify displacement mesh into the bound framebuffer.
    void drawLiquifyPreview(const LiquifyPreviewParams& params);

private:
    struct ComposePass;
    struct ComposeLevel;
    struct ComposeDraw;
    // One level of the tree into the level's target; returns the index of
    // the last item it consumed.
    int composeGroup(int start, bool nested, QList<LayerOrGroupItem*>& stack, ComposeLevel& level,
                     const ComposePass& pass);
    void composeRegion(const ComposePass& pass);
    bool composesInTile(const ComposePass& pass);
    // A group drawn as it is into a held-back target, which a tile composes
    // in a slot of its chain slots.
    bool takesChainSlot(LayerOrGroupItem* group, const MergeClipGroups* table);
    // The pass drawing into a slot of its chain slots instead of where it draws.
    static ComposePass inChainSlot(const ComposePass& pass, int slot);
    // False when the tile cannot be made; nothing is drawn then.
    bool composeInTile(const ComposePass& pass, uint32_t clearColor);
    int skipHiddenGroup(int index, ComposeLevel& level, const ComposePass& pass);
    int composeNested(int index, LayerOrGroupItem* q, QList<LayerOrGroupItem*>& stack, ComposeLevel& level,
                      const ComposePass& pass, ComposeDraw& draw);
    void composeItem(const ComposeDraw& draw, ComposeLevel& level, const ComposePass& pass);
    void drawInto(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity, const ComposePass& pass);
    void completeChain(ComposeLevel& level, const ComposePass& pass);
    bool defersTargetDraws(const ComposePass& pass);
    void drawIntoTarget(const ComposeLevel& level, const ComposeDraw& draw, float opacity, const ComposePass& pass);
    void finishLevel(LayerOrGroupItem* group, ComposeLevel& level, const ComposePass& pass);
    void copyBackdropInto(Layer* scratch, const ComposePass& pass);
    // The layer being painted (LayerCompositorComposeLive.cpp).
    enum class LiveKind { None, Stroke, Smear, Liquify };
    LiveKind liveKind(ComposeDraw& draw, const ComposePass& pass);
    // Layers of an open liquefy edit, drawn through its displacement grid
    // (LayerCompositorLiquify.cpp).
    bool liquified(const ComposeDraw& draw, const ComposePass& pass) const;
    void drawLiquified(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity, const ComposePass& pass);
    void drawLiveStrokeItem(OrvCanvas* dest, const ComposeDraw& draw, int role, float opacity,
                            const ComposePass& pass);
    void drawSelectionOverlay(OrvCanvas* target, const ComposePass& pass);
    const Brush* keyBrush(int key);
    struct CanvasPlacement;
    void presentWith(const PresentParams& params, OrvCanvas& composite, const CanvasPlacement& placement);
    ViewTransform* view() const;

    LayerManager& m_manager;
};
