#pragma once

#include "DrawModel.pb.h"
#include "OrvGeometry.h"

#include <QString>

#include <cstdint>

class CanNotRedoInfos;
class OrvCanvas;
class PaintContext;

// The record and canvases of one layer: the pixel canvas and an optional
// single-channel mask canvas. Group nodes also carry a Layer without
// canvases that holds a copy of the group's record. Render thread only.
class Layer {
public:
    // The mask value that reveals everything (red 1.0, alpha 1.0).
    static constexpr uint32_t kMaskRevealAll = 0xFFFF0000u;

    // A fresh id, visible, opacity 1.0; canvases get their size from resize().
    static Layer* create(PaintContext* context, bool withMask);
    static Layer* createFromInfo(PaintContext* context, const LayerInfo& info);
    // No canvases; holds a record only.
    static Layer* createBare(PaintContext* context);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    void setId(const QString& id);
    void setLayerInfo(const LayerInfo& record);
    void setBlendMode(int mode);
    QString getDisplayName() const;
    void applyPropertyRecord(const CanNotRedoInfos& record);
    bool toggleFlip(bool horizontal);

    // --- Masks ---
    // At the pixel texture's size, filled to reveal everything; false, with
    // no canvas left behind, when a mask exists or the allocation fails.
    bool createMask();
    bool deleteMask();
    void destroyMask();
    void setMaskState(bool stopped);
    void setMaskStopped(bool stopped);
    bool isMaskStopped() const;
    void setMaskEditing(bool editing);
    bool isMaskEditing() const;
    bool isMaskEnabled() const;
    bool hasMask() const;

    // --- Size and content ---
    // True only when the pixel canvas and the mask (if any) were resized; a
    // mask whose size changes is refilled to reveal everything. Pixels, when
    // given, are the pixel canvas's new content (rows bottom-up); without
    // them the pixel canvas's storage is made at its first use.
    bool resize(int width, int height, int format, const void* pixels = nullptr);
    int getWidth() const;
    int getHeight() const;
    int getTextureId() const;
    int getMaskTextureId() const;
    OrvRect getContentRect() const;
    OrvRect getMaskContentRect() const;
    OrvRect getCanvasContentRect(bool mask) const;
    OrvRect getEditingContentRect() const;
    void setContentRect(const OrvRect& rect);
    void setCanvasContentRect(const OrvRect& rect, bool mask);
    void setContentBounds(int x, int y, int width, int height);
    void unionContentRect(const OrvRect& rect, bool mask);
    void unionPixelContentRect(const OrvRect& rect);
    bool contentIntersects(const OrvRect& rect) const;
    bool mapRectToGrid(OrvRect& rect) const;
    bool mapRectFromGrid(OrvRect& rect) const;
    void clear();
    bool setRectData(const void* data, int64_t length, const OrvRect* rect, bool mask);
    bool isCanvasModified(bool mask) const;
    void setCanvasModified(bool mask, bool value);
    OrvCanvas* getCanvas(bool mask) const;
    // The pixel canvas of a layer; none without a layer.
    static OrvCanvas* canvasOf(const Layer* layer) { return layer ? layer->getCanvas(false) : nullptr; }

    // --- Pixels ---
    // Pixel value as 0xAARRGGBB, scaled by the mask while the mask is on.
    uint32_t pixelAt(int x, int y) const;
    void flip(OrvCanvas& scratch, bool vertical);
    // Composites the pixel canvas (or, with useMask, the mask at opacity 1)
    // onto the target. A positive mode replaces the layer's blend mode and
    // drops its lock alpha. Nothing without a source canvas or target.
    void blendOnto(OrvCanvas* target, OrvCanvas* scratch, float destinationOpacity, int mode, int creationVersion,
                   bool forceSecondGeneration, bool useMask) const;
    // Fills the pixel canvas with opaque black whose alpha is one minus the
    // other layer's alpha; nothing when skip is set.
    void fillInverseAlphaOf(const Layer& other, bool skip);

    PaintContext* context = nullptr;
    LayerInfo info;
    OrvCanvas* canvas = nullptr;
    OrvCanvas* maskCanvas = nullptr;
    bool maskEditing = false;

private:
    explicit Layer(PaintContext* owner);
    void createPixelCanvas();
    OrvCanvas* newMaskCanvas() const;
};
