#pragma once

#include "CanvasParams.h"
#include "OrvGeometry.h"

#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AlignmentAngle;
class AlignmentLine;
class DeformationParams;
class GLTexture;
class MsgPoint;
class PaintContext;
class ViewTransform;
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

// Icon key -> GL texture name of a handle icon; implicitly shared between
// the controller and its deformations.
using DeformIcons = QMap<int, GLuint>;

// The rotation a rotating variant has accumulated, and whether it is a
// multiple of 90 degrees; the state at construction and after a reset.
struct DeformTurn {
    double rotation = 0;
    bool axisAligned = true;
};

// One step of a deformation's own history. flipH / flipV: undoing or redoing
// the step also inverts that mirror sign. The turns come back with the
// points, so that the reported angle and the snapping follow an undo.
struct DeformHistoryEntry {
    bool flipH = false;
    bool flipV = false;
    QList<QPointF> before;
    QList<QPointF> after;
    DeformTurn turnBefore;
    DeformTurn turnAfter;
};

// Each takes the deformation's rotation in degrees; each may be empty.
struct DeformCallbacks {
    std::function<void(float)> onRotate;
    std::function<void(float)> onRotateBegin;
    std::function<void(float)> onGestureEnd;
};

// What a deformation asks of the host and of the canvas view. The view
// interface installs these when it opens a transform; an empty hook answers
// as a host that offers nothing: no snapping, the default guide colour, no
// pixel canvas, nobody to tell about the history.
struct DeformHostLinks {
    std::function<bool()> magneticsEnable;         // angle snapping switched on
    std::function<bool()> snappingEnable;          // line snapping switched on
    std::function<uint32_t()> alignGuideColor;     // 0xAARRGGBB of the guide lines
    std::function<bool()> isPixelCanvas;           // the open draft is a pixel canvas
    std::function<void()> notifyUndoRedoChanged;   // the view's undo/redo report

    static constexpr uint32_t kDefaultGuideColor = 0xFF0078FFu;
};

// Arguments of drawing the deformed source image.
struct DeformDrawParams {
    int width = 0; // of the target's viewport
    int height = 0;
    GLTexture* target = nullptr;     // null: the framebuffer that is bound
    GLTexture* source = nullptr;
    GLTexture* layerMask = nullptr;
    GLTexture* selMask = nullptr;
    GLTexture* averageTex = nullptr; // scratch of the target's size, for AVERAGE
    bool clearTarget = false;
    bool blend = false;
    float opacity = 1.0f;
    bool unbindFbo = false;
    const ColorTransformList* colorTransforms = nullptr;
    bool imgPosFixed = false;
    int sampleType = 0; // PhotoDeformationSampleType: 0 linear ... 5 sharp bicubic
};

// The base of the image deformations: a source image placed in the canvas,
// drawn onto a quadrilateral or warped mesh that control points define. It
// keeps the points and their initial positions, the press / move / release
// gesture, a history of its own, flip and reset, the outline, the vertex
// arrays of the deformed image and the snapping state. Positions are canvas
// pixels unless a name says view. Render thread only; the GL functions are
// those current at construction.
class ImgDeformation : public QOpenGLExtraFunctions {
public:
    ImgDeformation(PaintContext* context, const DeformationParams& params, const DeformIcons& icons,
                   float handleSize, bool versionFlag);
    virtual ~ImgDeformation();
    ImgDeformation(const ImgDeformation&) = delete;
    ImgDeformation& operator=(const ImgDeformation&) = delete;

    // --- Variant operations ---
    virtual float angle();
    virtual void initPoints(const DeformationParams& params);
    virtual void initGuides(const DeformationParams& params, const QList<OrvRect>* snapRects);
    virtual int initTexcoords(const DeformationParams& params);
    virtual void clearOutline();
    virtual void movePoint(float x, float y, float dx, float dy);
    virtual void buildVertices();
    virtual void drawOutline();
    virtual void buildOutline();
    virtual void flipPoints(bool horizontal);
    virtual QMatrix4x4 mvpMatrix();
    virtual void buildPolygon();
    virtual void touchBegin(float x, float y);
    virtual void snapAngle(float radians, float x, float y);
    virtual bool isScaling();
    virtual void filterGuides(QList<AlignmentLine*>& guides);
    virtual void keepRatio(float dx, float dy, bool insideH, bool insideV, float out[2]);
    virtual void touchEnd();
    virtual float addRotation(float radians);
    virtual void reset();
    virtual float centerX();
    virtual float centerY();
    virtual float handleAngle(int index);
    virtual OrvRect mapRectBounds(const OrvRect& rect);
    virtual OrvRect bounds();
    virtual OrvRect initialBounds();
    virtual float scale();
    // The rotating variants' turn, kept with each history step.
    virtual DeformTurn turnState() const;
    virtual void setTurnState(const DeformTurn& turn);

    // --- Gesture, history, geometry ---
    // A pointer move in view pixels.
    void touchMove(float x, float y);
    // Inside the outline (even-odd); inView: (x, y) are view pixels.
    bool hitTest(float x, float y, bool inView);
    void flip(bool horizontal);
    void undo();
    void redo();
    bool canUndo() const { return !undoStack.isEmpty(); }
    bool canRedo() const { return !redoStack.isEmpty(); }
    // Restores recorded points; false (nothing changed) when the count does
    // not match or a coordinate is not finite.
    bool setPoints(const google::protobuf::RepeatedPtrField<MsgPoint>& recorded);
    void beginEdit();
    QList<QPointF> currentPoints() const;

    // --- Drawing (DeformImageDraw.cpp) ---
    void draw(const DeformDrawParams& p);
    void drawWithSample(const DeformDrawParams& p, bool untransformedFlag);
    void drawControls();
    void buildHandles();

    // --- Helpers ---
    void moveInView(QPointF& p, float dx, float dy);
    static void rotateAbout(QPointF& p, float cx, float cy, float sin, float cos);
    // Signed angle in radians that a drag from the last pointer position to
    // (x, y) turns about the canvas point centre; false when either pointer
    // position sits on it.
    bool dragAngleAbout(const QPointF& centre, float x, float y, float& angle) const;
    QPointF toView(const QPointF& p) const;
    QPointF toCanvas(float viewX, float viewY) const;
    void notifyRotate();
    void notifyRotateBegin();
    void notifyGestureEnd();
    void notifyHistory();

    // --- Snapping (DeformImageSnap.cpp) ---
    bool angleSnapOpen() const;
    bool lineSnapOpen() const;
    void makeAngleGuide(float ax, float ay, float bx, float by);
    void snapPoint(float x, float y);
    void snapAxis(float x, float y, bool horizontal);
    // Makes the six line guides of each reference rectangle.
    void buildLineGuides(const QList<OrvRect>* snapRects);
    void freeLineGuides();
    // The first step of a move: may bend (dx, dy) onto the snapped direction.
    void snapDirection(float x, float y, float& dx, float& dy);
    void snapSegmentRectToGuides();
    void resolveGuides();
    void clearSnapState();

    // Source texture coordinates of a canvas point (u, v).
    static void sourceMapping(const DeformationParams& params, double x, double y, float out[2]);
    // Whole-pixel bounds (floor / ceil) of points.
    static OrvRect roundedBounds(const QList<QPointF>& pts);

    PaintContext* context;
    ViewTransform* view() const;
    DeformHostLinks host;

    QList<QPointF*> points; // owned
    QList<QPointF> initialPoints;
    QList<int> handleTypes;
    QPointF* picked = nullptr;
    int pickedIndex = -1;
    float lastX = 0;
    float lastY = 0;
    float moveThreshold = 0;
    bool moved = false;
    bool moveAll = false;
    QList<OrvPoint> outline;
    int flipH = 1;
    int flipV = 1;
    std::vector<float> vertices;
    std::vector<float> texcoords;
    std::vector<float> outlineVertices;
    std::vector<float> outlineIndices;
    DeformIcons icons;
    float handleSize = 0;
    std::vector<float> handleVertices;
    std::vector<float> handleTexcoords;
    std::vector<float> handlePointIndex;
    std::vector<float> handleTexType;
    float outlineColor[4] = {};
    bool gestureOpen = false;
    QList<DeformHistoryEntry> redoStack;
    QList<DeformHistoryEntry> undoStack;
    QList<QPointF> gestureStartPoints;
    DeformTurn gestureStartTurn;
    std::function<void(float)> onRotate;
    std::function<void(float)> onRotateBegin;
    std::function<void(float)> onGestureEnd;
    bool untransformed = true;
    bool snapEnabled = true;
    bool versionFlag = false;

    // Snapping state.
    bool snapReentry = false;
    float snapCorrection[2] = {0, 0};
    bool segmentSnap = false;
    OrvRect snapSegmentRect;
    std::vector<float> guideVertices;
    // One per emitted guide segment: whether it is horizontal, so that the
    // segments of one orientation can be hidden however many were emitted.
    QList<bool> guideHorizontal;
    QList<AlignmentLine*> lineGuides; // owned
    QList<AlignmentLine*> resolvedGuides;
    QList<AlignmentLine*> candidateGuides;
    QList<QPointF*> snapSegment;
    int guideCount = 0;
    bool angleSnapArmed = false;
    AlignmentAngle* angleGuide = nullptr; // owned
    OrvPoint angleAnchor;  // the angle guide's two points
    OrvPoint angleThrough;
    OrvPoint snapProbe{0, 0, 0, 0, 0, -1};
    bool angleSnapped = false;

    static constexpr float kSnapLevel = 10.0f;

protected:
    // Whether the four corners can carry a projective image, for variants
    // that refuse a move that would flatten their quadrilateral.
    static bool cornersUsable(const QPointF* a, const QPointF* b, const QPointF* c, const QPointF* d);
    void restorePoints(const QList<QPointF>& saved);

private:
    void applyPoints(const QList<QPointF>& values);
};
