#include "canvas_test_support.h"

namespace orv {
namespace {

// Its own process: programs are cached by mode, so every blend program here
// is built for a driver that cannot read the framebuffer.
class CanvasCompositeNoFetchTest : public test::CanvasGLTest {};

TEST_F(CanvasCompositeNoFetchTest, BlendOntoGoesThroughTheScratchAndKeepsTheContentRect)
{
    test::DriverFlagsOverride noFetch(false, false, false);
    for (int version : {20, 40}) {
        SCOPED_TRACE(version);
        auto target = makeCanvas();
        target->fillColor(0xFF0000FFu);
        target->setContentRect(1, 2, 3, 4);
        auto scratch = makeCanvas();
        auto source = makeCanvas();
        source->fillColor(0x80FF0000u);
        BlendOntoParams p;
        p.source = source.get();
        p.scratch = scratch.get();
        p.creationVersion = version;
        target->blendOnto(p);
        EXPECT_TRUE(test::nearBytes(at(*target, 4, 4), {128, 0, 127, 255}, 3));
        EXPECT_EQ(target->contentRect.left, 1.0f);
        EXPECT_EQ(target->contentRect.bottom, 4.0f);
    }
}

TEST_F(CanvasCompositeNoFetchTest, BlendLayerCompositesOnlyTheGeometrysRegion)
{
    test::DriverFlagsOverride noFetch(false, false, false);
    checkBlendLayerCompositesOnlyTheGeometrysRegion();
}

} // namespace
} // namespace orv
