#include "ColorWord.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvGeometry.h"
#include "shader_test_support.h"

#include <array>
#include <cmath>
#include <vector>

namespace orv {
namespace {

TEST(ColorWordTest, PackingAndPremultiplying)
{
    EXPECT_EQ(makeArgb(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    EXPECT_EQ(packColorFloats(1, 1, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(packColorFloats(1, 0.5f, 0.5f, 0.5f), 0xFF808080u);
    EXPECT_EQ(premultiplyArgb(makeArgb(128, 255, 128, 0)), makeArgb(128, 128, 64, 0));
    uint8_t bytes[4];
    argbToRgbaBytes(0x80112233u, bytes);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[3], 0x80);
    // Lies in memory as R, G, B, A with alpha capped at 255.
    const uint32_t abgr = argbToAbgrWithAlpha(makeArgb(0, 17, 34, 51), 2.0f);
    EXPECT_EQ(abgr & 0xFF, 17u);
    EXPECT_EQ((abgr >> 8) & 0xFF, 34u);
    EXPECT_EQ((abgr >> 16) & 0xFF, 51u);
    EXPECT_EQ(abgr >> 24, 255u);
    EXPECT_EQ(argbWithAlpha(0x00ABCDEFu, 0.5f), 0x7FABCDEFu);
}

TEST(ColorWordTest, UnpackingToFloats)
{
    float c[4];
    argbToPremultipliedRgba(makeArgb(255, 255, 0, 0), 0.5f, c);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FLOAT_EQ(c[3], 0.5f);
    argbToRgba(makeArgb(255, 255, 0, 0), 0.5f, c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[3], 0.5f);
    unpremultiplyArgb(makeArgb(0, 51, 102, 0), c);
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    EXPECT_FLOAT_EQ(c[1], 0.4f);
    unpremultiplyArgb(makeArgb(128, 64, 0, 0), c);
    EXPECT_NEAR(c[0], 0.5f, 0.002f);
}

TEST(ColorWordTest, LabOfReferenceColours)
{
    struct Case {
        float r, g, b, l, a, bb;
    };
    // Reference values of the standard sRGB (D65) conversion.
    for (const Case c : {Case{1, 1, 1, 100, 0, 0}, Case{0, 0, 0, 0, 0, 0}, Case{1, 0, 0, 53.24f, 80.09f, 67.20f},
                         Case{0, 0, 1, 32.30f, 79.19f, -107.86f}}) {
        const Lab lab = rgbToLab(c.r, c.g, c.b);
        EXPECT_NEAR(lab.l, c.l, 0.05);
        EXPECT_NEAR(lab.a, c.a, 0.05);
        EXPECT_NEAR(lab.b, c.bb, 0.05);
    }
}

TEST(TextureFormatTest, FormatTable)
{
    EXPECT_EQ(textureFormatInfo(RGBA8)->bytesPerPixel, 4);
    EXPECT_EQ(textureFormatInfo(RGBA16F)->pixelType, GLenum(GL_HALF_FLOAT));
    EXPECT_EQ(textureFormatInfo(R8)->bytesPerPixel, 1);
    EXPECT_EQ(textureFormatInfo(RG32F)->bytesPerPixel, 8);
    EXPECT_EQ(textureFormatInfo(4), nullptr);
    EXPECT_EQ(textureFormatInfo(-1), nullptr);
}

class GLTextureTest : public test::ShaderGLTest {
protected:
    test::TestPaintContext target;
};

TEST_F(GLTextureTest, EveryFormatCreatesClearedAndBindable)
{
    for (int format : {RGBA8, RGBA16F, R8, RG32F}) {
        GLTexture t(&target);
        EXPECT_TRUE(t.create(4, 3, format)) << format;
        EXPECT_TRUE(t.isValid());
        EXPECT_EQ(t.filter(), GLenum(GL_LINEAR));
        EXPECT_TRUE(t.bindFbo());
        float pixel[4] = {1, 1, 1, 1};
        gl()->glReadPixels(1, 1, 1, 1, GL_RGBA, GL_FLOAT, pixel);
        EXPECT_EQ(pixel[0], 0.0f) << format;
    }
    GLTexture bad(&target);
    EXPECT_FALSE(bad.create(4, 4, 7));
}

// Where the driver zeroes new storage itself (as the view is told from its
// probe), create() skips its clear: a texture made where a filled one of the
// same size was just freed still comes back empty.
TEST_F(GLTextureTest, NewTexturesAreEmptyAfterFilledOnesWereFreed)
{
    target.newTexturesZeroed =
        zeroesNewTextures(QString::fromLatin1(reinterpret_cast<const char*>(gl()->glGetString(GL_RENDERER))));
    struct Case {
        int side;
        int format;
    };
    for (const Case c : {Case{8, RGBA8}, Case{8, R8}, Case{100, RGBA8}, Case{300, RGBA16F}, Case{512, R8}}) {
        for (int round = 0; round < 2; ++round) {
            auto filled = std::make_unique<GLTexture>(&target);
            ASSERT_TRUE(filled->create(c.side, c.side, c.format));
            filled->clear(nullptr, true);
            EXPECT_EQ(test::bytesAt(test::readTextureRows(*filled), c.side / 2, c.side / 2)[0], 255);
            filled.reset();
            GLTexture fresh(&target);
            ASSERT_TRUE(fresh.create(c.side, c.side, c.format));
            const QImage rows = test::readTextureRows(fresh);
            int set = 0;
            for (int y = 0; y < rows.height(); ++y)
                for (int x = 0; x < rows.width(); ++x)
                    set += test::bytesAt(rows, x, y)[0] != 0 || (c.format != R8 && test::bytesAt(rows, x, y)[3] != 0);
            EXPECT_EQ(set, 0) << c.side << " format " << c.format;
        }
    }
}

// A texture made with its pixels holds them from the one call that makes
// it; the same shape again takes new pixels in without a new texture.
TEST_F(GLTextureTest, MadeWithItsPixelsInOneCall)
{
    std::vector<uint8_t> pixels(5 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 11);
    GLTexture t(&target);
    ASSERT_TRUE(t.create(5, 3, RGBA8, pixels.data()));
    EXPECT_TRUE(t.drawnIsWhole());
    const QImage rows = test::readTextureRows(t);
    EXPECT_EQ(test::bytesAt(rows, 4, 2), (std::array<int, 4>{pixels[56], pixels[57], pixels[58], pixels[59]}));
    const GLuint name = t.name();
    std::vector<uint8_t> other(pixels.size(), 9);
    ASSERT_TRUE(t.create(5, 3, RGBA8, other.data()));
    EXPECT_EQ(t.name(), name);
    EXPECT_EQ(test::bytesAt(test::readTextureRows(t), 0, 0), (std::array<int, 4>{9, 9, 9, 9}));
    // One-byte rows of an odd width.
    std::vector<uint8_t> mask(5 * 3, 200);
    GLTexture m(&target);
    ASSERT_TRUE(m.create(5, 3, R8, mask.data()));
    EXPECT_EQ(test::bytesAt(test::readTextureRows(m), 4, 2)[0], 200);
}

// Storage left for later costs nothing until the texture is used: its size
// and format are there, a clear of nothing drawn makes none, and the first
// use makes it cleared, leaving the GL state it found (a first use may come
// halfway through setting up a draw).
TEST_F(GLTextureTest, StorageLeftForLaterIsMadeClearedAtTheFirstUse)
{
    GLTexture t(&target);
    ASSERT_TRUE(t.createLater(6, 4, RGBA8));
    EXPECT_TRUE(t.isValid());
    EXPECT_TRUE(t.isLater());
    EXPECT_EQ(t.width(), 6);
    EXPECT_EQ(t.format(), RGBA8);
    t.clearDrawn(false);
    EXPECT_TRUE(t.isLater());

    GLTexture other(&target);
    ASSERT_TRUE(other.create(6, 4, RGBA8));
    other.clear(nullptr, true);
    QOpenGLExtraFunctions* f = gl();
    ASSERT_TRUE(other.bindFbo());
    f->glViewport(1, 1, 3, 2);
    f->glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    f->glActiveTexture(GL_TEXTURE3);
    f->glBindTexture(GL_TEXTURE_2D, other.name());
    GLint fboBefore = 0;
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fboBefore);

    ASSERT_NE(t.name(), 0u);
    EXPECT_FALSE(t.isLater());

    GLint fbo = 0, active = 0, bound = 0, viewport[4] = {};
    GLfloat clear[4] = {};
    f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    f->glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    f->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(fbo, fboBefore);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(GLuint(bound), other.name());
    EXPECT_EQ((std::array<int, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<int, 4>{1, 1, 3, 2}));
    EXPECT_EQ(clear[1], 0.5f);
    // The framebuffer the first use found still draws into the other texture.
    GLint attached = 0;
    f->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), other.name());
    EXPECT_TRUE(t.drawnIsEmpty());
    f->glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(test::bytesAt(test::readTextureRows(t), 3, 2), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(GLTextureTest, RecreatingWithTheSameShapeKeepsPixels)
{
    GLTexture t(&target);
    ASSERT_TRUE(t.create(4, 4, RGBA8));
    const GLuint name = t.name();
    t.clear(nullptr, true);
    ASSERT_TRUE(t.create(4, 4, RGBA8));
    EXPECT_EQ(t.name(), name);
    EXPECT_EQ(test::bytesAt(test::readTextureRows(t), 2, 2), (std::array<int, 4>{255, 0, 0, 255}));
    ASSERT_TRUE(t.create(4, 4, R8));
    EXPECT_EQ(test::bytesAt(test::readTextureRows(t), 2, 2)[0], 0);
    EXPECT_FALSE(t.create(0, 4, R8));
    EXPECT_FALSE(t.isValid());
}

TEST_F(GLTextureTest, MasksClearToSetAndRectanglesCountFromTheTop)
{
    GLTexture mask(&target);
    ASSERT_TRUE(mask.create(30, 100, R8));
    EXPECT_EQ(test::bytesAt(test::readTextureRows(mask), 0, 0)[0], 0);
    const OrvRect rect(10, 0, 20, 5);
    mask.clear(&rect, true);
    const QImage rows = test::readTextureRows(mask);
    EXPECT_EQ(test::bytesAt(rows, 10, 95)[0], 255);
    EXPECT_EQ(test::bytesAt(rows, 19, 99)[0], 255);
    EXPECT_EQ(test::bytesAt(rows, 10, 94)[0], 0);
    EXPECT_EQ(test::bytesAt(rows, 20, 99)[0], 0);
    EXPECT_EQ(test::bytesAt(rows, 10, 0)[0], 0);
    mask.clear(nullptr, true);
    EXPECT_EQ(test::bytesAt(test::readTextureRows(mask), 0, 0)[0], 255);
}

TEST_F(GLTextureTest, ImagesUploadPremultipliedTopLineFirst)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 128));
    image.setPixelColor(1, 0, QColor(10, 20, 30, 0));
    image.setPixelColor(0, 1, QColor(0, 0, 255, 255));
    image.setPixelColor(1, 1, QColor(0, 255, 0, 255));
    GLTexture t(&target);
    ASSERT_TRUE(t.loadImage(image, true));
    EXPECT_EQ(t.format(), RGBA8);
    const QImage rows = test::readTextureRows(t);
    // The image's top line is texture row 0.
    EXPECT_EQ(test::bytesAt(rows, 0, 0), (std::array<int, 4>{128, 0, 0, 128}));
    EXPECT_EQ(test::bytesAt(rows, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(test::bytesAt(rows, 0, 1), (std::array<int, 4>{0, 0, 255, 255}));
}

// A context whose render thread is another thread offers no framebuffer.
class OffThreadPaintContext : public test::TestPaintContext {
public:
    bool isGLThread() const override { return false; }
};

TEST_F(GLTextureTest, OffTheRenderThreadNothingBindsOrClears)
{
    OffThreadPaintContext offThread;
    GLTexture t(&offThread);
    EXPECT_FALSE(t.create(4, 4, RGBA8));
    EXPECT_FALSE(t.bindFbo());
    t.clear(nullptr, true);
    GLint bound = -1;
    gl()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(GLTextureTest, LoadingAgainReplacesTheEarlierTexture)
{
    GLTexture t(&target);
    ASSERT_TRUE(t.loadImage(QImage(2, 2, QImage::Format_RGBA8888), false));
    const GLuint first = t.name();
    ASSERT_TRUE(t.loadImage(QImage(3, 3, QImage::Format_RGBA8888), false));
    EXPECT_EQ(t.width(), 3);
    if (t.name() != first) {
        EXPECT_FALSE(gl()->glIsTexture(first));
    }
}

TEST_F(GLTextureTest, ImagesTheDriverRefusesReportFailure)
{
    GLint maxSize = 0;
    gl()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    QImage tooWide(maxSize + 1, 1, QImage::Format_RGBA8888);
    tooWide.fill(Qt::red);
    test::MessageCapture capture;
    GLTexture t(&target);
    EXPECT_FALSE(t.loadImage(tooWide, false));
    EXPECT_FALSE(t.isValid());
    EXPECT_EQ(capture.count("init image glerror"), 1);
    EXPECT_FALSE(t.loadImage(QImage(), false));
}

TEST_F(GLTextureTest, FilterCanChangeForAPassWithoutForgettingItsOwn)
{
    GLTexture t(&target);
    ASSERT_TRUE(t.create(2, 2, RGBA8));
    t.setFilter(GL_NEAREST);
    gl()->glBindTexture(GL_TEXTURE_2D, t.name());
    GLint min = 0;
    gl()->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_NEAREST);
    EXPECT_EQ(t.filter(), GLenum(GL_LINEAR));
    gl()->glBindTexture(GL_TEXTURE_2D, 0);
}

// A texture whose storage waits can hold only a part of itself: reads see
// the part in its place and zeros around it, a copy takes the part's share
// of an area into a whole texture, a filter set meanwhile holds, and the
// first use of the name grows it with the part where it was. Clearing all
// it holds leaves it waiting with nothing.
TEST_F(GLTextureTest, APartReadsCopiesAndGrowsAsTheWholeTextureWouldHoldIt)
{
    for (int format : {RGBA8, R8}) {
        const int bpp = format == R8 ? 1 : 4;
        GLTexture t(&target);
        ASSERT_TRUE(t.createLater(9, 6, format));
        ASSERT_TRUE(t.makePart(OrvIntRect(2, 1, 7, 4)));
        EXPECT_TRUE(t.isLater());
        EXPECT_EQ(t.storageBytes(), 5 * 3 * bpp);
        // Three pixels of an odd-width row and one above, inside the part.
        std::vector<uint8_t> row(size_t(3 * bpp));
        std::vector<uint8_t> above(size_t(bpp), 0);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(40 + i * 9);
        above[0] = 250;
        EXPECT_TRUE(t.uploadToPart(3, 2, 3, 1, row.data()));
        EXPECT_TRUE(t.uploadToPart(6, 3, 1, 1, above.data()));
        EXPECT_FALSE(t.uploadToPart(1, 2, 2, 1, row.data())) << "reaches out of the part";
        std::vector<uint8_t> whole(size_t(9 * 6 * bpp), 0);
        std::copy(row.begin(), row.end(), whole.begin() + (2 * 9 + 3) * bpp);
        whole[size_t((3 * 9 + 6) * bpp)] = 250;

        std::vector<uint8_t> read(whole.size(), 77);
        ASSERT_TRUE(t.readWaiting(read.data(), 0, 0, 9, 6));
        EXPECT_EQ(read, whole) << format;
        // An area across the part's edge, with rows of its own width.
        std::vector<uint8_t> corner(size_t(3 * 2 * bpp), 77);
        ASSERT_TRUE(t.readWaiting(corner.data(), 5, 2, 3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(corner[size_t((y * 3 + x) * bpp)], whole[size_t(((2 + y) * 9 + 5 + x) * bpp)]) << x << y;

        GLTexture copy(&target);
        ASSERT_TRUE(copy.create(9, 6, format));
        ASSERT_TRUE(t.copyPartInto(copy, OrvIntRect(0, 0, 5, 6)));
        EXPECT_TRUE(t.isLater());
        const QImage copied = test::readTextureRows(copy);
        EXPECT_EQ(test::bytesAt(copied, 4, 2)[0], whole[size_t((2 * 9 + 4) * bpp)]);
        EXPECT_EQ(test::bytesAt(copied, 5, 2)[0], 0) << "outside the area copied";
        EXPECT_EQ(test::bytesAt(copied, 6, 3)[0], 0);

        t.setFilter(GL_NEAREST);
        EXPECT_TRUE(t.isLater());
        ASSERT_NE(t.name(), 0u);
        EXPECT_FALSE(t.isLater());
        EXPECT_FALSE(t.hasPart());
        EXPECT_EQ(t.storageBytes(), 9 * 6 * bpp);
        const QImage grown = test::readTextureRows(t);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(test::bytesAt(grown, x, y)[0], whole[size_t((y * 9 + x) * bpp)]) << x << " " << y;
        gl()->glBindTexture(GL_TEXTURE_2D, t.name());
        GLint min = 0;
        gl()->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        gl()->glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(min, GL_NEAREST);
    }

    GLTexture cleared(&target);
    ASSERT_TRUE(cleared.createLater(9, 6, RGBA8));
    ASSERT_TRUE(cleared.makePart(OrvIntRect(2, 1, 7, 4)));
    cleared.clearDrawn(false);
    EXPECT_TRUE(cleared.isLater());
    EXPECT_FALSE(cleared.hasPart());
    EXPECT_EQ(cleared.storageBytes(), 0);
    EXPECT_FALSE(cleared.makePart(OrvIntRect(9, 6, 12, 8))) << "outside the texture";
}

// A fill given to storage that waits costs nothing until the first use,
// which makes the storage holding the fill; the texture reads as the fill
// meanwhile, so nothing takes it for empty. A whole clear drops the fill
// and keeps the texture waiting; a partial one makes it first.
TEST_F(GLTextureTest, AFillForStorageThatWaitsIsMadeAtTheFirstUse)
{
    const float fill[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLTexture t(&target);
    ASSERT_TRUE(t.createLater(6, 4, RGBA8));
    ASSERT_TRUE(t.fillWhenMade(fill));
    EXPECT_EQ(t.storageBytes(), 0);
    EXPECT_FALSE(t.isLater()) << "reads as the fill, not as zeros";
    EXPECT_FALSE(t.drawnIsEmpty());
    std::vector<uint8_t> read(6 * 4 * 4, 7);
    EXPECT_FALSE(t.readWaiting(read.data(), 0, 0, 6, 4));
    EXPECT_FALSE(t.makePart(OrvIntRect(1, 1, 3, 3)));
    ASSERT_NE(t.name(), 0u);
    EXPECT_EQ(t.storageBytes(), 6 * 4 * 4);
    EXPECT_TRUE(t.drawnIsWhole());
    EXPECT_EQ(test::bytesAt(test::readTextureRows(t), 5, 3), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_FALSE(t.fillWhenMade(fill)) << "the storage is made";

    GLTexture dropped(&target);
    ASSERT_TRUE(dropped.createLater(6, 4, RGBA8));
    ASSERT_TRUE(dropped.fillWhenMade(fill));
    dropped.clearDrawn(false);
    EXPECT_TRUE(dropped.isLater());
    EXPECT_EQ(dropped.storageBytes(), 0);
    EXPECT_EQ(test::bytesAt(test::readTextureRows(dropped), 2, 2), (std::array<int, 4>{0, 0, 0, 0}));

    GLTexture partly(&target);
    ASSERT_TRUE(partly.createLater(6, 4, RGBA8));
    ASSERT_TRUE(partly.fillWhenMade(fill));
    const OrvRect corner(0, 0, 2, 2); // canvas pixels, y down: GL rows 2 and 3
    partly.clear(&corner);
    EXPECT_EQ(partly.storageBytes(), 6 * 4 * 4);
    const QImage rows = test::readTextureRows(partly);
    EXPECT_EQ(test::bytesAt(rows, 1, 3), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(test::bytesAt(rows, 4, 0), (std::array<int, 4>{0, 0, 0, 255}));

    GLTexture withPixels(&target);
    ASSERT_TRUE(withPixels.createLater(2, 1, RGBA8));
    ASSERT_TRUE(withPixels.fillWhenMade(fill));
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    ASSERT_TRUE(withPixels.create(2, 1, RGBA8, pixels));
    EXPECT_EQ(test::bytesAt(test::readTextureRows(withPixels), 1, 0), (std::array<int, 4>{50, 60, 70, 80}));
}

} // namespace
} // namespace orv
