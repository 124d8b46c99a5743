#pragma once

#include "api/OrvNavigatorRender.h"

#include <QOpenGLExtraFunctions>
#include <QPointF>
#include <QRectF>

#include <atomic>
#include <memory>

class PaintContext;
class QQuickItem;

// The navigator: the whole canvas fitted into the node with the outline of
// the part the canvas view shows; pressing and dragging pans the view.
// Render thread, except setScale and setRotate, which the host calls on its
// GUI thread and which only schedule their work onto the render thread.
class OrvNavigator : public OrvNavigatorRender, protected QOpenGLExtraFunctions {
public:
    OrvNavigator();
    ~OrvNavigator() override;
    OrvNavigator(const OrvNavigator&) = delete;
    OrvNavigator& operator=(const OrvNavigator&) = delete;

    // The canvas fitted into the node: node = canvas x scale + offset.
    struct Fit {
        float scale = 0;
        float offsetX = 0;
        float offsetY = 0;
    };
    static Fit fitOf(float canvasW, float canvasH, float nodeW, float nodeH);

    // --- Render node ---
    StateFlags changedStates() const override;
    void render(const RenderState* state) override;

    // --- OrvRender ---
    void setQuickItem(QQuickItem* item) override { m_item = item; }
    void setViewport(float windowHeightPx, const QRectF& itemRect, const QRectF& itemRectPx) override;
    void initializeGL() override;
    void resize(int width, int height) override;

    // --- OrvNavigatorRender ---
    void setBgColor(unsigned int argb) override;
    void setScale(float scale) override;
    void setRotate(int degrees) override;
    void handleEvent(OrvEvent* event) override;
    void setOperationFrameColor(unsigned int argb) override;

    // The render-thread work of setScale and setRotate.
    void applyScale(float scale);
    void applyRotate(int degrees);
    // handleEvent's work: action 0 press, 2 move, in node pixels.
    void handlePointer(int action, const QPointF& point);

    unsigned int bgColor() const { return m_bgColor; }
    unsigned int frameColor() const { return m_frameColor; }
    QPointF dragOffset() const { return m_dragOffset; }

private:
    bool viewUsable();
    void repaint();
    void schedule(std::function<void()> work);
    // The view's four corners in node pixels.
    void viewCornersInNode(QPointF out[4], const Fit& fit);

    std::shared_ptr<std::atomic<bool>> m_alive;
    PaintContext* m_context = nullptr;
    QQuickItem* m_item = nullptr;
    float m_windowHeight = 0;
    QRectF m_rect;
    int m_width = 0;
    int m_height = 0;
    unsigned int m_bgColor = 0xff303030u;
    unsigned int m_frameColor = 0xff0078ffu;
    QPointF m_dragOffset;
    bool m_glReady = false;
};
