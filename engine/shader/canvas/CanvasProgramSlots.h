#pragma once

#include "CompositionShaders.h"
#include "OverlayShaders.h"

#include <memory>

// The registry's slots of the canvas composition and tool overlay programs.
struct CanvasProgramSlots {
    std::unique_ptr<BgShader> bg;
    std::unique_ptr<BgShader2> bg2;
    std::unique_ptr<GridLineShader> gridLine;
    std::unique_ptr<PaperShader> paper;
    std::unique_ptr<OnionColorShader> onionColor;
    std::unique_ptr<LiquidBlitCacheShader> liquidBlitCache;
    std::unique_ptr<PerspGridShader> perspGrid;
    std::unique_ptr<PerspLineShader> perspLine;
    std::unique_ptr<PerspCtrlShader> perspCtrl;
    std::unique_ptr<GradientFillShader> gradientFill;
    std::unique_ptr<GradientEditShader> gradientEdit;
    std::unique_ptr<MirrorShader> mirror;
    std::unique_ptr<ShapeCtrlCircleShader> shapeCtrlCircle;
    std::unique_ptr<EyeDropperShader> eyeDropper;
    std::unique_ptr<BrushCircleShader> brushCircle;
    std::unique_ptr<SelectAreaShader> selectArea;
};
