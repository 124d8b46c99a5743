// Build tool: draws the built-in background papers ("paper/<name>.jpg") and
// their list icons ("paper/icons/<name>_icon", PNG without extension). The
// first texture of a paper is its relief (0.5 flat, lighter raised, darker
// sunk); the second is where pigment gathers (white none, darker more).
// The canvas repeats the textures, so every field here wraps around the
// tile. Seeded noise only: every build writes the same pictures.
//
//   make_paper_images <output root> [--plain]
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
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTextureSize = 512;
constexpr int kIconSize = 96;

uint32_t mix32(uint32_t h)
{
    h = (h ^ (h >> 16)) * 0x7feb352du;
    h = (h ^ (h >> 15)) * 0x846ca68bu;
    return h ^ (h >> 16);
}

double hash2(int x, int y, uint32_t seed)
{
    return double(mix32(uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + mix32(seed)) & 0xffffffu)
        / double(0x1000000);
}

int wrap(int i, int period) { return ((i % period) + period) % period; }

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Value noise over [0,1)^2 with `cells` cells a side, wrapping at the edge.
double valueNoise(double u, double v, int cells, uint32_t seed)
{
    const double x = u * cells, y = v * cells;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    auto at = [&](int ix, int iy) { return hash2(wrap(ix, cells), wrap(iy, cells), seed); };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

// Fractal value noise, about 0..1, wrapping.
double fbm(double u, double v, int cells, int octaves, double gain, uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(u, v, cells, seed + uint32_t(i) * 7919u);
        norm += amp;
        amp *= gain;
        cells *= 2;
    }
    return sum / norm;
}

// Distance to the nearest and second nearest jittered cell point, in cells.
void cellDistances(double u, double v, int cells, uint32_t seed, double& first, double& second)
{
    const double x = u * cells, y = v * cells;
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    first = second = 9;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int ix = wrap(cx + dx, cells), iy = wrap(cy + dy, cells);
            const double px = cx + dx + 0.1 + 0.8 * hash2(ix, iy, seed);
            const double py = cy + dy + 0.1 + 0.8 * hash2(ix, iy, seed + 1u);
            const double d = std::hypot(x - px, y - py);
            if (d < first) {
                second = first;
                first = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
}

// A square grey field, one value a texel, wrapping at its edges.
struct Field {
    explicit Field(int n) : size(n), values(size_t(n) * size_t(n), 0.0) {}
    double& at(int x, int y) { return values[size_t(wrap(y, size) * size + wrap(x, size))]; }
    double at(int x, int y) const { return values[size_t(wrap(y, size) * size + wrap(x, size))]; }
    // Bilinear, in texels, wrapping.
    double sample(double x, double y) const
    {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
        const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    int size;
    std::vector<double> values;
};

template<typename F>
Field fill(int size, F f)
{
    Field field(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            field.at(x, y) = f((x + 0.5) / size, (y + 0.5) / size);
    return field;
}

// Sets the field's mean and spread, so each paper's strength comes from its
// own settings rather than from the chance range of its noise.
void normalise(Field& field, double mean, double spread)
{
    double sum = 0, sq = 0;
    for (double v : field.values)
        sum += v;
    const double m = sum / double(field.values.size());
    for (double v : field.values)
        sq += (v - m) * (v - m);
    const double sd = std::sqrt(sq / double(field.values.size()));
    for (double& v : field.values)
        v = clamp01(mean + (sd > 0 ? (v - m) / sd * spread : 0.0));
}

// Thin fibres laid down with anti-aliased edges, wrapping around the tile.
struct FibreLook {
    int count;
    double minLength, maxLength; // texels
    double width;                // texels
    double curl;                 // radians of bend over a fibre
    double strength;             // added at the centre line, signed by `raisedShare`
    double raisedShare;          // share of fibres that stand up rather than sink
};

void layFibres(Field& field, const FibreLook& look, uint32_t seed)
{
    const int n = field.size;
    for (int i = 0; i < look.count; ++i) {
        const auto r = [&](int k) { return hash2(i, k, seed); };
        double x = r(0) * n, y = r(1) * n;
        double angle = r(2) * 2 * kPi;
        const double length = look.minLength + (look.maxLength - look.minLength) * r(3);
        const double bend = (r(4) - 0.5) * 2 * look.curl / std::max(length, 1.0);
        const double sign = r(5) < look.raisedShare ? 1.0 : -1.0;
        const double strength = look.strength * (0.5 + 0.5 * r(6)) * sign;
        const double halfWidth = look.width * (0.6 + 0.8 * r(7)) / 2;
        const int reach = int(std::ceil(halfWidth + 1));
        for (double s = 0; s < length; s += 0.5) {
            // Fibres thin out towards their ends.
            const double taper = std::sin(kPi * std::clamp(s / length, 0.0, 1.0));
            const int cx = int(std::floor(x)), cy = int(std::floor(y));
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const double d = std::hypot(cx + dx + 0.5 - x, cy + dy + 0.5 - y);
                    const double cover = clamp01(halfWidth * taper + 0.5 - d);
                    if (cover > 0) {
                        double& v = field.at(cx + dx, cy + dy);
                        // Steps half a texel apart overlap: keep the strongest.
                        const double add = strength * cover;
                        if (std::abs(add) > std::abs(v))
                            v = add;
                    }
                }
            }
            x += 0.5 * std::cos(angle);
            y += 0.5 * std::sin(angle);
            angle += 0.5 * bend;
        }
    }
}

Field addFields(const Field& a, const Field& b, double wb)
{
    Field out = a;
    for (size_t i = 0; i < out.values.size(); ++i)
        out.values[i] += wb * b.values[i];
    return out;
}

// ------------------------------------------------------------- papers --

// Cold-pressed watercolour paper: rounded felt bumps with fine tooth on
// them. `cells` bumps a side; `tooth` weighs the fine grain against them.
Field watercolourRelief(int cells, double tooth, double spread, uint32_t seed)
{
    Field f = fill(kTextureSize, [=](double u, double v) {
        // The felt's pattern is irregular: bend the bump lattice about.
        const double wu = u + 0.6 / cells * (fbm(u, v, cells / 4, 2, 0.5, seed + 31u) - 0.5);
        const double wv = v + 0.6 / cells * (fbm(u, v, cells / 4, 2, 0.5, seed + 37u) - 0.5);
        double first, second;
        cellDistances(wu, wv, cells, seed, first, second);
        const double bump = 1.0 - smooth(clamp01(first / 1.1));
        const double valley = clamp01((second - first) * 2.0);
        const double felt = fbm(u, v, cells / 2, 3, 0.55, seed + 11u);
        const double grain = fbm(u, v, cells * 2, 2, 0.6, seed + 23u);
        return 0.45 * bump + 0.08 * valley + 0.4 * felt + tooth * grain;
    });
    normalise(f, 0.5, spread);
    return f;
}

// Where watercolour pigment settles: scattered flocks of granules, mostly
// white.
Field watercolourGranulation(uint32_t seed)
{
    Field f = fill(kTextureSize, [=](double u, double v) {
        const double flocks = fbm(u, v, 12, 3, 0.55, seed);
        const double grains = valueNoise(u, v, 128, seed + 5u);
        double first, second;
        cellDistances(u, v, 96, seed + 9u, first, second);
        const double flecks = 1.0 - smooth(clamp01(first / 0.45));
        return 0.6 * flocks + 0.25 * grains + 0.35 * flecks * flocks;
    });
    normalise(f, 0.5, 0.16);
    // Gathering is one-sided: the paper is mostly clean.
    for (double& v : f.values)
        v = clamp01(1.0 - std::max(0.0, v - 0.45) * 1.4);
    return f;
}

// Rice paper: a cloudy pulp with long fibres in every direction.
Field ricePaperRelief(int fibres, double cloud, double spread, uint32_t seed)
{
    Field ground = fill(kTextureSize, [=](double u, double v) {
        return cloud * fbm(u, v, 6, 4, 0.55, seed) + 0.25 * valueNoise(u, v, 256, seed + 3u);
    });
    Field strands(kTextureSize);
    layFibres(strands, {fibres, 30, 140, 1.0, 1.6, 0.3, 0.75}, seed + 17u);
    Field f = addFields(ground, strands, 1.0);
    normalise(f, 0.5, spread);
    return f;
}

// Ink soaks along fibres and into the denser pulp.
Field inkGathering(uint32_t seed)
{
    Field strands(kTextureSize);
    layFibres(strands, {360, 40, 160, 1.2, 2.0, 0.35, 1.0}, seed);
    Field f = fill(kTextureSize, [=](double u, double v) {
        return fbm(u, v, 8, 4, 0.6, seed + 7u);
    });
    f = addFields(f, strands, 0.6);
    normalise(f, 0.5, 0.18);
    for (double& v : f.values)
        v = clamp01(1.0 - std::max(0.0, v - 0.4) * 1.5);
    return f;
}

// Primed canvas: a plain weave of `threads` threads a side, each thread a
// little thicker or thinner, with slubs along it.
Field canvasWeave(int threads, uint32_t seed)
{
    Field f = fill(kTextureSize, [=](double u, double v) {
        const double x = u * threads, y = v * threads;
        const int i = int(std::floor(x)), j = int(std::floor(y));
        const double fx = x - i, fy = y - j;
        const double warpThick = 0.8 + 0.25 * hash2(i, 0, seed);
        const double weftThick = 0.8 + 0.25 * hash2(0, j, seed + 1u);
        const double warpSlub = valueNoise(0.0, v, 24, seed + uint32_t(i) * 3u + 5u);
        const double weftSlub = valueNoise(u, 0.0, 24, seed + uint32_t(j) * 3u + 6u);
        const double across = std::pow(std::sin(kPi * fx), 0.6) * warpThick;
        const double along = std::pow(std::sin(kPi * fy), 0.6) * weftThick;
        // Over and under in turn: the thread on top arches over the other.
        const bool warpOnTop = ((i + j) & 1) == 0;
        const double warp = across * (warpOnTop ? 0.7 + 0.3 * std::sin(kPi * fy) : 0.55);
        const double weft = along * (warpOnTop ? 0.55 : 0.7 + 0.3 * std::sin(kPi * fx));
        const double thread = std::max(warp * (0.85 + 0.3 * warpSlub), weft * (0.85 + 0.3 * weftSlub));
        const double priming = fbm(u, v, 8, 3, 0.5, seed + 9u);
        return thread + 0.25 * priming;
    });
    normalise(f, 0.5, 0.2);
    return f;
}

// Light on the weave: thread tops bright, the gaps between them dim.
Field canvasLight(const Field& relief)
{
    Field f = relief;
    for (double& v : f.values)
        v = clamp01(0.82 + (v - 0.5) * 0.7);
    return f;
}

// ---------------------------------------------------------------- icons --

struct IconLook {
    QRgb paper;      // the sheet's own colour
    QRgb wash;       // colour of the stroke laid across it
    double grain;    // how strongly the relief shades the sheet
    double scale;    // texels per icon pixel
    double softEdge; // width of the wash's edge, in icon pixels
};

// A swatch of the paper, lit by its relief, with a wash of colour across
// its lower half whose pigment gathers where the paper says.
QImage paperIcon(const Field& relief, const Field& gathering, const IconLook& look)
{
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    const double radius = kIconSize * 0.12;
    for (int y = 0; y < kIconSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kIconSize; ++x) {
            const double tx = (x + 0.5) * look.scale, ty = (y + 0.5) * look.scale;
            const double h = relief.sample(tx, ty) - 0.5;
            const double gather = 1.0 - gathering.sample(tx, ty);
            // A wavy diagonal band, thinner where the paper stands up.
            const double edge = (x + y) - kIconSize * (1.05 + 0.08 * std::sin(x * 0.11));
            double pigment = clamp01(edge / look.softEdge + 0.5);
            pigment *= clamp01(0.8 - 0.6 * h + 0.3 * gather);
            const double shade = 1.0 + 2.0 * h * look.grain;
            auto channel = [&](int paperC, int washC) {
                const double paperV = paperC * shade;
                const double v = paperV + (washC * (1.0 - 0.3 * gather) - paperV) * pigment;
                return int(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            // Rounded corners, anti-aliased.
            const double cx = std::clamp(x + 0.5, radius, kIconSize - radius);
            const double cy = std::clamp(y + 0.5, radius, kIconSize - radius);
            const double outside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
            const int alpha = int(std::lround(clamp01(0.5 - outside) * 255.0));
            line[x] = qRgba(channel(qRed(look.paper), qRed(look.wash)), channel(qGreen(look.paper), qGreen(look.wash)),
                            channel(qBlue(look.paper), qBlue(look.wash)), alpha);
        }
    }
    return image;
}

QImage toImage(const Field& field)
{
    QImage image(field.size, field.size, QImage::Format_Grayscale8);
    for (int y = 0; y < field.size; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < field.size; ++x)
            line[x] = uchar(std::lround(clamp01(field.at(x, y)) * 255.0));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3 || (argc == 3 && QByteArray(argv[2]) != "--plain")) {
        std::fprintf(stderr, "usage: %s <output root> [--plain]\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]) + QStringLiteral("/paper/");
    const bool plain = argc == 3;

    const Field rough = watercolourRelief(48, 0.25, 0.13, 101u);
    const Field halfRough = watercolourRelief(80, 0.2, 0.11, 202u);
    const Field fine = watercolourRelief(144, 0.12, 0.09, 303u);
    const Field granulation = watercolourGranulation(404u);
    const Field ink = ricePaperRelief(700, 0.6, 0.12, 505u);
    const Field calligraphy = ricePaperRelief(260, 0.3, 0.07, 606u);
    const Field inkGather = inkGathering(707u);
    const Field oil = canvasWeave(96, 808u);
    const Field oilLight = canvasLight(oil);

    const struct {
        const char* file;
        const Field* field;
    } textures[] = {
        {"paper_watercolor_rough.jpg", &rough},
        {"paper_watercolor_rough_color.jpg", &granulation},
        {"paper_watercolor_half_rough.jpg", &halfRough},
        {"paper_watercolor_fine.jpg", &fine},
        {"paper_ink.jpg", &ink},
        {"paper_ink_color.jpg", &inkGather},
        {"paper_calligraphy.jpg", &calligraphy},
        {"paper_oil.jpg", &oil},
        {"paper_oil_light.jpg", &oilLight},
    };
    for (const auto& t : textures) {
        const QByteArray jpg = encode(toImage(*t.field), "JPG", 90);
        if (jpg.isEmpty()) {
            std::fprintf(stderr, "no JPEG writer\n");
            return 1;
        }
        if (!writeFile(root + QLatin1String(t.file), jpg, plain))
            return 1;
    }

    const QRgb watercolourWhite = qRgb(250, 248, 241), ultramarine = qRgb(58, 92, 168);
    const QRgb riceWhite = qRgb(246, 241, 228), xuanCream = qRgb(242, 233, 212), inkBlack = qRgb(34, 34, 38);
    const QRgb linen = qRgb(236, 226, 206), sienna = qRgb(170, 86, 46);
    const struct {
        const char* name;
        const Field* relief;
        const Field* gathering;
        IconLook look;
    } icons[] = {
        {"paper_watercolor_rough_icon", &rough, &granulation, {watercolourWhite, ultramarine, 0.55, 1.0, 6}},
        {"paper_watercolor_half_rough_icon", &halfRough, &granulation, {watercolourWhite, ultramarine, 0.5, 1.0, 6}},
        {"paper_watercolor_fine_icon", &fine, &granulation, {watercolourWhite, ultramarine, 0.5, 1.0, 6}},
        {"paper_ink_icon", &ink, &inkGather, {riceWhite, inkBlack, 0.45, 1.5, 10}},
        {"paper_calligraphy_icon", &calligraphy, &inkGather, {xuanCream, inkBlack, 0.45, 1.5, 4}},
        {"paper_oil_icon", &oil, &oilLight, {linen, sienna, 0.5, 1.0, 3}},
    };
    for (const auto& icon : icons) {
        const QByteArray png = encode(paperIcon(*icon.relief, *icon.gathering, icon.look), "PNG", -1);
        if (png.isEmpty() || !writeFile(root + QStringLiteral("icons/") + QLatin1String(icon.name), png, plain))
            return 1;
    }
    return 0;
}
