#pragma once

#include "FilterShaders.h"
#include "FilterTableShaders.h"

#include <memory>

// The registry's slots of the image filter programs, one per class.
struct FilterProgramSlots {
    std::unique_ptr<BrightToTransShader> brightToTrans;
    std::unique_ptr<ColorBalanceShader> colorBalance;
    std::unique_ptr<ColorElementsShader> colorElements;
    std::unique_ptr<CurveShader> curve;
    std::unique_ptr<DispersionShader> dispersion;
    std::unique_ptr<EmbossShader> emboss;
    std::unique_ptr<FindEdgeShader> findEdge;
    std::unique_ptr<GaussianShader> gaussian;
    std::unique_ptr<GlitchShader> glitch;
    std::unique_ptr<GradientShader> gradient;
    std::unique_ptr<GrainShader> grain;
    std::unique_ptr<GridShader> grid;
    std::unique_ptr<HalftoneColorShader> halftone;
    std::unique_ptr<LuminanceShader> luminance;
    std::unique_ptr<MosaicShader> mosaic;
    std::unique_ptr<MotionBlurShader> motionBlur;
    std::unique_ptr<NoiseShader> noise;
    std::unique_ptr<OilShader> oil;
    std::unique_ptr<OppositionShader> opposition;
    std::unique_ptr<RadialBlurShader> radialBlur;
    std::unique_ptr<SharpenShader> sharpen;
    std::unique_ptr<StrokeOutsideShader> strokeOutside;
};
