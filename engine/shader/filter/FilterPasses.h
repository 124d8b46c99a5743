#pragma once

#include "OrvGeometry.h"

#include <LayerAction.pb.h>
#include <QOpenGLExtraFunctions>

#include <functional>
#include <vector>

class CorePaintContext;
class FilterShader;
class LookupFilterShader;
class GLTexture;

// Limits on record values that size a pass; drafts from elsewhere may hold
// anything, and an unbounded count would stall the GPU.
constexpr int kMaxBlurSteps = 32;
constexpr int kMaxBlurSize = 64;
constexpr int kMaxBloomSpread = 32;

// Pixels by which a gaussian blur of that many steps and taps spreads;
// 0 when either is 0 or less. Arguments are clamped to the limits above.
int gaussianBlurExtent(int steps, int size);

// The weights of one gaussian step: size + 1 entries of a normal density
// with standard deviation 2, topped up so that the kernel sums to 1.
std::vector<float> gaussianWeights(int size);

// The canvases of one filter run, given by their textures: the passes take
// textures rather than canvases so that they sit below the canvas code. A
// canvas that was never sized is a null texture.
struct FilterRun {
    GLTexture* source = nullptr;  // copy of the layer's pixels (or mask)
    GLTexture* scratch = nullptr; // render target of the filter draw
    GLTexture* layer = nullptr;   // unfiltered pixels: origin, bloom restore
    GLTexture* preview = nullptr; // receives the result over the rectangle

    bool useSelMask = false;
    GLTexture* selection = nullptr;
    int penMode = 0; // 0 whole layer; 1, 2, 3 brushed (2 eraser, 3 smear)
    bool useMaskA = false;
    GLTexture* maskA = nullptr;
    GLTexture* mask0 = nullptr;
    GLTexture* mask1 = nullptr;
    const OrvRect* dirty = nullptr; // none or empty: the whole canvas
    bool useBruOpa = false;
    float bruOpa = 1.0f;
    bool useShapeColor = false;
};

// One gaussian step: horizontal from main into temp, vertical back into
// main; the mixing inputs apply to the vertical pass only.
struct GaussianStep {
    GLTexture* origin = nullptr;
    GLTexture* main = nullptr;
    GLTexture* temp = nullptr;
    int step = 0;
    int size = 0;
    bool premul = false;
    bool present = false;
    GLTexture* target = nullptr;
    int margin = 0;
    bool overlay = false;
};

// A blurred brush's stroke: blurred in place with a second canvas, the
// last step presented into the compositing target.
struct StrokeBlur {
    GLTexture* stroke = nullptr;
    GLTexture* temp = nullptr;
    GLTexture* target = nullptr;
    const OrvRect* dirty = nullptr;
    int blurStep = 0;
    int blurSize = 0;
};

// The GPU passes of the image filters, one object per run on the caller's
// stack. A pass reads the source, draws into the scratch canvas and copies
// the result into the preview over the dirty rectangle; it never writes
// the layer. Every operation returns false, leaving the preview as it
// was, when it could not draw (no target, no texture, program not built).
// Render thread only, with the paint context's GL context current.
class FilterPasses : protected QOpenGLExtraFunctions {
public:
    explicit FilterPasses(CorePaintContext* context);

    const float* rectVertices(const OrvRect* rect);
    const float* rectTexcoords(const OrvRect* rect, float width, float height);
    bool present(GLTexture* target, GLTexture* result, const OrvRect* rect);

    bool colorElements(const FilterRun& run, const FilterAction::ColorElementsParams& p);
    bool grid(const FilterRun& run, const FilterAction::GridParams& p);
    bool grain(const FilterRun& run, const FilterAction::GrainParams& p);
    bool mosaic(const FilterRun& run, float cellSize);
    bool opposition(const FilterRun& run);
    bool sharpen(const FilterRun& run, float strength);
    bool brightToTrans(const FilterRun& run);
    bool dispersion(const FilterRun& run, float strength, float centerX, float centerY, float width, float height);
    bool oil(const FilterRun& run, const FilterAction::SimpleParams& p, float canvasW, float canvasH);
    bool emboss(const FilterRun& run, const FilterAction::SimpleParams& p, float canvasW, float canvasH);
    bool colorBalance(const FilterRun& run, const FilterAction::ColorBalanceParams& p);
    bool motionBlur(const FilterRun& run, const FilterAction::MotionBlurParams& p);
    bool perspBlur(const FilterRun& run, const FilterAction::PerspBlurParams& p);
    bool noise(const FilterRun& run, const FilterAction::NoiseBlurParams& p);
    bool halftone(const FilterRun& run, float dotSize, int type);
    bool findEdge(const FilterRun& run, const FilterAction::FindEdgeParams& p);
    bool strokeOutside(const FilterRun& run, const FilterAction::StrokeOutsideParams& p, float canvasW,
                       float canvasH);

    // Multi-pass and table-driven filters (FilterPassesMulti.cpp).
    bool gaussianPass(const FilterRun& run, const GaussianStep& step);
    bool gaussianBlur(const FilterRun& run, const FilterAction::GaussianBlurParams& p);
    bool blurStroke(const StrokeBlur& blur);
    bool bloom(const FilterRun& run, const FilterAction::BloomParams& p);
    bool curves(const FilterRun& run, const FilterAction::CurvesParams& p);
    bool gradientMap(const FilterRun& run, const FilterAction::GradientParams& p);
    bool glitch(const FilterRun& run, const FilterAction::GlitchParams& p, float canvasW, float canvasH);

    // The emboss kernel of strength s, row-major.
    static void embossKernel(float s, float* out9);

private:
    static bool hasPixels(const GLTexture* t);
    // Binds the target to draw the area (canvas pixels) into, noting only
    // the area when it is given and the target is the canvas's size.
    bool bindToDraw(GLTexture* target, const OrvRect* area);
    enum class Geometry { DirtyRect, PositionsOnly, WholeCanvas };
    struct SinglePass {
        FilterShader* shader = nullptr;
        std::function<void()> setOwn;
        Geometry geometry = Geometry::DirtyRect;
    };

    bool runSinglePass(const FilterRun& run, const SinglePass& pass);
    // Steps 1-6 of a pass into target: bind, no blending, program,
    // matrix, positions and texcoords against the source's size.
    bool beginPass(GLTexture* target, FilterShader* shader, const OrvRect* rect, const GLTexture* source,
                   Geometry geometry);
    void setCommonInputs(FilterShader* shader, const FilterRun& run);
    bool drawAndRelease(FilterShader* shader);
    bool canRun(const FilterRun& run) const;
    struct BlurSteps {
        GLTexture* origin = nullptr;
        GLTexture* main = nullptr;
        GLTexture* temp = nullptr;
        int steps = 0;
        int size = 0;
        int stepFactor = 2;
        bool overlay = false;
        bool present = true;
        int margin = 0;
    };
    bool gaussianSteps(const FilterRun& run, const BlurSteps& blur);
    bool addGlow(const FilterRun& run);
    bool lookupPass(const FilterRun& run, LookupFilterShader* shader, const void* table,
                    const std::function<void()>& setOwn);

    CorePaintContext* m_context;
    float m_vertices[18] = {};
    float m_texcoords[12] = {};
};
