#pragma once

#include <QMatrix4x4>
#include <QPointF>

// The canvas thumbnail's own placement of the canvas: node size, the
// projection P, the node matrix M (centred coordinates, y up, to node pixels,
// y down), the view matrix V (zoom, rotation and pan on centred coordinates)
// and the canvas matrix C (canvas pixels to centred coordinates). A canvas
// point lands on node pixels M x V x C x point. Plain arithmetic, no GL.
class CanvasThumbTransform {
public:
    static constexpr float kMinZoom = 0.01f;
    static constexpr float kMaxZoom = 100.0f;

    // False when the size is unchanged.
    bool setNodeSize(int width, int height);
    void setCanvasSize(float width, float height);
    int nodeWidth() const { return m_w; }
    int nodeHeight() const { return m_h; }

    // 3 fits (never enlarges), 1 fits keeping the rotation, any other mode
    // takes the rotation back to 0 keeping zoom and pan. False while the
    // node has no size.
    bool fit(int mode);
    float scale() const;
    float rotationDegrees() const;
    void setScale(float scale);
    void setRotationDegrees(float degrees);

    // Moves the picture by the pointer movement (node pixels), but not further
    // away once it has left the node on that side.
    void pan(float dx, float dy);
    // Zooms by factor about the canvas point under (x, y) (node pixels),
    // clamped to the canvas, after moving by (moveX, moveY).
    void zoomAbout(float x, float y, float factor, float moveX = 0.0f, float moveY = 0.0f);
    // Node-pixel length of the canvas's width divided by it.
    float canvasZoom() const;

    QPointF canvasToNode(const QPointF& canvas) const;
    QPointF nodeToCanvas(const QPointF& node) const;
    // P x V x C.
    QMatrix4x4 mvp() const { return m_projection * m_view * m_canvas; }
    const QMatrix4x4& view() const { return m_view; }

private:
    void setView(const QMatrix4x4& view);
    QPointF clampToCanvas(const QPointF& canvas) const;

    int m_w = 0;
    int m_h = 0;
    float m_canvasW = 0.0f;
    float m_canvasH = 0.0f;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_node;
    QMatrix4x4 m_nodeInverse;
    QMatrix4x4 m_view;
    QMatrix4x4 m_viewInverse;
    QMatrix4x4 m_canvas;
    QMatrix4x4 m_canvasInverse;
};
