#include "FloodFill.h"

#include <algorithm>

namespace {

int32_t channel(uint32_t pixel, int k)
{
    return int32_t((pixel >> (k * 8)) & 0xFFu);
}

uint32_t pack(const int32_t c[4])
{
    return uint32_t(c[3]) << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
}

// The premultiplication of the older versions: alpha / 255 first, single
// precision, truncated toward zero.
void premultiplied(uint32_t pixel, int32_t out[4])
{
    const int32_t alpha = channel(pixel, 3);
    const float factor = float(alpha) / 255.0f;
    for (int k = 0; k < 3; ++k)
        out[k] = int32_t(float(channel(pixel, k)) * factor);
    out[3] = alpha;
}

// Compacting keeps the storage proportional to the runs still waiting when
// the queue never runs empty (a maze keeps many runs pending).
constexpr size_t kCompactHead = 64;

} // namespace

void FloodFillSpanQueue::clear()
{
    m_spans.clear();
    m_head = 0;
}

FloodFillSpan FloodFillSpanQueue::pop()
{
    const FloodFillSpan span = m_spans[m_head++];
    if (m_head == m_spans.size()) {
        clear();
    } else if (m_head >= kCompactHead && m_head * 2 >= m_spans.size()) {
        m_spans.erase(m_spans.begin(), m_spans.begin() + std::ptrdiff_t(m_head));
        m_head = 0;
    }
    return span;
}

FloodFill::FloodFill(uint32_t seed, uint32_t fill, int w, int h, int windowMinX, int windowMinY, int windowMaxX,
                     int windowMaxY, int version, int expand, bool block)
    : fillColor(fill), width(w), height(h), ver(version), expandPixelCount(expand), blockOpaque(block)
{
    if (ver <= 5) {
        premultiplied(seed, seedColor);
    } else {
        for (int k = 0; k < 4; ++k)
            seedColor[k] = channel(seed, k);
    }
    minX = std::max(windowMinX, 0);
    minY = std::max(windowMinY, 0);
    maxX = std::min(windowMaxX, width);
    maxY = std::min(windowMaxY, height);
    queue.clear();
    bounds = OrvRect();
}

uint32_t FloodFill::blendOver(uint32_t pixel, uint32_t fill)
{
    const float a = float(channel(pixel, 3)) / 255.0f;
    int32_t out[4];
    for (int k = 0; k < 4; ++k)
        out[k] = int32_t(float(channel(fill, k)) * (1.0f - a) + float(channel(pixel, k)) * a);
    return pack(out);
}

uint32_t FloodFill::fadeByAlpha(uint32_t pixel, uint32_t fill)
{
    const float keep = 1.0f - float(channel(pixel, 3)) / 255.0f;
    int32_t out[4];
    for (int k = 0; k < 4; ++k)
        out[k] = int32_t(float(channel(fill, k)) * keep);
    return pack(out);
}

bool FloodFill::matches(const uint32_t* source, int64_t index) const
{
    const uint32_t pixel = source[index];
    const int64_t tol = int64_t(tolerance);
    if (ver <= 5) {
        int32_t c[4];
        premultiplied(pixel, c);
        for (int k = 0; k < 4; ++k) {
            if (c[k] < seedColor[k] - tol || c[k] > seedColor[k] + tol)
                return false;
        }
        return true;
    }
    // The spread of the channel differences: a uniform shift of t scores t,
    // opposite shifts a and b score a + b.
    int32_t lo = 0;
    int32_t hi = 0;
    for (int k = 0; k < 4; ++k) {
        const int32_t d = seedColor[k] - channel(pixel, k);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return int64_t(hi) - int64_t(lo) <= tol;
}

uint32_t FloodFill::rimColor(const uint32_t* source, const uint32_t* output, int64_t index, bool sampleForAll) const
{
    if (ver <= 1)
        return blendOver(output[index], fillColor);
    if (ver == 2)
        return blendOver(source[index], fillColor);
    if (ver == 3)
        return sampleForAll ? fillColor : blendOver(source[index], fillColor);
    if (ver == 4)
        return fillColor;
    // A grown or shrunk region starts beyond the rim, which is then plain.
    return expandPixelCount != 0 ? fillColor : fadeByAlpha(source[index], fillColor);
}

void FloodFill::writeRim(const uint32_t* source, uint32_t* output, uint8_t* visited, int64_t index,
                         bool sampleForAll)
{
    output[index] = rimColor(source, output, index, sampleForAll);
    visited[index] = 1;
}

void FloodFill::fillRun(const uint32_t* source, uint32_t* output, uint8_t* visited, int x, int y,
                        bool sampleForAll)
{
    const int64_t row = int64_t(y) * width;

    int left = x;
    for (;;) {
        const int64_t i = row + left;
        output[i] = fillColor;
        visited[i] = 1;
        bounds.left = std::min(bounds.left, float(left - 1));
        if (left - 1 < minX || visited[i - 1])
            break;
        if (!matches(source, i - 1)) {
            writeRim(source, output, visited, i - 1, sampleForAll);
            break;
        }
        --left;
    }

    int right = x;
    for (;;) {
        const int64_t i = row + right;
        output[i] = fillColor;
        visited[i] = 1;
        bounds.right = std::max(bounds.right, float(right + 1));
        if (right + 1 >= maxX || visited[i + 1])
            break;
        if (!matches(source, i + 1)) {
            writeRim(source, output, visited, i + 1, sampleForAll);
            break;
        }
        ++right;
    }

    queue.push(FloodFillSpan{left, right, y});
}

void FloodFill::blockOpaquePixels(uint32_t* output, uint8_t* visited) const
{
    for (int64_t i = 0; i < pixelCount; ++i) {
        if ((output[i] >> 24) == 0xFFu)
            visited[i] = 1;
        output[i] = 0;
    }
}

OrvRect FloodFill::fill(const uint32_t* source, uint32_t* output, uint8_t* visited, int64_t count, int x, int y,
                        bool sampleForAll)
{
    pixelCount = count;
    if (blockOpaque)
        blockOpaquePixels(output, visited);

    bounds = OrvRect(float(x), float(y), float(x), float(y));
    fillRun(source, output, visited, x, y, sampleForAll);

    while (!queue.empty()) {
        const FloodFillSpan span = queue.pop();
        bounds.top = std::min(bounds.top, float(span.y - 1));
        bounds.bottom = std::max(bounds.bottom, float(span.y + 1));
        const int64_t above = int64_t(span.y - 1) * width;
        const int64_t below = int64_t(span.y + 1) * width;
        for (int sx = span.left; sx <= span.right; ++sx) {
            if (span.y - 1 >= minY && !visited[above + sx]) {
                if (matches(source, above + sx))
                    fillRun(source, output, visited, sx, span.y - 1, sampleForAll);
                else
                    writeRim(source, output, visited, above + sx, sampleForAll);
            }
            if (span.y + 1 < maxY && !visited[below + sx]) {
                if (matches(source, below + sx))
                    fillRun(source, output, visited, sx, span.y + 1, sampleForAll);
                else
                    writeRim(source, output, visited, below + sx, sampleForAll);
            }
        }
    }

    finishBounds();
    if (expandPixelCount != 0)
        resizeRegion(output, visited);
    return bounds;
}

void FloodFill::finishBounds()
{
    const auto grow = [this](float by) {
        bounds.left = std::max(bounds.left - by, float(minX));
        bounds.top = std::max(bounds.top - by, float(minY));
        bounds.right = std::min(bounds.right + by, float(maxX));
        bounds.bottom = std::min(bounds.bottom + by, float(maxY));
    };
    if (expandPixelCount > 0)
        grow(float(expandPixelCount));
    grow(5.0f);
    // The caller uploads with GL's bottom-up rows.
    const float top = bounds.top;
    bounds.top = float(height) - bounds.bottom;
    bounds.bottom = float(height) - top;
}

namespace {

// One line of the grow or shrink pass: `count` pixels `step` apart, read from
// the visited mask at `first` and written into the output. Pixels from `lo`
// to `hi` (exclusive) along the line are inside the window.
struct ResizeLine {
    uint32_t* output;
    const uint8_t* visited;
    int64_t first;
    int64_t step;
    int count;
    int lo;
    int hi;
};

// Writes up to n pixels from position `pos` walking by `dir`, while they stay
// inside the window and keep the visited state `side`.
void walk(const ResizeLine& line, int pos, int dir, bool side, int n, uint32_t value)
{
    for (int written = 0; written < n; ++written, pos += dir) {
        if (pos < line.lo || pos >= line.hi)
            return;
        const int64_t i = line.first + int64_t(pos) * line.step;
        if ((line.visited[i] != 0) != side)
            return;
        line.output[i] = value;
    }
}

void resizeLine(const ResizeLine& line, int n, bool grow, uint32_t fillColor)
{
    const uint32_t value = grow ? fillColor : 0u;
    bool before = line.visited[line.first] != 0;
    for (int pos = 1; pos < line.count; ++pos) {
        const bool here = line.visited[line.first + int64_t(pos) * line.step] != 0;
        if (here == before)
            continue;
        // Growing writes the unvisited side, shrinking the visited side;
        // either walks away from the boundary between pos - 1 and pos.
        const bool writeAfter = grow ? !here : here;
        if (writeAfter)
            walk(line, pos, +1, here, n, value);
        else
            walk(line, pos - 1, -1, before, n, value);
        before = here;
    }
}

} // namespace

void FloodFill::resizeRegion(uint32_t* output, const uint8_t* visited) const
{
    const bool grow = expandPixelCount > 0;
    // No walk goes farther than a whole row or column.
    const int64_t reach = std::min<int64_t>(grow ? int64_t(expandPixelCount) : -int64_t(expandPixelCount),
                                            std::max<int64_t>(width, height));
    const int n = int(reach);
    for (int y = 0; y < height; ++y)
        resizeLine(ResizeLine{output, visited, int64_t(y) * width, 1, width, minX, maxX}, n, grow, fillColor);
    for (int x = 0; x < width; ++x)
        resizeLine(ResizeLine{output, visited, x, width, height, minY, maxY}, n, grow, fillColor);
}
