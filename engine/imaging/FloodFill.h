#pragma once

// The paint bucket's pixel engine: a 4-connected scanline fill over CPU
// copies of a layer. The stored fill records carry an algorithm version, and
// every version's colour test and rim treatment is kept so that replays
// reproduce old fills. One object per fill, run once, on the calling thread.

#include "OrvGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One filled horizontal run; both x coordinates inclusive.
struct FloodFillSpan {
    int32_t left = 0;
    int32_t right = 0;
    int32_t y = 0;
};

// Runs waiting for their neighbouring rows. Popping only advances the head,
// and the storage is reused once every run was taken, so a fill allocates in
// proportion to the number of pending runs, never per pixel.
class FloodFillSpanQueue {
public:
    bool empty() const { return m_head == m_spans.size(); }
    size_t size() const { return m_spans.size() - m_head; }
    // Runs the storage can hold without growing.
    size_t capacity() const { return m_spans.capacity(); }
    void clear();
    void push(const FloodFillSpan& span) { m_spans.push_back(span); }
    FloodFillSpan pop();

private:
    std::vector<FloodFillSpan> m_spans;
    size_t m_head = 0;
};

class FloodFill {
public:
    // Buffers are width x height packed 32-bit pixels (alpha in bits 24-31),
    // row 0 first; the window [minX, maxX) x [minY, maxY) is clamped to them.
    FloodFill(uint32_t seedColor, uint32_t fillColor, int width, int height, int minX, int minY, int maxX,
              int maxY, int ver, int expandPixelCount, bool blockOpaque);

    // Fills from (x, y) and returns the changed rectangle with its rows
    // flipped bottom-up. The caller keeps (x, y) inside the buffer and
    // 0 < pixelCount <= the mask size, and clears `visited` beforehand.
    // `source` and `output` may be the same buffer, except with blockOpaque,
    // which clears the output first.
    OrvRect fill(const uint32_t* source, uint32_t* output, uint8_t* visited, int64_t pixelCount, int x, int y,
                 bool sampleForAll);

    uint32_t tolerance = 16;
    uint32_t fillColor = 0;
    int32_t seedColor[4] = {0, 0, 0, 0}; // bits 0-7, 8-15, 16-23, alpha
    int64_t pixelCount = 0;
    FloodFillSpanQueue queue;
    OrvRect bounds;
    int32_t width = 0;
    int32_t height = 0;
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t ver = 0;
    int32_t expandPixelCount = 0; // > 0 grows the region, < 0 shrinks it
    bool blockOpaque = false;

    // The two rim colours, per channel in single precision, truncated.
    static uint32_t blendOver(uint32_t pixel, uint32_t fill);
    static uint32_t fadeByAlpha(uint32_t pixel, uint32_t fill);

private:
    void fillRun(const uint32_t* source, uint32_t* output, uint8_t* visited, int x, int y, bool sampleForAll);
    bool matches(const uint32_t* source, int64_t index) const;
    uint32_t rimColor(const uint32_t* source, const uint32_t* output, int64_t index, bool sampleForAll) const;
    // Marks a pixel that failed the colour test as the region's rim.
    void writeRim(const uint32_t* source, uint32_t* output, uint8_t* visited, int64_t index, bool sampleForAll);
    void blockOpaquePixels(uint32_t* output, uint8_t* visited) const;
    void finishBounds();
    void resizeRegion(uint32_t* output, const uint8_t* visited) const;
};
