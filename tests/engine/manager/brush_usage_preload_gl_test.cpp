// The preload's render-thread job against the real texture manager and
// brush program cache: what it builds is what the first stroke finds.
#include "brush_object_test_support.h"

#include "BrushPreloadManager.h"
#include "BrushRules.h"
#include "CorePaintContext.h"
#include "EnginePaths.h"
#include "GLCapabilities.h"
#include "OrvCanvas.h"
#include "OrvTextureManager.h"
#include "PaintEngine.h"
#include "ShaderManager.h"
#include "gl_fixture.h"
#include "test_env.h"

#include <QImage>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace orv::test {
namespace {

// A paint context whose render thread is the test thread.
class TestContext : public CorePaintContext {
public:
    bool isGLThread() const override { return true; }
    LayerOrGroupItem* getActiveItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
};

class BrushPreloadGLTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // As a canvas view does before any brush program is asked for.
        probeGLCapabilities(gl());
        m_root = std::make_unique<QTemporaryDir>(workDir() + QStringLiteral("/brushpreload-XXXXXX"));
        ASSERT_TRUE(m_root->isValid());
        orv::paths::setWorkRootPath(m_root->path());
        orv::paths::createWorkFolders();
        textures.setContext(&context);
        m_savedTextures = PaintEngine::getInstance()->textureManager;
        PaintEngine::getInstance()->textureManager = &textures;
        manager = std::make_unique<BrushPreloadManager>(BrushPreloadSettings{});
        manager->links().findBrush = [this](const QString& id) -> BrushWraper* {
            const auto it = brushes.find(id);
            return it == brushes.end() ? nullptr : it->second.get();
        };
        // No brush library is installed in this binary, so the paint
        // engine's path hooks answer nothing: the library's own resolution.
        manager->links().shapePath = [](const Brush& b) { return getBrushMaskTexturePath(&b); };
        manager->links().texturePath = [](const Brush& b) { return getBrushTexturePath(&b); };
    }
    void TearDown() override { PaintEngine::getInstance()->textureManager = m_savedTextures; }

    QString writeShape(const QString& name, bool visible)
    {
        QImage image(64, 32, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        if (visible) {
            for (int y = 8; y < 20; ++y)
                for (int x = 10; x < 30; ++x)
                    image.setPixelColor(x, y, Qt::black);
        }
        const QString path = m_root->path() + QStringLiteral("/textures/") + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    TestContext context;
    OrvTextureManager textures;
    std::unique_ptr<BrushPreloadManager> manager;
    std::map<QString, WraperPtr> brushes;

private:
    std::unique_ptr<QTemporaryDir> m_root;
    OrvTextureManager* m_savedTextures = nullptr;
};

TEST_F(BrushPreloadGLTest, TheJobLeavesTheTextureAndProgramThatTheStrokeUses)
{
    const QString shapePath = writeShape(QStringLiteral("tip"), true);
    WraperPtr& brush = brushes[QStringLiteral("pen")];
    brush = makeBrush("pen");
    brush->brush->set_useshape(true);
    brush->brush->set_masktexpath("tip");
    brush->brush->set_hardness(0.5f);

    const QList<PreparedBrushPreloadItem> items = manager->prepareBrushPreloadItems({{"pen", 1, 1.0, 1, 1}});
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items[0].textures.size(), 1);
    EXPECT_EQ(items[0].textures[0].path, shapePath);
    EXPECT_FALSE(items[0].textures[0].image.isNull());
    EXPECT_EQ(textures.findTexture(shapePath, true, true, false), nullptr);

    const size_t variantsBefore = ShaderManager::getInstance()->brushVariantCount();
    manager->uploadPreloadTexturesInGLThread(items);
    manager->compileBrushShadersInGLThread(items, 38, false, 0);
    TextureData* shape = textures.findTexture(shapePath, true, true, false);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width, 64);
    const size_t variantsAfter = ShaderManager::getInstance()->brushVariantCount();
    EXPECT_GT(variantsAfter, variantsBefore);

    // What the stroke asks for later is found, not made again.
    EXPECT_EQ(textures.loadTexture(shapePath, true, true, 0, false), shape);
    const Brush& record = items[0].brushes[0];
    prepareBrushShader(&record, needSmearRender(0, &record, false, true), 0, 38, false, false, 0);
    EXPECT_EQ(ShaderManager::getInstance()->brushVariantCount(), variantsAfter);
}

TEST_F(BrushPreloadGLTest, ShapeReadinessNeedsAShapeImage)
{
    const BrushPreloadManager::Links engine = BrushPreloadManager::engineLinks();
    EXPECT_TRUE(engine.shapeHasContent(writeShape(QStringLiteral("visible"), true)));
    EXPECT_FALSE(engine.shapeHasContent(QStringLiteral("/no/such/shape.png")));
}

} // namespace
} // namespace orv::test
