// Build tool: draws the built-in brush tip shapes ("tex/shape/N.png"), grain
// textures ("tex/texture/N.jpg") and the icon of brushes without one of
// their own ("brushpkgs/pkg0/icons/qb.png"). Everything comes from seeded
// noise and simple geometry, so every build writes the same pictures.
//
//   make_brush_textures <output root> [--plain]
//
// Files are enciphered for the resource reader unless --plain is given
// (plain files are for looking at them).
#include "resource_output.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kShapeSize = 128;
constexpr int kTextureSize = 256;
constexpr int kIconSize = 96;

// splitmix64: small, fast and the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    uint64_t m_state;
};

double hash2(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xffffffu) / double(0xffffff);
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise that wraps every `period` cells, so textures tile.
double valueNoise(double x, double y, int period, uint32_t seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    auto at = [&](int ix, int iy) {
        ix = ((ix % period) + period) % period;
        iy = ((iy % period) + period) % period;
        return hash2(ix, iy, seed);
    };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over [0,1)^2, tiling; result about 0..1.
double fbm(double u, double v, int baseCells, int octaves, double gain, uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    int cells = baseCells;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(u * cells, v * cells, cells, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= gain;
        cells *= 2;
    }
    return sum / norm;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// ---------------------------------------------------------------- shapes --

// Coverage 0..1 on a square grid; written as black with that alpha, which
// reads the same whether the brush takes the alpha or the darkness.
using Coverage = std::vector<double>;

QImage coverageToImage(const Coverage& c, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x)
            line[x] = qRgba(0, 0, 0, int(std::lround(clamp01(c[size_t(y * size + x)]) * 255.0)));
    }
    return image;
}

void stampDisc(Coverage& c, int size, double cx, double cy, double r, double hardness, double strength)
{
    const int x0 = std::max(0, int(cx - r - 1)), x1 = std::min(size - 1, int(cx + r + 1));
    const int y0 = std::max(0, int(cy - r - 1)), y1 = std::min(size - 1, int(cy + r + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / std::max(r, 0.5);
            if (d >= 1.0)
                continue;
            const double a = d <= hardness ? 1.0 : 1.0 - smooth((d - hardness) / (1.0 - hardness));
            double& dst = c[size_t(y * size + x)];
            dst = dst + (1.0 - dst) * a * strength;
        }
    }
}

// A round tip; hardness 1 is a solid disc with a one-pixel rim.
Coverage roundTip(int size, double radius, double hardness)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / (radius * half);
            double a;
            if (hardness >= 1.0)
                a = clamp01((1.0 - d) * radius * half + 0.5);
            else
                a = d >= 1.0 ? 0.0 : d <= hardness ? 1.0 : 1.0 - smooth((d - hardness) / (1.0 - hardness));
            c[size_t(y * size + x)] = a;
        }
    }
    return c;
}

// Round tip broken up by grain: pencil, chalk and charcoal differ in grain
// size and how much of it survives.
Coverage grainyTip(int size, uint32_t seed, int cells, double threshold, double softness, double edgeNoise)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double rim = 0.92 - edgeNoise * fbm(u, v, 4, 3, 0.5, seed + 7u);
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half / rim;
            if (d >= 1.0)
                continue;
            const double g = fbm(u, v, cells, 4, 0.55, seed);
            const double body = 1.0 - smooth(clamp01((d - 0.55) / 0.45));
            c[size_t(y * size + x)] = clamp01((g - threshold) / softness) * body;
        }
    }
    return c;
}

// A flat brush: parallel hairs of random width and strength across the tip.
Coverage bristleTip(int size, uint32_t seed, int hairs, double spread, double angle)
{
    Coverage c(size_t(size * size), 0.0);
    Rng rng(seed);
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double half = size / 2.0;
    for (int i = 0; i < hairs; ++i) {
        const double offset = rng.range(-spread, spread) * half;
        const double thick = rng.range(0.6, 2.4);
        const double len = rng.range(0.5, 0.95) * half;
        const double shift = rng.range(-0.1, 0.1) * half;
        const double strength = rng.range(0.45, 1.0);
        for (double t = -len; t <= len; t += 0.5) {
            const double fade = 1.0 - smooth(clamp01((std::abs(t) - len * 0.7) / (len * 0.3)));
            const double px = half + ca * (t + shift) - sa * offset;
            const double py = half + sa * (t + shift) + ca * offset;
            stampDisc(c, size, px, py, thick, 0.5, 0.25 * strength * fade);
        }
    }
    return c;
}

// Droplets round a centre: bigger near it, scattered further out.
Coverage splatterTip(int size, uint32_t seed, int drops, double maxRadius)
{
    Coverage c(size_t(size * size), 0.0);
    Rng rng(seed);
    const double half = size / 2.0;
    for (int i = 0; i < drops; ++i) {
        const double a = rng.range(0, 2 * kPi);
        const double dist = std::pow(rng.unit(), 0.7) * half * 0.85;
        const double r = std::max(0.8, maxRadius * half * (1.0 - dist / half) * rng.range(0.2, 1.0));
        stampDisc(c, size, half + std::cos(a) * dist, half + std::sin(a) * dist, r, 0.7, rng.range(0.7, 1.0));
    }
    return c;
}

// A porous sponge: blobs of noise inside a soft circle.
Coverage spongeTip(int size, uint32_t seed, int cells)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            const double body = 1.0 - smooth(clamp01((d - 0.5) / 0.45));
            const double n = fbm(u, v, cells, 3, 0.5, seed);
            c[size_t(y * size + x)] = clamp01((n - 0.45) * 5.0) * body;
        }
    }
    return c;
}

// Regular polygon or star, with an optional inner radius for stars.
Coverage polygonTip(int size, int corners, double innerRatio, double rotation)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    const int points = innerRatio < 1.0 ? corners * 2 : corners;
    std::vector<double> px, py;
    for (int i = 0; i < points; ++i) {
        const double r = (innerRatio < 1.0 && (i % 2)) ? innerRatio : 1.0;
        const double a = rotation + 2 * kPi * i / points - kPi / 2;
        px.push_back(half + std::cos(a) * r * half * 0.9);
        py.push_back(half + std::sin(a) * r * half * 0.9);
    }
    // Four samples per pixel for a smooth edge.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int s = 0; s < 4; ++s) {
                const double sx = x + 0.25 + 0.5 * (s & 1), sy = y + 0.25 + 0.5 * (s >> 1);
                bool in = false;
                for (int i = 0, j = points - 1; i < points; j = i++) {
                    if ((py[size_t(i)] > sy) != (py[size_t(j)] > sy) &&
                        sx < (px[size_t(j)] - px[size_t(i)]) * (sy - py[size_t(i)]) / (py[size_t(j)] - py[size_t(i)]) +
                                 px[size_t(i)])
                        in = !in;
                }
                inside += in ? 1 : 0;
            }
            c[size_t(y * size + x)] = inside / 4.0;
        }
    }
    return c;
}

// A leaf or grass blade: a pointed ellipse with a vein.
Coverage leafTip(int size, double width, double angle, bool vein)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - half) / half, dy = (y + 0.5 - half) / half;
            const double u = ca * dx + sa * dy, v = -sa * dx + ca * dy;
            const double along = std::abs(u) / 0.92;
            if (along >= 1.0)
                continue;
            const double w = width * std::pow(1.0 - along * along, 0.8);
            const double across = std::abs(v) / std::max(w, 1e-3);
            double a = clamp01((1.0 - across) * w * half + 0.5);
            if (vein && std::abs(v) * half < 0.8 && along < 0.85)
                a *= 0.35;
            c[size_t(y * size + x)] = a;
        }
    }
    return c;
}

// Soft cloud: a blurred blob with fractal edges.
Coverage cloudTip(int size, uint32_t seed)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            const double n = fbm(u, v, 3, 5, 0.6, seed);
            c[size_t(y * size + x)] = clamp01((1.0 - d) * 1.6 * (0.4 + n) - 0.15);
        }
    }
    return c;
}

// A rough square for textured and pixel-like brushes.
Coverage roughSquareTip(int size, uint32_t seed, double roughness)
{
    Coverage c(size_t(size * size), 0.0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double d = std::max(std::abs(u - 0.5), std::abs(v - 0.5)) * 2.0;
            const double edge = 0.86 - roughness * fbm(u, v, 8, 3, 0.5, seed);
            const double g = 0.75 + 0.25 * fbm(u, v, 16, 2, 0.5, seed + 3u);
            c[size_t(y * size + x)] = d < edge ? g : clamp01(1.0 - (d - edge) * 20.0) * g;
        }
    }
    return c;
}

// Dry brush: streaks along one direction with gaps.
Coverage dryStreakTip(int size, uint32_t seed)
{
    Coverage c(size_t(size * size), 0.0);
    const double half = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            const double body = 1.0 - smooth(clamp01((d - 0.6) / 0.35));
            const double streak = valueNoise(u * 2.0, v * 40.0, 40, seed);
            c[size_t(y * size + x)] = clamp01((streak - 0.35) * 3.0) * body;
        }
    }
    return c;
}

// The tip of preset shape number n (115 ... 204).
Coverage shapeFor(int n)
{
    const int i = n - 115;
    const uint32_t seed = uint32_t(n) * 7919u;
    switch (i % 14) {
    case 0: return roundTip(kShapeSize, 0.95, 1.0 - 0.1 * (i / 14));
    case 1: return roundTip(kShapeSize, 0.95, 0.15 * (i / 14));
    case 2: return grainyTip(kShapeSize, seed, 24 + 4 * (i / 14), 0.42, 0.12, 0.08);      // pencil
    case 3: return grainyTip(kShapeSize, seed, 10 + 2 * (i / 14), 0.38, 0.25, 0.2);       // chalk
    case 4: return bristleTip(kShapeSize, seed, 40 + 6 * (i / 14), 0.7, 0.0);             // flat bristle
    case 5: return splatterTip(kShapeSize, seed, 50 + 10 * (i / 14), 0.12);              // splatter
    case 6: return grainyTip(kShapeSize, seed, 6 + (i / 14), 0.3, 0.35, 0.3);             // charcoal
    case 7: return spongeTip(kShapeSize, seed, 6 + 2 * (i / 14));                        // sponge
    case 8: return dryStreakTip(kShapeSize, seed);                                       // dry brush
    case 9: return leafTip(kShapeSize, 0.22 + 0.05 * (i / 14), kPi / 4 * (i / 14), true); // leaf
    case 10: return polygonTip(kShapeSize, 5 + (i / 14) % 3, 0.45, 0.0);                 // star
    case 11: return cloudTip(kShapeSize, seed);                                           // cloud
    case 12: return roughSquareTip(kShapeSize, seed, 0.1 + 0.04 * (i / 14));              // textured square
    default: return bristleTip(kShapeSize, seed, 24 + 4 * (i / 14), 0.35, kPi / 2);       // round bristle
    }
}

// A brush stroke for brushes that have no icon: a curve that swells in the
// middle and tapers at both ends.
Coverage strokeIcon(int size)
{
    Coverage c(size_t(size * size), 0.0);
    const double s = size / 96.0;
    const double p0x = 14 * s, p0y = 72 * s, p1x = 30 * s, p1y = 18 * s;
    const double p2x = 62 * s, p2y = 82 * s, p3x = 82 * s, p3y = 24 * s;
    const int steps = 4 * size;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps, m = 1.0 - t;
        const double x = m * m * m * p0x + 3 * m * m * t * p1x + 3 * m * t * t * p2x + t * t * t * p3x;
        const double y = m * m * m * p0y + 3 * m * m * t * p1y + 3 * m * t * t * p2y + t * t * t * p3y;
        const double r = (1.5 + 6.0 * std::sin(kPi * t)) * s;
        stampDisc(c, size, x, y, r, 0.6, 0.5);
    }
    return c;
}

// -------------------------------------------------------------- textures --

using Field = std::function<double(double u, double v)>;

QImage fieldToImage(const Field& f, int size)
{
    QImage image(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size; ++x)
            line[x] = uchar(std::lround(clamp01(f((x + 0.5) / size, (y + 0.5) / size)) * 255.0));
    }
    return image;
}

enum class Grain {
    Paper,      // fine fibres
    RoughPaper, // coarse tooth
    Canvas,     // woven threads
    Noise,      // plain grain
    Stone,      // ridged multi-octave
    Watercolor, // blotches with dark rims
    Brushed,    // streaks in one direction
    Sand,       // dense speckle
    Cracks,     // cell borders
    Waves,      // sine ripples
    Dots,       // circles on a grid
    Stars,      // stars on a grid
    Squares,    // tiles
    Triangles,  // triangle grid
    Clouds,     // soft large noise
    Rice,       // long fibres
    Stains,     // ink stains
};

double cellDistance(double u, double v, int cells, uint32_t seed, double* second = nullptr)
{
    const double x = u * cells, y = v * cells;
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    double best = 9, next = 9;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int ix = ((cx + dx) % cells + cells) % cells, iy = ((cy + dy) % cells + cells) % cells;
            const double px = cx + dx + hash2(ix, iy, seed), py = cy + dy + hash2(ix, iy, seed + 1u);
            const double d = std::hypot(x - px, y - py);
            if (d < best) {
                next = best;
                best = d;
            } else if (d < next) {
                next = d;
            }
        }
    }
    if (second)
        *second = next;
    return best;
}

Field grainField(Grain g, uint32_t seed, int scale)
{
    switch (g) {
    case Grain::Paper:
        return [=](double u, double v) {
            return 0.15 + 0.85 * fbm(u, v, 16 * scale, 4, 0.6, seed) - 0.15 * valueNoise(u * 128, v * 4, 128, seed + 9u);
        };
    case Grain::RoughPaper:
        return [=](double u, double v) { return 0.5 + 1.6 * (fbm(u, v, 8 * scale, 5, 0.65, seed) - 0.5); };
    case Grain::Canvas:
        return [=](double u, double v) {
            const double n = 24.0 * scale;
            const double wx = 0.5 + 0.5 * std::sin(2 * kPi * u * n), wy = 0.5 + 0.5 * std::sin(2 * kPi * v * n);
            const bool over = (int(std::floor(u * n)) + int(std::floor(v * n))) % 2 == 0;
            return 0.35 + 0.45 * (over ? wx : wy) + 0.2 * fbm(u, v, 32, 2, 0.5, seed);
        };
    case Grain::Noise:
        return [=](double u, double v) { return 0.5 + 1.5 * (fbm(u, v, 32 * scale, 2, 0.7, seed) - 0.5); };
    case Grain::Stone:
        return [=](double u, double v) {
            const double r = 1.0 - std::abs(2.0 * fbm(u, v, 4 * scale, 5, 0.55, seed) - 1.0);
            return 0.15 + 0.85 * r * r;
        };
    case Grain::Watercolor:
        return [=](double u, double v) {
            const double n = fbm(u, v, 3 * scale, 5, 0.55, seed);
            const double rim = std::abs(n - 0.5) < 0.03 ? 0.35 : 0.0;
            return 0.45 + 0.55 * n - rim;
        };
    case Grain::Brushed:
        return [=](double u, double v) { return 0.3 + 0.7 * fbm(u * 0.05, v, 4 * scale, 4, 0.6, seed) * 0.6 +
                                                0.4 * valueNoise(u * 2, v * 96, 96, seed + 5u); };
    case Grain::Sand:
        return [=](double u, double v) {
            return 0.5 + 0.5 * (hash2(int(u * 256), int(v * 256), seed) - 0.5) + 0.3 * (fbm(u, v, 8 * scale, 3, 0.5, seed) - 0.5);
        };
    case Grain::Cracks:
        return [=](double u, double v) {
            double second = 0;
            const double first = cellDistance(u, v, 6 * scale, seed, &second);
            return clamp01((second - first) * 6.0) * (0.7 + 0.3 * fbm(u, v, 16, 3, 0.5, seed + 2u));
        };
    case Grain::Waves:
        return [=](double u, double v) {
            const double bend = 0.08 * std::sin(2 * kPi * u * 2);
            return 0.5 + 0.5 * std::sin(2 * kPi * (v + bend) * 6 * scale);
        };
    case Grain::Dots:
        return [=](double u, double v) {
            const double n = 8.0 * scale;
            const double dx = std::fmod(u * n, 1.0) - 0.5, dy = std::fmod(v * n, 1.0) - 0.5;
            return clamp01((std::hypot(dx, dy) - 0.3) * 12.0 + 0.5);
        };
    case Grain::Stars:
        return [=](double u, double v) {
            const double n = 6.0 * scale;
            const double dx = std::fmod(u * n, 1.0) - 0.5, dy = std::fmod(v * n, 1.0) - 0.5;
            const double a = std::atan2(dy, dx), r = std::hypot(dx, dy);
            const double edge = 0.18 + 0.14 * std::cos(5.0 * a);
            return clamp01((r - edge) * 20.0 + 0.5);
        };
    case Grain::Squares:
        return [=](double u, double v) {
            const double n = 8.0 * scale;
            const double dx = std::abs(std::fmod(u * n, 1.0) - 0.5), dy = std::abs(std::fmod(v * n, 1.0) - 0.5);
            return std::max(dx, dy) > 0.42 ? 0.1 : 0.85 + 0.15 * hash2(int(u * n), int(v * n), seed);
        };
    case Grain::Triangles:
        return [=](double u, double v) {
            const double n = 8.0 * scale;
            const double fx = std::fmod(u * n, 1.0), fy = std::fmod(v * n, 1.0);
            const double e = std::min({fy, std::abs(fx - fy), 1.0 - fy});
            return clamp01(e * 12.0);
        };
    case Grain::Clouds:
        return [=](double u, double v) { return fbm(u, v, 2 * scale, 6, 0.6, seed); };
    case Grain::Rice:
        return [=](double u, double v) {
            double sum = 0.6 + 0.4 * fbm(u, v, 8 * scale, 3, 0.5, seed);
            for (int k = 0; k < 3; ++k) {
                const double a = k * 1.1 + 0.3;
                const double s = u * std::cos(a) + v * std::sin(a), t = -u * std::sin(a) + v * std::cos(a);
                sum -= 0.25 * clamp01((valueNoise(s * 3, t * 160, 160, seed + uint32_t(k)) - 0.8) * 5.0);
            }
            return sum;
        };
    case Grain::Stains:
        return [=](double u, double v) {
            const double n = fbm(u, v, 3 * scale, 5, 0.6, seed);
            return n > 0.58 ? 0.15 + 0.3 * fbm(u, v, 32, 2, 0.5, seed + 1u) : 0.9 - 0.2 * n;
        };
    }
    return [](double, double) { return 0.5; };
}

// Preset textures by number, each with the grain that suits its name.
struct TextureRecipe {
    int number;
    Grain grain;
    int scale;
};

constexpr TextureRecipe kTextures[] = {
    {104, Grain::Stone, 3},       {105, Grain::Brushed, 2},    {106, Grain::RoughPaper, 1}, {107, Grain::Brushed, 1},
    {108, Grain::Canvas, 2},      {109, Grain::Cracks, 1},     {110, Grain::Squares, 1},    {111, Grain::Stone, 2},
    {112, Grain::Stains, 1},      {113, Grain::Watercolor, 1}, {114, Grain::Clouds, 2},     {115, Grain::Watercolor, 2},
    {116, Grain::Noise, 1},       {117, Grain::Brushed, 3},    {118, Grain::Rice, 1},       {119, Grain::Stains, 2},
    {120, Grain::Stains, 3},      {121, Grain::Stone, 1},      {122, Grain::Cracks, 2},     {123, Grain::Cracks, 3},
    {124, Grain::Sand, 1},        {125, Grain::Sand, 2},       {126, Grain::Stone, 1},      {127, Grain::Stone, 2},
    {128, Grain::Stone, 4},       {129, Grain::RoughPaper, 2}, {130, Grain::Cracks, 4},     {131, Grain::Brushed, 4},
    {132, Grain::Watercolor, 3},  {133, Grain::Watercolor, 4}, {134, Grain::Paper, 1},      {135, Grain::Waves, 1},
    {136, Grain::Noise, 2},       {137, Grain::Dots, 1},       {138, Grain::Dots, 2},       {139, Grain::Stars, 1},
    {140, Grain::Rice, 1},        {141, Grain::Rice, 2},       {142, Grain::Paper, 2},      {143, Grain::Canvas, 1},
    {144, Grain::Canvas, 2},      {145, Grain::Canvas, 3},     {146, Grain::Stains, 1},     {147, Grain::Stains, 2},
    {148, Grain::Stains, 3},      {149, Grain::Stains, 4},     {150, Grain::Dots, 1},       {151, Grain::Clouds, 1},
    {152, Grain::Cracks, 1},      {154, Grain::Noise, 4},      {155, Grain::Waves, 1},      {156, Grain::Waves, 2},
    {157, Grain::Clouds, 3},      {158, Grain::Triangles, 1},  {159, Grain::Brushed, 2},
};

bool isShapeNumber(int n) { return n >= 115 && n <= 204 && n != 117 && n != 124 && n != 126 && n != 154; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3 || (argc == 3 && QByteArray(argv[2]) != "--plain")) {
        std::fprintf(stderr, "usage: %s <output root> [--plain]\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    const bool plain = argc == 3;
    for (int n = 115; n <= 204; ++n) {
        if (!isShapeNumber(n))
            continue;
        const QByteArray png = encode(coverageToImage(shapeFor(n), kShapeSize), "PNG", -1);
        if (png.isEmpty() || !writeFile(root + QStringLiteral("/tex/shape/%1.png").arg(n), png, plain))
            return 1;
    }
    for (const TextureRecipe& recipe : kTextures) {
        const QImage image = fieldToImage(grainField(recipe.grain, uint32_t(recipe.number) * 104729u, recipe.scale), kTextureSize);
        const QByteArray jpg = encode(image, "JPG", 92);
        if (jpg.isEmpty()) {
            std::fprintf(stderr, "no JPEG writer\n");
            return 1;
        }
        if (!writeFile(root + QStringLiteral("/tex/texture/%1.jpg").arg(recipe.number), jpg, plain))
            return 1;
    }
    const QByteArray icon = encode(coverageToImage(strokeIcon(kIconSize), kIconSize), "PNG", -1);
    if (icon.isEmpty() || !writeFile(root + QStringLiteral("/brushpkgs/pkg0/icons/qb.png"), icon, plain))
        return 1;
    return 0;
}
