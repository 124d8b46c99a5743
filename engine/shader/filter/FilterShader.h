#pragma once

#include "UniformTableShader.h"

#include <array>

// Texture units of the stroke masks and how many units release clears.
struct FilterUnits {
    int mask0 = 2;
    int mask1 = 3;
    int maskA = 4;
    int releaseUnits = 5;
};

// Base of the image filter programs: "shaders/blit.vsh" with a fragment
// program of "shaders/filters/", the source sampler on unit 0, the
// selection on unit 1 and the pen-mode inputs every filter shares. A
// derived class names its own uniforms and calls build() from its
// constructor. Render thread only.
class FilterShader : public UniformTableShader {
public:
    static constexpr int kMaxOwnUniforms = 8;

    struct Layout {
        const char* fragmentFile = nullptr;
        const char* sourceName = "srcTex";
        FilterUnits units;
        std::array<const char*, kMaxOwnUniforms> ownNames = {};
    };

    explicit FilterShader(const Layout& layout);

    void setSource(GLuint texture) { setSampler(Source, 0, texture); }
    void setUseSelMask(bool on) { setBool(UseSelMask, on); }
    void setSelMask(GLuint texture) { setSampler(SelMask, 1, texture); }
    void setPenMode(int kind) { setInt(PenMode, kind); }
    void setUseMaskA(bool on) { setBool(UseMaskA, on); }
    void setPenModeMaskA(GLuint texture) { setSampler(MaskA, m_units.maskA, texture); }
    void setPenModeMask0(GLuint texture) { setSampler(Mask0, m_units.mask0, texture); }
    void setPenModeMask1(GLuint texture) { setSampler(Mask1, m_units.mask1, texture); }
    void setBruOpa(float v) { setFloat(BruOpa, v); }
    void setUseBruOpa(bool on) { setBool(UseBruOpa, on); }
    void setUseShapeColor(bool on) { setBool(UseShapeColor, on); }

protected:
    // Index of the class's own uniform i in the table.
    static constexpr int own(int i) { return CommonCount + i; }

private:
    enum Common { Source, SelMask, UseSelMask, PenMode, UseMaskA, MaskA, Mask0, Mask1, BruOpa, UseBruOpa,
                  UseShapeColor, CommonCount };
    static UniformTableShader::Layout tableLayout(const Layout& layout);

    FilterUnits m_units;
};
