#pragma once

#include "GLTexture.h"
#include "OrvCanvas.h"
#include "ViewTransform.h"
#include "shader_test_support.h"

#include <QColor>
#include <array>
#include <memory>

namespace orv::test {

// A render-thread paint context with a view transform over a small canvas.
class CanvasGLTest : public ShaderGLTest {
protected:
    static constexpr int kW = 8;
    static constexpr int kH = 8;

    void SetUp() override;
    void TearDown() override;

    // A canvas of the given size and format, cleared.
    std::unique_ptr<OrvCanvas> makeCanvas(int w = kW, int h = kH, int format = RGBA8, bool mask = false);
    // A texture whose canvas pixel (x, y down) is colour(x, y), premultiplied
    // bytes R, G, B, A.
    std::unique_ptr<GLTexture> makeTexture(int w, int h, std::array<int, 4> (*colour)(int x, int y));
    std::unique_ptr<GLTexture> solidTexture(int w, int h, std::array<int, 4> rgba);
    // A kW x kH canvas holding the pixels colour(x, y), drawn in through the view.
    std::unique_ptr<OrvCanvas> canvasOf(std::array<int, 4> (*colour)(int x, int y), int format = RGBA8,
                                        bool mask = false);

    // Stored bytes of canvas pixel (x, y down), read independently of the
    // canvas's own read-back.
    static std::array<int, 4> at(OrvCanvas& canvas, int x, int y);

    // Half-transparent red blended as a layer over blue through a quad that
    // covers the left half: only that half changes, in both generations.
    void checkBlendLayerCompositesOnlyTheGeometrysRegion();

    TestPaintContext context;
    std::unique_ptr<ViewTransform> view;
};

// Every pixel of a kW x kH canvas distinct: red from x, green from y.
inline std::array<int, 4> pixelPattern(int x, int y) { return {x * 30, y * 30, 0, 255}; }
// The left half of a kW-wide mask kept, the right half cleared.
inline std::array<int, 4> leftHalfOpaque(int x, int)
{
    return x < 4 ? std::array<int, 4>{255, 255, 255, 255} : std::array<int, 4>{0, 0, 0, 0};
}

// Channel-wise within a tolerance of one byte step or two.
::testing::AssertionResult nearBytes(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                                     int tolerance = 2);

} // namespace orv::test
