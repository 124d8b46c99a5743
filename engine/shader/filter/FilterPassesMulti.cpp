#include "FilterPasses.h"

#include "CorePaintContext.h"
#include "GLTexture.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

GLuint nameOf(const GLTexture* t) { return t ? t->name() : 0; }

// The dirty rectangle grown by the margin and clipped to the texture; none
// (the whole canvas) when there is no usable rectangle.
bool grownRect(const OrvRect* dirty, int margin, const GLTexture* t, OrvRect& out)
{
    if (!dirty || dirty->isEmpty())
        return false;
    out = OrvRect(dirty->left - float(margin), dirty->top - float(margin), dirty->right + float(margin),
                  dirty->bottom + float(margin));
    if (!out.intersect(0, 0, float(t->width()), float(t->height())))
        out = OrvRect();
    return true;
}

} // namespace

int gaussianBlurExtent(int steps, int size)
{
    if (steps <= 0 || size <= 0)
        return 0;
    return std::min(steps, kMaxBlurSteps) * (std::min(size, kMaxBlurSize) + 1) * 5;
}

std::vector<float> gaussianWeights(int size)
{
    const int s = std::clamp(size, 0, kMaxBlurSize);
    std::vector<float> w(size_t(s) + 1);
    for (int i = 0; i <= s; ++i)
        w[size_t(i)] = float(std::exp(-double(i) * i / 8.0) * 0.19947114020071635);
    double sum = w[0];
    for (int i = 1; i <= s; ++i)
        sum += 2.0 * w[size_t(i)];
    if (sum < 1.0) {
        const float add = float((1.0 - sum) / (2.0 * (s + 1) - 1.0));
        for (float& v : w)
            v += add;
    }
    return w;
}

bool FilterPasses::gaussianPass(const FilterRun& run, const GaussianStep& g)
{
    if (!m_context->viewTransform || !hasPixels(g.main) || !hasPixels(g.temp))
        return false;
    GaussianShader* s = ShaderManager::getInstance()->getGaussianShader();
    const std::vector<float> weights = gaussianWeights(g.size);
    const int size = int(weights.size()) - 1;
    OrvRect area;
    const OrvRect* r = grownRect(run.dirty, g.margin, g.main, area) ? &area : nullptr;
    // A dirty rectangle wholly off the canvas leaves nothing to blur.
    if (r && r->isEmpty())
        return true;
    const float w = float(g.main->width());
    const float h = float(g.main->height());
    const auto setPass = [&](bool horizontal, GLTexture* from) {
        s->setUniformMatrix4(s->mvpLocation(), m_context->viewTransform->getCanvasMvp());
        s->bindPositions(rectVertices(r), 18);
        s->setInTexcoord(rectTexcoords(r, w, h), 12);
        s->setIsHori(horizontal);
        s->setBlurStep(float(g.step));
        s->setSource(from->name());
        s->setBlurSize(size);
        s->setCalw(weights.data(), int(weights.size()));
        s->setOverlay(g.overlay);
    };

    if (!bindToDraw(g.temp, r))
        return false;
    glDisable(GL_BLEND);
    if (!s->bind())
        return false;
    setPass(true, g.main);
    s->setPremul(false);
    s->setUseSelMask(false);
    s->setPenMode(0);
    if (!drawAndRelease(s) || !bindToDraw(g.main, r) || !s->bind())
        return false;
    setPass(false, g.temp);
    s->setPremul(g.premul);
    setCommonInputs(s, run);
    if (run.useSelMask || run.penMode > 0)
        s->setOriginTex(nameOf(g.origin));
    if (!drawAndRelease(s))
        return false;
    return !g.present || present(g.target, g.main, run.dirty);
}

// Steps 0..steps; the mixing inputs and the present go with the last one.
bool FilterPasses::gaussianSteps(const FilterRun& run, const BlurSteps& blur)
{
    FilterRun plain = run;
    plain.useSelMask = false;
    plain.penMode = 0;
    for (int i = 0; i <= blur.steps; ++i) {
        const bool last = i == blur.steps;
        GaussianStep g;
        g.origin = blur.origin;
        g.main = blur.main;
        g.temp = blur.temp;
        g.step = blur.stepFactor * i;
        g.size = blur.size;
        g.premul = last;
        g.present = last && blur.present;
        g.target = run.preview;
        g.margin = blur.margin;
        g.overlay = blur.overlay;
        if (!gaussianPass(last ? run : plain, g))
            return false;
    }
    return true;
}

bool FilterPasses::gaussianBlur(const FilterRun& run, const FilterAction::GaussianBlurParams& p)
{
    const int steps = std::min(p.blurstep(), kMaxBlurSteps);
    if (steps < 0 || !canRun(run))
        return false;
    const int size = std::clamp(p.blursize(), 0, kMaxBlurSize);
    return gaussianSteps(run, {run.layer, run.source, run.scratch, steps, size, 2, false, true,
                               gaussianBlurExtent(steps, size)});
}

bool FilterPasses::blurStroke(const StrokeBlur& blur)
{
    const int steps = std::min(blur.blurStep, kMaxBlurSteps);
    if (steps < 0 || !hasPixels(blur.target))
        return false;
    const int size = std::clamp(blur.blurSize, 0, kMaxBlurSize);
    FilterRun run;
    run.preview = blur.target;
    run.dirty = blur.dirty;
    return gaussianSteps(run, {blur.stroke, blur.stroke, blur.temp, steps, size, 2, false, true,
                               gaussianBlurExtent(steps, size)});
}

bool FilterPasses::bloom(const FilterRun& run, const FilterAction::BloomParams& p)
{
    const int spread = std::min(p.spreadten(), kMaxBloomSpread);
    if (!canRun(run) || !hasPixels(run.layer))
        return false;
    const int margin = gaussianBlurExtent(spread, 1);
    LuminanceShader* lum = ShaderManager::getInstance()->getLuminanceShader();
    OrvRect area;
    const OrvRect* r = grownRect(run.dirty, margin, run.source, area) ? &area : nullptr;
    if (!beginPass(run.scratch, lum, r, run.source, Geometry::DirtyRect))
        return false;
    lum->setSource(run.source->name());
    lum->setThresh(p.lighten());
    lum->setUseSelMask(false);
    lum->setPenMode(0);
    if (!drawAndRelease(lum))
        return false;

    FilterRun glow = run;
    glow.useSelMask = false;
    // The source serves as the blur's second canvas and is restored below.
    // The glow stays in the scratch canvas rather than the preview, so a
    // later failure leaves the preview as it was.
    const bool blurred =
        spread >= 0 && gaussianSteps(glow, {run.layer, run.scratch, run.source, spread, 1, 1, true, false, margin});
    ViewTransform* view = m_context->viewTransform;
    view->setImageFit(float(run.source->width()), float(run.source->height()), true);
    const OrvRect whole(0, 0, float(run.scratch->width()), float(run.scratch->height()));
    if (!present(run.source, run.layer, run.dirty && !run.dirty->isEmpty() ? run.dirty : &whole) || !blurred)
        return false;
    return addGlow(run) && present(run.preview, run.source, run.dirty);
}

bool FilterPasses::addGlow(const FilterRun& run)
{
    if (!bindToDraw(run.source, run.dirty))
        return false;
    ShaderManager::BlitSwitches switches;
    switches.selectionMask = run.useSelMask;
    BlitShader* blit = ShaderManager::getInstance()->getBlitShader(switches);
    if (!blit->bindWithDefaults())
        return false;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    blit->setUniformMatrix4(blit->mvpLocation(), m_context->viewTransform->getCanvasMvp());
    blit->setSrcImage(run.scratch->name());
    blit->setSrcImgSize(float(run.scratch->width()), float(run.scratch->height()));
    blit->setOpacity(1.0f);
    blit->setBlitType(0);
    blit->bindPositions(rectVertices(run.dirty), 18);
    blit->setInTexcoord(rectTexcoords(run.dirty, float(run.source->width()), float(run.source->height())), 12);
    blit->setUseBotColor(false);
    blit->setOneZero(0);
    if (run.useSelMask)
        blit->setSelMask(nameOf(run.selection));
    const bool drawn = blit->canDraw();
    if (drawn)
        glDrawArrays(GL_TRIANGLES, 0, 6);
    blit->release();
    glDisable(GL_BLEND);
    return drawn;
}

bool FilterPasses::lookupPass(const FilterRun& run, LookupFilterShader* s, const void* table,
                              const std::function<void()>& setOwn)
{
    if (!canRun(run) || !beginPass(run.scratch, s, run.dirty, run.source, Geometry::DirtyRect))
        return false;
    setCommonInputs(s, run);
    s->uploadLookup(table, LookupFilterShader::kSlots);
    if (setOwn)
        setOwn();
    s->setSource(run.source->name());
    if (!drawAndRelease(s))
        return false;
    return present(run.preview, run.scratch, run.dirty);
}

bool FilterPasses::curves(const FilterRun& run, const FilterAction::CurvesParams& p)
{
    int32_t table[LookupFilterShader::kSlots] = {};
    const int n = std::min(p.rgb_size(), LookupFilterShader::kSlots);
    for (int i = 0; i < n; ++i) {
        const float v = p.rgb(i);
        // Truncation toward zero of an out-of-range float is undefined.
        table[i] = std::isfinite(v) ? int32_t(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
    }
    return lookupPass(run, ShaderManager::getInstance()->getCurveShader(), table, {});
}

bool FilterPasses::gradientMap(const FilterRun& run, const FilterAction::GradientParams& p)
{
    float table[LookupFilterShader::kSlots] = {};
    const int n = std::min(p.lookup_size(), LookupFilterShader::kSlots);
    // An empty lookup has no storage: memcpy from null is undefined even for 0 bytes.
    if (n > 0)
        std::memcpy(table, p.lookup().data(), size_t(n) * sizeof(float));
    GradientShader* s = ShaderManager::getInstance()->getGradientShader();
    return lookupPass(run, s, table, [&] { s->setStrength(p.strength()); });
}

bool FilterPasses::glitch(const FilterRun& run, const FilterAction::GlitchParams& p, float canvasW, float canvasH)
{
    if (!canRun(run) || canvasW <= 0 || !run.scratch->bindFbo())
        return false;
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    GlitchShader* s = ShaderManager::getInstance()->getGlitchShader();
    const int rows = std::isfinite(canvasH) ? int(std::min(canvasH, 65536.0f)) : 0;
    const int band = std::isfinite(p.height()) ? int(std::clamp(p.height(), 0.0f, float(std::max(rows, 1)))) : 0;
    s->updateTable(rows, band, p.strength(), run.source->height());
    if (!beginPass(run.scratch, s, run.dirty, run.source, Geometry::DirtyRect))
        return false;
    s->setSource(run.source->name());
    s->setOffset(p.offset());
    s->bindTable();
    s->setTexsize(1.0f / canvasW, 1.0f / std::max(canvasH, 1.0f));
    setCommonInputs(s, run);
    if (!drawAndRelease(s))
        return false;
    return present(run.preview, run.scratch, run.dirty);
}
