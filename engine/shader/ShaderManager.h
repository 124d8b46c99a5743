#pragma once

#include "BlendShaders.h"
#include "BlitShader.h"
#include "BrushProgramSlots.h"
#include "CanvasProgramSlots.h"
#include "ControllerShader.h"
#include "FilterPrograms.h"
#include "SelectionShaders.h"
#include "common/Single.h"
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
    using BlitSwitches = ::BlitSwitches;

    BlitShader* getBlitShader(const BlitSwitches& switches);
    BlendShader* getBlendShader(int mode);
    // plain: the composite without layer mask, edit, lock-alpha texture or
    // mask target, which a software renderer pays for on every pixel.
    BlendV2Layer* getBlendV2Layer(int mode, bool passThrough, bool plain = false);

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

    // --- Image filter programs (filter/) ---
    BrightToTransShader* getBrightToTransShader() { return plain(m_filters.brightToTrans); }
    ColorBalanceShader* getColorBalanceShader() { return plain(m_filters.colorBalance); }
    ColorElementsShader* getColorElementsShader() { return plain(m_filters.colorElements); }
    CurveShader* getCurveShader() { return plain(m_filters.curve); }
    DispersionShader* getDispersionShader() { return plain(m_filters.dispersion); }
    EmbossShader* getEmbossShader() { return plain(m_filters.emboss); }
    FindEdgeShader* getFindEdgeShader() { return plain(m_filters.findEdge); }
    GaussianShader* getGaussianShader() { return plain(m_filters.gaussian); }
    GlitchShader* getGlitchShader() { return plain(m_filters.glitch); }
    GradientShader* getGradientShader() { return plain(m_filters.gradient); }
    GrainShader* getGrainShader() { return plain(m_filters.grain); }
    GridShader* getGridShader() { return plain(m_filters.grid); }
    HalftoneColorShader* getHalftoneColorShader() { return plain(m_filters.halftone); }
    LuminanceShader* getLuminanceShader() { return plain(m_filters.luminance); }
    MosaicShader* getMosaicShader() { return plain(m_filters.mosaic); }
    MotionBlurShader* getMotionBlurShader() { return plain(m_filters.motionBlur); }
    NoiseShader* getNoiseShader() { return plain(m_filters.noise); }
    OilShader* getOilShader() { return plain(m_filters.oil); }
    OppositionShader* getOppositionShader() { return plain(m_filters.opposition); }
    RadialBlurShader* getRadialBlurShader() { return plain(m_filters.radialBlur); }
    SharpenShader* getSharpenShader() { return plain(m_filters.sharpen); }
    StrokeOutsideShader* getStrokeOutsideShader() { return plain(m_filters.strokeOutside); }
    // --- end of image filter programs ---

    // --- Canvas composition and tool overlay programs (canvas/) ---
    BgShader* getBgShader() { return plain(m_canvasPrograms.bg); }
    BgShader2* getBgShader2() { return plain(m_canvasPrograms.bg2); }
    GridLineShader* getGridLineShader() { return plain(m_canvasPrograms.gridLine); }
    PaperShader* getPaperShader() { return plain(m_canvasPrograms.paper); }
    OnionColorShader* getOnionColorShader() { return plain(m_canvasPrograms.onionColor); }
    LiquidBlitCacheShader* getLiquidBlitCacheShader() { return plain(m_canvasPrograms.liquidBlitCache); }
    PerspGridShader* getPerspGridShader() { return plain(m_canvasPrograms.perspGrid); }
    PerspLineShader* getPerspLineShader() { return plain(m_canvasPrograms.perspLine); }
    PerspCtrlShader* getPerspCtrlShader() { return plain(m_canvasPrograms.perspCtrl); }
    GradientFillShader* getGradientFillShader() { return plain(m_canvasPrograms.gradientFill); }
    GradientEditShader* getGradientEditShader() { return plain(m_canvasPrograms.gradientEdit); }
    MirrorShader* getMirrorShader() { return plain(m_canvasPrograms.mirror); }
    ShapeCtrlCircleShader* getShapeCtrlCircleShader() { return plain(m_canvasPrograms.shapeCtrlCircle); }
    EyeDropperShader* getEyeDropperShader() { return plain(m_canvasPrograms.eyeDropper); }
    BrushCircleShader* getBrushCircleShader() { return plain(m_canvasPrograms.brushCircle); }
    SelectAreaShader* getSelectAreaShader() { return plain(m_canvasPrograms.selectArea); }
    // --- end of canvas composition and tool overlay programs ---

    // --- Brush, liquify and stroke merge programs (brush/) ---
    BrushShader2* getBrushShader2(const Brush& brush, const BrushStampRequest& switches)
    {
        return m_brushPrograms.brushShader2(brush, switches);
    }
    size_t brushVariantCount() const { return m_brushPrograms.brushPrograms.size(); }
    BlitWithCanvasShader* getBlitWithCanvasShader() { return plain(m_brushPrograms.blitWithCanvas); }
    BlitWithCanvasShader2* getBlitWithCanvasShader2() { return plain(m_brushPrograms.blitWithCanvas2); }
    BlitWithCanvasShader2* getBlitWithCanvasShader2Plain(int blitType, bool strokeMask, bool selection)
    {
        return m_brushPrograms.blitWithCanvasShader2Plain(blitType, strokeMask, selection);
    }
    BlitWithEraserCanvasShader* getBlitWithEraserCanvasShader() { return plain(m_brushPrograms.blitWithEraserCanvas); }
    MergeCanvasShader* getMergeCanvasShader() { return plain(m_brushPrograms.mergeCanvas); }
    MergeEraserCanvasShader* getMergeEraserCanvasShader() { return plain(m_brushPrograms.mergeEraserCanvas); }
    BlitWithCanvasShaderSL* getBlitWithCanvasShaderSL(int mode, bool eraser)
    {
        return m_brushPrograms.blitWithCanvasShaderSL(mode, eraser);
    }
    LiquidShader* getLiquidShader(bool oldLiquefy) { return m_brushPrograms.liquidShader(oldLiquefy); }
    LiquidBlitShader2* getLiquidBlitShader2(bool oldLiquefy, bool sharpening)
    {
        return m_brushPrograms.liquidBlitShader2(oldLiquefy, sharpening);
    }
    TexUvShader* getTexUvShader() { return plain(m_brushPrograms.texUv); }
    LiquidBlitShader* getLiquidBlitShader() { return plain(m_brushPrograms.liquidBlit); }
    LiquidBlitSingleShader* getLiquidBlitSingleShader() { return plain(m_brushPrograms.liquidBlitSingle); }
    BrushShader* getBrushShader() { return plain(m_brushPrograms.brush); }
    BrushShader1* getBrushShader1() { return plain(m_brushPrograms.brush1); }
    // --- end of brush programs ---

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
    FilterProgramSlots m_filters; // image filter programs (filter/)
    CanvasProgramSlots m_canvasPrograms; // composition and overlay programs (canvas/)
    BrushProgramSlots m_brushPrograms; // brush, liquify and stroke merge programs (brush/)
};

