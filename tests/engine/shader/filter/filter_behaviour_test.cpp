#include "FilterTableShaders.h"
#include "filter_fixture.h"

#include <cmath>

namespace orv {
namespace {

using test::FilterCall;
using test::kSide;
using test::Pixels;
using test::Rgba;

class FilterBehaviourTest : public test::FilterFixture {
protected:
    // The inverted picture, as opposition produces it.
    static Rgba inverted(const Pixels& in, int x, int y)
    {
        const Rgba c = in.straight(x, y);
        return {(1 - c[0]) * c[3], (1 - c[1]) * c[3], (1 - c[2]) * c[3], c[3]};
    }
    static bool near(const std::array<int, 4>& a, const Rgba& premul, int tolerance = 2)
    {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[i] - int(std::lround(premul[i] * 255))) > tolerance)
                return false;
        return true;
    }
    // GL row of a canvas row (canvas y runs down).
    static int glRow(int canvasY) { return kSide - 1 - canvasY; }
};

// A pass that cannot draw must not present: the scratch canvas would then
// be copied into the preview and written to the layer on apply.
TEST_F(FilterBehaviourTest, APassThatCannotDrawLeavesThePreviewAndReportsFailure)
{
    FilterAction::GaussianBlurParams gauss;
    gauss.set_blursize(2);
    FilterAction::BloomParams bloom;
    FilterAction::CurvesParams curves;
    FilterAction::GlitchParams glitch;
    glitch.set_strength(3);
    const std::vector<std::pair<const char*, FilterCall>> filters = {
        {"opposition", [](FilterPasses& f, const FilterRun& r) { return f.opposition(r); }},
        {"halftone", [](FilterPasses& f, const FilterRun& r) { return f.halftone(r, 4, 0); }},
        {"gaussian", [&](FilterPasses& f, const FilterRun& r) { return f.gaussianBlur(r, gauss); }},
        {"bloom", [&](FilterPasses& f, const FilterRun& r) { return f.bloom(r, bloom); }},
        {"curves", [&](FilterPasses& f, const FilterRun& r) { return f.curves(r, curves); }},
        {"glitch", [&](FilterPasses& f, const FilterRun& r) { return f.glitch(r, glitch, kSide, kSide); }},
    };
    GLTexture unsized(&m_context);
    const std::vector<std::pair<const char*, std::function<void(FilterRun&)>>> faults = {
        {"no scratch", [](FilterRun& r) { r.scratch = nullptr; }},
        {"unsized scratch", [&](FilterRun& r) { r.scratch = &unsized; }},
        {"unsized source", [&](FilterRun& r) { r.source = &unsized; }},
        {"no view transform", [&](FilterRun&) { m_context.viewTransform = nullptr; }},
    };
    for (const auto& [fault, breakRun] : faults)
        for (const auto& [name, run] : filters) {
            SCOPED_TRACE(std::string(fault) + " / " + name);
            load(test::samplePicture().rows);
            FilterRun broken = m_run;
            breakRun(broken);
            FilterPasses passes(&m_context);
            EXPECT_FALSE(run(passes, broken));
            m_context.viewTransform = m_view.get();
            EXPECT_EQ(test::compareImages(preview(), markerImage(), 0, QString::fromLatin1(name)), 0);
            EXPECT_EQ(test::compareImages(test::readTextureRows(*m_layer), test::samplePicture().rows, 0, "layer"), 0);
        }
}

TEST_F(FilterBehaviourTest, OnlyTheDirtyRectangleIsPresented)
{
    const Pixels in = test::samplePicture();
    const OrvRect rect(4, 3, 10, 8);
    for (bool halftone : {false, true}) {
        load(in.rows);
        FilterRun run = m_run;
        run.dirty = &rect;
        FilterPasses passes(&m_context);
        ASSERT_TRUE(halftone ? passes.halftone(run, 4, 0) : passes.opposition(run));
        const QImage out = preview();
        for (int cy = 0; cy < kSide; ++cy)
            for (int x = 0; x < kSide; ++x) {
                const bool inside = x >= 4 && x < 10 && cy >= 3 && cy < 8;
                const auto px = test::bytesAt(out, x, glRow(cy));
                if (!inside)
                    EXPECT_EQ(qRgba(px[0], px[1], px[2], px[3]), kMarker) << x << "," << cy;
                else if (!halftone)
                    EXPECT_TRUE(near(px, inverted(in, x, glRow(cy)))) << x << "," << cy;
            }
    }
}

TEST_F(FilterBehaviourTest, AnEmptyDirtyRectangleMeansTheWholeCanvas)
{
    const Pixels in = test::samplePicture();
    load(in.rows);
    const OrvRect flat(5, 5, 5, 9);
    FilterRun run = m_run;
    run.dirty = &flat;
    FilterPasses passes(&m_context);
    ASSERT_TRUE(passes.opposition(run));
    const QImage out = preview();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            EXPECT_TRUE(near(test::bytesAt(out, x, y), inverted(in, x, y))) << x << "," << y;
}

// The selection and the brushed area keep the unfiltered pixels outside.
TEST_F(FilterBehaviourTest, SelectionAndPenModeRestrictTheFilter)
{
    const Pixels in = test::samplePicture();
    // Selection masks keep what is left out in their alpha.
    const auto leftHalf = makeTexture(test::fromPremul([](int x, int) { return Rgba{0, 0, 0, x < 8 ? 0.0f : 1.0f}; }));
    const auto square = makeTexture(test::fromPremul([](int x, int y) {
        return Rgba{0, 0, 0, (x >= 2 && x < 6 && y >= 2 && y < 6) ? 1.0f : 0.0f};
    }));
    const auto empty = makeTexture(test::fromPremul([](int, int) { return Rgba{0, 0, 0, 0}; }));
    struct Case {
        const char* name;
        std::function<void(FilterRun&)> setup;
        std::function<float(int x, int y)> weight;
    };
    const std::vector<Case> cases = {
        {"selection", [&](FilterRun& r) { r.useSelMask = true, r.selection = leftHalf.get(); },
         [](int x, int) { return x < 8 ? 1.0f : 0.0f; }},
        {"pen mode",
         [&](FilterRun& r) { r.penMode = 1, r.mask0 = square.get(), r.mask1 = empty.get(), r.maskA = empty.get(); },
         [](int x, int y) { return (x >= 2 && x < 6 && y >= 2 && y < 6) ? 1.0f : 0.0f; }},
        {"pen mode with brush opacity",
         [&](FilterRun& r) {
             r.penMode = 2, r.mask0 = empty.get(), r.mask1 = empty.get(), r.maskA = square.get();
             r.useMaskA = true, r.useBruOpa = true, r.bruOpa = 0.5f;
         },
         [](int x, int y) { return (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0.5f : 0.0f; }},
        {"whole layer after a brushed run", [](FilterRun&) {}, [](int, int) { return 1.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(in.rows);
        FilterRun run = m_run;
        c.setup(run);
        FilterPasses passes(&m_context);
        ASSERT_TRUE(passes.opposition(run));
        const QImage out = preview();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float w = c.weight(x, y);
                const Rgba a = in.premul(x, y), b = inverted(in, x, y);
                const Rgba expected{a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w,
                                    a[3]};
                EXPECT_TRUE(near(test::bytesAt(out, x, y), expected)) << x << "," << y;
            }
    }
}

// The blur mixes with the unfiltered layer on its last vertical pass: the
// selection and the stroke masks sit on the gaussian program's own units.
TEST_F(FilterBehaviourTest, BlurKeepsTheLayerOutsideTheSelectionAndTheStroke)
{
    const Pixels in = test::samplePicture();
    const auto rightHalf = makeTexture(test::fromPremul([](int x, int) { return Rgba{1, 1, 1, x >= 8 ? 1.0f : 0.0f}; }));
    const auto empty = makeTexture(test::fromPremul([](int, int) { return Rgba{0, 0, 0, 0}; }));
    // The same half as a selection, which keeps what is left out in alpha.
    const auto rightSelected =
        makeTexture(test::fromPremul([](int x, int) { return Rgba{0, 0, 0, x >= 8 ? 0.0f : 1.0f}; }));
    FilterAction::GaussianBlurParams p;
    p.set_blurstep(1);
    p.set_blursize(3);
    const std::vector<std::pair<const char*, std::function<void(FilterRun&)>>> cases = {
        {"selection", [&](FilterRun& r) { r.useSelMask = true, r.selection = rightSelected.get(); }},
        {"stroke mask A", [&](FilterRun& r) {
             r.penMode = 1, r.useMaskA = true, r.maskA = rightHalf.get(), r.mask0 = empty.get(), r.mask1 = empty.get();
         }},
    };
    for (const auto& [name, setup] : cases) {
        SCOPED_TRACE(name);
        load(in.rows);
        FilterRun run = m_run;
        setup(run);
        FilterPasses passes(&m_context);
        ASSERT_TRUE(passes.gaussianBlur(run, p));
        const QImage out = preview();
        int blurred = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const auto px = test::bytesAt(out, x, y);
                if (x < 8)
                    EXPECT_TRUE(near(px, in.premul(x, y), 0)) << x << "," << y;
                else
                    blurred += !near(px, in.premul(x, y), 2);
            }
        EXPECT_GT(blurred, 20);
    }
}

TEST_F(FilterBehaviourTest, BlurOfADirtyRectangleOffTheCanvasDrawsNothing)
{
    load(test::samplePicture().rows);
    const OrvRect outside(200, 200, 240, 260);
    FilterRun run = m_run;
    run.dirty = &outside;
    FilterAction::GaussianBlurParams p;
    p.set_blursize(2);
    FilterPasses passes(&m_context);
    EXPECT_TRUE(passes.gaussianBlur(run, p));
    EXPECT_EQ(test::compareImages(preview(), markerImage(), 0, "offcanvas"), 0);
    EXPECT_EQ(test::compareImages(test::readTextureRows(*m_source), test::samplePicture().rows, 0, "offcanvas_src"), 0);
}

TEST_F(FilterBehaviourTest, HueRotationByAThirdTurnsRedIntoGreen)
{
    load(test::fromStraight([](int, int) { return Rgba{1, 0, 0, 1}; }));
    FilterAction::ColorElementsParams p;
    p.set_hue(float(2 * M_PI / 3));
    p.set_saturation(1);
    p.set_contrast(1);
    FilterPasses passes(&m_context);
    ASSERT_TRUE(passes.colorElements(m_run, p));
    EXPECT_TRUE(near(test::bytesAt(preview(), 3, 3), Rgba{0, 1, 0, 1}));
}

// Rows move by the table's offsets; a canvas twice the source's height
// resamples the table to the source rows.
TEST_F(FilterBehaviourTest, GlitchShiftsRowsByTheTable)
{
    const Pixels in{test::fromStraight([](int x, int y) { return Rgba{x / 15.0f, y / 15.0f, 0.5f, 1}; })};
    for (int canvasRows : {kSide, 2 * kSide}) {
        SCOPED_TRACE(canvasRows);
        load(in.rows);
        FilterAction::GlitchParams p;
        p.set_height(3);
        p.set_strength(4);
        FilterPasses passes(&m_context);
        ASSERT_TRUE(passes.glitch(m_run, p, kSide, float(canvasRows)));
        QByteArray table = buildGlitchTable(canvasRows, 3, 4);
        if (canvasRows != kSide)
            table = resampleGlitchTable(table, kSide);
        const QImage out = preview();
        int moved = 0;
        for (int y = 0; y < kSide; ++y) {
            const auto* t = reinterpret_cast<const uint8_t*>(table.constData()) + y * 4;
            const int shift = (t[0] << 8 | t[1]) - 32767;
            moved += shift != 0;
            for (int x = 0; x < kSide; ++x)
                EXPECT_TRUE(near(test::bytesAt(out, x, y), in.premul(x - shift, y))) << x << "," << y;
        }
        EXPECT_GT(moved, 0);
    }
}

// The glow is added to the copy of the layer; the layer itself is never
// written.
TEST_F(FilterBehaviourTest, BloomAddsGlowAndLeavesTheLayer)
{
    const Pixels in = test::samplePicture();
    load(in.rows);
    FilterAction::BloomParams p;
    p.set_spreadten(1);
    p.set_lighten(0.5f);
    FilterPasses passes(&m_context);
    ASSERT_TRUE(passes.bloom(m_run, p));
    const QImage out = preview();
    int brighter = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto o = test::bytesAt(out, x, y), i = test::bytesAt(in.rows, x, y);
            for (size_t k = 0; k < 4; ++k)
                EXPECT_GE(o[k] + 1, i[k]);
            brighter += o[0] > i[0] + 2;
        }
    EXPECT_GT(brighter, 10);
    EXPECT_EQ(test::compareImages(test::readTextureRows(*m_layer), in.rows, 0, "bloom_layer"), 0);
    EXPECT_EQ(test::compareImages(test::readTextureRows(*m_source), out, 0, "bloom_source"), 0);
}

// Record values size the blur; a hostile count is bounded, a negative one
// runs nothing.
TEST_F(FilterBehaviourTest, BlurCountsFromRecordsAreBounded)
{
    load(test::samplePicture().rows);
    FilterAction::GaussianBlurParams p;
    p.set_blurstep(2000000000);
    p.set_blursize(2000000000);
    FilterPasses passes(&m_context);
    EXPECT_TRUE(passes.gaussianBlur(m_run, p));
    load(test::samplePicture().rows);
    p.set_blurstep(-1);
    EXPECT_FALSE(passes.gaussianBlur(m_run, p));
    EXPECT_EQ(test::compareImages(preview(), markerImage(), 0, "negative_steps"), 0);
    FilterAction::BloomParams bloom;
    bloom.set_spreadten(2000000000);
    load(test::samplePicture().rows);
    EXPECT_TRUE(passes.bloom(m_run, bloom));
}

// A blurred brush with one weight presents its stroke unchanged.
TEST_F(FilterBehaviourTest, StrokeBlurPresentsIntoTheTarget)
{
    const Pixels in = test::samplePicture();
    load(in.rows);
    StrokeBlur blur;
    blur.stroke = m_source.get();
    blur.temp = m_scratch.get();
    blur.target = m_preview.get();
    FilterPasses passes(&m_context);
    ASSERT_TRUE(passes.blurStroke(blur));
    EXPECT_LE(test::compareImages(preview(), in.rows, 1, "stroke_blur"), 1);
}

} // namespace
} // namespace orv
