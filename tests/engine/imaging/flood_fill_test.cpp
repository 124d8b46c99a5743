// The scanline fill against a plain breadth-first fill written here, over
// drawn masks and random ones, for every algorithm version; the worked
// examples of the dirty rectangle, the grow and shrink passes, the barrier
// image, and a whole 8192 x 8192 area.

#include "FloodFill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFill = 0xFF2050E0u;

int channelOf(uint32_t p, int k)
{
    return int((p >> (8 * k)) & 0xFF);
}

uint32_t packOf(const int c[4])
{
    return uint32_t(c[3]) << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
}

// --- The reference: a breadth-first fill over single pixels ---

struct Params {
    int ver = 11;
    uint32_t tolerance = 10;
    int expand = 0;
    bool block = false;
    bool sampleForAll = false;
    bool inPlace = false;
    int minX = 0, minY = 0, maxX = -1, maxY = -1; // -1: the buffer's size
};

struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> px;
};

bool refMatches(uint32_t seed, uint32_t c, const Params& p)
{
    int s[4];
    int v[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = channelOf(seed, k);
        v[k] = channelOf(c, k);
    }
    if (p.ver <= 5) {
        // Premultiplied band test.
        for (int k = 0; k < 3; ++k) {
            s[k] = int(float(s[k]) * (float(s[3]) / 255.0f));
            v[k] = int(float(v[k]) * (float(v[3]) / 255.0f));
        }
        for (int k = 0; k < 4; ++k) {
            if (std::abs(s[k] - v[k]) > int(p.tolerance))
                return false;
        }
        return true;
    }
    int hi = 0;
    int lo = 0;
    for (int k = 0; k < 4; ++k) {
        hi = std::max(hi, s[k] - v[k]);
        lo = std::min(lo, s[k] - v[k]);
    }
    return hi - lo <= int(p.tolerance);
}

uint32_t refBlend(uint32_t pixel, uint32_t fill)
{
    const float a = float(channelOf(pixel, 3)) / 255.0f;
    int c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = int(float(channelOf(fill, k)) * (1.0f - a) + float(channelOf(pixel, k)) * a);
    return packOf(c);
}

uint32_t refFade(uint32_t pixel, uint32_t fill)
{
    int c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = int(float(channelOf(fill, k)) * (1.0f - float(channelOf(pixel, 3)) / 255.0f));
    return packOf(c);
}

uint32_t refRim(const Params& p, uint32_t src, uint32_t out)
{
    switch (p.ver) {
    case 0:
    case 1:
        return refBlend(out, kFill);
    case 2:
        return refBlend(src, kFill);
    case 3:
        return p.sampleForAll ? kFill : refBlend(src, kFill);
    case 4:
        return kFill;
    default:
        return p.expand != 0 ? kFill : refFade(src, kFill);
    }
}

struct Result {
    std::vector<uint32_t> out;
    std::vector<uint8_t> visited;
    OrvRect rect;
};

// The window as the fill clamps it.
void windowOf(const Image& img, const Params& p, int& x0, int& y0, int& x1, int& y1)
{
    x0 = std::max(p.minX, 0);
    y0 = std::max(p.minY, 0);
    x1 = std::min(p.maxX < 0 ? img.w : p.maxX, img.w);
    y1 = std::min(p.maxY < 0 ? img.h : p.maxY, img.h);
}

// Distance along a line to the nearest pixel of the given state, counting
// only pixels that differ from it in between; 0 when none within reach.
bool nearWithin(const std::vector<uint8_t>& vis, int w, int x, int y, int dx, int dy, int n, bool state, int lo,
                int hi, int len)
{
    // The pixel written is (x, y); the walk came from a pixel of `state` at
    // most n steps away, through pixels of the other state that lie in the
    // window.
    for (int d = 1; d <= n; ++d) {
        const int cx = x - dx * d;
        const int cy = y - dy * d;
        const int along = dx ? cx : cy;
        if (along < 0 || along >= len)
            return false;
        const bool v = vis[size_t(cy) * w + cx] != 0;
        if (v == state) {
            // The first written pixel lies next to it and must be in the window.
            const int first = along + (dx ? dx : dy);
            return first >= lo && first < hi;
        }
    }
    return false;
}

Result referenceFill(const Image& img, const std::vector<uint32_t>& barrier, int sx, int sy, const Params& p)
{
    int x0, y0, x1, y1;
    windowOf(img, p, x0, y0, x1, y1);
    Result r;
    r.out = p.inPlace ? img.px : barrier;
    r.visited.assign(size_t(img.w) * img.h, 0);
    const std::vector<uint32_t> src = img.px;
    if (p.block) {
        for (size_t i = 0; i < r.out.size(); ++i) {
            if ((r.out[i] >> 24) == 0xFF)
                r.visited[i] = 1;
            r.out[i] = 0;
        }
    }
    const uint32_t seed = src[size_t(sy) * img.w + sx];
    std::vector<uint8_t> region(r.visited.size(), 0);
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    region[size_t(sy) * img.w + sx] = 1;
    r.visited[size_t(sy) * img.w + sx] = 1;
    int left = sx, right = sx, top = sy, bottom = sy;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        r.out[size_t(y) * img.w + x] = kFill;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < x0 || nx[k] >= x1 || ny[k] < y0 || ny[k] >= y1)
                continue;
            const size_t i = size_t(ny[k]) * img.w + nx[k];
            if (r.visited[i])
                continue;
            r.visited[i] = 1;
            if (refMatches(seed, src[i], p)) {
                region[i] = 1;
                queue.push_back({nx[k], ny[k]});
            } else {
                r.out[i] = refRim(p, src[i], r.out[i]);
            }
        }
    }

    if (p.expand != 0) {
        const int n = std::abs(p.expand);
        const bool grow = p.expand > 0;
        const std::vector<uint32_t> before = r.out;
        for (int y = 0; y < img.h; ++y) {
            for (int x = 0; x < img.w; ++x) {
                const size_t i = size_t(y) * img.w + x;
                const bool v = r.visited[i] != 0;
                if (v == grow)
                    continue; // growing writes unvisited pixels, shrinking visited ones
                const bool from = grow; // the state the walk starts beside
                const bool inRow = x >= x0 && x < x1;
                const bool inCol = y >= y0 && y < y1;
                const bool rowHit = inRow
                                    && (nearWithin(r.visited, img.w, x, y, 1, 0, n, from, x0, x1, img.w)
                                        || nearWithin(r.visited, img.w, x, y, -1, 0, n, from, x0, x1, img.w));
                const bool colHit = inCol
                                    && (nearWithin(r.visited, img.w, x, y, 0, 1, n, from, y0, y1, img.h)
                                        || nearWithin(r.visited, img.w, x, y, 0, -1, n, from, y0, y1, img.h));
                if (rowHit || colHit)
                    r.out[i] = grow ? kFill : 0u;
            }
        }
    }

    float l = float(left - 1), t = float(top - 1), rr = float(right + 1), b = float(bottom + 1);
    const auto clampGrow = [&](float by) {
        l = std::max(l - by, float(x0));
        t = std::max(t - by, float(y0));
        rr = std::min(rr + by, float(x1));
        b = std::min(b + by, float(y1));
    };
    if (p.expand > 0)
        clampGrow(float(p.expand));
    clampGrow(5.0f);
    r.rect = OrvRect(l, float(img.h) - b, rr, float(img.h) - t);
    return r;
}

Result runFill(const Image& img, const std::vector<uint32_t>& barrier, int sx, int sy, const Params& p)
{
    Result r;
    std::vector<uint32_t> src = img.px;
    r.out = p.inPlace ? img.px : barrier;
    r.visited.assign(size_t(img.w) * img.h, 0);
    FloodFill fill(src[size_t(sy) * img.w + sx], kFill, img.w, img.h, p.minX, p.minY, p.maxX < 0 ? img.w : p.maxX,
                   p.maxY < 0 ? img.h : p.maxY, p.ver, p.expand, p.block);
    fill.tolerance = p.tolerance;
    const uint32_t* source = p.inPlace ? r.out.data() : src.data();
    r.rect = fill.fill(source, r.out.data(), r.visited.data(), int64_t(img.w) * img.h, sx, sy, p.sampleForAll);
    EXPECT_TRUE(fill.queue.empty());
    return r;
}

// '#' opaque wall, '.' open, 'a' open but 5 brighter, 't' half transparent,
// 'o' a different opaque colour; in the barrier image 'B' blocks.
uint32_t colorOf(char c)
{
    switch (c) {
    case '#':
        return 0xFF101010u;
    case 'a':
        return 0xFFF5F5F5u;
    case 't':
        return 0x80F0F0F0u;
    case 'o':
        return 0xFF00C000u;
    default:
        return 0xFFF0F0F0u;
    }
}

Image imageOf(const std::vector<std::string>& rows)
{
    Image img;
    img.h = int(rows.size());
    img.w = int(rows[0].size());
    for (const std::string& row : rows) {
        for (char c : row)
            img.px.push_back(colorOf(c));
    }
    return img;
}

struct DrawnCase {
    const char* name;
    std::vector<std::string> rows;
    int sx, sy;
};

const std::vector<DrawnCase>& drawnCases()
{
    static const std::vector<DrawnCase> cases = {
        {"ring_inside", {"..........", ".########.", ".#......#.", ".#......#.", ".#......#.", ".########.", ".........."},
         4, 3},
        {"ring_outside", {"..........", ".########.", ".#......#.", ".#......#.", ".#......#.", ".########.", ".........."},
         0, 0},
        {"spiral",
         {"###########", "#.........#", "#.#######.#", "#.#.....#.#", "#.#.###.#.#", "#.#.#.#.#.#", "#.#.#...#.#",
          "#.#.#####.#", "#.#.......#", "#.#########", "#.........."},
         5, 5},
        {"one_pixel_gap", {"....#.....", "....#.....", "..........", "....#.....", "....#....."}, 0, 0},
        {"diagonal_contact", {"...#......", "...#......", "####......", "....######", "....#.....", "....#....."}, 0, 0},
        {"image_edge", {"..#..", "..#..", "..#..", "#####", "....."}, 0, 0},
        {"near_colours", {"....aaaa..", "..aaa..aa.", "..a....a..", "aaaaaaaaaa"}, 0, 0},
        {"transparent_edge", {"...t#t....", "...t#t....", "...t#t....", "...ttt...."}, 0, 0},
        {"other_colour_holes", {".o.o.o.o..", "..........", "o.o.oo.o.o", ".........."}, 9, 3},
    };
    return cases;
}

std::string describe(const Params& p)
{
    return "ver " + std::to_string(p.ver) + " tol " + std::to_string(p.tolerance) + " expand " +
           std::to_string(p.expand) + (p.block ? " block" : "") + (p.sampleForAll ? " all" : "") +
           (p.inPlace ? " in-place" : "");
}

void expectSame(const Result& got, const Result& want, const std::string& what)
{
    ASSERT_EQ(got.out.size(), want.out.size());
    size_t outDiff = 0;
    size_t visDiff = 0;
    for (size_t i = 0; i < got.out.size(); ++i) {
        outDiff += got.out[i] != want.out[i];
        visDiff += got.visited[i] != want.visited[i];
    }
    EXPECT_EQ(outDiff, 0u) << what;
    EXPECT_EQ(visDiff, 0u) << what;
    EXPECT_EQ(got.rect.left, want.rect.left) << what;
    EXPECT_EQ(got.rect.top, want.rect.top) << what;
    EXPECT_EQ(got.rect.right, want.rect.right) << what;
    EXPECT_EQ(got.rect.bottom, want.rect.bottom) << what;
}

std::vector<Params> parameterTable()
{
    std::vector<Params> table;
    for (int ver : {0, 1, 2, 3, 4, 5, 6, 11}) {
        for (uint32_t tol : {0u, 10u, 200u}) {
            Params p;
            p.ver = ver;
            p.tolerance = tol;
            table.push_back(p);
        }
        Params all;
        all.ver = ver;
        all.sampleForAll = true;
        table.push_back(all);
        if (ver <= 3) {
            Params inPlace;
            inPlace.ver = ver;
            inPlace.inPlace = true;
            table.push_back(inPlace);
        }
        for (int expand : {-2, -1, 1, 3}) {
            Params p;
            p.ver = ver;
            p.expand = expand;
            table.push_back(p);
        }
    }
    return table;
}

} // namespace

TEST(FloodFillTest, DrawnMasksAgreeWithABreadthFirstFill)
{
    for (const DrawnCase& c : drawnCases()) {
        const Image img = imageOf(c.rows);
        const std::vector<uint32_t> barrier(img.px.size(), 0x11223344u);
        for (const Params& p : parameterTable()) {
            const std::string what = std::string(c.name) + " " + describe(p);
            expectSame(runFill(img, barrier, c.sx, c.sy, p), referenceFill(img, barrier, c.sx, c.sy, p), what);
        }
    }
}

TEST(FloodFillTest, RandomMasksAgreeWithABreadthFirstFill)
{
    std::mt19937 rng(20240611u);
    for (int round = 0; round < 60; ++round) {
        Image img;
        img.w = 8 + int(rng() % 40);
        img.h = 8 + int(rng() % 40);
        const int walls = int(rng() % 60);
        for (int i = 0; i < img.w * img.h; ++i) {
            const int r = int(rng() % 100);
            uint32_t c = r < walls / 2 ? 0xFF101010u : 0xFFF0F0F0u;
            if (r % 7 == 0)
                c = 0xFF000000u | (rng() & 0xFFFFFFu); // noise
            if (r % 11 == 0)
                c = (c & 0x00FFFFFFu) | uint32_t(rng() % 256) << 24;
            img.px.push_back(c);
        }
        std::vector<uint32_t> barrier(img.px.size());
        for (uint32_t& b : barrier)
            b = rng() % 9 == 0 ? 0xFF000000u : 0x7F000000u;
        Params p;
        const int vers[] = {1, 2, 3, 5, 6, 11};
        p.ver = vers[rng() % 6];
        p.tolerance = rng() % 3 == 0 ? 0u : uint32_t(rng() % 120);
        p.expand = int(rng() % 7) - 3;
        p.block = rng() % 3 == 0;
        p.sampleForAll = rng() % 2 == 0;
        if (rng() % 3 == 0) {
            p.minX = int(rng() % 6) - 2;
            p.minY = int(rng() % 6) - 2;
            p.maxX = img.w - int(rng() % 6) + 2;
            p.maxY = img.h - int(rng() % 6) + 2;
        }
        int x0, y0, x1, y1;
        windowOf(img, p, x0, y0, x1, y1);
        const int sx = x0 + int(rng() % uint32_t(x1 - x0));
        const int sy = y0 + int(rng() % uint32_t(y1 - y0));
        const std::string what = "round " + std::to_string(round) + " " + describe(p);
        expectSame(runFill(img, barrier, sx, sy, p), referenceFill(img, barrier, sx, sy, p), what);
    }
}

TEST(FloodFillTest, UniformBufferFillsTheWindowWithoutRim)
{
    Image img;
    img.w = 30;
    img.h = 20;
    img.px.assign(600, 0xFF336699u);
    Params p;
    p.minX = 3;
    p.minY = 2;
    p.maxX = 25;
    p.maxY = 17;
    for (uint32_t tol : {0u, 50u}) {
        p.tolerance = tol;
        const Result r = runFill(img, std::vector<uint32_t>(600, 0u), 10, 10, p);
        EXPECT_EQ(r.rect.left, 3.0f);
        EXPECT_EQ(r.rect.top, 20.0f - 17.0f);
        EXPECT_EQ(r.rect.right, 25.0f);
        EXPECT_EQ(r.rect.bottom, 20.0f - 2.0f);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= 3 && x < 25 && y >= 2 && y < 17;
                // Nothing outside the window is written, as fill or as rim.
                EXPECT_EQ(r.out[size_t(y) * 30 + x], inside ? kFill : 0u) << x << "," << y;
            }
        }
    }
}

TEST(FloodFillTest, ChannelSpreadDecidesTheMatchFromVersionSix)
{
    // Seed (100, 100, 100, 255), candidate (110, 95, 100, 255): distance 15.
    const uint32_t seed = 0xFF646464u;
    const uint32_t candidate = 0xFF645F6Eu;
    for (uint32_t tol : {14u, 15u}) {
        std::vector<uint32_t> src = {seed, candidate};
        std::vector<uint32_t> out(2, 0u);
        std::vector<uint8_t> visited(2, 0);
        FloodFill fill(seed, kFill, 2, 1, 0, 0, 2, 1, 6, 0, false);
        fill.tolerance = tol;
        fill.fill(src.data(), out.data(), visited.data(), 2, 0, 0, false);
        if (tol == 15u)
            EXPECT_EQ(out[1], kFill);
        else
            EXPECT_EQ(out[1], FloodFill::fadeByAlpha(candidate, kFill));
    }
}

TEST(FloodFillTest, OldVersionsLetFaintPixelsJoinATransparentSeed)
{
    // Alpha 10 or less premultiplies below the fixed tolerance of 10.
    std::vector<uint32_t> src = {0x00000000u, 0x0AFFFFFFu, 0x0BFFFFFFu};
    std::vector<uint32_t> out(3, 0u);
    std::vector<uint8_t> visited(3, 0);
    FloodFill fill(src[0], kFill, 3, 1, 0, 0, 3, 1, 5, 0, false);
    fill.tolerance = 10;
    fill.fill(src.data(), out.data(), visited.data(), 3, 0, 0, false);
    EXPECT_EQ(out[1], kFill);
    EXPECT_NE(out[2], kFill);
}

TEST(FloodFillTest, DirtyRectangleOfABlockWithMarginAndGrowth)
{
    for (const auto& [expand, want] : std::vector<std::pair<int, OrvRect>>{
             {0, OrvRect(4, 35, 25, 56)}, {2, OrvRect(2, 33, 27, 58)}}) {
        Image img;
        img.w = 100;
        img.h = 80;
        img.px.assign(8000, 0xFF000000u);
        for (int y = 30; y < 40; ++y) {
            for (int x = 10; x < 20; ++x)
                img.px[size_t(y) * 100 + x] = 0xFFFFFFFFu;
        }
        Params p;
        p.expand = expand;
        const Result r = runFill(img, std::vector<uint32_t>(8000, 0u), 15, 35, p);
        EXPECT_EQ(r.rect.left, want.left) << expand;
        EXPECT_EQ(r.rect.top, want.top) << expand;
        EXPECT_EQ(r.rect.right, want.right) << expand;
        EXPECT_EQ(r.rect.bottom, want.bottom) << expand;
    }
}

TEST(FloodFillTest, GrowingAndShrinkingWorkOnTheVisitedPixels)
{
    // A 5 x 5 room in thick walls: the first wall layer is the rim, so the
    // passes start beyond it.
    const Image img = imageOf({"#########", "#########", "##.....##", "##.....##", "##.....##", "##.....##",
                               "##.....##", "#########", "#########"});
    const std::vector<uint32_t> barrier(img.px.size(), 0x12345678u);
    Params p;
    p.expand = -1;
    Result r = runFill(img, barrier, 4, 4, p);
    const auto at = [&](int x, int y) { return r.out[size_t(y) * img.w + x]; };
    for (int i = 2; i <= 6; ++i) {
        for (int j = 2; j <= 6; ++j)
            EXPECT_EQ(at(i, j), kFill) << "room " << i << "," << j;
        // The outermost visited pixel of every row and column run goes.
        EXPECT_EQ(at(1, i), 0u) << i;
        EXPECT_EQ(at(7, i), 0u) << i;
        EXPECT_EQ(at(i, 1), 0u) << i;
        EXPECT_EQ(at(i, 7), 0u) << i;
    }

    p.expand = 1;
    r = runFill(img, barrier, 4, 4, p);
    EXPECT_EQ(at(1, 4), kFill); // the rim is plain fill colour
    EXPECT_EQ(at(0, 4), kFill); // one pixel beyond it
    EXPECT_EQ(at(4, 8), kFill);
    EXPECT_EQ(at(1, 1), kFill); // reached along row 1 and column 1
    EXPECT_EQ(at(0, 1), 0x12345678u); // the growth is cross-shaped, not diagonal
    EXPECT_EQ(at(0, 0), 0x12345678u);
}

TEST(FloodFillTest, RimOfNewVersionsFadesByTheEdgeAlpha)
{
    std::vector<uint32_t> src = {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0x80000000u};
    std::vector<uint32_t> out(4, 0u);
    std::vector<uint8_t> visited(4, 0);
    FloodFill fill(src[0], kFill, 4, 1, 0, 0, 4, 1, 11, 0, false);
    fill.tolerance = 0;
    fill.fill(src.data(), out.data(), visited.data(), 4, 0, 0, false);
    EXPECT_EQ(out[1], 0u); // an opaque line edge gets nothing
    EXPECT_EQ(visited[2], 0);

    std::vector<uint32_t> src2 = {0xFFFFFFFFu, 0x80000000u};
    std::vector<uint32_t> out2(2, 0u);
    std::vector<uint8_t> visited2(2, 0);
    FloodFill fill2(src2[0], kFill, 2, 1, 0, 0, 2, 1, 11, 0, false);
    fill2.tolerance = 0;
    fill2.fill(src2.data(), out2.data(), visited2.data(), 2, 0, 0, false);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(channelOf(out2[1], k), channelOf(kFill, k) / 2, 1) << k;
}

TEST(FloodFillTest, BarrierImageBlocksButTheSeedIsStillFilled)
{
    // A vertical barrier at x 3; the seed itself lies under the barrier.
    const int w = 8;
    const int h = 3;
    std::vector<uint32_t> src(size_t(w) * h, 0xFFFFFFFFu);
    std::vector<uint32_t> out(src.size(), 0x12345678u);
    for (int y = 0; y < h; ++y)
        out[size_t(y) * w + 3] = 0xFF000000u;
    out[0] = 0xFF000000u; // the seed is blocked too
    std::vector<uint8_t> visited(src.size(), 0);
    FloodFill fill(src[0], kFill, w, h, 0, 0, w, h, 11, 0, true);
    fill.tolerance = 0;
    fill.fill(src.data(), out.data(), visited.data(), int64_t(src.size()), 0, 0, false);
    EXPECT_EQ(out[0], kFill);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t want = x < 3 ? kFill : 0u; // everything else cleared
            EXPECT_EQ(out[size_t(y) * w + x], want) << x << "," << y;
        }
    }
}

TEST(FloodFillTest, WholeLargeAreaNeedsNeitherRecursionNorPerPixelStorage)
{
    // 8192 x 8192 in place: one buffer of 256 MB and the mask.
    const int side = 8192;
    const int64_t count = int64_t(side) * side;
    std::vector<uint32_t> buffer(size_t(count), 0xFF808080u);
    std::vector<uint8_t> visited(size_t(count), 0);
    FloodFill fill(buffer[0], kFill, side, side, 0, 0, side, side, 3, 0, false);
    fill.tolerance = 10;
    const OrvRect rect = fill.fill(buffer.data(), buffer.data(), visited.data(), count, side / 2, side / 3, false);
    EXPECT_EQ(rect.left, 0.0f);
    EXPECT_EQ(rect.top, 0.0f);
    EXPECT_EQ(rect.right, float(side));
    EXPECT_EQ(rect.bottom, float(side));
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kFill), count);
    // The pending runs never outgrow a handful of rows.
    EXPECT_TRUE(fill.queue.empty());
    EXPECT_LE(fill.queue.capacity(), 256u);
}

TEST(FloodFillTest, MazeKeepsTheRunQueueProportionalToPendingRuns)
{
    // Vertical corridors joined alternately at the top and the bottom: every
    // row of every corridor is one run.
    const int w = 1025;
    const int h = 512;
    std::vector<uint32_t> src(size_t(w) * h, 0xFF000000u);
    for (int x = 0; x < w; x += 2) {
        for (int y = 0; y < h; ++y)
            src[size_t(y) * w + x] = 0xFFFFFFFFu;
        const int joinRow = (x / 2) % 2 == 0 ? h - 1 : 0;
        if (x + 1 < w)
            src[size_t(joinRow) * w + x + 1] = 0xFFFFFFFFu;
    }
    std::vector<uint32_t> out(src.size(), 0u);
    std::vector<uint8_t> visited(src.size(), 0);
    FloodFill fill(src[0], kFill, w, h, 0, 0, w, h, 11, 0, false);
    fill.tolerance = 0;
    fill.fill(src.data(), out.data(), visited.data(), int64_t(src.size()), 0, 0, false);
    EXPECT_EQ(out[size_t(h - 1) * w + (w - 1)], kFill);
    EXPECT_LE(fill.queue.capacity(), 1024u);
}
