#pragma once

#include "BlendShaders.h"
#include "BlitShader.h"
#include "ControllerShader.h"
#include "SelectionShaders.h"
#include "Single.h"
#include "UtilityShaders.h"

#include <QOpenGLContext>
#include <map>
#include <memory>
#include <vector>

// The one place GPU programs come from: each is built on its first request
// and kept for the life of the process; variant families are cached under
// the key of their switches. Render thread only, with the context current;
// the request records are reused, so there is no lock.
class ShaderManager : public Single<ShaderManager> {
public:
    // Blit switches, one per variant bit.
    struct BlitSwitches {
        bool colorSpaceTransform = false;
        bool antiAliasing = false;
        bool highQuality = false;
        bool selectionMask = false;
        bool renderRadius = false;
        bool greyColor = false;
        int sampleType = 0;
        bool nearest = false;
    };

    BlitShader* getBlitShader(const BlitSwitches& switches);
    BlendShader* getBlendShader(int mode);
    BlendV2Layer* getBlendV2Layer(int mode, bool passThrough);

    ControllerShader* getControllerShader() { return plain(m_controller); }
    BlendShader2* getBlendShader2() { return plain(m_blend2); }
    BlendSIShader* getBlendSIShader() { return plain(m_blendSI); }
    SelectionShader* getSelectionShader() { return plain(m_selection); }
    LayerToSelAreaShader* getLayerToSelAreaShader() { return plain(m_layerToSelArea); }
    StencilShader* getStencilShader() { return plain(m_stencil); }
    ColorDiffShader* getColorDiffShader() { return plain(m_colorDiff); }
    BlitAlpShader* getBlitAlpShader() { return plain(m_blitAlp); }
    BlitWithoutMaskShader* getBlitWithoutMaskShader() { return plain(m_blitWithoutMask); }
    FilterTexShader* getFilterTexShader() { return plain(m_filterTex); }
    ColorShader* getColorShader() { return plain(m_color); }
    DotLineShader* getDotLineShader() { return plain(m_dotLine); }
    PerspColorShader* getPerspColorShader() { return plain(m_perspColor); }
    PerspMainLineShader* getPerspMainLineShader() { return plain(m_perspMainLine); }

    // Every program made by a plain getter, in creation order.
    const std::vector<Shader*>& allPrograms() const { return m_all; }
    size_t blitVariantCount() const { return m_blit.size(); }
    size_t blendLayerVariantCount() const { return m_blendLayer.size(); }

private:
    friend class Single<ShaderManager>;
    ShaderManager() = default;

    template <class T>
    T* plain(std::unique_ptr<T>& slot)
    {
        Q_ASSERT(QOpenGLContext::currentContext());
        if (!slot) {
            slot = std::make_unique<T>();
            m_all.push_back(slot.get());
        }
        return slot.get();
    }

    std::vector<Shader*> m_all;
    std::map<int, std::unique_ptr<BlendShader>> m_blend;
    BlendLayerRequest m_blendLayerRequest;
    std::map<uint64_t, std::unique_ptr<BlendV2Layer>> m_blendLayer;
    BlitRequest m_blitRequest;
    std::map<uint64_t, std::unique_ptr<BlitShader>> m_blit;

    std::unique_ptr<ControllerShader> m_controller;
    std::unique_ptr<BlendShader2> m_blend2;
    std::unique_ptr<BlendSIShader> m_blendSI;
    std::unique_ptr<SelectionShader> m_selection;
    std::unique_ptr<LayerToSelAreaShader> m_layerToSelArea;
    std::unique_ptr<StencilShader> m_stencil;
    std::unique_ptr<ColorDiffShader> m_colorDiff;
    std::unique_ptr<BlitAlpShader> m_blitAlp;
    std::unique_ptr<BlitWithoutMaskShader> m_blitWithoutMask;
    std::unique_ptr<FilterTexShader> m_filterTex;
    std::unique_ptr<ColorShader> m_color;
    std::unique_ptr<DotLineShader> m_dotLine;
    std::unique_ptr<PerspColorShader> m_perspColor;
    std::unique_ptr<PerspMainLineShader> m_perspMainLine;
};

