#pragma once

// The shape tool of the canvas view: a line, ellipse, rectangle, regular
// polygon or curve is dragged or tapped out, stays open with its handles for
// editing, and is handed to the view as a list of points when it is
// finished. While it is open the module keeps a live stroke path of the
// shape in the current brush. Render thread only; nothing is locked.
//
// Touches and everything drawn are in view pixels (y down); the stroke path
// and the submitted points are in canvas pixels.

#include "OrvGeometry.h"
#include "StrokePathSet.h"

#include <QList>
#include <QOpenGLFunctions>

#include <cstdint>
#include <functional>
#include <vector>

class DrawLine;
class GLTexture;
class PaintContext;
class ShapeInfo;

// The same values as the host's shape-type enumeration. 6 to 8 come only
// from stroke recognition; MultiLine is not supported.
enum ShapeType : int32_t {
    None = 0,
    Line = 1,
    Ellipse = 2,
    Rectangle = 3,
    Polygon = 4,
    Curve = 5,
    MinorArc = 6,
    MajorArc = 7,
    LineStrip = 8,
    MultiLine = 9,
};

class ShapeModule : protected QOpenGLFunctions {
public:
    using SubmitFn = std::function<void(ShapeType, QList<OrvPoint>&, bool closed, bool fromOneLineShape)>;
    using NewShapeFn = std::function<void(float x, float y)>;
    using ShapeChangedFn = std::function<void(bool fromTouch)>;

    // editState (every type but Curve)
    static constexpr int kIdle = 0;
    static constexpr int kPressed = 1;
    static constexpr int kDraggingOut = 2;
    static constexpr int kOpen = 3;
    static constexpr int kRotating = 4;
    static constexpr int kMoving = 5;
    static constexpr int kDraggingPoint = 6;

    // curveState
    static constexpr int kCurveIdle = 0;
    static constexpr int kCurvePointAdded = 1;
    static constexpr int kCurveOpen = 2;
    static constexpr int kCurveDragging = 3;
    static constexpr int kCurveOnNeighbour = 4;
    static constexpr int kCurveClosePressed = 5;
    static constexpr int kCurveSubmitPressed = 6;

    // context may be null (geometry only: view pixels map 1:1 and nothing
    // is drawn); with a context a GL context must be current.
    explicit ShapeModule(PaintContext* context);
    ~ShapeModule();
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

    void setCallbacks(SubmitFn submit, NewShapeFn newShape, ShapeChangedFn changed);
    void setShapeParams(ShapeType type, int edgeCount);
    void setStandard(bool on);
    void setWigglyDraw(bool on);

    bool touchBegin(float x, float y);
    bool touchMove(float x, float y, bool fromTouch);
    bool touchEnd(float x, float y);

    void submit();
    // True when the points coincide (or are not numbers): such a shape is
    // not submitted.
    static bool hasNoExtent(const QList<OrvPoint>& points);
    void reset();
    void finish(bool submitFirst);
    void beginRecognizedShape(bool fromOneLine);
    bool undoEdit();
    bool tickMorph();
    void draw();
    void refreshShape();
    // The tapers of a submitted recognised shape, count points.
    void fillSubmittedTapers(ShapeInfo& info, int count);
    // A shape or curve is open or being dragged out.
    bool isShapeOpen() const { return editState != kIdle || curveState != kCurveIdle; }

    // Geometry (view pixels).
    void createFromDrag(const OrvPoint& press, const OrvPoint& current);
    void dragControlPoint(float x, float y);
    void moveShape(float x, float y);
    void rotateShape(float target, float current);
    void layoutCurveButtons();
    void updateViewPositions();
    void updateCanvasPositions();
    // Rebuilds paths from ctrlCanvas.
    void buildStroke();
    bool hasRotationHandle() const;
    bool hasCentreHandle() const;

    PaintContext* context = nullptr;
    SubmitFn onSubmitShape;
    NewShapeFn onNewShape;
    ShapeChangedFn onShapeChanged;
    DrawLine* strokeRecord = nullptr;

    ShapeType shapeType = None;
    int32_t edgeCount = 6;
    int32_t editState = kIdle;
    int32_t curveState = kCurveIdle;
    StrokePathSet paths;
    bool standard = false;
    bool fromOneLineShape = false;
    bool closed = false;
    QList<OrvPoint> ctrlView;
    QList<OrvPoint> ctrlCanvas;
    OrvPoint centre;
    OrvPoint rotationHandle;
    OrvPoint curveSubmitButton;
    OrvPoint curveCloseButton;
    QList<int32_t> segmentPointCounts;
    OrvPoint pressPoint;
    int32_t dragIndex = 0;
    float dragOffsetX = 0, dragOffsetY = 0;
    bool mergeWithPrevious = false;
    QList<float> controlQuads;

    GLTexture* centreTexture = nullptr;      // drawable/shape_center.png
    GLTexture* rotationTexture = nullptr;    // drawable/deform-rot.png
    GLTexture* pointTexture = nullptr;       // drawable/deform-rect-empty.png
    GLTexture* submitTexture = nullptr;      // drawable/shape_submit.png
    GLTexture* closeTexture = nullptr;       // drawable/shape_curve_close.png
    GLTexture* openTexture = nullptr;        // drawable/shape_curve_open.png
    GLTexture* removeTexture = nullptr;      // drawable/shape_rmv.png

    // View pixels, from dp.
    float pointRadius = 20;
    float handleRadius = 20;
    float pointHalfSize = 12;
    float rotationDistance = 70;
    float buttonDistance = 50;
    float dragThreshold = 10;
    float buttonHalfSize = 20;
    bool iconsLoaded = false; // the textures exist once a GL context was current

    // --- A shape opened from a recognised stroke (ShapeModuleRecognition*.cpp).
    // Its outline points keep the drawn stroke's pressure, tilt and taper
    // profile and are spread again along the geometry after every edit. ---
    // vertices and outline in view pixels; savedTapers: per path copy of
    // drawnPaths, (taper, taper2) of each path point, written back into them.
    void setRecognizedShape(ShapeType type, const QList<OrvPoint>* vertices, float angleDeg, DrawLine* record,
                            const QList<OrvPoint>* outline, double outlineTurns, StrokePathSet* drawnPaths,
                            const QList<QList<float>>& savedTapers);
    void clearRecognition();
    bool hasOutline() const { return !outlineCanvas.isEmpty(); }
    void updateLinePointsView();
    void updateLinePointsCanvas();
    // After every control-point drag of a shape with an outline.
    void redistributeLinePoints();
    // Builds paths from the outline (instead of buildStroke).
    void rebuildLinePath();
    // The submitted and stroked points: the guide's when there is one.
    int linePointCount() const;
    OrvPoint linePointAt(int i) const;
    float lineValueAt(const QList<float>& list, int i, float defaultValue) const;
    void fillShapeInfoTapers(class ShapeInfo& info, int count) const;
    // The polygon's angle step, turned to the drawn winding for an outline.
    double polygonStep() const;
    void findLineStart();
    void findEllipseStart();
    void placeLinePointsOnEllipse();
    void placeLinePointsOnMinorArc();
    void placeLinePointsOnMajorArc();
    void buildEllipseGuide();
    // The morph of the drawn stroke into the shape: running, one frame
    // (true while it still runs), landing every point at its end.
    bool morphIsRunning() const;
    bool advanceMorph();
    void finishMorph();
    // The host's line2ShapeSupportPress; null answers true.
    std::function<bool()> line2ShapeSupportPress;

    QList<OrvPoint> outlineView;
    QList<OrvPoint> outlineCanvas;
    QList<float> outlinePressure;
    QList<float> outlineSecondary;
    QList<float> outlineTilt;
    QList<float> outlineTaper;
    QList<float> outlineTaper2;
    QList<float> ellipseGuide; // x, y, fractional outline index per guide point (canvas pixels)
    double guideCentre[2] = {0, 0};
    double guideU[2] = {0, 0};
    double guideV[2] = {0, 0};
    double guideCross = 0;
    double guideTolSq = 0;
    int32_t guideBudget = 0;
    int32_t guideSource = 0;
    double guideLastAngle = 0;
    double guideArcStart = 0;
    double guideArcSpan = 0;
    QList<double> guideArcTable;                 // 361 entries
    double guideArcTableFor[3] = {-1.0, -1.0, 0.0}; // |v|², |u|², u·v
    QList<double> arcTable;                      // 361 entries
    float arcTableFor[2] = {-1.0f, -1.0f};       // semi-axes
    QList<OrvPoint> outlineVertices;
    QList<double> edgeLengths;
    int32_t outlineStartVertex = -1;
    float outlineStartFraction = 0;
    double ellipseStartFraction = -1.0;
    bool ellipseForward = true;
    bool majorArcFromSecondEnd = false;
    double turns = 1.0;
    bool keepOutline = false;
    std::shared_ptr<class ShapeMorph> morph; // made on first use

    // One icon and the number of vertices of controlQuads drawn with it.
    struct HandleGroup {
        GLTexture* texture = nullptr;
        int vertexCount = 0;
    };
    // Fills controlQuads from the current view positions; the groups follow
    // the vertex list in order.
    QList<HandleGroup> buildHandleQuads();
    // The angle step between the vertices of a regular polygon.
    double polygonAngleStep() const;

private:
    OrvPoint toCanvas(float x, float y) const;
    OrvPoint toView(float x, float y) const;
    float viewScale() const;
    double regularStep() const;
    void prepareStroke();
    void beforeTouch();
    bool shapeTouchBegin(float x, float y);
    void hitShapeHandles(float x, float y);
    bool shapeTouchMove(float x, float y, bool fromTouch);
    bool shapeTouchEnd(float x, float y);
    bool curveTouchBegin(float x, float y);
    void curveDrag(float x, float y);
    bool curveTouchEnd(float x, float y);
    bool removeDraggedCurvePoint();
    // Index of the curve segment whose path passes near the canvas position,
    // or -1.
    int hitCurvePath(float cx, float cy) const;
    void addCurve(const std::vector<OrvPoint>& points, bool close, std::vector<int>* counts);
    void addEllipseArc(int ver);
    void requestRepaint();
    void loadIcons();
    void appendQuad(const OrvPoint& at, float halfSize);
    void updateRotationHandle();
    void dragEllipseAxis(int i, const OrvPoint& target, bool square);
    void dragRectangle(int i, const OrvPoint& target);
    void dragPolygon(int i, const OrvPoint& target);
    void dragMinorArc(int i, const OrvPoint& target);
    void makeRegular(int firstVertex, double firstAngle, double radius, double step);
    void recomputePolygonMidpoints();

    // The recognised-shape side, reached only through these.
    bool hasRecognizedOutline() const;
    bool keepsRecognizedOutline() const;
    void refreshRecognizedOutlineView();
    void afterControlPointDrag();
    void afterShapeMoved(float dx, float dy);
    void afterShapeRotated(const OrvPoint& about, double delta);
    void rebuildRecognizedPath();
    QList<OrvPoint> recognizedSubmitPoints();
    void clearRecognizedShape();
    bool morphRunning() const;
    bool stepMorph();
    void finishMorphIfRunning();
};

// Where the ray from the ellipse's centre (the midpoint of p0 and p2)
// towards target meets the ellipse with semi-axes |p0 - centre| and
// |p1 - centre|.
OrvPoint projectOntoEllipse(const OrvPoint& p0, const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& target);

