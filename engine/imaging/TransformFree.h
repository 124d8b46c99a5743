#pragma once

#include "PerspectiveDistortion.h"

// The free transform: width and height scale independently and the content
// rotates; the result stays a rectangle along its own rotated axes. Points
// as the perspective distortion's; corners 0 and 4 scale, corners 2 and 6
// rotate, edge handles 1 and 5 (top, bottom) and 3 and 7 (right, left) move
// one side.
class FreeImgDeformation : public QuadImgDeformation {
public:
    FreeImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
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
    float addRotation(float radians) override;
    void reset() override;
    float centerX() override;
    float centerY() override;
    float handleAngle(int index) override;
    DeformTurn turnState() const override;
    void setTurnState(const DeformTurn& turn) override;

    double rotation = 0; // radians
    bool axisAligned = true;

private:
    void rotateBy(float x, float y);
    void moveSides(int q, float dx, float dy);
};
