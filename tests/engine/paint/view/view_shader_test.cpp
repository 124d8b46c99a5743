#include "view_fixture.h"

#include "GLCapabilities.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "common/CommonHelpers.h"

#include <QMutex>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {

// The shader pre-build runs once per process: this binary's only caller.
class ViewShaderTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        engineServices().keyValueStore = [this] { return &store; };
    }
    void TearDown() override
    {
        OrvGLView::shaderPreload = {};
        engineServices().keyValueStore = nullptr;
        ViewTest::TearDown();
    }

    MemoryKeyValueStore store;
};

} // namespace

TEST_F(ViewShaderTest, PreInitShaderBuildsTheUsedBrushesOnceOnTheRenderThread)
{
    ASSERT_TRUE(glCapabilities().extFetch) << "llvmpipe offers framebuffer fetch: no blend image";
    QMutex mutex;
    QString atPrepare, atCompile;
    int compiles = 0;
    uint32_t compileThread = 0;
    int args[3] = {-1, -1, -1};
    OrvGLView::shaderPreload.prepare = [&] {
        QMutexLocker lock(&mutex);
        atPrepare = store.getKeyValue(QStringLiteral("shader_pre_init"));
        return 2;
    };
    OrvGLView::shaderPreload.compile = [&](int lineVersion, bool pixelCanvas, int imageFormat) {
        QMutexLocker lock(&mutex);
        atCompile = store.getKeyValue(QStringLiteral("shader_pre_init"));
        compileThread = currentThreadId();
        args[0] = lineVersion;
        args[1] = pixelCanvas;
        args[2] = imageFormat;
        ++compiles;
    };
    // Only its presence counts: the pre-build needs a draft record.
    alignas(16) char draftStandIn[16] = {};
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->context->draft = reinterpret_cast<DraftEntity*>(draftStandIn);
        view->context->params->pixelCanvas = true;
        view->preInitShader();
        view->preInitShader();
    }));
    // The job queued by the first call ran after that one.
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->context->draft = nullptr; }));
    QMutexLocker lock(&mutex);
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(atPrepare, QStringLiteral("pre"));
    EXPECT_EQ(atCompile, QStringLiteral("pre"));
    EXPECT_EQ(store.getKeyValue(QStringLiteral("shader_pre_init")), QStringLiteral("over"));
    EXPECT_EQ(compileThread, view->glThread);
    EXPECT_EQ(args[0], 38);
    EXPECT_EQ(args[1], 1);
    EXPECT_EQ(args[2], 0);
}
