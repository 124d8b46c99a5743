#pragma once

// The short animation that turns the drawn stroke into the shape recognised
// from it: every point of the shape's path slides from the matching place
// on the drawn path (by arc length) to its own place. Render thread only;
// it writes into the path points it was built on, so those paths must not
// change while it runs.

#include "OrvGeometry.h"

#include <QElapsedTimer>
#include <QList>

#include <optional>

class OrvPath;
class StrokePathSet;

class ShapeMorph {
public:
    struct Entry {
        OrvPoint* target = nullptr; // a point of the shape's path
        OrvPoint from;
        OrvPoint to;
    };

    // False (and nothing runs) when either primary path has fewer than two
    // points or a value is not finite.
    bool build(StrokePathSet& drawnPaths, StrokePathSet& shapePaths);
    // One frame: true while the morph still runs.
    bool step();
    // The frame at elapsedMs since the start; step() passes the timer's.
    bool advance(qint64 elapsedMs);
    // Lands every point at its end.
    void finish();
    // Forgets the morph without touching the points.
    void clear();
    bool isRunning() const { return running; }

    // x, y, pressures, tapers and tilt linear; rotation the short way round.
    static OrvPoint interpolate(const OrvPoint& a, const OrvPoint& b, float t);
    // Cumulative length along the path; empty when a value is not finite.
    static std::optional<QList<double>> arcLengths(const OrvPath& path);
    // The path at fraction x of its length.
    static OrvPoint sampleAt(const OrvPath& path, const QList<double>& lengths, double x);

    QList<Entry> entries;
    QElapsedTimer timer;
    bool running = false;
    qint64 durationMs = 200;

private:
    void landAll();
};
