#include "OrvPath.h"

#include "Math.h"
#include "RenderLog.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN counts as no pressure, like any other value the pen cannot give.
float clampPressure(float p)
{
    return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 100.0f);
}

float secondaryOr(const OrvPoint& p)
{
    return p.secondaryPressure < 0.0f ? p.pressure : p.secondaryPressure;
}

// Rotation difference taken the short way round.
float wrappedRotation(float from, float to)
{
    float diff = to - from;
    if (diff > 180.0f)
        diff -= 360.0f;
    else if (diff < -180.0f)
        diff += 360.0f;
    return diff;
}

bool samePosition(const OrvPoint& p, float x, float y)
{
    return Math::equal(p.x, x) && Math::equal(p.y, y);
}

// A zero, negative or NaN step would never advance the sample distance.
bool usableStep(double step)
{
    return std::isfinite(step) && step > 0.0;
}

// Renderer progress of one state, with its generator put back where it was.
void restoreProgress(PathBrushState& state, const PathBrushState& from, Random& random)
{
    state.firstUnrendered = from.firstUnrendered;
    state.numbers = from.numbers;
    state.counters = from.counters;
    state.wiggle = from.wiggle;
    state.ribbonEdges = from.ribbonEdges;
    state.mixSamples = from.mixSamples;
    if (from.savedRandom >= 0)
        random.setRawSeed(from.savedRandom);
}

} // namespace

float strokePointPressure(const OrvPoint& point, bool mainState)
{
    return mainState ? point.pressure : secondaryOr(point);
}

OrvPath::OrvPath()
{
    reseedGenerators();
}

int OrvPath::addPoint(float x, float y, float rotation, int mode, float pressure, float tilt, float secondary)
{
    PathInputPoint in;
    in.x = x;
    in.y = y;
    in.rotation = rotation;
    in.mode = mode;
    in.pressure = pressure;
    in.tilt = tilt;
    in.secondary = clampPressure(secondary < 0.0f ? pressure : secondary);
    return addPointFull(in);
}

int OrvPath::addPointFull(const PathInputPoint& in)
{
    if (!std::isfinite(in.x) || !std::isfinite(in.y)) {
        qCWarning(lcOrvRender) << "stroke point dropped: position is not finite";
        return m_count;
    }
    const OrvPoint from = m_last;
    if (samePosition(from, in.x, in.y) || !usableStep(m_step)) {
        if (!usableStep(m_step))
            qCWarning(lcOrvRender) << "stroke step" << m_step << "is not positive; point not resampled";
        appendPoint(in.x, in.y, in.pressure, in.rotation, in.tilt, in.secondary);
        OrvPoint& added = m_points[std::size_t(m_count - 1)];
        added.mainTaper = in.mainTaperTo;
        added.assistTaper = in.dualTaperTo;
        m_last.tiltAngle = in.tilt;
        return m_count;
    }
    const double dx = double(in.x) - from.x;
    const double dy = double(in.y) - from.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    const float pressure = clampPressure(in.pressure);
    const float fromSecondary = secondaryOr(from);
    const float rotationDiff = wrappedRotation(from.rotAngle, in.rotation);
    double v = (in.mode < 7 || m_count > 0) ? m_step - m_carry : 0.0;
    for (; v <= d; v += m_step) {
        const float t = float(v / d);
        OrvPoint& p = nextPoint();
        p.x = float(from.x + t * dx);
        p.y = float(from.y + t * dy);
        p.pressure = Math::mix(from.pressure, pressure, t);
        p.secondaryPressure = Math::mix(fromSecondary, in.secondary, t);
        p.mainTaper = Math::mix(in.mainTaperFrom, in.mainTaperTo, t);
        p.assistTaper = Math::mix(in.dualTaperFrom, in.dualTaperTo, t);
        p.tiltAngle = Math::mix(from.tiltAngle, in.tilt, t);
        p.rotAngle = from.rotAngle + t * rotationDiff;
    }
    // v is now the first sample distance beyond d.
    m_carry = d - (v - m_step);
    m_last = OrvPoint(in.x, in.y, pressure, in.rotation, in.tilt, in.secondary);
    closeSegment();
    return m_count;
}

void OrvPath::appendPoint(float x, float y, float pressure, float rotation, float tilt, float secondary)
{
    OrvPoint& p = nextPoint();
    p = OrvPoint(x, y, pressure, rotation, tilt, secondary);
    closeSegment();
}

void OrvPath::addPointIfFar(float x, float y, float size, int mode)
{
    if (mode < 3 || mode > 7) {
        const OrvPoint& ref = m_count > 0 ? m_points[std::size_t(m_count - 1)] : m_last;
        const float minDistance = std::max(5.0f, size * 0.02f);
        if (!(ref.distanceTo(x, y) >= minDistance))
            return;
    }
    appendPoint(x, y, 100.0f, 0.0f, 0.0f, -1.0f);
}

void OrvPath::setStartPoint(float x, float y, float pressure, float rotation, int phase, float tilt,
                            float secondary)
{
    m_startPhase = phase;
    const float p = clampPressure(pressure);
    const float s = secondary < 0.0f ? p : clampPressure(secondary);
    OrvPoint& target = phase == 1 ? m_last : m_secondStart;
    target.set(x, y, p, rotation, tilt, s);
}

void OrvPath::addCurvePoint(const PathCurvePoint& in)
{
    const OrvPoint p0 = m_last;
    const auto at = [&](double t, double a, double c, double e) {
        return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * c + t * t * e;
    };
    double length = 0.0;
    for (int i = 0; i < 10; ++i) {
        const double t0 = i / 10.0;
        const double t1 = (i + 1) / 10.0;
        length += std::hypot(at(t1, p0.x, in.controlX, in.endX) - at(t0, p0.x, in.controlX, in.endX),
                             at(t1, p0.y, in.controlY, in.endY) - at(t0, p0.y, in.controlY, in.endY));
    }
    if (!(length > 0.0) || !std::isfinite(length) || !usableStep(m_step)) {
        // Nothing to walk along: the end point is taken like a plain point.
        addPoint(in.endX, in.endY, in.rotation, in.mode, in.pressure, in.tilt, in.secondary);
        return;
    }
    const auto speed = [&](double t) {
        return std::hypot(2 * (1 - t) * (in.controlX - p0.x) + 2 * t * (in.endX - in.controlX),
                          2 * (1 - t) * (in.controlY - p0.y) + 2 * t * (in.endY - in.controlY));
    };
    const float fromSecondary = secondaryOr(p0);
    const float rotationDiff = wrappedRotation(p0.rotAngle, in.rotation);
    double v = (in.mode < 7 || m_count > 0) ? m_step - m_carry : 0.0;
    double t = 0.0;
    double previous = 0.0;
    double lastEmitted = v - m_step;
    for (; v <= length; v += m_step) {
        if (in.mode < 2) {
            t = v / length;
        } else {
            const double increment = (v - previous) / 10.0;
            for (int i = 0; i < 10; ++i) {
                const double s = speed(t);
                if (s == 0.0) {
                    t = in.mode > 5 ? v / length : 1.0;
                    break;
                }
                t += increment / s;
            }
        }
        previous = v;
        const bool clipped = in.mode > 4 && t > 1.0;
        if (clipped)
            t = 1.0;
        const float ft = float(t);
        OrvPoint& p = nextPoint();
        p.x = float(at(t, p0.x, in.controlX, in.endX));
        p.y = float(at(t, p0.y, in.controlY, in.endY));
        p.pressure = (1.0f - ft) * p0.pressure + ft * in.pressure;
        p.secondaryPressure = (1.0f - ft) * fromSecondary + ft * in.secondary;
        p.mainTaper = 1.0f;
        p.assistTaper = 1.0f;
        p.rotAngle = p0.rotAngle + ft * rotationDiff;
        p.tiltAngle = Math::mix(p0.tiltAngle, in.tilt, ft);
        lastEmitted = v;
        if (clipped)
            break;
    }
    m_carry = length - lastEmitted;
    m_last = OrvPoint(in.endX, in.endY, clampPressure(in.pressure), in.rotation, in.tilt, in.secondary);
    closeSegment();
}

void OrvPath::rollBack(int count, const OrvPoint& last, double carry)
{
    m_count = std::max(0, m_count - std::max(0, count));
    if (!m_segmentEnds.empty())
        m_segmentEnds.pop_back();
    m_last = last;
    m_carry = carry;
    m_published = m_count;
}

void OrvPath::seed(int seed, bool drawInitialInts, int lineVersion)
{
    m_seed = seed;
    m_mainRandom.setSeed(seed);
    m_dualRandom.setSeed(seed);
    m_colourJitter.fill(-1.0f);
    m_initialInts = drawInitialInts ? std::array<int, 2>{m_mainRandom.next(32), m_dualRandom.next(32)}
                                    : std::array<int, 2>{0, 0};
    m_initRandom.setSeed(seed);
    m_initialOffsets = {m_initRandom.nextFloat() - 0.5f, m_initRandom.nextFloat() - 0.5f};
    if (lineVersion >= 30) {
        for (float& value : m_colourJitter)
            value = m_initRandom.nextFloat();
    }
}

void OrvPath::reset()
{
    m_points.clear();
    m_pathScale = 1.0f;
    reseedGenerators();
    m_startPhase = 1;
    m_shapeType = PathShape::None;
    m_count = 0;
    m_carry = 0.0;
    m_overrideIndex = 0;
    m_published = 0;
    clearStates();
    m_colourJitter.fill(-1.0f);
    m_startAngle = -1000.0;
    m_rotation.reset();
    m_segmentEnds.clear();
    m_limit = std::numeric_limits<int>::max();
}

void OrvPath::resetStrokeState(bool reseed)
{
    if (reseed)
        reseedGenerators();
    m_overrideIndex = 0;
    clearStates();
    m_limit = std::numeric_limits<int>::max();
}

void OrvPath::saveSnapshot(bool pointsOnly)
{
    m_snapshot = Snapshot{m_last, m_carry, m_count, m_segmentEnds.size(), m_published, m_states};
    if (!pointsOnly) {
        m_snapshot->states[0].savedRandom = m_mainRandom.getSeed();
        m_snapshot->states[1].savedRandom = m_dualRandom.getSeed();
    }
}

void OrvPath::restoreSnapshot(bool pointsOnly)
{
    if (!m_snapshot)
        return;
    const Snapshot saved = *m_snapshot;
    m_snapshot.reset();
    m_last = saved.last;
    m_carry = saved.carry;
    m_count = saved.count;
    m_published = saved.published;
    if (m_segmentEnds.size() > saved.segmentCount)
        m_segmentEnds.resize(saved.segmentCount);
    for (std::size_t i = 0; i < 2; ++i) {
        PathBrushState& state = m_states[i];
        const PathBrushState& from = saved.states[i];
        state.bytes = from.bytes;
        state.lastMixPoint = from.lastMixPoint;
        state.previousMixPoint = from.previousMixPoint;
        if (!pointsOnly)
            restoreProgress(state, from, i == 0 ? m_mainRandom : m_dualRandom);
    }
}

void OrvPath::saveBrushState()
{
    const std::size_t i = m_mainSelected ? 0 : 1;
    m_savedStates[i] = m_states[i];
    m_savedStates[i].savedRandom = stateRandom().getSeed();
}

bool OrvPath::restoreBrushState()
{
    const std::size_t i = m_mainSelected ? 0 : 1;
    const PathBrushState& saved = m_savedStates[i];
    PathBrushState& state = m_states[i];
    state.bytes = saved.bytes;
    restoreProgress(state, saved, stateRandom());
    m_published = std::min(m_count, m_limit);
    return state.firstUnrendered < m_published;
}

OrvPoint& OrvPath::pointAt(int index)
{
    Q_ASSERT(index >= 0 && std::size_t(index) <= m_points.size());
    if (std::size_t(index) >= m_points.size())
        m_points.resize(std::size_t(index) + 1);
    return m_points[std::size_t(index)];
}

int OrvPath::firstUnrendered(bool main) const
{
    return m_override ? m_overrideIndex : brushState(main).firstUnrendered;
}

void OrvPath::setFirstUnrendered(int index)
{
    if (m_override)
        m_overrideIndex = index;
    else
        brushState().firstUnrendered = index;
}

void OrvPath::setOverride(bool on, int index)
{
    m_override = on;
    m_overrideIndex = index;
}

void OrvPath::storeStartAngle(double angle)
{
    if (m_startAngle < -500.0)
        m_startAngle = angle;
}

void OrvPath::storeRotation(double rotation)
{
    if (std::isfinite(rotation))
        m_rotation = rotation;
}

float OrvPath::drawJitter()
{
    return stateRandom().nextFloat();
}

const std::array<float, 4>& OrvPath::drawColourJitter(int lineVersion)
{
    Random& random = stateRandom();
    for (int i = 0; i < 3; ++i)
        m_colourJitter[std::size_t(i)] = random.nextFloat();
    m_colourJitter[3] = lineVersion >= 16 ? random.nextFloat() : 0.0f;
    return m_colourJitter;
}

void OrvPath::advanceCounter(float value)
{
    PathStateCounters& counters = brushState().counters;
    counters.value += value;
    if (counters.value >= counters.limit)
        counters.value = 0.0f;
}

void OrvPath::closeSegment()
{
    m_segmentEnds.push_back(m_count);
    m_published = m_count;
}

void OrvPath::reseedGenerators()
{
    m_mainRandom.setSeed(m_seed);
    m_dualRandom.setSeed(m_seed);
    m_initRandom.setSeed(m_seed);
}

void OrvPath::clearStates()
{
    m_states.fill(PathBrushState{});
    m_savedStates.fill(PathBrushState{});
}
