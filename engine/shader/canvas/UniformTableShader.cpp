#include "UniformTableShader.h"

UniformTableShader::Layout UniformTableShader::layout(const QString& vertex, const QString& fragment,
                                                      std::initializer_list<const char*> names)
{
    Layout l;
    l.vertex = vertex;
    l.fragment = fragment;
    Q_ASSERT(names.size() <= size_t(kMaxUniforms));
    size_t i = 0;
    for (const char* name : names)
        l.names[i++] = name;
    return l;
}

UniformTableShader::UniformTableShader(const Layout& layout) : m_layout(layout) { m_loc.fill(-1); }

void UniformTableShader::build() { initFromFiles(m_layout.vertex, m_layout.fragment, m_layout.shaderBlend); }

void UniformTableShader::locateUniforms()
{
    if (m_layout.texcoordName)
        m_texcoordLocation = attribLocation(m_layout.texcoordName);
    if (qstrcmp(m_layout.positionName, "inPosition") != 0)
        m_positionLocation = attribLocation(m_layout.positionName);
    for (size_t i = 0; i < m_layout.names.size(); ++i)
        m_loc[i] = m_layout.names[i] ? uniformLocation(m_layout.names[i]) : -1;
}

void UniformTableShader::release()
{
    disableAttrib(m_texcoordLocation);
    unbindTextureUnits(m_layout.textureUnits);
    Shader::release();
}

void UniformTableShader::bindPositions(const float* data, int floatCount)
{
    bindAttribute(m_positionLocation, 0, m_layout.positionComponents, data, floatCount, true);
}

void UniformTableShader::setFloatArray(int index, const float* values, int count)
{
    if (location(index) >= 0 && values && count > 0)
        glUniform1fv(location(index), count, values);
}

void UniformTableShader::setVec4Array(int index, const float* values, int count)
{
    if (location(index) >= 0 && values && count > 0)
        glUniform4fv(location(index), count, values);
}
