#include "ShaderManager.h"

BlitShader* ShaderManager::getBlitShader(const BlitSwitches& s)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    static_cast<BlitSwitches&>(m_blitRequest) = s;
    const ShaderVariant variant = blitVariant(m_blitRequest);
    auto& slot = m_blit[variant.key];
    if (!slot) {
        m_blitRequest.fragmentDefines = variant.fragmentDefines;
        m_blitRequest.vertexDefines = variant.vertexDefines;
        slot = std::make_unique<BlitShader>(m_blitRequest);
    }
    return slot.get();
}

BlendShader* ShaderManager::getBlendShader(int mode)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    auto& slot = m_blend[mode];
    if (!slot)
        slot = std::make_unique<BlendShader>(mode);
    return slot.get();
}

BlendV2Layer* ShaderManager::getBlendV2Layer(int mode, bool passThrough, bool plain)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    m_blendLayerRequest.mode = mode;
    m_blendLayerRequest.passThrough = passThrough;
    m_blendLayerRequest.plain = plain;
    const BlendLayerVariant variant = blendLayerVariant(mode, passThrough, plain);
    auto& slot = m_blendLayer[variant.key];
    if (!slot) {
        m_blendLayerRequest.fragmentDefines = variant.fragmentDefines;
        m_blendLayerRequest.vertexDefines.clear();
        slot = std::make_unique<BlendV2Layer>(m_blendLayerRequest);
    }
    return slot.get();
}

