#pragma once

#include "DeformImage.h"
#include "PerspectiveMatrix.h"

// What the deformations drawn through a projective matrix share: the canvas
// rectangle as their vertices, and the matrix that maps it onto four of
// their points. A set of corners that no projective matrix can reach (three
// on one line) keeps the last matrix that could, so nothing is drawn
// through an undefined matrix.
class QuadImgDeformation : public ImgDeformation {
public:
    using ImgDeformation::ImgDeformation;

    // The canvas rectangle (0, 0) to (W, H) as two triangles.
    void buildVertices() override;

    // The projective matrix onto four of the points as last computed.
    const SkMatrix& quadMatrix() const { return m_matrix; }

protected:
    // Maps the canvas corners (0, 0), (W, 0), (W, H), (0, H) onto points
    // i0..i3 and returns the canvas matrix times its embedding.
    QMatrix4x4 projectiveMvp(int i0, int i1, int i2, int i3);
    // Texture coordinates of the initial points in the vertex order of
    // buildVertices: top-left, bottom-left, top-right, top-right,
    // bottom-left, bottom-right.
    int cornerTexcoords(const DeformationParams& params, int tl, int bl, int tr, int br);
    // Whether a move of the corners i0..i3 may stand: a usable quadrilateral
    // may not become unusable.
    bool keepsCorners(const QList<QPointF>& before, int i0, int i1, int i2, int i3) const;
    float canvasW() const;
    float canvasH() const;

    // The rectangle of eight points that the perspective distortion and the
    // free transform share: corners 0 (left, top), 2 (right, top),
    // 4 (right, bottom), 6 (left, bottom), edge midpoints 1 (top), 3 (right),
    // 5 (bottom), 7 (left).
    void makeEightPoints(const DeformationParams& params);
    int eightPointTexcoords(const DeformationParams& params);
    void flipEightPoints(bool horizontal);
    void eightPointPolygon();
    // Maps the canvas onto the corners 0, 2, 4, 6 and puts the edge handles
    // on the images of the canvas edge midpoints.
    QMatrix4x4 eightPointMvp();

private:
    SkMatrix m_matrix;
    bool m_matrixValid = false;
};

// Perspective distortion: the four corners move freely and the image is
// drawn through the projective map of the canvas rectangle onto them. The
// edge handles push a side along the content's axis or slide it along
// itself. Points: corners 0 (left, top), 2 (right, top), 4 (right, bottom),
// 6 (left, bottom); edge handles 1 (top), 3 (right), 5 (bottom), 7 (left).
class DistortionImgDeformation : public QuadImgDeformation {
public:
    DistortionImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
                             const DeformationParams& params, bool versionFlag, const QList<OrvRect>* snapRects);

    void initPoints(const DeformationParams& params) override;
    void initGuides(const DeformationParams& params, const QList<OrvRect>* snapRects) override;
    int initTexcoords(const DeformationParams& params) override;
    void movePoint(float x, float y, float dx, float dy) override;
    void flipPoints(bool horizontal) override;
    QMatrix4x4 mvpMatrix() override;
    void buildPolygon() override;
    void touchEnd() override;
    OrvRect bounds() override;

    int directionLock = -1; // -1 undecided, 0 along the axis, 1 along the edge
    OrvRect mappedBounds;
    OrvRect boundsRect;

private:
    void moveEdge(int q, float dx, float dy);
};
