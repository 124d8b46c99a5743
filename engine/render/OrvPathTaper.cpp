// Start and end tapers of the stroke path: per-point factors of the selected
// brush state that the renderer scales dabs by.

#include "OrvPath.h"

#include "Math.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded, with negative and non-finite counts taken as no taper.
int wholeCount(float count)
{
    return std::isfinite(count) && count > 0.0f ? int(std::lround(count)) : 0;
}

} // namespace

void OrvPath::applyTaper(const TaperParams& params)
{
    const int s = wholeCount(params.startCount);
    const int e = wholeCount(params.endCount);
    const int ePrime = params.includeLast ? e + 1 : e;
    const bool endActive = !params.includeLast || e != 0;
    const bool endUsed = (params.taperOn || params.taperEffect) && endActive;
    const int n = int(m_segmentEnds.size());
    if (n == 0)
        return;
    if (n > s + ePrime)
        taperFull(s, ePrime, endUsed);
    else
        taperCompressed(s, ePrime, endUsed);
    // Points from the restart index on may have new tapers: draw them again.
    PathBrushState& state = brushState();
    state.firstUnrendered = std::min(state.firstUnrendered, state.restartIndex);
}

// The first `segments` input segments ramp up as smoothStep((j + 1) / length),
// each spread linearly over its points.
void OrvPath::rampSegments(int segments, int rampLength)
{
    const auto ramp = [&](int j) { return j < 0 ? 0.0f : Math::smoothStep(float(j + 1) / float(rampLength)); };
    int begin = 0;
    for (int j = 0; j < segments; ++j) {
        const int end = std::min(m_segmentEnds[std::size_t(j)], m_published);
        const int points = end - begin;
        const float from = ramp(j - 1);
        const float to = ramp(j);
        for (int k = 0; k < points; ++k)
            taperOf(m_points[std::size_t(begin + k)]) = from + (to - from) * float(k) / float(points);
        begin = std::max(begin, end);
    }
}

void OrvPath::taperFull(int s, int ePrime, bool endUsed)
{
    const int n = int(m_segmentEnds.size());
    const int total = m_published;
    PathBrushState& state = brushState();
    rampSegments(s, s);
    // The previous tail goes back to full size as the stroke grows past it.
    const int rampEnd = s > 0 ? std::min(m_segmentEnds[std::size_t(s - 1)], total) : 0;
    const int previousTailEnd = std::min(state.tailStart + state.tailLength, total);
    for (int i = rampEnd; i < previousTailEnd; ++i)
        taperOf(m_points[std::size_t(i)]) = 1.0f;
    const int tail = std::clamp(total - m_segmentEnds[std::size_t(n - 1 - ePrime)], 0, total);
    for (int c = 0; c < tail; ++c)
        taperOf(m_points[std::size_t(total - 1 - c)]) = endUsed ? Math::smoothStep(float(c) / float(tail)) : 1.0f;
    // The old tail went back to full size and the new one was written.
    state.restartIndex = state.tailLength > 0 ? std::min(state.tailStart, total - tail) : 0;
    state.tailLength = tail;
    state.tailStart = total - tail;
}

// Too few input points for both ramps: the start ramp takes its share of the
// points and the rest fades from its last value.
void OrvPath::taperCompressed(int s, int ePrime, bool endUsed)
{
    const int n = int(m_segmentEnds.size());
    const int total = m_published;
    const int segments = s + ePrime > 0 ? std::min(n, int(std::ceil(double(s) / (s + ePrime) * n))) : 0;
    rampSegments(segments, s);
    const int first = segments > 0 ? std::min(m_segmentEnds[std::size_t(segments - 1)], total) : 0;
    const float last = segments > 0 ? Math::smoothStep(float(segments) / float(s)) : 1.0f;
    for (int i = first; i < total; ++i) {
        const float fade = endUsed ? Math::smoothStep(float(total - i) / float(total - first)) : 1.0f;
        taperOf(m_points[std::size_t(i)]) = last * fade;
    }
    PathBrushState& state = brushState();
    state.restartIndex = 0;
    state.tailStart = first;
    state.tailLength = total - first;
}

void OrvPath::applyPreviewTaper(const PreviewTaperParams& params)
{
    const float fractions[] = {params.startFraction, params.endFraction, params.startShare, params.endShare};
    for (float f : fractions) {
        if (!(f >= 0.0f))
            return;
    }
    if (params.startFraction + params.endFraction > 1.0f)
        return;
    const int total = m_count;
    const int head = int(float(total) * params.startFraction * params.startShare);
    const int tail = int(float(total) * params.endFraction * params.endShare);
    const auto shape = [&](float x) { return params.smooth ? Math::smoothStep(x) : x; };
    for (int i = 0; i < total; ++i)
        taperOf(m_points[std::size_t(i)]) = 1.0f;
    for (int i = 0; i < head; ++i)
        taperOf(m_points[std::size_t(i)]) = shape(float(i + 1) / float(head));
    for (int c = 0; c < tail; ++c) {
        float& t = taperOf(m_points[std::size_t(total - 1 - c)]);
        t = std::min(t, shape(float(c) / float(tail)));
    }
}
