#pragma once

#include "OrvGeometry.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class Layer;
class OrvCanvas;

// What the brush and stroke core sees of a render assist.
class CoreRenderAssist {
public:
    virtual ~CoreRenderAssist() = default;
    // The canvas liquefy strokes go to: the mask while the liquefy layer's
    // mask is edited, else its pixels; null without a liquefy layer.
    virtual OrvCanvas* getLiquefyCanvas() const = 0;
};

// The scratch state of stroke and tool rendering of one canvas key: stroke
// buffers, tool layers, the area to redraw and the tool mode. Created by the
// canvas view per key and kept while the paint context lives. Render thread
// only.
class RenderAssist final : public CoreRenderAssist {
public:
    static constexpr int kCopyRectCount = 16;

    // Assist modes, set by the tools.
    enum Mode {
        ModeNormal = 0,
        ModeLayerSelection = 1,
        ModeLiquefy = 2,
        ModeShapeEditing = 3,
        ModeLayerFilter = 4,
        ModeBrushFilter = 5,
        ModeGradientEditing = 6,
    };
    // A layer or brush filter is open on the assist's key.
    static bool inFilterMode(const RenderAssist* assist)
    {
        return assist && (assist->mode == ModeLayerFilter || assist->mode == ModeBrushFilter);
    }

    RenderAssist();
    ~RenderAssist() override;
    RenderAssist(const RenderAssist&) = delete;
    RenderAssist& operator=(const RenderAssist&) = delete;

    OrvCanvas* getLiquefyCanvas() const override;

    // Per stroke copy: the buffer a stroke is drawn into and the snapshot of
    // its target taken when the stroke starts (the smudge source). Copies 1
    // and 2 exist only on wiggly drafts. Owned.
    OrvCanvas* strokeTexture(int copy) const;
    OrvCanvas* layerSnapshot(int copy) const;
    OrvCanvas* strokeTexture0 = nullptr;
    OrvCanvas* layerSnapshot0 = nullptr;
    OrvCanvas* strokeTexture1 = nullptr;
    OrvCanvas* layerSnapshot1 = nullptr;
    OrvCanvas* strokeTexture2 = nullptr;
    OrvCanvas* layerSnapshot2 = nullptr;

    Layer* liquefyLayer = nullptr;       // owned
    Layer* liquefyBackup1 = nullptr;     // grid layer 1, else the filter layer
    Layer* liquefyGridLayer1 = nullptr;  // owned
    Layer* liquefyBackup2 = nullptr;     // grid layer 2, else the filter work layer
    Layer* liquefyGridLayer2 = nullptr;  // owned
    Layer* mainLayer = nullptr;          // the key's content layer: the paint parameters' main layer
                                         // for the current key, else ownContentLayer
    Layer* ownContentLayer = nullptr;    // owned; content layer of a key added while not current
    Layer* selectionLayer = nullptr;     // owned
    OrvCanvas* selectionCanvas = nullptr; // the selection layer's pixels
    Layer* filterLayer = nullptr;        // owned
    Layer* filterWorkLayer = nullptr;    // owned
    Layer* filterShownLayer = nullptr;   // in filter mode: the layer the work layer stands in for

    OrvRect updateRect;                  // the part of the canvas to redraw
    QList<OrvRect> copyRects;            // one update rect per mirror copy; always 16
    int copyRectCount = 0;               // how many copy rects the next pass redraws
    int lineType = 0;                    // DrawLine.LineType of the next stroke
    int reservedInt = 0;
    int mode = ModeNormal;
    OrvRect selectionBounds;             // empty hides the selection overlay
    bool reservedFlag = false;
    int strokeCount = 14;
    bool ownOpacity = false;             // stroke opacity from the active item
    int touchMode = 0;
    bool opaque = true;
    int brushType = 0;                   // DrawLine.BrushType of the current stroke
    OrvRect editRect;                    // area touched since liquefy began
    int liquefyVersion = 3;              // above 1: no liquefy cache pass
    float liquefyValue = 0.0f;           // above 0.1 counts as on
    OrvRect filterRect;
    QSet<QString> unmixedBrushes;        // brush ids whose mixColOpen was switched off

    // Read by the composition; set by the stroke and tool code.
    Layer* composeTarget = nullptr;      // receives the key's composite; null: the pass's target
    OrvRect clipRect;                    // set by the selection and filter tools
    int deformKind = 0;                  // set by the free-transform tool
    bool bufferActive = false;           // a stroke is shown from the stroke buffers
    bool bufferFrozen = false;           // the buffers hold a finished stroke
    int viewStateCopy = 0;               // the view state when the stroke began
    int engineVersion = 14;              // stroke engine version of the live stroke

    bool liquefyOn() const { return liquefyValue > 0.1f; }

    bool deformCut = false;              // the open selection transform cuts its content out
    // The open liquefy edit's planes shown through the grid, each warped
    // once and redrawn only when its source, the grid or the preview share
    // changed. Keyed by item id, "/mask" for a mask. The liquefy code bumps
    // liquefyGridGeneration whenever it rewrites the grid.
    struct LiquefyCacheEntry {
        std::shared_ptr<OrvCanvas> warped;
        const OrvCanvas* source = nullptr;
        uint64_t sourceChanges = 0;
        const OrvCanvas* grid = nullptr;
        uint64_t gridChanges = 0;
        uint64_t gridGeneration = 0;
        float percent = 1.0f;
        float sharpening = 0.0f;
        int version = 0;
    };
    QHash<QString, LiquefyCacheEntry> liquefyCache;
    uint64_t liquefyGridGeneration = 0;
    uint64_t liquefyCacheDraws = 0;      // warps drawn into the cache, for diagnostics
    // The paint bucket's similar-colour pass: opaque where the sampled
    // colour lies within the tolerance of the seed's. Canvas size, RGBA8,
    // made on first use; read by the magic wand.
    std::unique_ptr<OrvCanvas> potMaskCanvas;
};
