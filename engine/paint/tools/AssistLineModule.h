#pragma once

// The perspective tool's guides: one, two or three vanishing points, an
// isometric grid and a square grid, one data set per type kept side by side
// so that switching types finds the old guides again. Edited by pointer
// while the tool is current, drawn over the canvas, stored with the draft,
// and, with assist on, laying every stroke onto the nearest guide line.
//
// Render thread, except getParams (the host's GUI thread) and toPerspInfo
// (the saving thread); those two and every change take dataMutex, so a read
// from another thread never sees half an edit.

#include "OrvGeometry.h"

#include <QOpenGLFunctions>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class DrawLine;
class OrvPaintCallback;
class PaintContext;
class PerspCtrlPtInfo;
class PerspInfo;
class GridPersp;
class StrokePathSet;
struct AssistLineParams;

// One vanishing point.
struct PerspCtrlPt {
    OrvPoint canvasPt;
    OrvPoint viewPt; // recomputed from canvasPt before every use
    bool inCanvas = false;
    float unitRadian = 0; // angular step of the fan drawn from the point
    uint32_t color = 0;   // 0xAARRGGBB
    bool isChecked = false;
};

// The data of one grid type.
struct GridGuide {
    int32_t size = 40;           // cell size in sizeUnit
    QString sizeUnit = QStringLiteral("px"); // "px", "cm" or "mm"
    float thickness = 0.1f;
    uint32_t color = 0x40000000u;
    OrvPoint centerCanvasPt;
    OrvPoint centerViewPt;
    float radian = 0; // positive turns the grid clockwise on screen
};

class AssistLineModule : protected QOpenGLFunctions {
public:
    enum PerspType : int32_t { OnePoint = 0, TwoPoint = 1, ThreePoint = 2, Isometric = 3, Grid = 4 };
    enum AssistState : int32_t { Off = 0, Editing = 1, Dragging = 2, Rotating = 3, Shown = 4 };

    explicit AssistLineModule(PaintContext* context);
    AssistLineModule(const AssistLineModule&) = delete;
    AssistLineModule& operator=(const AssistLineModule&) = delete;

    // --- Guides and their settings ---
    void setParams(const AssistLineParams* params);
    // Any thread.
    void getParams(AssistLineParams* out) const;
    void changeState(bool enable, bool keep);
    void setHidden(bool hidden);
    void resetRotation();
    void notifyLockState();

    // --- Editing by pointer, view pixels; true when the event was used ---
    bool editTouchBegin(float x, float y);
    bool editTouchMove(float x, float y);
    bool editTouchEnd(float x, float y);
    bool showResetRotation(float x, float y);

    // --- Stored form ---
    void fromPerspInfo(const PerspInfo* info);
    // Any thread.
    void toPerspInfo(PerspInfo* info) const;
    // A canvas size change: x' = sx x + dx, y' = sy y + dy.
    void transformPoints(float sx, float sy, float dx, float dy);

    // --- Stroke snapping (view pixels in, canvas pixels to the path set) ---
    void setStrokeTargets(DrawLine* line, StrokePathSet* paths);
    bool strokeBegin(float x, float y, float pressure, int rotation, uint8_t flag, float tilt, float pressure2);
    bool strokeMove(float x, float y, float pressure, int rotation, uint8_t flag, float tilt, float pressure2);
    bool strokeEnd(float x, float y, float pressure, int rotation, uint8_t flag, float tilt, float pressure2);
    // True while the snapping applies to strokes.
    bool snapsStrokes() const { return openAssist && state == Shown; }

    // --- Drawing: once a frame, into the bound framebuffer ---
    void draw();

    // --- Helpers ---
    PerspCtrlPt* currentPoints();
    int pointCount() const;
    GridGuide* currentGrid();
    void updateViewPositions();
    void updateUnitRadians(int index);
    OrvPoint rotationHandlePos();
    float gridCellPixels() const;
    void buildGeometry();

    // --- Geometry, pure ---
    static double wrapAngle(double a);
    // Direction from a to b in view pixels, y counted upwards.
    static double directionOf(const OrvPoint& a, const OrvPoint& b);
    // Smallest angle between two directions, in [0, pi].
    static double angularDistance(double a, double b);
    // Foot of p on the line through a in direction r (y up); x and y only.
    static OrvPoint projectOnLine(const OrvPoint& a, double r, const OrvPoint& p);
    // The fan angle of a point outside the canvas (pi on it), and whether it is on it.
    static float fanAngle(float x, float y, float w, float h, bool* inCanvas);
    // The stored colour of a (colour, alpha) pair and back.
    static uint32_t packColor(uint32_t color, float alpha);
    static float alphaOf(uint32_t color) { return float(color >> 24) / 255.0f; }
    // Candidate directions of the current type in the order they are tried,
    // for the stroke in rawPoints; a vanishing-point line may fix anchorIndex.
    std::vector<double> candidateDirections();
    // The candidate nearest to direction s (either sense of a line counts);
    // the earlier one on a tie; s itself when there is none.
    static double nearestDirection(double s, const std::vector<double>& candidates);

    // --- State (fields in the order the guides describe them) ---
    PaintContext* context = nullptr;
    DrawLine* strokeLine = nullptr;
    StrokePathSet* strokePaths = nullptr;
    AssistState state = Off;
    int32_t strokePhase = 0;
    bool hidden = false;
    int32_t type = OnePoint;
    bool openAssist = false;
    uint32_t configuredTypes = 0; // bit 0 isometric, 1 grid, 2 one, 3 two, 4 three point
    std::array<PerspCtrlPt, 6> points;
    GridGuide isometric;
    GridGuide grid;
    std::vector<OrvPoint> rawPoints;
    std::vector<OrvPoint> snappedPoints;
    std::array<OrvPoint, 4> corners;
    OrvPoint rotateStartPt;
    float rotateMaxMove = 0;
    float dragOffset[2] = {0, 0};
    // Guide geometry, refilled in place every frame.
    std::vector<float> canvasQuad;
    std::vector<float> ctrlSprites;
    std::vector<float> offCanvasTriangles;
    int32_t offCanvasTriangleCount = 0;
    std::vector<float> gridQuad;
    std::vector<float> gridSprites;
    float nodeRadius = 0;
    float hitRadius = 0;
    float snapDistance = 0;
    QString nodeTexture = QStringLiteral("drawable/deform-node.png");
    QString nodeCheckedTexture = QStringLiteral("drawable/deform-node-checked.png");
    QString rotateTexture = QStringLiteral("drawable/deform-rot.png");
    std::function<void()> restartHook;
    std::function<float(float)> mmToPixels;
    double snapAngle = 0;
    float snapMaxDistance = 0;
    int32_t anchorIndex = 0;
    // The view's viewport in framebuffer pixels (x, y, w, h) and its device
    // pixel ratio, set by the view before every draw.
    int viewport[4] = {0, 0, 0, 0};
    float devicePixelRatio = 1.0f;

    static uint32_t typeBit(int type);
    bool isConfigured(int t) const { return (configuredTypes & typeBit(t)) != 0; }
    static bool isGridType(int t) { return t == Isometric || t == Grid; }
    static bool isPointType(int t) { return t == OnePoint || t == TwoPoint || t == ThreePoint; }

    mutable std::recursive_mutex dataMutex;

private:
    float canvasW() const;
    float canvasH() const;
    OrvPoint toView(const OrvPoint& canvas) const;
    OrvPoint toCanvas(float x, float y) const;
    void repaint();
    void post(std::function<void(OrvPaintCallback&)> call);
    void clearStroke();
    int firstPointIndex() const;
    void moveDragged(float x, float y);
    void rotateTo(float x, float y);
    double vanishingLine(const OrvPoint& p);
    void seedPaths();
    void feed(const OrvPoint& canvas, bool first);
    // rawPoints[i] laid onto the chosen line, in canvas pixels.
    OrvPoint snapped(size_t i) const;
    void writePoint(const PerspCtrlPt& from, PerspCtrlPtInfo* to) const;
    void readPoint(const PerspCtrlPtInfo& from, PerspCtrlPt& to);
    void writeGrid(const GridGuide& from, GridPersp* to) const;
    void readGrid(const GridPersp& from, GridGuide& to);
    // Window position (framebuffer pixels, y up) of a view position.
    void toWindow(const OrvPoint& v, float* x, float* y) const;
    void drawPointGuides();
    void drawGridGuides();
    unsigned textureOf(const QString& path);
    bool glReady = false;
};
