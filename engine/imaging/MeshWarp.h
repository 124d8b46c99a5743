#pragma once

#include "DeformImage.h"

#include <vector>

// Scratch of the moving-least-squares formula, reused between evaluations.
struct MlsScratch {
    std::vector<float> weights;
    std::vector<QPointF> pHat;
    std::vector<QPointF> qHat;
    std::vector<float> coeffs;
};

// Affine moving least squares (Schaefer, McPhail and Warren 2006, alpha 1):
// where v goes when the n control points p move to q. A point on a control
// point follows it exactly. When the p are all on one line the affine part
// is undefined and v only follows the weighted translation.
QPointF mlsAffineDeform(const QPointF& v, const QPointF* p, const QPointF* q, int n, MlsScratch& scratch);

// The mesh warp: sixteen control points on a 4 x 4 lattice (twelve on the
// border clockwise from the top-left, four inside) drag a fine triangle mesh
// over the content smoothly. No snapping, no rotation.
class AllImgDeformation : public ImgDeformation {
public:
    AllImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
                      const DeformationParams& params, bool versionFlag);

    void initPoints(const DeformationParams& params) override;
    int initTexcoords(const DeformationParams& params) override;
    void clearOutline() override;
    void movePoint(float x, float y, float dx, float dy) override;
    void buildVertices() override;
    void drawOutline() override;
    void buildOutline() override;
    void flipPoints(bool horizontal) override;
    void buildPolygon() override;
    OrvRect bounds() override;
    OrvRect initialBounds() override;

    // The most cells on either side of the mesh; a larger content gets
    // larger cells.
    static constexpr int kMaxCellsPerSide = 1024;

    MlsScratch mls;
    QList<QPointF> gridInitial;
    QList<QPointF> gridDeformed;
    int rows = 0;
    int cols = 0;
    QList<QPointF> lineSamplesDeformed;
    QList<QPointF> lineSamplesInitial;
    float cellSize = 10;

private:
    QPointF deform(const QPointF& v);
    void appendView(const QPointF& p);

    std::vector<QPointF> m_current; // the control points, copied per evaluation pass
};
