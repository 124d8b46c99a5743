#include "FilterShaders.h"

namespace {

FilterShader::Layout filterLayout(const char* file, std::initializer_list<const char*> own,
                            const char* source = "srcTex", FilterUnits units = {})
{
    FilterShader::Layout l;
    l.fragmentFile = file;
    l.sourceName = source;
    l.units = units;
    size_t i = 0;
    for (const char* name : own)
        l.ownNames[i++] = name;
    return l;
}

} // namespace

SourceOnlyFilterShader::SourceOnlyFilterShader(const char* file) : FilterShader(filterLayout(file, {})) { build(); }

ColorBalanceShader::ColorBalanceShader()
    : FilterShader(filterLayout("colorbalance.fsh", {"shadowsShift", "midtonesShift", "highlightsShift",
                                               "preserveLuminosity"}))
{
    build();
}

ColorElementsShader::ColorElementsShader()
    : FilterShader(filterLayout("colorelements.fsh", {"brightness", "contrast", "saturation", "hue", "ver"}))
{
    build();
}

DispersionShader::DispersionShader() : FilterShader(filterLayout("dispersion.fsh", {"stren", "centerPos", "_size"}))
{
    build();
}

EmbossShader::EmbossShader() : FilterShader(filterLayout("emboss.fsh", {"ufilt", "texsize"})) { build(); }

GrainShader::GrainShader() : FilterShader(filterLayout("grain.fsh", {"stren", "ver", "colorful"})) { build(); }

GridShader::GridShader()
    : FilterShader(filterLayout("grid.fsh", {"texSize", "getLine", "edgeW", "gridDist", "colorGrid"}))
{
    build();
}

HalftoneColorShader::HalftoneColorShader()
    : FilterShader(filterLayout("halftone.fsh", {"dotSize", "texWidth", "texHeight", "type"}))
{
    build();
}

LuminanceShader::LuminanceShader() : FilterShader(filterLayout("luminance.fsh", {"thresh"})) { build(); }

MosaicShader::MosaicShader() : FilterShader(filterLayout("mosaic.fsh", {"recSize", "texWidth", "texHeight"})) { build(); }

MotionBlurShader::MotionBlurShader()
    : FilterShader(filterLayout("motionBlur.fsh", {"radian", "strength", "canvasSize"}, "tex"))
{
    build();
}

NoiseShader::NoiseShader()
    : FilterShader(filterLayout("noise.fsh", {"noiseType", "singleColor", "blendColor", "scale", "strength", "frequence",
                                        "turbulence"},
                          "tex"))
{
    build();
}

OilShader::OilShader() : FilterShader(filterLayout("oil.fsh", {"stren", "texsize"})) { build(); }

RadialBlurShader::RadialBlurShader() : FilterShader(filterLayout("radialBlur.fsh", {"blur", "canvasSize"}, "tex"))
{
    build();
}

SharpenShader::SharpenShader() : FilterShader(filterLayout("sharpen.fsh", {"sharpStren"})) { build(); }

FindEdgeShader::FindEdgeShader() : FilterShader(filterLayout("findEdge.fsh", {"size", "thickness"})) { build(); }

StrokeOutsideShader::StrokeOutsideShader()
    : FilterShader(filterLayout("testmiaobeiwai.fsh", {"texsize", "borderColor", "width", "antiWidth"}, "srcTex",
                          FilterUnits{2, 3, 4, 6}))
{
    build();
}

GaussianShader::GaussianShader()
    : FilterShader(filterLayout("gaussian.fsh",
                          {"isHori", "blurStep", "blurSize", "calw", "premul", "originTex", "overlay"}, "srcTex",
                          FilterUnits{3, 4, 5, 6}))
{
    build();
}
