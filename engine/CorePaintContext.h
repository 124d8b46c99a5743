#pragma once

#include <QOpenGLExtraFunctions>

#include <cstdint>
#include <mutex>
#include <set>

class LayerOrGroupItem;
class OrvTextureManager;
class PaintParams;
class ViewTransform;

// The part of a view's paint context that the brush-rendering core sees:
// the OpenGL functions of the view's context, two framebuffers for
// render-to-texture and the layer-item registry. Constructed and destroyed on
// the render thread with the view's OpenGL context current.
class CorePaintContext : public QOpenGLExtraFunctions {
public:
    CorePaintContext();
    virtual ~CorePaintContext();
    CorePaintContext(const CorePaintContext&) = delete;
    CorePaintContext& operator=(const CorePaintContext&) = delete;

    virtual bool isGLThread() const = 0;
    virtual LayerOrGroupItem* getActiveItem() = 0;
    virtual void activateAncestor(LayerOrGroupItem* item) = 0;

    // Attaches texture to fboB when useFboB is set, else fboA; off the render
    // thread only framebuffer 0 is offered, which fails.
    bool bindTextureFbo(uint32_t texture, int32_t width, int32_t height);
    bool attachTextureToFbo(uint32_t fbo, uint32_t texture, int32_t width, int32_t height);
    // Both framebuffers on the render thread, 0 and 0 elsewhere.
    void getFbos(int32_t& a, int32_t& b) const;

    uint32_t fboA = 0;
    uint32_t fboB = 0;
    bool useFboB = false;
    std::recursive_mutex itemMutex;
    std::set<LayerOrGroupItem*> liveItems;    // guarded by itemMutex
    std::set<LayerOrGroupItem*> retiredItems; // guarded by itemMutex
    ViewTransform* viewTransform = nullptr;   // set and deleted by the canvas view
    OrvTextureManager* textureManager = nullptr; // shared by the paint engine
    PaintParams* params = nullptr;            // set and deleted by the canvas view
    int32_t glError = 0;
    // New textures come zeroed from the driver: creating a cleared one
    // needs no clear pass (set by the view from its capability probe).
    bool newTexturesZeroed = false;
    bool outOfMemory = false;
};
