#pragma once

#include "FilterShader.h"

// The single-pass filter programs, one per filter type. Uniform names,
// types and texture units are fixed; the GLSL lives in
// "shaders/filters/<file>".

// Shared by the two filters that have no parameters of their own.
class SourceOnlyFilterShader : public FilterShader {
protected:
    explicit SourceOnlyFilterShader(const char* file);
};

class BrightToTransShader : public SourceOnlyFilterShader {
public:
    BrightToTransShader() : SourceOnlyFilterShader("britotrans.fsh") {}
};

class OppositionShader : public SourceOnlyFilterShader {
public:
    OppositionShader() : SourceOnlyFilterShader("opposition.fsh") {}
};

class ColorBalanceShader : public FilterShader {
public:
    ColorBalanceShader();
    void setShadowsShift(float r, float g, float b) { setVec3(own(0), r, g, b); }
    void setMidtonesShift(float r, float g, float b) { setVec3(own(1), r, g, b); }
    void setHighlightsShift(float r, float g, float b) { setVec3(own(2), r, g, b); }
    void setPreserveLuminosity(bool on) { setInt(own(3), on ? 1 : 0); }
};

class ColorElementsShader : public FilterShader {
public:
    ColorElementsShader();
    void setBrightness(float v) { setFloat(own(0), v); }
    void setContrast(float v) { setFloat(own(1), v); }
    void setSaturation(float v) { setFloat(own(2), v); }
    void setHue(float v) { setFloat(own(3), v); }
    void setVer(int v) { setInt(own(4), v); }
};

class DispersionShader : public FilterShader {
public:
    DispersionShader();
    void setStren(float v) { setFloat(own(0), v); }
    void setCenterPos(float x, float y) { setVec2(own(1), x, y); }
    void setSize(float w, float h) { setVec2(own(2), w, h); }
};

class EmbossShader : public FilterShader {
public:
    EmbossShader();
    void setUfilt(const float* kernel9) { setFloatArray(own(0), kernel9, 9); }
    void setTexsize(float x, float y) { setVec2(own(1), x, y); }
};

class GrainShader : public FilterShader {
public:
    GrainShader();
    void setStren(float v) { setFloat(own(0), v); }
    void setVer(int v) { setInt(own(1), v); }
    void setColorful(bool on) { setInt(own(2), on ? 1 : 0); }
};

class GridShader : public FilterShader {
public:
    GridShader();
    void setTexSize(float w, float h) { setVec2(own(0), w, h); }
    void setGetLine(bool on) { setInt(own(1), on ? 1 : 0); }
    void setEdgeW(float v) { setFloat(own(2), v); }
    void setGridDist(float v) { setFloat(own(3), v); }
    void setColorGrid(bool on) { setInt(own(4), on ? 1 : 0); }
};

class HalftoneColorShader : public FilterShader {
public:
    HalftoneColorShader();
    void setDotSize(float v) { setFloat(own(0), v); }
    void setTexWidth(float v) { setFloat(own(1), v); }
    void setTexHeight(float v) { setFloat(own(2), v); }
    void setType(int v) { setInt(own(3), v); }
};

// The bloom's threshold pass; it binds no stroke mask.
class LuminanceShader : public FilterShader {
public:
    LuminanceShader();
    void setThresh(float v) { setFloat(own(0), v); }
};

class MosaicShader : public FilterShader {
public:
    MosaicShader();
    void setRecSize(float v) { setFloat(own(0), v); }
    void setTexWidth(float v) { setFloat(own(1), v); }
    void setTexHeight(float v) { setFloat(own(2), v); }
};

class MotionBlurShader : public FilterShader {
public:
    MotionBlurShader();
    // Degrees in; the program takes radians of 180 minus the angle.
    void setRadian(float degrees) { setFloat(own(0), float((180.0 - double(degrees)) * 0.017453292519943295)); }
    void setStrength(float v) { setFloat(own(1), v); }
    void setCanvasSize(float w, float h) { setVec2(own(2), w, h); }
};

class NoiseShader : public FilterShader {
public:
    NoiseShader();
    void setNoiseType(int v) { setInt(own(0), v); }
    void setSingleColor(bool on) { setInt(own(1), on ? 1 : 0); }
    void setBlendColor(bool on) { setInt(own(2), on ? 1 : 0); }
    void setScale(float v) { setFloat(own(3), v); }
    void setStrength(float v) { setFloat(own(4), v); }
    void setFrequence(float v) { setFloat(own(5), v); }
    void setTurbulence(float v) { setFloat(own(6), v); }
};

class OilShader : public FilterShader {
public:
    OilShader();
    void setStren(float v) { setFloat(own(0), v); }
    void setTexsize(float x, float y) { setVec2(own(1), x, y); }
};

class RadialBlurShader : public FilterShader {
public:
    RadialBlurShader();
    void setBlur(float cx, float cy, float radius, float strength) { setVec4(own(0), cx, cy, radius, strength); }
    void setCanvasSize(float w, float h) { setVec2(own(1), w, h); }
};

class SharpenShader : public FilterShader {
public:
    SharpenShader();
    void setSharpStren(float v) { setFloat(own(0), v); }
};

class FindEdgeShader : public FilterShader {
public:
    FindEdgeShader();
    void setSize(float w, float h) { setVec2(own(0), w, h); }
    void setThickness(float v) { setFloat(own(1), v); }
};

class StrokeOutsideShader : public FilterShader {
public:
    StrokeOutsideShader();
    void setTexsize(float x, float y) { setVec2(own(0), x, y); }
    void setBorderColor(float r, float g, float b, float a) { setVec4(own(1), r, g, b, a); }
    void setWidth(float v) { setFloat(own(2), v); }
    void setAntiWidth(float v) { setFloat(own(3), v); }
};

// One direction of the separable blur; the stroke masks sit on units 3 to
// 5 because the unfiltered image takes unit 2.
class GaussianShader : public FilterShader {
public:
    static constexpr int kMaxWeights = 65;

    GaussianShader();
    void setIsHori(bool on) { setInt(own(0), on ? 1 : 0); }
    void setBlurStep(float v) { setFloat(own(1), v); }
    void setBlurSize(int v) { setInt(own(2), v); }
    void setCalw(const float* weights, int count) { setFloatArray(own(3), weights, count); }
    void setPremul(bool on) { setInt(own(4), on ? 1 : 0); }
    void setOriginTex(GLuint texture) { setSampler(own(5), 2, texture); }
    void setOverlay(bool on) { setInt(own(6), on ? 1 : 0); }
};
