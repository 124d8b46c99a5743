#include "CanvasGLProbes.h"
#include "canvas_test_support.h"

#include <climits>

namespace orv {
namespace {

using test::CanvasGLTest;

class CanvasSurfaceTest : public CanvasGLTest {};

TEST_F(CanvasSurfaceTest, NewCanvasHasNoTextureAndFreshState)
{
    OrvCanvas canvas(&context);
    EXPECT_EQ(canvas.texture, nullptr);
    EXPECT_FALSE(canvas.hasTexture());
    EXPECT_TRUE(canvas.isThumbnailStale());
    EXPECT_FALSE(canvas.isModified());
    EXPECT_EQ(canvas.modificationCount(), 0u);
    EXPECT_TRUE(canvas.contentRect.isEmpty());
    EXPECT_EQ(canvas.grid().x, 1.0f);
    EXPECT_EQ(canvas.grid().y, 1.0f);
    EXPECT_EQ(canvas.grid().pressure, 0.0f);
    EXPECT_EQ(canvas.width(), 0);
}

struct BadSize {
    const char* name;
    int w;
    int h;
    int format;
};

TEST_F(CanvasSurfaceTest, ResizeRefusesBadSizesAndLeavesNoTexture)
{
    GLint maxSide = 0;
    gl()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const BadSize cases[] = {
        {"zero width", 0, 8, RGBA8},          {"zero height", 8, 0, RGBA8},
        {"negative width", -1, 8, RGBA8},     {"negative height", 8, -5, RGBA8},
        {"wider than device", maxSide + 1, 8, RGBA8},
        {"taller than device", 8, maxSide + 1, R8},
        {"int max", INT_MAX, INT_MAX, RGBA16F},
        {"unknown format", 8, 8, 7},          {"negative format", 8, 8, -1},
    };
    for (const BadSize& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makeCanvas(4, 4);
        ASSERT_TRUE(canvas->hasTexture());
        EXPECT_FALSE(canvas->resize(c.w, c.h, c.format));
        EXPECT_FALSE(canvas->hasTexture());
        EXPECT_EQ(canvas->width(), 0);
        EXPECT_EQ(canvas->getDataSize(nullptr), 0);
        EXPECT_EQ(gl()->glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(CanvasSurfaceTest, ResizeKeepsPixelsOnlyForTheSameSizeAndFormat)
{
    auto canvas = makeCanvas(4, 4);
    canvas->fillColor(0xFF00FF00u);
    canvas->setContentRect(0, 0, 4, 4);
    ASSERT_TRUE(canvas->resize(4, 4, RGBA8));
    EXPECT_TRUE(test::nearBytes(at(*canvas, 1, 1), {0, 255, 0, 255}));

    ASSERT_TRUE(canvas->resize(5, 4, RGBA8));
    EXPECT_EQ(canvas->width(), 5);
    EXPECT_TRUE(test::nearBytes(at(*canvas, 1, 1), {0, 0, 0, 0}, 0));
    // The caller keeps the content rect.
    EXPECT_EQ(canvas->contentRect.right, 4.0f);

    canvas->fillColor(0xFF00FF00u);
    ASSERT_TRUE(canvas->resize(5, 4, RGBA16F));
    EXPECT_EQ(canvas->format(), RGBA16F);
    EXPECT_TRUE(test::nearBytes(at(*canvas, 1, 1), {0, 0, 0, 0}, 0));
}

TEST_F(CanvasSurfaceTest, MaskCanvasIsAlwaysSingleChannel)
{
    auto mask = makeCanvas(4, 4, RGBA8, true);
    EXPECT_EQ(mask->format(), R8);
    EXPECT_TRUE(mask->isR8());
}

TEST_F(CanvasSurfaceTest, ModifiedFlagCountsAndStaleness)
{
    OrvCanvas canvas(&context);
    canvas.setThumbnailStale(false);
    canvas.setModified(true);
    canvas.setModified(true);
    EXPECT_TRUE(canvas.isModified());
    EXPECT_TRUE(canvas.isThumbnailStale());
    EXPECT_EQ(canvas.modificationCount(), 2u);

    canvas.setThumbnailStale(false);
    canvas.setModified(false);
    EXPECT_FALSE(canvas.isModified());
    EXPECT_FALSE(canvas.isThumbnailStale());
    EXPECT_EQ(canvas.modificationCount(), 2u);
}

TEST_F(CanvasSurfaceTest, ContentRectSettersAndUnions)
{
    OrvCanvas canvas(&context);
    canvas.setContentRect(OrvRect(0.5f, 1.5f, 2.5f, 3.5f), false);
    EXPECT_EQ(canvas.contentRect.left, 0.5f);
    EXPECT_FALSE(canvas.isModified());

    canvas.setContentRect(0, 0, 0, 0);
    EXPECT_TRUE(canvas.isModified());
    canvas.unionContentRect(OrvRect(0.5f, 0.5f, 10.7f, 10.7f));
    EXPECT_EQ(canvas.contentRect.left, 0.0f);
    EXPECT_EQ(canvas.contentRect.top, 0.0f);
    EXPECT_EQ(canvas.contentRect.right, 10.0f);
    EXPECT_EQ(canvas.contentRect.bottom, 10.0f);

    canvas.setModified(false);
    canvas.unionContentRect(OrvRect());
    EXPECT_EQ(canvas.contentRect.right, 10.0f);
    EXPECT_TRUE(canvas.isModified());

    canvas.setModified(false);
    canvas.unionContentRect(-2, 4, 12, 6, false);
    EXPECT_EQ(canvas.contentRect.left, -2.0f);
    EXPECT_EQ(canvas.contentRect.right, 12.0f);
    EXPECT_EQ(canvas.contentRect.bottom, 10.0f);
    EXPECT_FALSE(canvas.isModified());
}

struct GridCase {
    const char* name;
    OrvRect in;
    bool toGrid;
    bool ok;
    OrvRect out;
};

TEST_F(CanvasSurfaceTest, GridMappingRoundsOutwardAndClipsToTheCanvas)
{
    auto canvas = makeCanvas(8, 6);
    const GridCase cases[] = {
        {"inside, to grid", {0.5f, 1.2f, 3.3f, 4.8f}, true, true, {0, 1, 4, 5}},
        {"crossing, to grid", {-3, -3, 4, 9}, true, true, {0, 0, 4, 6}},
        {"outside, to grid", {20, 20, 30, 30}, true, false, {0, 0, 0, 0}},
        {"inside, from grid", {1.7f, 0.2f, 3.2f, 5.5f}, false, true, {1, 0, 4, 6}},
        {"outside, from grid", {-9, -9, -2, -2}, false, false, {0, 0, 0, 0}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        OrvRect r = c.in;
        EXPECT_EQ(c.toGrid ? canvas->mapRectToGrid(r) : canvas->mapRectFromGrid(r), c.ok);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

TEST_F(CanvasSurfaceTest, InitSetsKindReductionAndLendsWithoutOwning)
{
    GLTexture lent(&context);
    ASSERT_TRUE(lent.create(4, 4, RGBA8));
    {
        OrvCanvas canvas(&context);
        canvas.init(&lent, 1, false);
        EXPECT_TRUE(canvas.reducedTextures);
        EXPECT_GT(canvas.creationTime(), 0);
        canvas.fillColor(0xFFFFFFFFu);
        canvas.init(nullptr, 0, false);
        EXPECT_FALSE(canvas.reducedTextures);
    }
    EXPECT_TRUE(lent.isValid());
    EXPECT_TRUE(gl()->glIsTexture(lent.name()));

    OrvCanvas reduced(&context);
    reduced.init(nullptr, 2, true);
    EXPECT_TRUE(reduced.reducedTextures);
}

TEST_F(CanvasSurfaceTest, BarrierProbesReadTheFunctionTable)
{
    QOpenGLExtraFunctions unresolved;
    EXPECT_FALSE(supportMemoryBarrier(&unresolved));
    EXPECT_FALSE(supportMemoryBarrierByRegion(&unresolved));
    EXPECT_FALSE(supportMemoryBarrier(nullptr));
    // GL 4.5 has both entry points.
    EXPECT_TRUE(supportMemoryBarrier(gl()));
    EXPECT_TRUE(supportMemoryBarrierByRegion(gl()));
}

struct SyncCase {
    const char* name;
    DrawSyncFacts facts;
    bool finish;
};

TEST(DrawSyncRule, FinishOnlyWhenNothingOrdersOverlappingDabs)
{
    auto facts = [](bool ext, bool arm, bool store, bool lock, bool preferRegion, bool barrier, bool region) {
        DrawSyncFacts f;
        f.extFetch = ext;
        f.armFetch = arm;
        f.loadStore = store;
        f.interlock = lock;
        f.preferRegionBarrier = preferRegion;
        f.memoryBarrier = barrier;
        f.memoryBarrierByRegion = region;
        return f;
    };
    const SyncCase cases[] = {
        {"EXT fetch", facts(true, false, false, false, true, false, false), false},
        {"ARM fetch", facts(false, true, false, false, true, false, false), false},
        {"nothing", facts(false, false, false, false, true, true, true), true},
        {"interlock", facts(false, false, true, true, true, false, false), false},
        {"region barrier", facts(false, false, true, false, true, false, true), false},
        {"no region barrier", facts(false, false, true, false, true, true, false), true},
        {"full barrier preferred", facts(false, false, true, false, false, true, false), false},
        {"no full barrier", facts(false, false, true, false, false, false, true), true},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideDrawCallUseGlFinish(c.facts), c.finish);
    }
}

TEST_F(CanvasSurfaceTest, ProbeFollowsTheDriverFlags)
{
    {
        test::DriverFlagsOverride flags(false, false, false);
        EXPECT_TRUE(probeDrawCallUseGlFinish(gl()));
    }
    {
        test::DriverFlagsOverride flags(true, false, true);
        EXPECT_FALSE(probeDrawCallUseGlFinish(gl()));
    }
    {
        // Load/store without interlock: the region barrier of GL 4.5 serves.
        test::DriverFlagsOverride flags(false, false, true);
        glCapabilities().can_use_interlock_ext = false;
        EXPECT_FALSE(probeDrawCallUseGlFinish(gl()));
    }
}

} // namespace
} // namespace orv
