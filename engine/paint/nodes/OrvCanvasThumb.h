#pragma once

#include "CanvasThumbTransform.h"
#include "OrvCanvasThumbRender.h"

#include <QOpenGLExtraFunctions>

#include <atomic>
#include <functional>

class PaintContext;
class QQuickItem;

// The draft's reference flags that the thumbnail shows with.
struct ThumbReferenceFlags {
    bool noColor = false;  // referCanvasNoColor: shown in grey
    bool horiFlip = false; // referCanvasHoriFlip: mirrored left to right
};

// What the thumbnail needs of the draft storage and the host; each part
// answers a default until its owner installs it.
struct CanvasThumbLinks {
    // The open draft's flags; unset, the node keeps them itself.
    std::function<ThumbReferenceFlags(PaintContext*)> readReferenceFlags;
    // Sets the draft's flags and stores its reference settings.
    std::function<void(PaintContext*, const ThumbReferenceFlags&)> storeReferenceFlags;
    // The host's upInterpolation setting; unset, true.
    std::function<bool()> upInterpolation;
};

// The canvas thumbnail: a second view of the current canvas view's composite
// with its own zoom, pan and rotation. It draws nothing of its own and acts
// only while the paint context it took first belongs to the current view and
// that view is ready. Render thread only: the Qt Quick render thread calls
// every operation.
class OrvCanvasThumb : public OrvCanvasThumbRender {
public:
    OrvCanvasThumb();
    ~OrvCanvasThumb() override;
    OrvCanvasThumb(const OrvCanvasThumb&) = delete;
    OrvCanvasThumb& operator=(const OrvCanvasThumb&) = delete;

    static OrvCanvasThumb* current() { return s_current.load(); }
    static CanvasThumbLinks& links();

    // --- Render node ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;

    // --- OrvRender ---
    void setQuickItem(QQuickItem* item) override { m_item = item; }
    void setViewport(float windowHeightPx, const QRectF& itemRect, const QRectF& itemRectPx) override;
    void initializeGL() override;
    void resize(int width, int height) override;

    // --- OrvCanvasThumbRender ---
    void setNoColor(bool noColor) override;
    bool horiFlip() override;
    void setBgColor(uint32_t argb) override;
    void handleEvent(OrvEvent* event) override;
    // handleEvent's work on the values of the record.
    void handleInput(const OrvThumbInput& event);
    float getScale() override { return m_transform.scale(); }
    void setScale(float scale) override;
    float getRotate() override { return m_transform.rotationDegrees(); }
    void setRotate(int degrees) override;
    void fitView(int mode) override;

    // For the colour picker: node pixel (x, y) to the canvas pixel under it,
    // in place. False outside the node or the canvas.
    bool mapToCanvasPixel(float& x, float& y);

    ThumbReferenceFlags referenceFlags() const { return m_flags; }
    uint32_t bgColor() const { return m_bgColor; }
    const CanvasThumbTransform& transform() const { return m_transform; }

private:
    // Takes the current view's context on first use; true while that context
    // belongs to the current view and the view is ready and initialised.
    bool viewUsable();
    void syncCanvasSize();
    void repaint();
    void storeFlags();
    void panWith(const OrvThumbInput& event);
    void pinchWith(const OrvThumbInput& event);
    void wheelWith(const OrvThumbInput& event);

    static std::atomic<OrvCanvasThumb*> s_current;

    QOpenGLExtraFunctions m_gl;
    bool m_glReady = false;
    PaintContext* m_context = nullptr;
    QQuickItem* m_item = nullptr;
    float m_windowHeight = 0.0f;
    QRectF m_rect;
    uint32_t m_bgColor = 0xFF303030u;
    CanvasThumbTransform m_transform;
    QPointF m_hover{-1.0, -1.0};
    QPointF m_panPointer;
    QPointF m_pinchCentre;
    float m_pinchDistance = 0.0f;
    ThumbReferenceFlags m_flags;
};
