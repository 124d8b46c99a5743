#pragma once

#include "Shader.h"

// Icons of on-canvas control points; each vertex names one of five icon
// textures and the point it belongs to, so the pressed point shows so.
class ControllerShader : public Shader {
public:
    ControllerShader();

    void setInTexcoord(const float* data, int floatCount);
    void setATexType(const float* data, int floatCount);
    void setAPtIndex(const float* data, int floatCount);
    void setPressIndex(int index) { setUniform1i(m_loc[PressIndex], index); }
    void setIconAlp(float alpha) { setUniform1f(m_loc[IconAlp], alpha); }
    void setScaTex(GLuint texture) { bindSampler(m_loc[ScaTex], 0, texture); }
    void setVscaTex(GLuint texture) { bindSampler(m_loc[VscaTex], 1, texture); }
    void setHscaTex(GLuint texture) { bindSampler(m_loc[HscaTex], 2, texture); }
    void setRotTex(GLuint texture) { bindSampler(m_loc[RotTex], 3, texture); }
    void setCommonTex(GLuint texture) { bindSampler(m_loc[CommonTex], 4, texture); }

    void locateUniforms() override;
    void release() override;

private:
    enum Uniform { PressIndex, IconAlp, ScaTex, VscaTex, HscaTex, RotTex, CommonTex, UniformCount };
    int m_texcoordLocation = -1;
    int m_texTypeLocation = -1;
    int m_ptIndexLocation = -1;
    int m_loc[UniformCount] = {};
};

