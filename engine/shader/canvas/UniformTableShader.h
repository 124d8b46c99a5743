#pragma once

#include "Shader.h"

#include <QString>
#include <array>
#include <initializer_list>

// A program whose uniforms are looked up from a table of names and set by
// their index in it, so that a program class is its table plus named
// setters. It can carry a texture-coordinate attribute (buffer slot 1),
// takes positions of 2, 3 or 4 floats a vertex under the attribute name of
// its vertex program, and unbinds its texture units on release. Render
// thread only.
class UniformTableShader : public Shader {
public:
    static constexpr int kMaxUniforms = 24;

    struct Layout {
        QString vertex;
        QString fragment;
        bool shaderBlend = false;
        const char* texcoordName = nullptr; // e.g. "inTexcoord" (buffer slot 1)
        const char* positionName = "inPosition";
        int positionComponents = 3;
        int textureUnits = 0;    // units 0..n-1 unbound on release
        std::array<const char*, kMaxUniforms> names = {};
    };

    static Layout layout(const QString& vertex, const QString& fragment, std::initializer_list<const char*> names);

    explicit UniformTableShader(const Layout& layout);

    void setInTexcoord(const float* data, int floatCount)
    {
        bindAttribute(m_texcoordLocation, 1, 2, data, floatCount, false);
    }
    void locateUniforms() override;
    void release() override;
    void bindPositions(const float* data, int floatCount) override;
    int location(int index) const { return m_loc[size_t(index)]; }

protected:
    // Reads the sources and links; derived constructors call it last so
    // that their own overrides take part.
    void build();
    void setFloat(int index, float v) { setUniform1f(location(index), v); }
    void setInt(int index, int v) { setUniform1i(location(index), v); }
    void setBool(int index, bool on) { setUniform1i(location(index), on ? 1 : 0); }
    void setVec2(int index, float x, float y) { setUniform2f(location(index), x, y); }
    void setIVec2(int index, int x, int y) { setUniform2i(location(index), x, y); }
    void setVec3(int index, float x, float y, float z) { setUniform3f(location(index), x, y, z); }
    void setVec4(int index, float x, float y, float z, float w) { setUniform4f(location(index), x, y, z, w); }
    void setVec4(int index, const float* v) { setUniform4f(location(index), v[0], v[1], v[2], v[3]); }
    void setFloatArray(int index, const float* values, int count);
    void setVec4Array(int index, const float* values, int count);
    void setMat4(int index, const QMatrix4x4& m) { setUniformMatrix4(location(index), m); }
    void setSampler(int index, int unit, GLuint texture) { bindSampler(location(index), unit, texture); }

private:
    Layout m_layout;
    int m_texcoordLocation = -1;
    std::array<int, kMaxUniforms> m_loc;
};
