#include "FilterPasses.h"

#include "ColorWord.h"
#include "CorePaintContext.h"
#include "GLTexture.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool usable(const OrvRect* rect) { return rect && !rect->isEmpty(); }

float sourceW(const GLTexture* t) { return float(t->width()); }
float sourceH(const GLTexture* t) { return float(t->height()); }

} // namespace

bool FilterPasses::hasPixels(const GLTexture* t)
{
    return t && t->name() != 0 && t->width() > 0 && t->height() > 0;
}

FilterPasses::FilterPasses(CorePaintContext* context) : m_context(context)
{
    Q_ASSERT(context && context->isGLThread());
    initializeOpenGLFunctions();
}

const float* FilterPasses::rectVertices(const OrvRect* rect)
{
    if (usable(rect)) {
        ViewTransform::rectToVertices(rect->left, rect->top, rect->right, rect->bottom, m_vertices);
        return m_vertices;
    }
    return m_context->viewTransform->canvasVertices();
}

const float* FilterPasses::rectTexcoords(const OrvRect* rect, float width, float height)
{
    if (usable(rect)) {
        ViewTransform::rectToTexcoords(*rect, width, height, m_texcoords);
        return m_texcoords;
    }
    return m_context->viewTransform->canvasTexcoords();
}

bool FilterPasses::bindToDraw(GLTexture* target, const OrvRect* area)
{
    const ViewTransform* view = m_context->viewTransform;
    std::optional<OrvIntRect> limit;
    if (usable(area) && view && view->canvasWidth() == float(target->width())
        && view->canvasHeight() == float(target->height())) {
        const int h = target->height();
        limit = OrvIntRect(int(std::floor(area->left)) - 1, h - int(std::ceil(area->bottom)) - 1,
                           int(std::ceil(area->right)) + 1, h - int(std::floor(area->top)) + 1);
    }
    const GLTexture::DrawLimit scope(target, limit);
    return target->bindFbo();
}

bool FilterPasses::present(GLTexture* target, GLTexture* result, const OrvRect* rect)
{
    if (!hasPixels(target) || !hasPixels(result) || !bindToDraw(target, rect))
        return false;
    ViewTransform* view = m_context->viewTransform;
    view->setImageFit(sourceW(result), sourceH(result), true);
    BlitShader* blit = ShaderManager::getInstance()->getBlitShader({});
    if (!blit->bindWithDefaults())
        return false;
    // Replace, not blend: the rectangle takes the result as it is.
    glDisable(GL_BLEND);
    blit->setUniformMatrix4(blit->mvpLocation(), view->getCanvasMvp());
    blit->setSrcImage(result->name());
    blit->setSrcImgSize(sourceW(result), sourceH(result));
    blit->setOpacity(1.0f);
    blit->setBlitType(0);
    blit->bindPositions(rectVertices(rect), 18);
    blit->setInTexcoord(rectTexcoords(rect, sourceW(result), sourceH(result)), 12);
    const bool drawn = blit->canDraw();
    if (drawn)
        glDrawArrays(GL_TRIANGLES, 0, 6);
    blit->release();
    return drawn;
}

bool FilterPasses::canRun(const FilterRun& run) const
{
    return m_context->viewTransform && hasPixels(run.source) && hasPixels(run.scratch) && hasPixels(run.preview);
}

bool FilterPasses::beginPass(GLTexture* target, FilterShader* shader, const OrvRect* rect, const GLTexture* source,
                             Geometry geometry)
{
    const OrvRect* area = geometry == Geometry::WholeCanvas ? nullptr : rect;
    if (!hasPixels(target) || !bindToDraw(target, area))
        return false;
    glDisable(GL_BLEND);
    if (!shader->bind())
        return false;
    shader->setUniformMatrix4(shader->mvpLocation(), m_context->viewTransform->getCanvasMvp());
    shader->bindPositions(rectVertices(area), 18);
    if (geometry != Geometry::PositionsOnly)
        shader->setInTexcoord(rectTexcoords(area, sourceW(source), sourceH(source)), 12);
    return true;
}

void FilterPasses::setCommonInputs(FilterShader* shader, const FilterRun& run)
{
    shader->setUseSelMask(run.useSelMask);
    shader->setPenMode(run.penMode);
    if (run.useSelMask)
        shader->setSelMask(run.selection ? run.selection->name() : 0);
    // With kind 0 the pen-mode uniforms keep the values of the last
    // brushed draw; the program ignores them.
    if (run.penMode <= 0)
        return;
    shader->setUseMaskA(run.useMaskA);
    shader->setPenModeMaskA(run.maskA ? run.maskA->name() : 0);
    shader->setPenModeMask0(run.mask0 ? run.mask0->name() : 0);
    shader->setPenModeMask1(run.mask1 ? run.mask1->name() : 0);
    shader->setUseBruOpa(run.useBruOpa);
    shader->setBruOpa(run.bruOpa);
    shader->setUseShapeColor(run.useShapeColor);
}

bool FilterPasses::drawAndRelease(FilterShader* shader)
{
    const bool drawn = shader->canDraw();
    if (drawn)
        glDrawArrays(GL_TRIANGLES, 0, 6);
    shader->release();
    return drawn;
}

// A pass that could not draw presents nothing: the scratch canvas then
// holds a cleared or stale image, which an apply would write to the layer.
bool FilterPasses::runSinglePass(const FilterRun& run, const SinglePass& pass)
{
    if (!canRun(run) || !beginPass(run.scratch, pass.shader, run.dirty, run.source, pass.geometry))
        return false;
    pass.shader->setSource(run.source->name());
    if (pass.setOwn)
        pass.setOwn();
    setCommonInputs(pass.shader, run);
    if (!drawAndRelease(pass.shader))
        return false;
    return present(run.preview, run.scratch, run.dirty);
}

bool FilterPasses::colorElements(const FilterRun& run, const FilterAction::ColorElementsParams& p)
{
    ColorElementsShader* s = ShaderManager::getInstance()->getColorElementsShader();
    return runSinglePass(run, {s, [&] {
                                   s->setBrightness(p.brightness());
                                   s->setSaturation(p.saturation());
                                   s->setHue(p.hue());
                                   s->setVer(int(p.ver()));
                                   s->setContrast(p.contrast());
                               }});
}

bool FilterPasses::grid(const FilterRun& run, const FilterAction::GridParams& p)
{
    GridShader* s = ShaderManager::getInstance()->getGridShader();
    return runSinglePass(run, {s,
                               [&] {
                                   s->setTexSize(sourceW(run.source), sourceH(run.source));
                                   s->setGetLine(p.getline());
                                   s->setEdgeW(p.edgew());
                                   s->setGridDist(p.griddist());
                                   s->setColorGrid(p.colorgrid());
                               },
                               Geometry::PositionsOnly});
}

bool FilterPasses::grain(const FilterRun& run, const FilterAction::GrainParams& p)
{
    GrainShader* s = ShaderManager::getInstance()->getGrainShader();
    return runSinglePass(run, {s, [&] {
                                   s->setStren(p.strength());
                                   s->setVer(p.ver());
                                   s->setColorful(p.colorful());
                               }});
}

bool FilterPasses::mosaic(const FilterRun& run, float cellSize)
{
    MosaicShader* s = ShaderManager::getInstance()->getMosaicShader();
    return runSinglePass(run, {s, [&] {
                                   s->setRecSize(cellSize);
                                   s->setTexWidth(sourceW(run.source));
                                   s->setTexHeight(sourceH(run.source));
                               }});
}

bool FilterPasses::opposition(const FilterRun& run)
{
    return runSinglePass(run, {ShaderManager::getInstance()->getOppositionShader(), {}});
}

bool FilterPasses::sharpen(const FilterRun& run, float strength)
{
    SharpenShader* s = ShaderManager::getInstance()->getSharpenShader();
    return runSinglePass(run, {s, [&] { s->setSharpStren(strength); }});
}

bool FilterPasses::brightToTrans(const FilterRun& run)
{
    return runSinglePass(run, {ShaderManager::getInstance()->getBrightToTransShader(), {}});
}

bool FilterPasses::dispersion(const FilterRun& run, float strength, float centerX, float centerY, float width,
                              float height)
{
    DispersionShader* s = ShaderManager::getInstance()->getDispersionShader();
    return runSinglePass(run, {s, [&] {
                                   s->setStren(strength);
                                   s->setCenterPos(centerX, centerY);
                                   s->setSize(width, height);
                               }});
}

bool FilterPasses::oil(const FilterRun& run, const FilterAction::SimpleParams& p, float canvasW, float canvasH)
{
    if (canvasW <= 0 || canvasH <= 0)
        return false;
    OilShader* s = ShaderManager::getInstance()->getOilShader();
    return runSinglePass(run, {s, [&] {
                                   s->setStren(p.strength());
                                   s->setTexsize(1.0f / canvasW, 1.0f / canvasH);
                               }});
}

void FilterPasses::embossKernel(float s, float* out9)
{
    const float k[9] = {-2 * s, -s, 0, -s, 1, s, 0, s, 2 * s};
    std::copy(std::begin(k), std::end(k), out9);
}

bool FilterPasses::emboss(const FilterRun& run, const FilterAction::SimpleParams& p, float canvasW, float canvasH)
{
    if (canvasW <= 0 || canvasH <= 0)
        return false;
    EmbossShader* s = ShaderManager::getInstance()->getEmbossShader();
    float kernel[9];
    embossKernel(p.strength(), kernel);
    return runSinglePass(run, {s, [&] {
                                   s->setUfilt(kernel);
                                   s->setTexsize(1.0f / canvasW, 1.0f / canvasH);
                               }});
}

bool FilterPasses::colorBalance(const FilterRun& run, const FilterAction::ColorBalanceParams& p)
{
    ColorBalanceShader* s = ShaderManager::getInstance()->getColorBalanceShader();
    return runSinglePass(run, {s, [&] {
                                   s->setMidtonesShift(p.midtonesr(), p.midtonesg(), p.midtonesb());
                                   s->setHighlightsShift(p.highlightsr(), p.highlightsg(), p.highlightsb());
                                   s->setShadowsShift(p.shadowr(), p.shadowg(), p.shadowb());
                                   s->setPreserveLuminosity(p.preserveluminosity());
                               }});
}

bool FilterPasses::motionBlur(const FilterRun& run, const FilterAction::MotionBlurParams& p)
{
    MotionBlurShader* s = ShaderManager::getInstance()->getMotionBlurShader();
    const ViewTransform* view = m_context->viewTransform;
    return runSinglePass(run, {s, [&] {
                                   s->setRadian(p.angle());
                                   s->setStrength(p.dist());
                                   s->setCanvasSize(view->canvasWidth(), view->canvasHeight());
                               }});
}

bool FilterPasses::perspBlur(const FilterRun& run, const FilterAction::PerspBlurParams& p)
{
    RadialBlurShader* s = ShaderManager::getInstance()->getRadialBlurShader();
    const ViewTransform* view = m_context->viewTransform;
    return runSinglePass(run, {s, [&] {
                                   s->setBlur(p.centerx(), p.centery(), p.radius(), p.strength());
                                   s->setCanvasSize(view->canvasWidth(), view->canvasHeight());
                               }});
}

bool FilterPasses::noise(const FilterRun& run, const FilterAction::NoiseBlurParams& p)
{
    NoiseShader* s = ShaderManager::getInstance()->getNoiseShader();
    return runSinglePass(run, {s, [&] {
                                   s->setNoiseType(p.noisetype());
                                   s->setSingleColor(p.singlecolor());
                                   s->setBlendColor(p.blendcolor());
                                   s->setScale(p.scale());
                                   s->setStrength(p.strength());
                                   s->setFrequence(p.frequence());
                                   s->setTurbulence(p.turbulence());
                               }});
}

bool FilterPasses::halftone(const FilterRun& run, float dotSize, int type)
{
    HalftoneColorShader* s = ShaderManager::getInstance()->getHalftoneColorShader();
    return runSinglePass(run, {s,
                               [&] {
                                   s->setDotSize(dotSize);
                                   s->setTexWidth(sourceW(run.source));
                                   s->setTexHeight(sourceH(run.source));
                                   s->setType(type);
                               },
                               Geometry::WholeCanvas});
}

bool FilterPasses::findEdge(const FilterRun& run, const FilterAction::FindEdgeParams& p)
{
    FindEdgeShader* s = ShaderManager::getInstance()->getFindEdgeShader();
    return runSinglePass(run, {s, [&] {
                                   s->setSize(sourceW(run.source), sourceH(run.source));
                                   s->setThickness(p.width());
                               }});
}

bool FilterPasses::strokeOutside(const FilterRun& run, const FilterAction::StrokeOutsideParams& p, float canvasW,
                                 float canvasH)
{
    if (canvasW <= 0 || canvasH <= 0)
        return false;
    StrokeOutsideShader* s = ShaderManager::getInstance()->getStrokeOutsideShader();
    float color[4];
    argbToRgba(uint32_t(p.color()), 1.0f, color);
    return runSinglePass(run, {s, [&] {
                                   s->setBorderColor(color[0], color[1], color[2], color[3]);
                                   s->setWidth(p.width());
                                   s->setAntiWidth(p.antiwidth());
                                   s->setTexsize(1.0f / canvasW, 1.0f / canvasH);
                               }});
}
