#pragma once

#include "OrvGeometry.h"

#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <array>
#include <vector>

class CorePaintContext;

// The matrices relating canvas pixels (origin top left, y down), view pixels
// (likewise) and the centred form of each (origin at the centre, y up); the
// fitted, zoomed, rotated and panned placement of the canvas in the view; and
// the ready-made quads the drawing code streams. Render thread only.
class ViewTransform : public QOpenGLExtraFunctions {
public:
    explicit ViewTransform(CorePaintContext* owner);

    // Sets both sizes, the zoom limits from the primary screen, the zoom
    // stops, the fitted placement and the quads. u, v: fractions of the
    // canvas outside the working area on each side.
    void init(float canvasW, float canvasH, float viewW, float viewH, float u, float v);
    void setCanvasSize(float w, float h);
    void setViewSize(float w, float h);
    // 3 fits without rotation; 1 fits keeping the rotation.
    void resetScale(int mode);
    // The canvas lies as the last fit without rotation placed it: no zoom,
    // pan or turn since.
    bool isFitted() const { return m_fitted; }
    void rotateAround(float radians, float centeredX, float centeredY);
    // The caller keeps the result inside the zoom limits.
    void scaleAround(float viewX, float viewY, float factor);
    void translateBy(float dx, float dy);

    OrvPoint canvasToView(float x, float y) const;
    OrvPoint viewToCanvas(float x, float y) const;
    OrvPoint canvasToViewCentered(float x, float y) const;
    OrvPoint viewToCentered(float x, float y) const;
    // In place, x, y pairs; count is the number of floats.
    void mapCanvasPointsToView(float* points, int count) const;
    void mapViewPointsToCanvas(float* points, int count) const;

    QMatrix4x4 getCanvasMvp() const { return m_canvasProjection * m_canvasToCentered; }
    QMatrix4x4 getViewMvp() const { return m_viewProjection * m_zoom * m_canvasToCentered; }
    QMatrix4x4 getViewPixelMvp() const { return m_viewProjection * m_viewToCentered; }
    // Pixel space of a w x h target, y down, row 0 at the top.
    static QMatrix4x4 pixelOrtho(float w, float h);

    float getScale() const;
    float getRotation() const;
    float getRotationDegrees() const;

    static void rectToVertices(float x0, float y0, float x1, float y1, float* out18);
    static void quadToVertices(const OrvPoint& p0, const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& p3,
                               float* out18);
    static void rectToTexcoords(const OrvRect& rect, float w, float h, float* out12);
    static void normRectToTexcoords(const OrvRect& rect, float* out12);
    static void quadToTexcoords(const OrvPoint& p0, const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& p3,
                                float w, float h, float* out12);

    // Centres an image of w x h on the canvas, fitted inside it when fit.
    void setImageFit(float w, float h, bool fit);
    void mapImagePoints(float* points, int count) const;
    void imageVertices(float w, float h, float* out18) const;

    struct ScrollValues {
        float scale = 0;
        float rotation = 0;
        float hSize = 0;
        float hPosition = 0;
        float vSize = 0;
        float vPosition = 0;
    };
    ScrollValues getScrollValues(float marginX, float marginY) const;
    // A negative position leaves its axis as it is.
    void setScrollValue(float hPosition, float vPosition, float marginX, float marginY);

    // The placement relative to the fitted one as x' = m11 x + m12 y + dx,
    // y' = m21 x + m22 y + dy: (m11, m12, dx, m21, m22, dy).
    std::array<float, 6> getCanvasTransform() const;
    void setCanvasTransform(float m11, float m22, float dx, float dy, float m12, float m21);

    void setTextureFilter(GLuint texture, GLenum filter);
    // Factors for premultiplied sources; does not enable blending.
    void setBlendFunc(int blendType, bool lockAlpha);

    float viewWidth() const { return m_viewW; }
    float viewHeight() const { return m_viewH; }
    float canvasWidth() const { return m_canvasW; }
    float canvasHeight() const { return m_canvasH; }
    float minZoom() const { return m_minZoom; }
    float maxZoom() const { return m_maxZoom; }
    float fitScale() const { return m_fitScale; }
    const std::vector<float>& zoomStops() const { return m_zoomStops; }
    const QMatrix4x4& zoom() const { return m_zoom; }
    const QMatrix4x4& imagePlacement() const { return m_imagePlacement; }
    const float* canvasVertices() const { return m_canvasVertices; }
    const float* viewVertices() const { return m_viewVertices; }
    const float* workAreaVertices() const { return m_workVertices; }
    const float* canvasTexcoords() const { return m_canvasTexcoords; }
    const float* workAreaTexcoords() const { return m_workTexcoords; }
    const float* mirroredTexcoords() const { return m_mirroredTexcoords; }
    const float* flippedTexcoords() const { return m_flippedTexcoords; }
    CorePaintContext* owner() const { return m_owner; }

    // Written by the thumbnail renderer and the brush preview node.
    QMatrix4x4 thumbnailMatrix;
    float thumbnailVertices[18] = {};
    QMatrix4x4 previewMatrix;
    float previewVertices[18] = {};

    // The zoom limits init derives from the smaller side of the screen.
    struct ZoomLimits {
        float minZoom;
        float maxZoom;
    };
    static ZoomLimits zoomLimitsFor(int screenMinSide, float canvasW, float canvasH, ZoomLimits current);
    static std::vector<float> zoomStopsFor(float minZoom, float maxZoom);

private:
    void setZoom(const QMatrix4x4& zoom);
    QMatrix4x4 aspectScale(bool canvasToView) const;
    QMatrix4x4 fittedMatrix() const;
    QMatrix4x4 fittedSimilarity() const;
    struct Bounds {
        float minX, minY, width, height;
    };
    Bounds viewBoundsOfCanvas() const;
    void fillQuads(float u, float v);

    float m_viewW = 0, m_viewH = 0;
    float m_canvasW = 0, m_canvasH = 0;
    float m_minZoom = 0.3f;
    float m_maxZoom = 30.0f;
    QMatrix4x4 m_viewProjection, m_viewFromCentered, m_viewToCentered;
    QMatrix4x4 m_zoom, m_zoomInverse;
    QMatrix4x4 m_canvasProjection, m_canvasFromCentered, m_canvasToCentered;
    float m_canvasVertices[18] = {};
    float m_viewVertices[18] = {};
    float m_workVertices[18] = {};
    float m_canvasTexcoords[12] = {};
    float m_workTexcoords[12] = {};
    float m_mirroredTexcoords[12] = {};
    float m_flippedTexcoords[12] = {};
    std::vector<float> m_zoomStops;
    CorePaintContext* m_owner;
    float m_fitScale = 1.0f;
    bool m_fitted = false;
    QMatrix4x4 m_imagePlacement;
    float m_imageW = 0, m_imageH = 0;
};

// The similarity mapping a onto c and the segment a->b onto c->d.
QMatrix4x4 segmentSimilarity(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d);

