#pragma once

// The stroke path: turns the input points of one stroke into the dense,
// evenly spaced point list the stroke renderers stamp dabs along, and keeps
// the renderer's progress and seeded jitter generators between calls.
// Replay depends on it: the same input points and seed must always give the
// same points and the same random draws.

#include "OrvGeometry.h"
#include "OrvRandom.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Drawing types of OrvPath::handlePoint.
enum class PathShape { None = 0, FreeLine = 1, Rectangle = 2, Ellipse = 3 };

// Renderer progress and scratch of one brush state (main or dual brush).
// The renderer owns the meaning of the values; the path stores, saves,
// restores and resets them.
struct PathStateBytes {
    bool rendered = false;  // every point up to the published count is drawn
    bool dabPlaced = false; // the stroke has placed its first dab
    std::array<bool, 2> mixing{}; // the renderer's two mixing switches
};

struct PathStateNumbers {
    int lastRenderedIndex = 0;
    int mixIndex = 0; // index the mixing ramp counts from
    double walkedDistance = 0.0;
    double nextSpacing = 0.0;
    double lastRotationRandom = 0.0;
    double textureAngle = 0.0;
};

struct PathStateCounters {
    std::array<int, 3> counts{};
    float value = 0.0f; // advanced by OrvPath::advanceCounter
    float limit = 0.0f;
};

// The wiggly-line offset of the dabs, redrawn every `limit` points.
struct PathWiggle {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float phase = 0.0f;
    int limit = 0;
    int counter = 0;
};

struct PathBrushState {
    int firstUnrendered = 0;
    PathStateBytes bytes;
    PathStateNumbers numbers;
    PathStateCounters counters;
    PathWiggle wiggle;
    std::optional<OrvPoint> lastMixPoint;
    std::optional<OrvPoint> previousMixPoint;
    // Ribbon edges and mixing samples, one per mirror copy.
    std::array<StrokeEdge, 16> ribbonEdges{};
    std::array<StrokeEdge, 16> mixSamples{};
    int64_t savedRandom = -1;
    int tailStart = 0;
    int tailLength = 0;
    int restartIndex = 0;
};

// Arguments of OrvPath::addPointFull. Taper ramps run from "from" at the
// previous input point to "to" at this one.
struct PathInputPoint {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    int mode = 0;
    float pressure = 100.0f;
    float tilt = 0.0f;
    float mainTaperFrom = 1.0f;
    float mainTaperTo = 1.0f;
    float dualTaperFrom = 1.0f;
    float dualTaperTo = 1.0f;
    float secondary = -1.0f;
};

// Arguments of OrvPath::addCurvePoint: a quadratic from the last input point
// through the control point to the end point.
struct PathCurvePoint {
    float controlX = 0.0f;
    float controlY = 0.0f;
    float endX = 0.0f;
    float endY = 0.0f;
    float pressure = 100.0f;
    float rotation = 0.0f;
    int mode = 0;
    float tilt = 0.0f;
    float secondary = -1.0f;
};

// Arguments of OrvPath::applyTaper.
struct TaperParams {
    float startCount = 0.0f;
    float endCount = 0.0f;
    bool taperOn = false;
    bool taperEffect = false;
    bool includeLast = false;
};

// Arguments of OrvPath::applyPreviewTaper.
struct PreviewTaperParams {
    bool smooth = true;
    float startFraction = 0.0f;
    float endFraction = 0.0f;
    float startShare = 1.0f; // largest share of the path each ramp may take
    float endShare = 1.0f;
};

// An ellipse given by the two ends of one axis and the other radius.
struct RotatedEllipse {
    float axisX1 = 0.0f;
    float axisY1 = 0.0f;
    float axisX2 = 0.0f;
    float axisY2 = 0.0f;
    float otherRadius = 0.0f;
    int mode = 0;
};

// An arc of the axis-aligned ellipse about (centerX, centerY), in degrees.
struct EllipseArc {
    float centerX = 0.0f;
    float centerY = 0.0f;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    float startDegrees = 0.0f;
    float endDegrees = 0.0f;
    int mode = 0;
};

// The pressure a brush state reads from a point: the dual state takes the
// secondary pressure, or the pressure when none is set.
float strokePointPressure(const OrvPoint& point, bool mainState);

class OrvPath {
public:
    OrvPath();
    OrvPath(const OrvPath&) = delete;
    OrvPath& operator=(const OrvPath&) = delete;

    // Points -------------------------------------------------------------
    int addPoint(float x, float y, float rotation, int mode, float pressure, float tilt, float secondary);
    int addPointFull(const PathInputPoint& in);
    void appendPoint(float x, float y, float pressure, float rotation, float tilt, float secondary);
    void addPointIfFar(float x, float y, float size, int mode);
    void setStartPoint(float x, float y, float pressure, float rotation, int phase, float tilt,
                       float secondary);
    void addCurvePoint(const PathCurvePoint& in);
    // Smooth curve through control points; `counts`, when given, receives
    // the number of points of each segment (one entry per control point).
    void curve(const std::vector<OrvPoint>& controls, float smoothing, bool closed,
               std::vector<int>* counts = nullptr);
    void handlePoint(int mode, PathShape type, int phase, float x, float y, int lineMode);
    void addRotatedEllipse(const RotatedEllipse& ellipse);
    void addEllipseArc(const EllipseArc& arc);
    void rollBack(int count, const OrvPoint& last, double carry);

    // Taper --------------------------------------------------------------
    void applyTaper(const TaperParams& params);
    void applyPreviewTaper(const PreviewTaperParams& params);

    // Lifecycle ----------------------------------------------------------
    void seed(int seed, bool drawInitialInts, int lineVersion);
    void reset();
    void resetStrokeState(bool reseed);
    void saveSnapshot(bool pointsOnly);
    void restoreSnapshot(bool pointsOnly);
    void saveBrushState();
    bool restoreBrushState();

    // Access -------------------------------------------------------------
    // The entry at index, growing the list by a zero point at its end.
    OrvPoint& pointAt(int index);
    const OrvPoint& point(int index) const { return m_points[std::size_t(index)]; }
    int pointCount() const { return m_count; }
    int publishedCount() const { return m_published; }
    const std::vector<int>& segmentEnds() const { return m_segmentEnds; }
    const OrvPoint& lastInputPoint() const { return m_last; }
    const OrvPoint& secondStartPoint() const { return m_secondStart; }
    const OrvPoint& shapeCorner() const { return m_shapeCorner; }
    int startPhase() const { return m_startPhase; }
    PathShape shapeType() const { return m_shapeType; }

    double step() const { return m_step; }
    void setStep(double step) { m_step = step; }
    double carry() const { return m_carry; }
    float pathScale() const { return m_pathScale; }
    void setPathScale(float scale) { m_pathScale = scale; }
    int randomSeed() const { return m_seed; }
    int limitIndex() const { return m_limit; }
    void setLimitIndex(int limit) { m_limit = limit; }

    // Renderer state ------------------------------------------------------
    void selectBrushState(bool main) { m_mainSelected = main; }
    bool mainStateSelected() const { return m_mainSelected; }
    PathBrushState& brushState() { return m_states[m_mainSelected ? 0 : 1]; }
    const PathBrushState& brushState(bool main) const { return m_states[main ? 0 : 1]; }
    // The override index while the override flag is set.
    int firstUnrendered(bool main) const;
    void setFirstUnrendered(int index);
    void setOverride(bool on, int index);

    double storedStartAngle() const { return m_startAngle; }
    void storeStartAngle(double angle);
    std::optional<double> storedRotation() const { return m_rotation; }
    void storeRotation(double rotation);

    // Next float of the selected state's generator.
    float drawJitter();
    const std::array<float, 4>& colourJitter() const { return m_colourJitter; }
    const std::array<float, 4>& drawColourJitter(int lineVersion);
    void advanceCounter(float value);
    std::array<int, 2> initialInts() const { return m_initialInts; }
    std::array<float, 2> initialOffsets() const { return m_initialOffsets; }

private:
    struct Snapshot {
        OrvPoint last;
        double carry = 0.0;
        int count = 0;
        std::size_t segmentCount = 0;
        int published = 0;
        std::array<PathBrushState, 2> states;
    };

    Random& stateRandom() { return m_mainSelected ? m_mainRandom : m_dualRandom; }
    OrvPoint& nextPoint() { return pointAt(m_count++); }
    void closeSegment();
    void reseedGenerators();
    void clearStates();
    void emitQuadratic(const OrvPoint& a, const OrvPoint& control, const OrvPoint& b);
    void emitCubic(const OrvPoint& a, const OrvPoint& c1, const OrvPoint& c2, const OrvPoint& b);
    void addMidpointEllipse(float cx, float cy, int rx, int ry);
    void addSmoothEllipse(float cx, float cy, float rx, float ry, float angle, int mode);
    float& taperOf(OrvPoint& p) { return m_mainSelected ? p.mainTaper : p.assistTaper; }
    void rampSegments(int segments, int rampLength);
    void taperFull(int s, int ePrime, bool endUsed);
    void taperCompressed(int s, int ePrime, bool endUsed);

    OrvPoint m_last;
    float m_pathScale = 1.0f;
    std::vector<OrvPoint> m_points;
    int m_count = 0;
    double m_step = 1.0;
    double m_carry = 0.0;
    int m_overrideIndex = 0;
    int m_published = 0;
    int m_seed = 0;
    Random m_mainRandom;
    Random m_dualRandom;
    Random m_initRandom;
    std::array<int, 2> m_initialInts{};
    std::array<float, 2> m_initialOffsets{};
    std::array<PathBrushState, 2> m_states;
    std::array<PathBrushState, 2> m_savedStates;
    int m_limit = std::numeric_limits<int>::max();
    std::vector<int> m_segmentEnds;
    int m_startPhase = 1;
    PathShape m_shapeType = PathShape::None;
    OrvPoint m_secondStart;
    OrvPoint m_shapeCorner;
    double m_startAngle = -1000.0;
    std::optional<double> m_rotation;
    bool m_mainSelected = true;
    bool m_override = false;
    std::array<float, 4> m_colourJitter{-1.0f, -1.0f, -1.0f, -1.0f};
    std::optional<Snapshot> m_snapshot;
};
