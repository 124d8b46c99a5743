#pragma once

// The path of the stroke in progress and its two copies. With the mirror
// flag set every operation goes to all three paths, so the copies take the
// same points and differ only in their seeds (each copy draws its own jitter
// onto its own layer).

#include "OrvPath.h"

#include <array>

// Seeds of the three paths at the start of a stroke.
struct StrokeSeeds {
    int primary = 0;
    int firstCopy = 0;
    int secondCopy = 0;
    bool drawInitialInts = false;
    int lineVersion = 0;
};

class StrokePathSet {
public:
    OrvPath& primary() { return m_paths[0]; }
    const OrvPath& primary() const { return m_paths[0]; }
    OrvPath& copy(int index) { return m_paths[std::size_t(1 + index)]; }
    const OrvPath& copy(int index) const { return m_paths[std::size_t(1 + index)]; }
    // The primary for 0, else the copy index - 1.
    OrvPath& pathAt(int index) { return index == 0 ? primary() : copy(index - 1); }
    bool mirror() const { return m_mirror; }
    void setMirror(bool on) { m_mirror = on; }
    // The step of every path, whatever the mirror flag: a copy switched on
    // later resamples like the primary.
    void setStep(double step);

    void addPoint(float x, float y, float rotation, int mode, float pressure, float tilt, float secondary);
    void addPointFull(const PathInputPoint& in);
    // Pressure 100, tilt 0, no secondary pressure.
    void addPlainPoint(float x, float y, float rotation, int mode);
    void addPointIfFar(float x, float y, float size, int mode);
    // Phase 1 with pressure 100, tilt 0 and no secondary pressure.
    void setStartPoint(float x, float y);
    void setStartPointEx(float x, float y, float pressure, float rotation, float tilt, float secondary);
    void setTouchPoint(float x, float y, float pressure, float rotation, int phase, float tilt, float secondary);
    void addCurvePoint(const PathCurvePoint& in);
    void curve(const std::vector<OrvPoint>& controls, float smoothing, bool closed);
    void addRotatedEllipse(const RotatedEllipse& ellipse);
    void addEllipseArc(const EllipseArc& arc);
    void handlePoint(int mode, PathShape type, int phase, float x, float y, int lineMode);
    void applyTaper(const TaperParams& params);
    void reset();
    void resetStrokeState();
    void rollBack(int count, const OrvPoint& last, double carry);
    void saveSnapshot(bool pointsOnly);
    void restoreSnapshot(bool pointsOnly);
    void saveBrushState();
    // The copies first; the primary's answer is returned.
    bool restoreBrushState();
    void selectBrushState(bool main);
    // The most points a restored brush state may publish, on every path.
    void setLimitIndex(int limit);
    void storeRotation(double rotation);

    // Each path its own seed.
    void setRandomSeed(const StrokeSeeds& seeds);
    // All three paths, whatever the mirror flag.
    void setPathScale(float scale);
    // The primary appends the point; each copy takes it as its start point.
    void appendPointAt(float x, float y, float pressure, float rotation, float tilt, float secondary);
    // Appends unless the path ends exactly at (x, y); either way the last
    // point takes the given secondary pressure and tapers.
    void appendPointIfNew(const OrvPoint& point);

private:
    template <typename F>
    void forEach(F&& f)
    {
        const int used = m_mirror ? 3 : 1;
        for (int i = 0; i < used; ++i)
            f(m_paths[std::size_t(i)]);
    }

    std::array<OrvPath, 3> m_paths;
    bool m_mirror = false;
};
