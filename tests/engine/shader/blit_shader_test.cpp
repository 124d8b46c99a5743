#include "BlitShader.h"
#include "ControllerShader.h"
#include "ViewTransform.h"
#include "shader_test_support.h"

#include <cmath>
#include <functional>

namespace orv {
namespace {

constexpr int kBlitSize = 8;

QImage solidRows(int w, int h, QColor premultiplied)
{
    QImage rows(w, h, QImage::Format_RGBA8888_Premultiplied);
    rows.fill(premultiplied);
    return rows;
}

class BlitShaderTest : public test::ShaderGLTest {
protected:
    void SetUp() override
    {
        ShaderGLTest::SetUp();
        out = std::make_unique<GLTexture>(&target);
        ASSERT_TRUE(out->create(kBlitSize, kBlitSize, RGBA8));
    }

    std::unique_ptr<GLTexture> texture(const QImage& rows)
    {
        auto t = std::make_unique<GLTexture>(&target);
        test::uploadRows(*t, rows);
        t->setFilter(GL_NEAREST);
        return t;
    }

    std::unique_ptr<BlitShader> program(const BlitRequest& switches)
    {
        BlitRequest request = switches;
        request.fragmentDefines = blitVariant(request).fragmentDefines;
        auto shader = std::make_unique<BlitShader>(request);
        EXPECT_TRUE(shader->isBuilt()) << shader->logText().toStdString();
        return shader;
    }

    // Binds with defaults, lets the caller set uniforms, draws a full quad.
    QImage blit(BlitShader& shader, GLuint source, const std::function<void()>& setUniforms = {})
    {
        out->clear();
        EXPECT_TRUE(out->bindFbo());
        gl()->glDisable(GL_BLEND);
        const test::FullQuad quad(kBlitSize, kBlitSize);
        EXPECT_TRUE(shader.bindWithDefaults());
        shader.setUniformMatrix4(shader.mvpLocation(), quad.mvp);
        shader.setSrcImage(source);
        shader.setSrcImgSize(kBlitSize, kBlitSize);
        shader.setOpacity(1);
        if (setUniforms)
            setUniforms();
        shader.bindPositions(quad.vertices, 18);
        shader.setInTexcoord(quad.texcoords, 12);
        if (shader.canDraw())
            gl()->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader.release();
        return test::readTextureRows(*out);
    }

    test::TestPaintContext target;
    std::unique_ptr<GLTexture> out;
};

TEST_F(BlitShaderTest, CopyKeepsOrientationAndScalesByOpacity)
{
    QImage rows = solidRows(kBlitSize, kBlitSize, QColor(0, 0, 0, 0));
    rows.setPixelColor(1, 0, QColor(200, 100, 50, 255));
    rows.setPixelColor(6, 7, QColor(10, 20, 30, 255));
    auto source = texture(rows);
    auto shader = program({});
    const QImage copy = blit(*shader, source->name());
    EXPECT_EQ(copy.pixelColor(1, 0), QColor(200, 100, 50, 255));
    EXPECT_EQ(copy.pixelColor(6, 7), QColor(10, 20, 30, 255));
    EXPECT_EQ(copy.pixelColor(0, 0).alpha(), 0);
    const QImage half = blit(*shader, source->name(), [&] { shader->setOpacity(0.5f); });
    const auto bytes = test::bytesAt(half, 1, 0);
    EXPECT_NEAR(bytes[0], 100, 1);
    EXPECT_NEAR(bytes[3], 128, 1);
}

// The plain copy is the general program with every switch off, without the
// branches: the two give the same bytes for any source and opacity.
TEST_F(BlitShaderTest, ThePlainCopyGivesWhatTheGeneralCopyGives)
{
    QImage rows(kBlitSize, kBlitSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kBlitSize; ++y)
        for (int x = 0; x < kBlitSize; ++x) {
            const int a = (x * 37 + y * 11) % 256;
            rows.setPixelColor(x, y, QColor(a * x / kBlitSize, a * y / kBlitSize, a / 2, a));
        }
    auto source = texture(rows);
    auto general = program({});
    BlitRequest plainSwitches;
    plainSwitches.plain = true;
    auto plain = program(plainSwitches);
    for (float opacity : {1.0f, 0.5f, 0.2f}) {
        const QImage expected = blit(*general, source->name(), [&] { general->setOpacity(opacity); });
        const QImage got = blit(*plain, source->name(), [&] { plain->setOpacity(opacity); });
        EXPECT_EQ(got, expected) << opacity;
    }
}

TEST_F(BlitShaderTest, SamplingSwitchesChooseNearestLinearOrBicubic)
{
    QImage checker(2, 1, QImage::Format_RGBA8888_Premultiplied);
    checker.setPixelColor(0, 0, Qt::black);
    checker.setPixelColor(1, 0, Qt::white);
    auto source = std::make_unique<GLTexture>(&target);
    test::uploadRows(*source, checker);
    struct Case {
        bool nearest;
        int sampleType;
        bool blended;
    };
    for (const Case c : {Case{true, 0, false}, Case{false, 0, true}, Case{false, 2, true}}) {
        BlitRequest switches;
        switches.nearest = c.nearest;
        switches.sampleType = c.sampleType;
        auto shader = program(switches);
        // Target pixel 3 samples between the two texels.
        const int red = test::bytesAt(blit(*shader, source->name()), 3, 0)[0];
        if (c.blended) {
            EXPECT_GT(red, 10) << c.sampleType;
            EXPECT_LT(red, 245) << c.sampleType;
        } else {
            EXPECT_EQ(red, 0);
        }
    }
}

TEST_F(BlitShaderTest, DefaultsLeaveNoColourTransformAndAHundredPixelMask)
{
    auto shader = program({});
    ASSERT_TRUE(shader->bindWithDefaults());
    float size[2] = {};
    gl()->glGetUniformfv(shader->programId(), shader->location(BlitShader::MaskImgSize), size);
    EXPECT_EQ(size[0], 100);
    EXPECT_EQ(size[1], 100);
    GLint kinds[2] = {-1, -1};
    BlitRequest withTransform;
    withTransform.colorSpaceTransform = true;
    auto transforming = program(withTransform);
    ASSERT_TRUE(transforming->bindWithDefaults());
    gl()->glGetUniformiv(transforming->programId(), transforming->location(BlitShader::ColTransType), kinds);
    EXPECT_EQ(kinds[0], 0);
    EXPECT_EQ(kinds[1], 0);
    transforming->release();
}

TEST_F(BlitShaderTest, SelectionMaskKeepsInsideOrOutside)
{
    auto source = texture(solidRows(kBlitSize, kBlitSize, QColor(255, 0, 0, 255)));
    QImage maskRows = solidRows(kBlitSize, kBlitSize, QColor(0, 0, 0, 0));
    for (int y = 0; y < kBlitSize; ++y)
        for (int x = 0; x < kBlitSize / 2; ++x)
            maskRows.setPixelColor(x, y, QColor(255, 255, 255, 255));
    auto mask = texture(maskRows);
    BlitRequest switches;
    switches.selectionMask = true;
    auto shader = program(switches);
    for (bool reverse : {false, true}) {
        const QImage got = blit(*shader, source->name(), [&] {
            shader->setSelMask(mask->name());
            shader->setMaskImgSize(kBlitSize, kBlitSize);
            shader->setReverseMask(reverse);
        });
        EXPECT_EQ(got.pixelColor(1, 3).alpha(), reverse ? 0 : 255);
        EXPECT_EQ(got.pixelColor(6, 3).alpha(), reverse ? 255 : 0);
    }
}

TEST_F(BlitShaderTest, SingleChannelSourcesReadTheirRedChannel)
{
    GLTexture mask(&target);
    ASSERT_TRUE(mask.create(kBlitSize, kBlitSize, R8));
    mask.clear(nullptr, true);
    auto shader = program({});
    const QImage got = blit(*shader, mask.name(), [&] { shader->setSrcR8(true); });
    EXPECT_EQ(got.pixelColor(3, 3), QColor(255, 255, 255, 255));
}

TEST_F(BlitShaderTest, RevealRadiusLimitsTheCopyToACircle)
{
    auto source = texture(solidRows(kBlitSize, kBlitSize, QColor(0, 255, 0, 255)));
    BlitRequest switches;
    switches.renderRadius = true;
    auto shader = program(switches);
    const QImage got = blit(*shader, source->name(), [&] {
        shader->setCenterPt(4, 4);
        shader->setRenderRadius(2);
    });
    EXPECT_EQ(got.pixelColor(4, 4).alpha(), 255);
    EXPECT_EQ(got.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(got.pixelColor(7, 7).alpha(), 0);
}

TEST_F(BlitShaderTest, MatrixColourTransformAppliesBetweenCurves)
{
    auto source = texture(solidRows(kBlitSize, kBlitSize, QColor(204, 51, 102, 255)));
    BlitRequest switches;
    switches.colorSpaceTransform = true;
    auto shader = program(switches);
    const float identityCurve[7] = {1, 1, 0, 1, 0, 0, 0};
    const float swapRedBlue[9] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    const QImage got = blit(*shader, source->name(), [&] {
        shader->setConnTransf(swapRedBlue);
        shader->setSrcGamma(identityCurve);
        shader->setDstGamma(identityCurve);
        shader->setColTransType(2, 0);
    });
    const QColor c = got.pixelColor(2, 2);
    EXPECT_NEAR(c.red(), 102, 1);
    EXPECT_NEAR(c.green(), 51, 1);
    EXPECT_NEAR(c.blue(), 204, 1);
}

TEST_F(BlitShaderTest, LookupTableStepMapsThroughItsSlices)
{
    // A 2-step inverting table: blue slice b holds columns 2b and 2b + 1.
    QImage lut(4, 2, QImage::Format_RGBA8888_Premultiplied);
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                lut.setPixelColor(b * 2 + r, g, QColor(255 * (1 - r), 255 * (1 - g), 255 * (1 - b), 255));
    GLTexture table(&target);
    test::uploadRows(table, lut);
    auto source = texture(solidRows(kBlitSize, kBlitSize, QColor(204, 51, 102, 255)));
    BlitRequest switches;
    switches.colorSpaceTransform = true;
    auto shader = program(switches);
    const QImage got = blit(*shader, source->name(), [&] {
        shader->setColSpaTex(table.name());
        shader->setColTransType(1, 0);
    });
    const auto bytes = test::bytesAt(got, 2, 2);
    EXPECT_NEAR(bytes[0], 51, 1);
    EXPECT_NEAR(bytes[1], 204, 1);
    EXPECT_NEAR(bytes[2], 153, 1);
}

TEST_F(BlitShaderTest, TwoColoursAreSetOnlyTogether)
{
    auto shader = program({});
    ASSERT_TRUE(shader->bindWithDefaults());
    const float a[4] = {0.1f, 0.2f, 0.3f, 0.4f}, b[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    shader->setCaaCbb(a, b);
    const float other[4] = {1, 1, 1, 1};
    shader->setCaaCbb(other, nullptr);
    float got[4] = {};
    gl()->glGetUniformfv(shader->programId(), shader->location(BlitShader::Caa), got);
    EXPECT_FLOAT_EQ(got[0], 0.1f);
    EXPECT_FLOAT_EQ(got[3], 0.4f);
    shader->release();
}

TEST_F(BlitShaderTest, MissingTexcoordsSkipTheDraw)
{
    auto shader = program({});
    ASSERT_TRUE(shader->bindWithDefaults());
    const test::FullQuad quad(kBlitSize, kBlitSize);
    shader->bindPositions(quad.vertices, 18);
    shader->setInTexcoord(nullptr, 12);
    EXPECT_FALSE(shader->canDraw());
    shader->release();
}

TEST_F(BlitShaderTest, ControllerTintsOnlyThePressedPoint)
{
    ControllerShader shader;
    ASSERT_TRUE(shader.isBuilt()) << shader.logText().toStdString();
    auto icon = texture(solidRows(2, 2, QColor(255, 255, 255, 255)));
    out->clear();
    ASSERT_TRUE(out->bindFbo());
    gl()->glDisable(GL_BLEND);
    // Two icons: the left half of the target is point 0, the right point 1.
    float vertices[36], texcoords[24];
    ViewTransform::rectToVertices(0, 0, 4, 8, vertices);
    ViewTransform::rectToVertices(4, 0, 8, 8, vertices + 18);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, 1, 1), 1, 1, texcoords);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, 1, 1), 1, 1, texcoords + 12);
    float types[12], points[12];
    for (int i = 0; i < 12; ++i) {
        types[i] = 4;
        points[i] = i < 6 ? 0 : 1;
    }
    ASSERT_TRUE(shader.bind());
    shader.setUniformMatrix4(shader.mvpLocation(), ViewTransform::pixelOrtho(kBlitSize, kBlitSize));
    shader.setPressIndex(1);
    for (auto set : {&ControllerShader::setScaTex, &ControllerShader::setVscaTex, &ControllerShader::setHscaTex,
                     &ControllerShader::setRotTex, &ControllerShader::setCommonTex})
        (shader.*set)(icon->name());
    shader.setATexType(types, 12);
    shader.setAPtIndex(points, 12);
    shader.bindPositions(vertices, 36);
    shader.setInTexcoord(texcoords, 24);
    shader.setIconAlp(1);
    if (shader.canDraw())
        gl()->glDrawArrays(GL_TRIANGLES, 0, 12);
    shader.release();
    const QImage got = test::readTextureRows(*out);
    EXPECT_EQ(got.pixelColor(1, 4), QColor(255, 255, 255, 255));
    EXPECT_NE(got.pixelColor(6, 4), QColor(255, 255, 255, 255));
    EXPECT_EQ(got.pixelColor(6, 4).alpha(), 255);
}

} // namespace
} // namespace orv
