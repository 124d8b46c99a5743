#pragma once

// The state of one composition pass and of one group level, shared by the
// compositor's composition files only.

#include "LayerCompositor.h"
#include "OrvGeometry.h"

#include <QHash>
#include <QList>
#include <QMatrix4x4>

#include <functional>
#include <vector>

class Brush;
class PaintParams;
class RenderAssist;

// Clip mask types of a drawn item: its role in a clipping chain.
constexpr int kClipNone = 0;
constexpr int kClipTop = 1;
constexpr int kClipBase = 3;

// What stays the same over one region of one key.
struct LayerCompositor::ComposePass {
    PaintParams* params = nullptr;
    const GifFrameData* frame = nullptr;
    const MergeClipGroups* clipGroups = nullptr;
    int key = 0;
    RenderAssist* assist = nullptr;
    const QList<LayerOrGroupItem*>* items = nullptr;
    OrvRect region;   // clipped to the canvas
    OrvRect hitRegion; // the region on the layers' canvases: the region itself unless composed in a tile
    OrvRect quadRect; // what the draws cover: the region grown by a pixel
    int canvasWidth = 0;
    int canvasHeight = 0;
    // Geometry of the level-0 target and of canvas-size targets; the same
    // unless an explicit target has a size of its own.
    BlendGeometry targetGeometry;
    BlendGeometry canvasGeometry;
    float targetVertices[18] = {};
    float canvasVertices[18] = {};
    float texcoords[12] = {};
    Layer* target = nullptr; // the level-0 target layer
    OrvCanvas* backdrop = nullptr;
    LayerOrGroupItem* activeItem = nullptr;
    Layer* activeLayer = nullptr;
    bool explicitTarget = false;
    bool nearest = false;
    bool sameSizeTarget = false;
    bool lightTable = false; // dimming applies to this pass at all
    float lightTableOpacity = 1.0f;
    bool mergeMode = false;
    int createVer = 0;
    bool pixelCanvas = false;
    // In a tile: the tile's copy of each layer and mask canvas the region draws.
    const QHash<const OrvCanvas*, OrvCanvas*>* tileCopies = nullptr;
    // What the level-0 target starts from, drawn before its first draw.
    std::function<void()> targetFill;
    // A copy of the region of a canvas drawn in this pass (in its slot, or
    // where the pass draws when the slot is negative), or null: what the
    // held-back target draws read in its place.
    std::function<OrvCanvas*(const OrvCanvas&, int slot)> keepStill;
    // Side by side in one canvas, the clip canvases of a held-back level's
    // chains and the composites of its groups: a software renderer draws
    // them all in one pass.
    OrvCanvas* chainSlots = nullptr;
    int chainSlotCount() const { return chainSlots ? chainSlots->width() / canvasWidth : 0; }
    OrvCanvas* drawn(OrvCanvas* canvas) const
    {
        return tileCopies && canvas ? tileCopies->value(canvas, canvas) : canvas;
    }
};

// The mask an item's pixels go through, or null.
OrvCanvas* maskInEffect(LayerOrGroupItem* item);
// Fills the quad of the target with the colour, replacing what was there.
void fillComposeRegion(OrvCanvas& target, uint32_t argb, const QMatrix4x4& matrix, const float* vertices);

// The draws into the level-0 target of a tile, held back to the end of the
// tree: the clip canvases and group composites they read are drawn first,
// each in a pass of its own, and the target in one. A software renderer
// wakes all its threads at every change of the target. Each chain's clip
// canvas and each group composite drawn into the target stay lent from the
// pools until the draws are done.
struct DeferredTargetDraws {
    std::vector<std::function<void()>> draws;
    // The clip canvases and group composites the draws read, each with the
    // copy of its region they read instead once the tree is drawn. A
    // software renderer ends its pass whenever a draw samples a texture an
    // earlier pass drew into, so the target is drawn in one pass only from
    // copies.
    struct Still {
        const OrvCanvas* canvas = nullptr;
        int slot = -1;
        OrvCanvas* copy = nullptr;
    };
    std::vector<Still> stills;
    int slotsUsed = 0; // of the pass's chain slots, by every level held back
    int clips = 0;
    int scratches = 0;
};

// Runs the held-back draws and gives back what they read.
void flushDeferred(DeferredTargetDraws& deferred, PaintParams& params,
                   const std::function<OrvCanvas*(const OrvCanvas&, int)>& keepStill = {});

// One group level: its target, clip canvas and the clipping chain waiting
// for its end.
struct LayerCompositor::ComposeLevel {
    int index = -1;
    LayerOrGroupItem* group = nullptr; // none at the top
    bool isolated = false;             // the target is the group's scratch layer
    Layer* target = nullptr;
    OrvCanvas* clip = nullptr;
    bool basePending = false;
    bool baseVisible = false;
    float baseOpacity = 1.0f; // a · c · light-table factor of the base
    int baseGroupId = 0;
    LayerOrGroupItem* baseParent = nullptr;
    int baseBlend = 0;
    Layer* baseScratch = nullptr; // a group's scratch layer acting as the base
    // Set where the level draws into the level-0 target of a tile.
    DeferredTargetDraws* deferred = nullptr;
    OrvCanvas* levelClip = nullptr; // the clip canvas between deferred chains
    int slot = -1;                  // the chain's slot in the pass's chain slots
    // A group composed in a slot of the chain slots: the slot its target
    // is, and what notes that something was drawn there.
    int targetSlot = -1;
    bool* targetDrawn = nullptr;
};

// One thing drawn by a level: a layer, or a group's scratch composite.
struct LayerCompositor::ComposeDraw {
    LayerOrGroupItem* item = nullptr; // the layer, or the group
    Layer* layer = nullptr;           // its record and canvas
    OrvCanvas* canvas = nullptr;      // what is drawn
    OrvCanvas* mask = nullptr;        // in effect, or null
    int blendMode = 0;
    bool scratch = false;
    bool clipCanvas = false; // a chain's clip canvas, drawn in this pass
    int slot = -1;           // where in the chain slots it was drawn
    bool empty = false;      // a group composite in a slot that nothing was drawn into
    bool withBackdrop = false;
    // Set when the item shows the stroke in progress.
    LayerCompositor::LiveKind live = LayerCompositor::LiveKind::None;
    const Brush* brush = nullptr;
    const OrvCanvas* stroke = nullptr;
    const OrvCanvas* strokeMask = nullptr;
};
