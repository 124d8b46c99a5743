#pragma once

#include "BrushShader2.h"
#include "LegacyBrushShaders.h"
#include "LiquifyShaders.h"
#include "StrokeMergeShaders.h"

#include <map>
#include <memory>

// The registry's slots of the brush, liquify and stroke merge programs.
// Render thread only, like the registry.
struct BrushProgramSlots {
    // The variant of a request, built on its first request. The caller's
    // switches are copied into the one reused request record.
    BrushShader2* brushShader2(const Brush& brush, const BrushStampRequest& switches);

    BrushStampRequest brushRequest;
    ShaderVariant brushVariant;
    std::map<uint64_t, std::unique_ptr<BrushShader2>> brushPrograms;

    // Stroke merge programs; SL variants keyed by mode x 10 + eraser.
    BlitWithCanvasShaderSL* blitWithCanvasShaderSL(int mode, bool eraser);
    std::unique_ptr<BlitWithCanvasShader> blitWithCanvas;
    std::unique_ptr<BlitWithCanvasShader2> blitWithCanvas2;
    // The plain merge programs by BlitWithCanvasShader2::plainKey.
    BlitWithCanvasShader2* blitWithCanvasShader2Plain(int blitType, bool strokeMask, bool selection);
    std::map<int, std::unique_ptr<BlitWithCanvasShader2>> blitWithCanvas2Plain;
    std::unique_ptr<BlitWithEraserCanvasShader> blitWithEraserCanvas;
    std::unique_ptr<MergeCanvasShader> mergeCanvas;
    std::unique_ptr<MergeEraserCanvasShader> mergeEraserCanvas;
    std::map<uint64_t, std::unique_ptr<BlitWithCanvasShaderSL>> slPrograms;

    // Liquify programs; the two dab programs are kept outside the list of
    // all programs.
    LiquidShader* liquidShader(bool oldLiquefy);
    LiquidBlitShader2* liquidBlitShader2(bool oldLiquefy, bool sharpening);
    std::unique_ptr<LiquidShader> liquid[2];
    std::map<uint64_t, std::unique_ptr<LiquidBlitShader2>> liquidBlit2;
    std::unique_ptr<TexUvShader> texUv;
    std::unique_ptr<LiquidBlitShader> liquidBlit;
    std::unique_ptr<LiquidBlitSingleShader> liquidBlitSingle;

    // Brush programs of earlier stroke formats.
    std::unique_ptr<BrushShader> brush;
    std::unique_ptr<BrushShader1> brush1;
};
