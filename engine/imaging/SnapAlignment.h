#pragma once

// Snapping of the deformation tools: a dragged point or rectangle onto
// axis-parallel guide lines, and a drag direction or rotation onto steps of
// 15 degrees. Canvas pixels, y down; angles in degrees unless a name says
// otherwise. Render thread only: the published angle below is process-wide
// and unguarded.

#include "OrvGeometry.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

// Something the deformation code measures a point against. Owners keep the
// concrete type; the interface is never deleted through.
template <typename T>
class IAlignAble {
public:
    // Measures the point and updates the snap state.
    virtual void align(T point, float level, float zoom) = 0;
    virtual bool isAligned() const = 0;
    // The signed move that puts the measured feature on the guide.
    virtual float offsetX() const = 0;
    virtual float offsetY() const = 0;
    virtual int32_t alignType() const = 0;

protected:
    ~IAlignAble() = default;
};

// What snapped, in AlignmentLine::type.
enum AlignType : int32_t {
    kAlignNone = 0,
    kAlignLeft = 2,
    kAlignTop = 4,
    kAlignRight = 8,
    kAlignBottom = 16,
    kAlignHorizontalGuide = 32, // a point or the vertical middle onto a horizontal guide
    kAlignVerticalGuide = 64,   // a point or the horizontal middle onto a vertical guide
};

// An axis-parallel guide: the line x = `x` when vertical, y = `y` when
// horizontal.
class AlignmentLine : public IAlignAble<OrvPoint*> {
public:
    // The largest float: no move on that axis.
    static constexpr float kNoMove = 3.4028235e38f;

    AlignmentLine(float x, float y, float length, bool horizontal);
    virtual ~AlignmentLine() = default;

    void align(OrvPoint* point, float level, float zoom) override;
    bool isAligned() const override { return type != kAlignNone; }
    float offsetX() const override { return towardX ? distX : -distX; }
    float offsetY() const override { return towardY ? distY : -distY; }
    int32_t alignType() const override { return type; }

    // Like align, but a horizontal guide measures only for yAxis and a
    // vertical one only without it.
    void alignAxis(OrvPoint* point, bool yAxis, float level, float zoom);
    // Snaps the rectangle's nearer edge or its middle; sets `inside`.
    void alignRect(const OrvRect& rect, float level, float zoom);
    void setSnap(bool horizontalGuide, bool towardXSide, bool towardYSide, float moveX, float moveY, float startX,
                 float startY, float endX, float endY);

    float x = 0.0f;
    float y = 0.0f;
    float length = 0.0f; // of the drawn segment at construction
    bool horizontal = false;
    float start[3] = {0.0f, 0.0f, 0.0f}; // the guide segment to draw
    float end[3] = {0.0f, 0.0f, 0.0f};
    bool inside = false; // the last rectangle spans across the guide
    int32_t type = kAlignNone;
    float distX = 0.0f;
    float distY = 0.0f;
    bool towardX = false; // the guide lies at the larger x: the move is positive
    bool towardY = false;

private:
    void measurePoint(const OrvPoint& point, float threshold);
    void restrictToAlignAngle();
};

// Snaps the direction from a point to `anchor`, or a rotation, to 15 degree
// steps as seen on screen. The move and the guide segment of every
// measurement go to `guide`.
class AlignmentAngle : public IAlignAble<OrvPoint*> {
public:
    // The points stay owned by the caller and must outlive this object.
    AlignmentAngle(OrvPoint* anchor, OrvPoint* through, float viewAngle, float canvasWidth, float canvasHeight);
    virtual ~AlignmentAngle() = default;
    AlignmentAngle(const AlignmentAngle&) = delete;
    AlignmentAngle& operator=(const AlignmentAngle&) = delete;

    // The zoom plays no part: every direction snaps.
    void align(OrvPoint* point, float level, float zoom) override;
    bool isAligned() const override { return snappedAngle != -1; }
    float offsetX() const override { return 0.0f; }
    float offsetY() const override { return 0.0f; }
    int32_t alignType() const override { return snappedAngle; }

    // Snaps the rotation (radians) about `anchor`; `snappedAngle` then holds
    // the snapped rotation + 90, the direction of the drawn guide.
    void snapRotation(float rotation, OrvPoint* point, float level);

    OrvPoint* anchor = nullptr;
    OrvPoint* through = nullptr;
    float viewAngle = 0.0f; // the view's rotation at creation
    float canvasWidth = 0.0f;
    float canvasHeight = 0.0f;
    int32_t snappedAngle = -1; // -1: nothing snapped
    float snapDelta = 0.0f;    // how far the measured angle was from the snap
    int32_t snapDirection = -1; // -1 rounded down, +1 rounded up
    std::unique_ptr<AlignmentLine> guide;

private:
    struct Step {
        bool snapped = false;
        int32_t angle = 0;
    };
    Step snapToStep(float degrees);
    // The chord of the line through `through` with slope m across the
    // canvas; vertical when asked.
    void guideSegment(double slope, bool vertical, float out[4]) const;
};

// The host's two snapping values: the distance in view pixels and the
// highest level at which guides act. Read afresh at every measurement.
struct AlignHostValues {
    float snapDistance = 10.0f;
    float levelLimit = 10.0f;
};
// The canvas view installs a reader of its host's values; without one, or
// when the reader has no ready view to ask, both values are 10.
void setAlignHostValuesReader(std::function<AlignHostValues()> reader);
AlignHostValues alignHostValues();

// The angle in force for rectangle snapping (-1: none) and what it implies.
struct AlignAngleState {
    float alignAngle = -1.0f;
    bool alignAngleHorizontal = false;
    bool alignAngleVertical = false;
    double alignAngleTan = 0.0;
};
// Publishes the angle before each measuring pass: the AlignmentAngle's
// snapped angle when it is aligned, else -1.
void setAlignAngle(float angle);
const AlignAngleState& alignAngleState();

// Settles competing line guides into `result` and returns it: per axis the
// nearest guides that pull the same way (or share `inside` with matchInside),
// horizontal guides first, each axis ordered by position.
QList<AlignmentLine*>& resolveAlignments(const QList<AlignmentLine*>& candidates, QList<AlignmentLine*>& result,
                                         bool matchInside);
