#pragma once

#include "PerspectiveDistortion.h"

// The standard transform: scales the content uniformly about its centre and
// rotates it, so the result is always a similar copy of the initial
// rectangle. Points: 0 (left, top), 1 (right, top), 2 (right, bottom),
// 3 (left, bottom); corners 0 and 2 scale, 1 and 3 rotate.
class StandardImgDeformation : public QuadImgDeformation {
public:
    StandardImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
                           const DeformationParams& params, bool versionFlag, const QList<OrvRect>* snapRects);

    float angle() override;
    void initPoints(const DeformationParams& params) override;
    void initGuides(const DeformationParams& params, const QList<OrvRect>* snapRects) override;
    int initTexcoords(const DeformationParams& params) override;
    void movePoint(float x, float y, float dx, float dy) override;
    void flipPoints(bool horizontal) override;
    QMatrix4x4 mvpMatrix() override;
    void buildPolygon() override;
    void touchBegin(float x, float y) override;
    void snapAngle(float radians, float x, float y) override;
    bool isScaling() override;
    void filterGuides(QList<AlignmentLine*>& guides) override;
    void keepRatio(float dx, float dy, bool insideH, bool insideV, float out[2]) override;
    float addRotation(float radians) override;
    void reset() override;
    float centerX() override;
    float centerY() override;
    float handleAngle(int index) override;
    OrvRect mapRectBounds(const OrvRect& rect) override;
    float scale() override;
    DeformTurn turnState() const override;
    void setTurnState(const DeformTurn& turn) override;

    // Degrees in (-180, 180].
    static float normalizedDegrees(double radians);

    float rotation = 0; // radians
    bool axisAligned = true;
    float rotCenterX = 0;
    float rotCenterY = 0;
    float cornerAngle = 0; // from corner 0 to corner 1, seen from the centre

private:
    void rotateBy(float x, float y);
    void scaleAlongDiagonal(int k, float dx, float dy);
};
