// Each image filter over a whole 4096 x 4096 RGBA8 layer, presented into
// the preview. Needs a display (run under xvfb-run on machines without one).
#include "FilterPasses.h"
#include "GLTexture.h"
#include "ViewTransform.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int kSize = 4096;

using orv::bench::BenchPaintContext;

struct Canvas {
    BenchPaintContext context;
    ViewTransform view{&context};
    GLTexture source{&context};
    GLTexture scratch{&context};
    GLTexture layer{&context};
    GLTexture preview{&context};
    FilterRun run;

    Canvas()
    {
        view.init(kSize, kSize, kSize, kSize, 0, 0);
        context.viewTransform = &view;
        QImage picture(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
        for (int y = 0; y < kSize; ++y) {
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < kSize; ++x) {
                line[x * 4] = uchar(x >> 4);
                line[x * 4 + 1] = uchar(y >> 4);
                line[x * 4 + 2] = uchar((x ^ y) >> 5);
                line[x * 4 + 3] = 255;
            }
        }
        source.loadImage(picture, false);
        layer.loadImage(picture, false);
        scratch.create(kSize, kSize, RGBA8);
        preview.create(kSize, kSize, RGBA8);
        run.source = &source;
        run.scratch = &scratch;
        run.layer = &layer;
        run.preview = &preview;
    }
};

std::unique_ptr<Canvas> g_canvas;

using FilterCall = std::function<bool(FilterPasses&, const FilterRun&)>;

template <class Params>
Params make(const std::function<void(Params&)>& fill)
{
    Params p;
    fill(p);
    return p;
}

const std::vector<std::pair<const char*, FilterCall>>& filters()
{
    using FA = FilterAction;
    static const auto curves = make<FA::CurvesParams>([](auto& p) {
        for (int i = 0; i < 1024; ++i)
            p.add_rgb(float(255 - i / 4));
    });
    static const auto gradient = make<FA::GradientParams>([](auto& p) {
        for (int i = 0; i < 1024; ++i)
            p.add_lookup(float(i % 4) / 3.0f);
        p.set_strength(1);
    });
    static const std::vector<std::pair<const char*, FilterCall>> list = {
        {"ColorElements", [](FilterPasses& f, const FilterRun& r) {
             return f.colorElements(r, make<FA::ColorElementsParams>([](auto& p) { p.set_hue(40), p.set_contrast(0.2f); }));
         }},
        {"GaussianBlur_3x8", [](FilterPasses& f, const FilterRun& r) {
             return f.gaussianBlur(r, make<FA::GaussianBlurParams>([](auto& p) { p.set_blurstep(3), p.set_blursize(8); }));
         }},
        {"Grid", [](FilterPasses& f, const FilterRun& r) {
             return f.grid(r, make<FA::GridParams>([](auto& p) { p.set_getline(true), p.set_edgew(2), p.set_griddist(40); }));
         }},
        {"Grain", [](FilterPasses& f, const FilterRun& r) {
             return f.grain(r, make<FA::GrainParams>([](auto& p) { p.set_strength(0.3f), p.set_colorful(true); }));
         }},
        {"Bloom_4", [](FilterPasses& f, const FilterRun& r) {
             return f.bloom(r, make<FA::BloomParams>([](auto& p) { p.set_spreadten(4), p.set_lighten(0.5f); }));
         }},
        {"Mosaic", [](FilterPasses& f, const FilterRun& r) { return f.mosaic(r, 16); }},
        {"Opposition", [](FilterPasses& f, const FilterRun& r) { return f.opposition(r); }},
        {"Sharpen", [](FilterPasses& f, const FilterRun& r) { return f.sharpen(r, 0.5f); }},
        {"BrightToTrans", [](FilterPasses& f, const FilterRun& r) { return f.brightToTrans(r); }},
        {"Dispersion", [](FilterPasses& f, const FilterRun& r) { return f.dispersion(r, 0.5f, 0.5f, 0.5f, kSize, kSize); }},
        {"Oil_4", [](FilterPasses& f, const FilterRun& r) {
             return f.oil(r, make<FA::SimpleParams>([](auto& p) { p.set_strength(4); }), kSize, kSize);
         }},
        {"Emboss", [](FilterPasses& f, const FilterRun& r) {
             return f.emboss(r, make<FA::SimpleParams>([](auto& p) { p.set_strength(1); }), kSize, kSize);
         }},
        {"ColorBalance", [](FilterPasses& f, const FilterRun& r) {
             return f.colorBalance(r, make<FA::ColorBalanceParams>([](auto& p) { p.set_midtonesr(0.2f); }));
         }},
        {"Curves", [](FilterPasses& f, const FilterRun& r) { return f.curves(r, curves); }},
        {"GradientMap", [](FilterPasses& f, const FilterRun& r) { return f.gradientMap(r, gradient); }},
        {"MotionBlur_32", [](FilterPasses& f, const FilterRun& r) {
             return f.motionBlur(r, make<FA::MotionBlurParams>([](auto& p) { p.set_angle(30), p.set_dist(32); }));
         }},
        {"PerspBlur", [](FilterPasses& f, const FilterRun& r) {
             return f.perspBlur(r, make<FA::PerspBlurParams>([](auto& p) {
                 p.set_centerx(0.5f), p.set_centery(0.5f), p.set_radius(100), p.set_strength(0.5f);
             }));
         }},
        {"Noise", [](FilterPasses& f, const FilterRun& r) {
             return f.noise(r, make<FA::NoiseBlurParams>([](auto& p) {
                 p.set_noisetype(1), p.set_scale(8), p.set_strength(0.4f), p.set_frequence(1), p.set_turbulence(0.5f);
             }));
         }},
        {"Halftone", [](FilterPasses& f, const FilterRun& r) { return f.halftone(r, 12, 0); }},
        {"FindEdge", [](FilterPasses& f, const FilterRun& r) {
             return f.findEdge(r, make<FA::FindEdgeParams>([](auto& p) { p.set_width(2); }));
         }},
        {"Glitch", [](FilterPasses& f, const FilterRun& r) {
             return f.glitch(r, make<FA::GlitchParams>([](auto& p) { p.set_height(40), p.set_strength(60); }), kSize, kSize);
         }},
        {"StrokeOutside_4", [](FilterPasses& f, const FilterRun& r) {
             return f.strokeOutside(r, make<FA::StrokeOutsideParams>([](auto& p) {
                 p.set_width(4), p.set_antiwidth(1), p.set_color(int32_t(0xff000000u));
             }), kSize, kSize);
         }},
    };
    return list;
}

void BM_Filter(benchmark::State& state)
{
    const auto& [name, call] = filters()[size_t(state.range(0))];
    state.SetLabel(name);
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    for (auto _ : state) {
        FilterPasses passes(&g_canvas->context);
        if (!call(passes, g_canvas->run)) {
            state.SkipWithError("filter did not draw");
            return;
        }
        gl->glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_Filter)->DenseRange(0, 21)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_canvas = std::make_unique<Canvas>(); }, [] { g_canvas.reset(); });
}
