#include "BrushProgramSlots.h"

#include <QOpenGLContext>

BrushShader2* BrushProgramSlots::brushShader2(const Brush& brush, const BrushStampRequest& switches)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    brushRequest = switches;
    fillBrushStampRequest(brushRequest, brush);
    brushVariant = brushShaderVariant(brushRequest);
    auto& slot = brushPrograms[brushVariant.key];
    if (!slot) {
        brushRequest.fragmentDefines = brushVariant.fragmentDefines;
        brushRequest.vertexDefines = brushVariant.vertexDefines;
        slot = std::make_unique<BrushShader2>(brushRequest);
    }
    return slot.get();
}

BlitWithCanvasShaderSL* BrushProgramSlots::blitWithCanvasShaderSL(int mode, bool eraser)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    auto& slot = slPrograms[uint64_t(int64_t(mode) * 10 + (eraser ? 1 : 0))];
    if (!slot)
        slot = std::make_unique<BlitWithCanvasShaderSL>(mode, eraser);
    return slot.get();
}

BlitWithCanvasShader2* BrushProgramSlots::blitWithCanvasShader2Plain(int blitType, bool strokeMask, bool selection)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    auto& slot = blitWithCanvas2Plain[BlitWithCanvasShader2::plainKey(blitType, strokeMask, selection)];
    if (!slot)
        slot = std::make_unique<BlitWithCanvasShader2>(blitType, strokeMask, selection);
    return slot.get();
}

LiquidShader* BrushProgramSlots::liquidShader(bool oldLiquefy)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    auto& slot = liquid[oldLiquefy ? 1 : 0];
    if (!slot)
        slot = std::make_unique<LiquidShader>(oldLiquefy);
    return slot.get();
}

LiquidBlitShader2* BrushProgramSlots::liquidBlitShader2(bool oldLiquefy, bool sharpening)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    auto& slot = liquidBlit2[uint64_t((oldLiquefy ? 10 : 0) + (sharpening ? 1 : 0))];
    if (!slot)
        slot = std::make_unique<LiquidBlitShader2>(oldLiquefy, sharpening);
    return slot.get();
}
