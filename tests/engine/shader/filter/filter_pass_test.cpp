#include "ShaderManager.h"
#include "filter_fixture.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

using test::FilterCall;
using test::kSide;
using test::Pixels;
using test::Rgba;

constexpr float kLuma[3] = {0.299f, 0.587f, 0.114f};

float luma(const Rgba& c) { return c[0] * kLuma[0] + c[1] * kLuma[1] + c[2] * kLuma[2]; }

Rgba clamp01(Rgba c)
{
    for (float& v : c)
        v = std::clamp(v, 0.0f, 1.0f);
    return c;
}

// --- CPU models of the filter formulas, on GL rows like the textures ---

Rgba colorElementsModel(Rgba c, float brightness, float contrast, float saturation)
{
    const float grey = luma(c);
    for (int i = 0; i < 3; ++i) {
        float v = grey + (c[size_t(i)] - grey) * saturation;
        c[size_t(i)] = (v - 0.5f) * contrast + 0.5f + brightness;
    }
    c = clamp01(c);
    c[3] = 1;
    return c;
}

Rgba colorBalanceModel(Rgba c, const float* shadow, const float* mid, const float* high)
{
    const float l = luma(c);
    const float ws = (1 - l) * (1 - l), wh = l * l, wm = 1 - ws - wh;
    for (int i = 0; i < 3; ++i)
        c[size_t(i)] = c[size_t(i)] + ws * shadow[i] + wm * mid[i] + wh * high[i];
    c = clamp01(c);
    c[3] = 1;
    return c;
}

int level(float v) { return std::clamp(int(std::floor(v * 255.0f + 0.5f)), 0, 255); }

// Separable blur of premultiplied pixels, taps (step + 1) texels apart,
// clamped at the edges.
QImage gaussianModel(QImage rows, int steps, int size)
{
    const std::vector<float> w = gaussianWeights(size);
    for (int i = 0; i <= steps; ++i) {
        const int spacing = 2 * i + 1;
        for (bool horizontal : {true, false}) {
            const Pixels in{rows};
            rows = test::fromPremul([&](int x, int y) {
                Rgba sum{};
                for (int t = -size; t <= size; ++t) {
                    const int d = t * spacing;
                    const Rgba p = horizontal ? in.premul(x + d, y) : in.premul(x, y + d);
                    for (int k = 0; k < 4; ++k)
                        sum[size_t(k)] += p[size_t(k)] * w[size_t(std::abs(t))];
                }
                return sum;
            });
        }
    }
    return rows;
}

struct ModelCase {
    const char* name;
    FilterCall run;
    std::function<QImage(const Pixels&)> model;
    int tolerance;
};

class FilterPassTest : public test::FilterFixture {};

// Each filter against a CPU model of its formula over the whole canvas.
TEST_F(FilterPassTest, FiltersMatchTheirCpuModels)
{
    const float shadow[3] = {0.2f, -0.1f, 0.0f}, mid[3] = {0.0f, 0.15f, -0.2f}, high[3] = {-0.1f, 0.0f, 0.3f};
    std::vector<float> inverseCurve(1024), ramp(1024);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 4; ++j) {
            inverseCurve[size_t(4 * i + j)] = float(j == 3 ? i : 255 - i);
            const float k = float(i) / 255.0f;
            const float entry[4] = {k, 0.5f, 1 - k, 1};
            ramp[size_t(4 * i + j)] = entry[j];
        }
    const auto pointwise = [](std::function<Rgba(Rgba)> f) {
        return [f](const Pixels& in) {
            return test::fromStraight([&](int x, int y) {
                // The model's alpha scales the source alpha.
                Rgba c = f(in.straight(x, y));
                c[3] *= in.straight(x, y)[3];
                return c;
            });
        };
    };
    const std::vector<ModelCase> cases = {
        {"opposition", [](FilterPasses& f, const FilterRun& r) { return f.opposition(r); },
         pointwise([](Rgba c) { return Rgba{1 - c[0], 1 - c[1], 1 - c[2], 1}; }), 2},
        {"brightToTrans", [](FilterPasses& f, const FilterRun& r) { return f.brightToTrans(r); },
         pointwise([](Rgba c) { return Rgba{c[0], c[1], c[2], 1 - luma(c)}; }), 3},
        {"colorElements",
         [](FilterPasses& f, const FilterRun& r) {
             FilterAction::ColorElementsParams p;
             p.set_brightness(0.1f);
             p.set_contrast(1.3f);
             p.set_saturation(0.6f);
             return f.colorElements(r, p);
         },
         pointwise([](Rgba c) { return colorElementsModel(c, 0.1f, 1.3f, 0.6f); }), 3},
        {"colorBalance",
         [&](FilterPasses& f, const FilterRun& r) {
             FilterAction::ColorBalanceParams p;
             p.set_shadowr(shadow[0]), p.set_shadowg(shadow[1]), p.set_shadowb(shadow[2]);
             p.set_midtonesr(mid[0]), p.set_midtonesg(mid[1]), p.set_midtonesb(mid[2]);
             p.set_highlightsr(high[0]), p.set_highlightsg(high[1]), p.set_highlightsb(high[2]);
             return f.colorBalance(r, p);
         },
         pointwise([&](Rgba c) { return colorBalanceModel(c, shadow, mid, high); }), 3},
        {"curves",
         [&](FilterPasses& f, const FilterRun& r) {
             FilterAction::CurvesParams p;
             for (float v : inverseCurve)
                 p.add_rgb(v);
             return f.curves(r, p);
         },
         pointwise([](Rgba c) { return Rgba{(255 - level(c[0])) / 255.0f, (255 - level(c[1])) / 255.0f,
                                            (255 - level(c[2])) / 255.0f, 1}; }),
         2},
        {"gradientMap",
         [&](FilterPasses& f, const FilterRun& r) {
             FilterAction::GradientParams p;
             for (float v : ramp)
                 p.add_lookup(v);
             p.set_strength(1);
             return f.gradientMap(r, p);
         },
         pointwise([](Rgba c) {
             const float k = float(level(luma(c))) / 255.0f;
             return Rgba{k, 0.5f, 1 - k, 1};
         }),
         3},
        {"mosaic", [](FilterPasses& f, const FilterRun& r) { return f.mosaic(r, 4); },
         [](const Pixels& in) {
             return test::fromPremul([&](int x, int y) { return in.premul(x / 4 * 4 + 2, y / 4 * 4 + 2); });
         },
         0},
        {"sharpen", [](FilterPasses& f, const FilterRun& r) { return f.sharpen(r, 0.5f); },
         [](const Pixels& in) {
             return test::fromPremul([&](int x, int y) {
                 Rgba c = in.premul(x, y);
                 Rgba out;
                 for (size_t k = 0; k < 4; ++k)
                     out[k] = c[k] + 0.5f * (4 * c[k] - in.premul(x + 1, y)[k] - in.premul(x - 1, y)[k] -
                                             in.premul(x, y + 1)[k] - in.premul(x, y - 1)[k]);
                 out = clamp01(out);
                 for (size_t k = 0; k < 3; ++k)
                     out[k] = std::min(out[k], out[3]);
                 return out;
             });
         },
         2},
        {"emboss",
         [](FilterPasses& f, const FilterRun& r) {
             FilterAction::SimpleParams p;
             p.set_strength(0.5f);
             return f.emboss(r, p, kSide, kSide);
         },
         [](const Pixels& in) {
             float k[9];
             FilterPasses::embossKernel(0.5f, k);
             return test::fromStraight([&](int x, int y) {
                 Rgba sum{0, 0, 0, in.straight(x, y)[3]};
                 for (int row = 0; row < 3; ++row)
                     for (int col = 0; col < 3; ++col) {
                         const Rgba s = in.straight(x + col - 1, y + 1 - row);
                         for (size_t c = 0; c < 3; ++c)
                             sum[c] += k[row * 3 + col] * s[c];
                     }
                 return sum;
             });
         },
         3},
        {"motionBlur",
         [](FilterPasses& f, const FilterRun& r) {
             FilterAction::MotionBlurParams p;
             p.set_angle(180);
             p.set_dist(2);
             return f.motionBlur(r, p);
         },
         [](const Pixels& in) {
             return test::fromPremul([&](int x, int y) {
                 Rgba sum{};
                 for (int d = -1; d <= 1; ++d)
                     for (size_t k = 0; k < 4; ++k)
                         sum[k] += in.premul(x + d, y)[k] / 3;
                 return sum;
             });
         },
         2},
        {"gaussian",
         [](FilterPasses& f, const FilterRun& r) {
             FilterAction::GaussianBlurParams p;
             p.set_blurstep(1);
             p.set_blursize(2);
             return f.gaussianBlur(r, p);
         },
         [](const Pixels& in) { return gaussianModel(in.rows, 1, 2); }, 3},
        {"grid",
         [](FilterPasses& f, const FilterRun& r) {
             FilterAction::GridParams p;
             p.set_getline(true);
             p.set_edgew(1);
             p.set_griddist(5);
             return f.grid(r, p);
         },
         [](const Pixels& in) {
             return test::fromPremul([&](int x, int y) {
                 return (x % 5 < 1 || y % 5 < 1) ? Rgba{0, 0, 0, 1} : in.premul(x, y);
             });
         },
         0},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels in = test::samplePicture();
        load(in.rows);
        FilterPasses passes(&m_context);
        ASSERT_TRUE(c.run(passes, m_run));
        EXPECT_LE(test::compareImages(preview(), c.model(in), c.tolerance, c.name), c.tolerance);
    }
}

// Every filter at its neutral setting leaves the pixels as they are.
TEST_F(FilterPassTest, NeutralSettingsLeavePixelsUnchanged)
{
    FilterAction::ColorElementsParams elements;
    elements.set_saturation(1);
    elements.set_contrast(1);
    FilterAction::SimpleParams zero;
    FilterAction::ColorBalanceParams balance;
    FilterAction::MotionBlurParams motion;
    motion.set_angle(30);
    FilterAction::PerspBlurParams persp;
    persp.set_centerx(0.5f);
    persp.set_centery(0.5f);
    FilterAction::NoiseBlurParams noise;
    noise.set_scale(4);
    noise.set_frequence(1);
    FilterAction::GrainParams grain;
    grain.set_colorful(true);
    FilterAction::GridParams grid;
    grid.set_griddist(4);
    FilterAction::FindEdgeParams edge;
    FilterAction::StrokeOutsideParams outside;
    FilterAction::GaussianBlurParams gauss; // one step of size 0: weight 1
    FilterAction::BloomParams bloom;
    bloom.set_lighten(1.0f);
    FilterAction::GlitchParams glitch;
    glitch.set_height(4);
    FilterAction::CurvesParams curves;
    for (int i = 0; i < 1024; ++i)
        curves.add_rgb(float(i / 4));
    FilterAction::GradientParams gradient;
    for (int i = 0; i < 1024; ++i)
        gradient.add_lookup(0.3f);
    const std::vector<std::pair<const char*, FilterCall>> cases = {
        {"colorElements", [&](FilterPasses& f, const FilterRun& r) { return f.colorElements(r, elements); }},
        {"grid", [&](FilterPasses& f, const FilterRun& r) { return f.grid(r, grid); }},
        {"grain", [&](FilterPasses& f, const FilterRun& r) { return f.grain(r, grain); }},
        {"mosaic", [&](FilterPasses& f, const FilterRun& r) { return f.mosaic(r, 1); }},
        {"sharpen", [&](FilterPasses& f, const FilterRun& r) { return f.sharpen(r, 0); }},
        {"dispersion", [&](FilterPasses& f, const FilterRun& r) { return f.dispersion(r, 0, 0.5f, 0.5f, 16, 16); }},
        {"oil", [&](FilterPasses& f, const FilterRun& r) { return f.oil(r, zero, kSide, kSide); }},
        {"emboss", [&](FilterPasses& f, const FilterRun& r) { return f.emboss(r, zero, kSide, kSide); }},
        {"colorBalance", [&](FilterPasses& f, const FilterRun& r) { return f.colorBalance(r, balance); }},
        {"motionBlur", [&](FilterPasses& f, const FilterRun& r) { return f.motionBlur(r, motion); }},
        {"perspBlur", [&](FilterPasses& f, const FilterRun& r) { return f.perspBlur(r, persp); }},
        {"noise", [&](FilterPasses& f, const FilterRun& r) { return f.noise(r, noise); }},
        {"halftone", [&](FilterPasses& f, const FilterRun& r) { return f.halftone(r, 0, 0); }},
        {"findEdge", [&](FilterPasses& f, const FilterRun& r) { return f.findEdge(r, edge); }},
        {"strokeOutside",
         [&](FilterPasses& f, const FilterRun& r) { return f.strokeOutside(r, outside, kSide, kSide); }},
        {"gaussian", [&](FilterPasses& f, const FilterRun& r) { return f.gaussianBlur(r, gauss); }},
        {"bloom", [&](FilterPasses& f, const FilterRun& r) { return f.bloom(r, bloom); }},
        {"glitch", [&](FilterPasses& f, const FilterRun& r) { return f.glitch(r, glitch, kSide, kSide); }},
        {"curves", [&](FilterPasses& f, const FilterRun& r) { return f.curves(r, curves); }},
        {"gradientMap", [&](FilterPasses& f, const FilterRun& r) { return f.gradientMap(r, gradient); }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        const Pixels in = test::samplePicture();
        load(in.rows);
        FilterPasses passes(&m_context);
        ASSERT_TRUE(run(passes, m_run));
        EXPECT_LE(test::compareImages(preview(), in.rows, 1, name), 1);
    }
}

} // namespace
} // namespace orv
