#pragma once

// Between the pen and the stroke being drawn: turns every input point of a
// brush stroke into points of the stroke record and of the stroke path,
// smoothing them over a short window when line smoothing is on. Also gives
// the stroke its seeds, its start direction and its taper lengths as the
// smoothing window stretches them. Render thread only; nothing is locked.

#include "OrvGeometry.h"

#include <cstdint>
#include <functional>
#include <vector>

class Brush;
class DrawLine;
class PaintContext;
class StrokePathSet;

// The direction in which a stroke leaves a small circle around its press
// point, taken where the pen crossed the circle.
struct StartDirectionEstimator {
    double x0 = 0, y0 = 0;    // press position, canvas pixels
    double threshold = 0;     // circle radius, canvas pixels
    double lastDx = 0, lastDy = 0; // last offset inside the circle
    double maxDx = 0, maxDy = 0, maxDist = 0; // farthest offset seen
    double angle = 0;         // radians
    bool valid = false;
    bool moved = false;
    bool done = false;

    // True once the direction is known.
    bool update(double x, double y);
    double exitAngle(double dx, double dy) const;
};

class TouchModule {
public:
    static constexpr int kModeOff = 0;
    static constexpr int kModeWindow = 3;

    // context gives the view transform; null maps view pixels 1:1.
    explicit TouchModule(PaintContext* context);

    void setSmooth(int mode, float amount);
    // On press, before touchBegin. liquify: liquid brush types; smear: the
    // stroke reads the canvas under it.
    void setup(StrokePathSet* pathSet, int ver, DrawLine* line, DrawLine* rawLine, int lineType, bool liquify,
               int ignored, bool smear, const Brush* brush, int brushType, int assistState, bool wiggly);
    // Positions in view pixels; pressures already scaled by the caller.
    void touchBegin(float x, float y, float pressure, int rotation, float tilt, float secondary);
    // Returns the tail (or an empty function): run it once, right after the
    // move was drawn and before the next call, to extend the path to the pen
    // for a preview the caller discards again.
    std::function<void()> touchMove(float x, float y, float pressure, float pressureScale, int rotation,
                                    OrvPoint* pending, float tilt, float secondary);
    std::function<void()> previewMove(float pressure, float pressureScale, int rotation, OrvPoint* pending,
                                      float tilt, float secondary);
    void touchEnd(float x, float y, float pressure, int rotation, float pressureScale, float tilt, float secondary);
    void cancel();
    // True when points pass unsmoothed.
    bool isBypassed(const Brush* brush) const;
    // A taper length stretched so that it still spans length points once the
    // window of size n has averaged them.
    static float taperSteps(float length, int windowSize);
    // Window size of a smoothing strength in 0..1: 2 to 25.
    static int windowSizeFor(float strength);

    float tilt = 0;
    float savedSecondary = -1;
    float savedTilt = 0;
    PaintContext* paintContext = nullptr;
    int32_t mode = kModeOff;
    float amount = 0.5f;
    float followFactor = 0.8f;
    StrokePathSet* pathSet = nullptr;
    int32_t ver = 0;
    OrvPoint lastPoint;
    std::vector<OrvPoint> window;
    std::vector<OrvPoint> tail;
    DrawLine* line = nullptr;
    DrawLine* rawLine = nullptr;
    int32_t windowSize = 0;
    float taperHead = 0, taperTail = 0;
    float dualTaperHead = 0, dualTaperTail = 0;
    bool liquify = false;
    bool smear = false;
    int32_t lineType = 0;
    const Brush* brush = nullptr;
    int32_t brushType = 0;
    int32_t assistState = 0;
    int32_t leafRollbackCount = 0;
    bool leafExtended = false;
    float savedX = 0, savedY = 0, savedPressure = 0;
    uint32_t savedRotation = 0;
    double savedPathValue = 0;
    StartDirectionEstimator startDirection;
    bool followsStart = false;
    bool estimatorOn = false;
    bool movedSinceStart = false;
    float startX = 0, startY = 0;
    bool strokeActive = false;
    bool wiggly = false;

private:
    OrvPoint toCanvas(float x, float y) const;
    bool isLeafLine() const;
    // The smoothing strength: the amount, or the leaf setting for leaves.
    float strength() const;
    OrvPoint blend(const OrvPoint& b, const OrvPoint& p) const;
    // Average of entries [from, to) of window followed by tail[0, tailCount).
    OrvPoint average(int from, int tailCount) const;
    void buildTail(const OrvPoint& target);
    void appendToLine(const OrvPoint& p);
    OrvPoint lastOfLine() const;
    void setStartDirection(double angle);
    void rollbackLeaf();
    bool directMove(const OrvPoint& d, int n);
    bool windowMove(const OrvPoint& d, const OrvPoint& p, int n, int rotation);
    void directEnd(float rawPressure, float pressureScale, const OrvPoint& d, float rawSecondary);
    void windowEnd(float pressureScale, const OrvPoint& d);
    std::function<void()> makeTail(OrvPoint* pending, const OrvPoint& last, float pressure, int rotation,
                                   float secondary);
    void runTail(OrvPoint* pending, const OrvPoint& last, float pressure, int rotation, float secondary,
                 bool taper);
    bool brushOpenTaper() const;
};
