#pragma once

#include <cstdint>

// One change of the canvas size, in the field order of the ChangeCanvasSize
// record (without its rate types). Crop (image false): the imgWidth x
// imgHeight rectangle at (srcStartX, srcStartY) of the old canvas goes 1:1 to
// (dstStartX, dstStartY) of the new one. Scale (image true): the whole old
// canvas is stretched to newWidth x newHeight. Canvas pixels, y down.
struct CanvasSizeChangeRet {
    int32_t oldWidth = 0;
    int32_t oldHeight = 0;
    int32_t newWidth = 0;
    int32_t newHeight = 0;
    int32_t srcStartX = 0;
    int32_t srcStartY = 0;
    int32_t imgWidth = 0;
    int32_t imgHeight = 0;
    int32_t dstStartX = 0;
    int32_t dstStartY = 0;
    bool image = false;
};

class ChangeCanvasSize;
// The change a ChangeCanvasSize record holds, each int field scaled by scale
// and truncated toward zero (a replay on a smaller canvas); one reading for
// undo, redo and replay.
CanvasSizeChangeRet canvasSizeChangeOf(const ChangeCanvasSize& record, float scale = 1.0f);

// The frame handles of the change-canvas mode: -1 none, 0 inside (move),
// 1 top-left, 2 left, 3 bottom-left, 4 bottom, 5 bottom-right, 6 right,
// 7 top-right, 8 top.
namespace orv::resize {
constexpr int kToolChangeCanvas = 17;
constexpr int kToolChangeImage = 18;
constexpr int kRateSelfDefine = 7;
// Copy regions this large come only from damaged records.
constexpr int kMaxCopySide = 10000;
} // namespace orv::resize
