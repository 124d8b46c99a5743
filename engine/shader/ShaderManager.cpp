#include "ShaderManager.h"

BlitShader* ShaderManager::getBlitShader(const BlitSwitches& s)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    m_blitRequest.colorSpaceTransform = s.colorSpaceTransform;
    m_blitRequest.antiAliasing = s.antiAliasing;
    m_blitRequest.highQuality = s.highQuality;
    m_blitRequest.selectionMask = s.selectionMask;
    m_blitRequest.renderRadius = s.renderRadius;
    m_blitRequest.greyColor = s.greyColor;
    m_blitRequest.sampleType = s.sampleType;
    m_blitRequest.nearest = s.nearest;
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

BlendV2Layer* ShaderManager::getBlendV2Layer(int mode, bool passThrough)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    m_blendLayerRequest.mode = mode;
    m_blendLayerRequest.passThrough = passThrough;
    const BlendLayerVariant variant = blendLayerVariant(mode, passThrough);
    auto& slot = m_blendLayer[variant.key];
    if (!slot) {
        m_blendLayerRequest.fragmentDefines = variant.fragmentDefines;
        m_blendLayerRequest.vertexDefines.clear();
        slot = std::make_unique<BlendV2Layer>(m_blendLayerRequest);
    }
    return slot.get();
}

