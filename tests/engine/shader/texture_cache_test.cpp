#include "OrvTextureManager.h"
#include "shader_test_support.h"
#include "test_env.h"

#include <QDir>

namespace orv {
namespace {

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

class TextureCacheTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        manager.setContext(&context);
    }

    // An image file outside the resource tree, by absolute path.
    QString writeFile(const QString& name, const QImage& image)
    {
        const QString path = test::workDir() + QStringLiteral("/") + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    TextureData* fromImage(const QString& path, const QImage& image, bool mipmap = false, bool copy = false,
                           int type = 0)
    {
        return manager.loadTextureFromImage({path, image, mipmap, copy, type});
    }

    test::TestPaintContext context;
    OrvTextureManager manager;
};

TEST_F(TextureCacheTest, KeysIgnoreCaseAndBuiltInImagesStayForever)
{
    TextureData* entry = fromImage("drawable/ok.png", solid(4, 4, Qt::red));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, QString("drawable/ok.png#base"));
    EXPECT_EQ(manager.loadTexture("Drawable/OK.png", false, false, 0, false), entry);
    // The permanent table costs nothing in the main cache.
    EXPECT_EQ(manager.mainCacheTotalCost(), 0);
}

TEST_F(TextureCacheTest, MipmappedLoadOfAPlainEntryMakesItsOwnEntry)
{
    const QString path = writeFile("brush.png", solid(8, 8, Qt::blue));
    TextureData* plain = manager.loadTexture(path, false, false, 0, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(manager.findTexture(path, true, false, false), plain);
    EXPECT_EQ(manager.findTexture(path, true, true, false), nullptr);
    TextureData* mipmapped = manager.loadTexture(path, true, false, 0, false);
    ASSERT_NE(mipmapped, nullptr);
    EXPECT_NE(mipmapped, plain);
    EXPECT_TRUE(mipmapped->key.endsWith("#mipmap"));
}

TEST_F(TextureCacheTest, AbsoluteFilePathsLoadAndResourceNamesDoNotFallBackToFiles)
{
    const QString path = writeFile("tip.png", solid(5, 3, Qt::green));
    TextureData* entry = manager.loadTexture(path, false, false, 0, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 5);
    EXPECT_EQ(entry->height, 3);
    // A relative name is looked up in the resource tree only, never as a
    // file of the working folder.
    writeFile("local.png", solid(2, 2, Qt::red));
    EXPECT_EQ(manager.loadTexture("local.png", false, false, 0, false), nullptr);
    EXPECT_EQ(manager.loadTexture("../" + QDir(test::workDir()).dirName() + "/local.png", false, false, 0, false),
              nullptr);
}

TEST_F(TextureCacheTest, SmallLoadsShrinkToAThirdAndCostByArea)
{
    const QString big = writeFile("big.png", solid(3000, 900, Qt::gray));
    TextureData* entry = manager.loadTexture(big, false, false, 0, true);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 1000);
    EXPECT_EQ(entry->height, 300);
    EXPECT_EQ(manager.smallCacheTotalCost(), 3516);
    EXPECT_EQ(manager.findTexture(big, false, true, false), nullptr);

    const QString tiny = writeFile("tiny.png", solid(9, 9, Qt::gray));
    TextureData* small = manager.loadTexture(tiny, false, false, 0, true);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 9);
    EXPECT_EQ(OrvTextureManager::smallCost(9, 9), 768);
}

TEST_F(TextureCacheTest, MainCacheEvictsTheLeastRecentlyUsed)
{
    const QImage pixel = solid(1, 1, Qt::white);
    TextureData* first = fromImage("img/0.png", pixel);
    ASSERT_NE(first, nullptr);
    for (int i = 1; i < OrvTextureManager::kMainCacheCost; ++i)
        ASSERT_NE(fromImage(QStringLiteral("img/%1.png").arg(i), pixel), nullptr);
    EXPECT_EQ(manager.mainCacheTotalCost(), OrvTextureManager::kMainCacheCost);
    // Touch the first; the second is now the oldest.
    EXPECT_EQ(manager.findTexture("img/0.png", false, true, false), first);
    ASSERT_NE(fromImage("img/new.png", pixel), nullptr);
    EXPECT_NE(manager.findTexture("img/0.png", false, true, false), nullptr);
    EXPECT_EQ(manager.findTexture("img/1.png", false, true, false), nullptr);
    EXPECT_EQ(OrvTextureManager::mainCost(500), 1);
    EXPECT_EQ(OrvTextureManager::mainCost(501), 5);
    EXPECT_EQ(OrvTextureManager::mainCost(1001), 10);
}

TEST_F(TextureCacheTest, APathThatFailedThreeTimesIsNotReadAgain)
{
    const QString path = test::workDir() + "/late.png";
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(manager.hasFailedTooOften(path));
        EXPECT_EQ(manager.loadTexture(path, false, false, 0, false), nullptr);
    }
    EXPECT_TRUE(manager.hasFailedTooOften(path.toUpper()));
    writeFile("late.png", solid(2, 2, Qt::red));
    EXPECT_EQ(manager.loadTexture(path, false, false, 0, false), nullptr);
}

TEST_F(TextureCacheTest, FilteredCopiesFollowTheTextureType)
{
    QImage dot = solid(16, 16, Qt::transparent);
    dot.setPixelColor(8, 8, Qt::white);
    for (int type : {0, 3})
        EXPECT_EQ(fromImage(QStringLiteral("t%1.png").arg(type), dot, false, true, type)->processed, nullptr);

    TextureData* entry = fromImage("typed.png", dot, false, true, 2);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->processed, nullptr);
    EXPECT_EQ(entry->type, 2);
    const GLuint name = entry->processed->name();
    // Filter size 1: the dot spreads one pixel.
    QImage rows = test::readTextureRows(*entry->processed);
    EXPECT_GT(test::bytesAt(rows, 8, 7)[3], 0);
    EXPECT_EQ(test::bytesAt(rows, 8, 5)[3], 0);

    // Type 1 re-renders the same texture with the wider filter.
    EXPECT_EQ(fromImage("typed.png", dot, false, true, 1), entry);
    EXPECT_EQ(entry->type, 1);
    EXPECT_EQ(entry->processed->name(), name);
    rows = test::readTextureRows(*entry->processed);
    EXPECT_GT(test::bytesAt(rows, 8, 2)[3], 0);
    EXPECT_EQ(entry->bytes, 2 * 4 * 16 * 16);
}

TEST_F(TextureCacheTest, CopiesLeaveTheCallersFramebufferBound)
{
    GLTexture target(&context);
    ASSERT_TRUE(target.create(4, 4, RGBA8));
    ASSERT_TRUE(target.bindFbo());
    GLint before = 0;
    gl()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    QImage dot = solid(8, 8, Qt::transparent);
    dot.setPixelColor(4, 4, Qt::white);
    ASSERT_NE(fromImage("copy.png", dot, false, true, 1), nullptr);
    GLint after = 0;
    gl()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(context.useFboB);
    GLint attached = 0;
    gl()->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), target.name());
}

TEST_F(TextureCacheTest, AlphaBoundsAndTheirPadding)
{
    QImage image = solid(20, 20, Qt::transparent);
    EXPECT_EQ(alphaBounds(image), (AlphaBounds{0, 0, 1, 1}));
    TextureData* empty = fromImage("empty.png", image, false, true, 0);
    EXPECT_EQ(empty->paddedBounds, (AlphaBounds{0, 0, 7, 7}));
    image.setPixelColor(3, 5, Qt::black);
    image.setPixelColor(15, 9, Qt::black);
    EXPECT_EQ(alphaBounds(image), (AlphaBounds{3, 5, 16, 10}));
    TextureData* entry = fromImage("bounded.png", image, false, true, 0);
    EXPECT_EQ(entry->paddedBounds, (AlphaBounds{0, 0, 20, 16}));
}

TEST_F(TextureCacheTest, ImageInfoNeedsNoTextures)
{
    const QString path = writeFile("info.png", solid(6, 4, Qt::red));
    std::unique_ptr<TextureData> owned;
    TextureData* info = manager.getImageInfo(path, owned);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, owned.get());
    EXPECT_EQ(info->texture, nullptr);
    EXPECT_EQ(info->width, 6);
    EXPECT_EQ(info->alphaBounds, (AlphaBounds{0, 0, 6, 4}));
    EXPECT_EQ(manager.findTexture(path, false, false, false), nullptr);
    // A relative name is a resource name, not a file of the working folder.
    writeFile("relative.png", solid(2, 2, Qt::red));
    std::unique_ptr<TextureData> none;
    EXPECT_EQ(manager.getImageInfo("relative.png", none), nullptr);
}

TEST_F(TextureCacheTest, SingleTextureUploadsOncePerName)
{
    const QImage image = solid(2, 2, Qt::red);
    auto widthOf = [&](GLuint texture) {
        GLint width = 0;
        gl()->glBindTexture(GL_TEXTURE_2D, texture);
        gl()->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        gl()->glBindTexture(GL_TEXTURE_2D, 0);
        return width;
    };
    const GLuint first = manager.setSingleTexture(image, "a");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(manager.setSingleTexture(solid(3, 3, Qt::blue), "a"), first);
    EXPECT_EQ(widthOf(first), 2);
    EXPECT_EQ(manager.setSingleTexture(QImage(), "b"), first);
    const GLuint second = manager.setSingleTexture(solid(3, 3, Qt::blue), "b");
    ASSERT_NE(second, 0u);
    EXPECT_EQ(widthOf(second), 3);
}

} // namespace
} // namespace orv
