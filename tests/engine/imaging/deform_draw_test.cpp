// Drawing the deformed image on Mesa and reading it back: untouched
// deformations copy their pixels, known maps put a pattern's corners where
// the matrix says, the mesh moves as its handles do, and the sampling,
// masks and scratch texture behave as the transform tools rely on.
#include "deform_test_support.h"

#include "GLTexture.h"
#include "MeshWarp.h"
#include "PerspectiveDistortion.h"
#include "TransformFree.h"
#include "TransformStandard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace orv::test {
namespace {

// The projective map taking src[i] to dst[i], solved here on its own (eight
// equations, Gaussian elimination) so the test does not lean on the code
// under test.
struct Homography {
    std::array<double, 9> h{};

    Homography(const QPointF src[4], const QPointF dst[4])
    {
        double a[8][9] = {};
        for (int i = 0; i < 4; ++i) {
            const double x = src[i].x(), y = src[i].y(), u = dst[i].x(), v = dst[i].y();
            const double r1[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
            const double r2[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
            std::copy(r1, r1 + 9, a[2 * i]);
            std::copy(r2, r2 + 9, a[2 * i + 1]);
        }
        for (int c = 0; c < 8; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 8; ++r)
                if (std::abs(a[r][c]) > std::abs(a[pivot][c]))
                    pivot = r;
            std::swap(a[c], a[pivot]);
            for (int r = 0; r < 8; ++r) {
                if (r == c)
                    continue;
                const double f = a[r][c] / a[c][c];
                for (int k = c; k < 9; ++k)
                    a[r][k] -= f * a[c][k];
            }
        }
        for (int i = 0; i < 8; ++i)
            h[size_t(i)] = a[i][8] / a[i][i];
        h[8] = 1;
    }

    QPointF map(const QPointF& p) const
    {
        const double w = h[6] * p.x() + h[7] * p.y() + h[8];
        return {(h[0] * p.x() + h[1] * p.y() + h[2]) / w, (h[3] * p.x() + h[4] * p.y() + h[5]) / w};
    }
};

class DeformDrawTest : public DeformTest {
protected:
    void SetUp() override
    {
        DeformTest::SetUp();
        makeView(kSize, kSize, 2 * kSize, 2 * kSize);
        target = std::make_unique<GLTexture>(context.get());
        ASSERT_TRUE(target->create(kSize, kSize, RGBA8));
        scratch = std::make_unique<GLTexture>(context.get());
        ASSERT_TRUE(scratch->create(kSize, kSize, RGBA8));
    }

    std::unique_ptr<ImgDeformation> make(int type, float l, float t, float r, float b)
    {
        const DeformationParams p = rectParams(l, t, r, b, kSize, kSize, type);
        std::unique_ptr<ImgDeformation> d;
        switch (type) {
        case 0:
            d = std::make_unique<StandardImgDeformation>(context.get(), DeformIcons(), kHandle, p, false, nullptr);
            break;
        case 1:
            d = std::make_unique<FreeImgDeformation>(context.get(), DeformIcons(), kHandle, p, false, nullptr);
            break;
        case 2:
            d = std::make_unique<DistortionImgDeformation>(context.get(), DeformIcons(), kHandle, p, false, nullptr);
            break;
        default:
            d = std::make_unique<AllImgDeformation>(context.get(), DeformIcons(), kHandle, p, false);
            break;
        }
        d->host = links(false, false);
        return d;
    }

    QImage drawInto(ImgDeformation& d, GLTexture& source, int sampleType, GLTexture* selMask = nullptr)
    {
        DeformDrawParams p;
        p.width = kSize;
        p.height = kSize;
        p.target = target.get();
        p.source = &source;
        p.selMask = selMask;
        p.averageTex = scratch.get();
        p.clearTarget = true;
        p.blend = true;
        p.unbindFbo = true;
        p.sampleType = sampleType;
        d.draw(p);
        return canvasImage(*target);
    }

    // Moves the four corners of a standard, free or perspective deformation.
    static void setCorners(ImgDeformation& d, const QPointF c[4])
    {
        if (d.points.size() == 4) {
            for (int i = 0; i < 4; ++i)
                *d.points[i] = c[i];
            return;
        }
        for (int i = 0; i < 4; ++i)
            *d.points[2 * i] = c[i];
    }

    static constexpr int kSize = 128;
    std::unique_ptr<GLTexture> target;
    std::unique_ptr<GLTexture> scratch;
};

TEST_F(DeformDrawTest, UntouchedDeformationsCopyTheirPixels)
{
    const QImage pattern = patternImage(kSize, kSize);
    auto source = uploadImage(context.get(), pattern);
    const struct {
        int sampleType;
        int tolerance;
    } samplings[] = {{0, 1}, {1, 0}, {2, 1}, {5, 1}};
    const QRect content(16, 24, 96, 72); // (16, 24) to (112, 96)
    for (int type = 0; type <= 3; ++type) {
        for (const auto& s : samplings) {
            auto d = make(type, 16, 24, 112, 96);
            const QImage out = drawInto(*d, *source, s.sampleType);
            const int diff = maxChannelDifference(out, pattern, content);
            EXPECT_LE(diff, s.tolerance) << "type " << type << " sample " << s.sampleType;
            EXPECT_EQ(out.pixelColor(10, 10).alpha(), 0) << "type " << type;
            EXPECT_EQ(out.pixelColor(120, 100).alpha(), 0) << "type " << type;
            if (diff > s.tolerance)
                saveImageForFailure(out, QStringLiteral("deform_identity_%1_%2").arg(type).arg(s.sampleType));
        }
    }
}

TEST_F(DeformDrawTest, AverageLeavesItsScratchClearAndTheSourceFilterAsItWas)
{
    auto source = uploadImage(context.get(), patternImage(kSize, kSize));
    auto d = make(0, 0, 0, kSize, kSize);
    drawInto(*d, *source, 2);
    const QImage leftover = readTextureRows(*scratch);
    int opaque = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            opaque += leftover.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    EXPECT_EQ(opaque, 0);
    GLint filter = 0;
    gl()->glBindTexture(GL_TEXTURE_2D, source->name());
    gl()->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(GLenum(filter), source->filter());
    drawInto(*d, *source, 3);
    gl()->glBindTexture(GL_TEXTURE_2D, source->name());
    gl()->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(GLenum(filter), source->filter()) << "bicubic samples with nearest, then restores";
}

TEST_F(DeformDrawTest, KnownMapsPutThePatternCornersWhereTheMatrixSays)
{
    // White content from (32, 32) to (96, 96) with a coloured 6 x 6 marker
    // in each corner.
    QImage image(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    const QRect content(32, 32, 64, 64);
    for (int y = content.top(); y <= content.bottom(); ++y)
        for (int x = content.left(); x <= content.right(); ++x)
            image.setPixelColor(x, y, Qt::white);
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::magenta};
    const QPoint markers[4] = {{32, 32}, {90, 32}, {90, 90}, {32, 90}};
    for (int m = 0; m < 4; ++m)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                image.setPixelColor(markers[m].x() + x, markers[m].y() + y, colours[m]);
    auto source = uploadImage(context.get(), image);
    const QPointF initial[4] = {{32, 32}, {96, 32}, {96, 96}, {32, 96}};

    const struct Case {
        const char* name;
        int type;
        QPointF corners[4];
    } cases[] = {
        {"moved and scaled", 0, {{10, 20}, {106, 20}, {106, 116}, {10, 116}}},
        {"turned a quarter", 0, {{96, 32}, {96, 96}, {32, 96}, {32, 32}}},
        {"sheared", 1, {{20, 30}, {90, 40}, {110, 100}, {40, 90}}},
        {"perspective", 2, {{20, 20}, {110, 35}, {100, 110}, {30, 95}}},
        {"perspective, narrow far side", 2, {{50, 20}, {78, 20}, {120, 110}, {8, 110}}},
    };
    // What the source shows at a point: -1 too close to an edge to tell,
    // 0 nothing, 1 white, 2.. a marker.
    auto sourceAt = [&](const QPointF& p) {
        const double margin = 0.3;
        auto near = [&](double v, double edge) { return std::abs(v - edge) < margin; };
        if (near(p.x(), 32) || near(p.x(), 96) || near(p.y(), 32) || near(p.y(), 96))
            return -1;
        if (p.x() < 32 || p.x() > 96 || p.y() < 32 || p.y() > 96)
            return 0;
        for (int m = 0; m < 4; ++m) {
            const double mx = markers[m].x(), my = markers[m].y();
            if (near(p.x(), mx) || near(p.x(), mx + 6) || near(p.y(), my) || near(p.y(), my + 6))
                if (p.x() > mx - 1 && p.x() < mx + 7 && p.y() > my - 1 && p.y() < my + 7)
                    return -1;
            if (p.x() > mx && p.x() < mx + 6 && p.y() > my && p.y() < my + 6)
                return 2 + m;
        }
        return 1;
    };
    for (const Case& c : cases) {
        auto d = make(c.type, 32, 32, 96, 96);
        setCorners(*d, c.corners);
        const QImage out = drawInto(*d, *source, 1);
        const Homography forward(initial, c.corners);
        const Homography back(c.corners, initial);
        // Each corner of the pattern lands where the matrix puts it.
        for (int m = 0; m < 4; ++m) {
            const QPointF inner = initial[m] + QPointF(m == 1 || m == 2 ? -0.5 : 0.5, m >= 2 ? -0.5 : 0.5);
            const QPointF at = forward.map(inner);
            EXPECT_EQ(out.pixelColor(int(at.x()), int(at.y())), colours[m]) << c.name << " corner " << m;
        }
        // And every pixel shows what the source has where the matrix maps it from.
        int wrong = 0, checked = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const QPointF s = back.map(QPointF(x + 0.5, y + 0.5));
                const auto& h = forward.h;
                const bool ahead = h[6] * s.x() + h[7] * s.y() + h[8] > 0;
                const int expected = ahead ? sourceAt(s) : 0;
                if (expected < 0)
                    continue;
                ++checked;
                const QColor got = out.pixelColor(x, y);
                const bool ok = expected == 0   ? got.alpha() == 0
                                : expected == 1 ? got == QColor(Qt::white)
                                                : got == colours[expected - 2];
                wrong += ok ? 0 : 1;
            }
        }
        EXPECT_GT(checked, kSize * kSize * 3 / 4) << c.name;
        EXPECT_EQ(wrong, 0) << c.name;
        if (wrong)
            saveImageForFailure(out, QStringLiteral("deform_map_%1").arg(c.name).replace(' ', '_'));
    }
}

TEST_F(DeformDrawTest, MeshMovedByAllItsHandlesDrawsTheImageShifted)
{
    const QImage pattern = patternImage(kSize, kSize);
    auto source = uploadImage(context.get(), pattern);
    auto d = make(3, 16, 16, 112, 112);
    for (QPointF* p : d->points)
        *p += QPointF(5, 3);
    const QImage out = drawInto(*d, *source, 1);
    int worst = 0;
    for (int y = 20; y < 110; ++y)
        for (int x = 20; x < 110; ++x) {
            const QColor a = out.pixelColor(x + 5, y + 3), b = pattern.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_EQ(worst, 0);
    EXPECT_EQ(out.pixelColor(18, 17).alpha(), 0) << "the old top-left corner is empty now";
}

TEST_F(DeformDrawTest, APixelCanvasSamplesNearestEvenWhenBicubicIsAsked)
{
    // Columns of black and white, drawn twice as wide.
    QImage stripes(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            stripes.setPixelColor(x, y, (x / 4) % 2 ? Qt::white : Qt::black);
    auto source = uploadImage(context.get(), stripes);
    auto countGreys = [&](bool pixelCanvas) {
        auto d = make(0, 32, 32, 96, 96);
        d->host.isPixelCanvas = [pixelCanvas] { return pixelCanvas; };
        const QPointF doubled[4] = {{0, 0}, {128, 0}, {128, 128}, {0, 128}};
        setCorners(*d, doubled);
        const QImage out = drawInto(*d, *source, 3);
        int greys = 0;
        for (int x = 0; x < kSize; ++x) {
            const int r = out.pixelColor(x, 64).red();
            greys += r > 8 && r < 247 ? 1 : 0;
        }
        return greys;
    };
    EXPECT_GT(countGreys(false), 10);
    EXPECT_EQ(countGreys(true), 0);
}

TEST_F(DeformDrawTest, TheSelectionMaskKeepsOnlyTheSelectedPart)
{
    auto source = uploadImage(context.get(), patternImage(kSize, kSize));
    QImage mask(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            mask.setPixelColor(x, y, x < kSize / 2 ? QColor(255, 0, 0, 255) : QColor(0, 0, 0, 255));
    auto sel = uploadImage(context.get(), mask);
    auto d = make(0, 0, 0, kSize, kSize);
    const QImage out = drawInto(*d, *source, 0, sel.get());
    EXPECT_EQ(out.pixelColor(10, 10).alpha(), 255);
    EXPECT_EQ(out.pixelColor(60, 100).alpha(), 255);
    EXPECT_EQ(out.pixelColor(70, 10).alpha(), 0);
    EXPECT_EQ(out.pixelColor(120, 100).alpha(), 0);
}

TEST_F(DeformDrawTest, TheLayerMaskHidesWhereItIsEmpty)
{
    auto source = uploadImage(context.get(), patternImage(kSize, kSize));
    // The mask is read at the source's own coordinates: its top half is empty.
    QImage mask(kSize, kSize, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            mask.setPixelColor(x, y, y < kSize / 2 ? QColor(0, 0, 0, 255) : QColor(255, 0, 0, 255));
    auto layerMask = uploadImage(context.get(), mask);
    auto d = make(0, 0, 0, kSize, kSize);
    // Drawn upside down, the source's empty top half lands at the bottom.
    const QPointF flipped[4] = {{0, kSize}, {kSize, kSize}, {kSize, 0}, {0, 0}};
    setCorners(*d, flipped);
    DeformDrawParams p;
    p.width = kSize;
    p.height = kSize;
    p.target = target.get();
    p.source = source.get();
    p.layerMask = layerMask.get();
    p.clearTarget = true;
    p.unbindFbo = true;
    d->draw(p);
    const QImage out = canvasImage(*target);
    EXPECT_EQ(out.pixelColor(20, 20).alpha(), 255);
    EXPECT_EQ(out.pixelColor(100, 100).alpha(), 0);
}

TEST_F(DeformDrawTest, AnIdentityColourStepLeavesTheColoursAsTheyWere)
{
    const QImage pattern = patternImage(kSize, kSize);
    auto source = uploadImage(context.get(), pattern);
    const ColorTransformList steps{ColorTransformEntry{}};
    auto d = make(2, 0, 0, kSize, kSize);
    DeformDrawParams p;
    p.width = kSize;
    p.height = kSize;
    p.target = target.get();
    p.source = source.get();
    p.clearTarget = true;
    p.unbindFbo = true;
    p.colorTransforms = &steps;
    d->draw(p);
    EXPECT_LE(maxChannelDifference(canvasImage(*target), pattern, QRect(0, 0, kSize, kSize)), 1);
}

TEST_F(DeformDrawTest, DrawingAfterANeverUsableShapeLeavesTheTargetEmpty)
{
    auto source = uploadImage(context.get(), patternImage(kSize, kSize));
    auto d = make(2, 40, 40, 40, 90); // no width
    const QImage out = drawInto(*d, *source, 0);
    int drawn = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            drawn += out.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    EXPECT_EQ(drawn, 0);
}

} // namespace
} // namespace orv::test
