// Profiles, transforms, the fast path read from Little CMS, and the factory.
#include "color/CMSFactory.h"
#include "color/LcmsCompat.h"
#include "color/TransformRGB.h"

#include "log_lines.h"
#include "color_test_support.h"
#include "fast_path_model.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <lcms2_plugin.h>

#include <cmath>
#include <random>

using namespace colortest;

namespace {

std::shared_ptr<CMSProfile> lcmsProfile(const QByteArray& icc)
{
    return CMSFactory::createProfileFromIcc(icc);
}

std::shared_ptr<TransformRGB> surfaceTransform(const QByteArray& from, const QByteArray& to)
{
    const auto list = CMSFactory::createSurfaceTransforms(lcmsProfile(from), lcmsProfile(to));
    return list.size() == 1 ? std::dynamic_pointer_cast<TransformRGB>(list.first()) : nullptr;
}

struct StageDeleter {
    void operator()(cmsStage* s) const { cmsStageFree(s); }
};
using Stage = std::unique_ptr<cmsStage, StageDeleter>;

Stage curveStage(cmsToneCurve* a, cmsToneCurve* b, cmsToneCurve* c)
{
    cmsToneCurve* curves[3] = {a, b, c};
    Stage stage(cmsStageAllocToneCurves(nullptr, 3, curves));
    cmsFreeToneCurve(a);
    if (b != a)
        cmsFreeToneCurve(b);
    if (c != a && c != b)
        cmsFreeToneCurve(c);
    return stage;
}

cmsToneCurve* parametric(int type, std::initializer_list<double> params)
{
    std::vector<double> p(params);
    p.resize(10, 0.0);
    return cmsBuildParametricToneCurve(nullptr, type, p.data());
}

cmsToneCurve* segmentedGamma(double gamma)
{
    // Two segments: a short linear toe and a power law above it.
    cmsCurveSegment seg[2] = {};
    seg[0].x0 = -1e22;
    seg[0].x1 = 0.0;
    seg[0].Type = 6;
    seg[0].Params[0] = 1; // (a x + b)^g + c with g = 1, a = 1: identity toe
    seg[0].Params[1] = 1;
    seg[1].x0 = 0.0;
    seg[1].x1 = 1e22;
    seg[1].Type = 1;
    seg[1].Params[0] = gamma;
    return cmsBuildSegmentedToneCurve(nullptr, 2, seg);
}

// ΔE2000 of two encoded colours of one RGB profile.
class DeltaE {
public:
    explicit DeltaE(const QByteArray& icc) : m_profile(openProfile(icc))
    {
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        m_toLab = cmsCreateTransform(m_profile.get(), TYPE_RGB_FLT, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsCloseProfile(lab);
    }
    ~DeltaE() { cmsDeleteTransform(m_toLab); }
    double operator()(const float a[3], const float b[3]) const
    {
        cmsCIELab la, lb;
        cmsDoTransform(m_toLab, a, &la, 1);
        cmsDoTransform(m_toLab, b, &lb, 1);
        return cmsCIE2000DeltaE(&la, &lb, 1, 1, 1);
    }

private:
    ProfileHandle m_profile;
    cmsHTRANSFORM m_toLab = nullptr;
};

} // namespace

// --- Profiles ---

TEST(ColorProfiles, FindColorSpaceByName)
{
    const struct {
        const char* name;
        int space;
    } cases[] = {{"Adobe RGB (1998)", 10},          {"cms/rgb/sRGB_IEC61966-2-1", 0}, {"cms/rgb/Display P3", 7},
                 {"sRGB IEC61966-2.1", 0},           {"sRGB_IEC61966-2-1", 0},         {"rec. itu-r bt.2020-1", 5},
                 {"something else", 7},              {"", 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(findColorSpace(QString::fromLatin1(c.name)), ColorManager::LocalColorSpace::get(c.space))
            << c.name;
    }
    // A named profile holds the registry's own instance.
    ProfileRGB profile(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    EXPECT_EQ(profile.colorSpace().get(), ColorManager::LocalColorSpace::get(0).get());
}

TEST(ColorProfiles, LittleCmsProfileNamesItsDescription)
{
    RgbProfileSpec spec;
    spec.description = QStringLiteral("Monitor Description 27\"");
    auto profile = lcmsProfile(rgbIcc(spec));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name(), spec.description);
    EXPECT_TRUE(LittleCMSProfile(nullptr).name().isEmpty());

    profile->setLut(std::make_shared<QImage>(1, 1, QImage::Format_RGBA8888), QStringLiteral("key"));
    EXPECT_EQ(profile->lutKey(), QStringLiteral("key"));
    EXPECT_TRUE(profile->lut());
}

TEST(ColorFactory, ProfilesFromNamesAndBytes)
{
    EXPECT_FALSE(CMSFactory::createProfile(QString(), false));
    EXPECT_TRUE(dynamic_cast<ProfileCMYK*>(
        CMSFactory::createProfile(QStringLiteral("cms/cmyk/JapanColor2011Coated"), true).get()));
    EXPECT_TRUE(dynamic_cast<ProfileRGB*>(CMSFactory::createProfile(QStringLiteral("cms/rgb/Display P3"), false).get()));

    LogLines log;
    EXPECT_FALSE(CMSFactory::createProfileFromIcc(QByteArray()));
    const QByteArray icc = srgbIcc();
    // Truncated, wrong magic and plain garbage do not parse; each is refused with a line.
    for (const QByteArray& broken : {icc.left(100), QByteArray(200, 'x'), QByteArray("not a profile")}) {
        EXPECT_FALSE(CMSFactory::createProfileFromIcc(broken));
    }
    EXPECT_TRUE(LogLines::contains(QStringLiteral("ICC profile refused: it does not parse")));
    EXPECT_TRUE(dynamic_cast<LittleCMSProfile*>(CMSFactory::createProfileFromIcc(icc).get()));
}

// --- The lookup image and its transform ---

TEST(ColorLookup, ReadsTheEntryOfEachColour)
{
    auto image = std::make_shared<QImage>(ColorLut::kSide, ColorLut::kSide, QImage::Format_RGBA8888);
    image->fill(Qt::transparent);
    // R 31, G 46, B 61 lies at (13 * 256 + 31, 3 * 256 + 46).
    uchar* p = image->scanLine(814) + 3359 * 4;
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 4;
    TransformLut lut(image, QStringLiteral("k"));
    EXPECT_EQ(lut.transformColor(pack(31, 46, 61, 128)), pack(1, 2, 3, 128));

    // The identity image maps every colour onto itself.
    const QByteArray identity = ColorLut::identityBytes(8);
    ASSERT_EQ(identity.size(), ColorLut::kBytes);
    TransformLut same(CMSFactory::lutImageFromBytes(ColorLut::kSide, ColorLut::kSide, identity), QStringLiteral("i"));
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const uint c = rng();
        EXPECT_EQ(same.transformColor(c), c);
    }
    EXPECT_EQ(same.transformColorForward(0x11223344u), 0x11223344u);

    same.release();
    EXPECT_FALSE(same.lutImage());
    EXPECT_EQ(lut.transformPixels(QByteArray("abcd")), QByteArray("abcd"));
    TransformLut empty(nullptr, QStringLiteral("e"));
    EXPECT_EQ(empty.transformColor(0x12345678u), 0x12345678u);
    const QList<float> red = empty.colorComponents(pack(255, 0, 0, 128));
    ASSERT_EQ(red.size(), 4);
    EXPECT_FLOAT_EQ(red[0], 1.0f);
    EXPECT_FLOAT_EQ(red[1], 0.0f);
    EXPECT_FLOAT_EQ(red[3], 128.0f / 255.0f);
}

TEST(ColorLookup, IdentityImageForOtherPowers)
{
    EXPECT_TRUE(ColorLut::identityBytes(7).isEmpty());
    const QByteArray small = ColorLut::identityBytes(4); // 64 x 64, cube edge 16
    ASSERT_EQ(small.size(), 64 * 64 * 4);
    const auto at = [&](int x, int y) { return reinterpret_cast<const uchar*>(small.constData()) + (y * 64 + x) * 4; };
    // Column 3 * 16 + 5, row 2 * 16 + 9: R 80, G 144, B (4 * 2 + 3) * 16.
    const uchar* p = at(3 * 16 + 5, 2 * 16 + 9);
    EXPECT_EQ(p[0], 80);
    EXPECT_EQ(p[1], 144);
    EXPECT_EQ(p[2], 176);
    EXPECT_EQ(p[3], 255);
    // Power 8: R 10, G 20, B 35 at column 3 * 256 + 10, row 2 * 256 + 20.
    const QByteArray big = ColorLut::identityBytes(8);
    const uchar* q = reinterpret_cast<const uchar*>(big.constData()) + ((2 * 256 + 20) * 4096 + 3 * 256 + 10) * 4;
    EXPECT_EQ(q[0], 10);
    EXPECT_EQ(q[1], 20);
    EXPECT_EQ(q[2], 35);
}

TEST(ColorFactory, LookupFilesOfExactlyTheImageSize)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, qint64 size) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return f.fileName();
    };
    EXPECT_FALSE(CMSFactory::loadLutImage(write(QStringLiteral("short"), ColorLut::kBytes - 1)));
    EXPECT_FALSE(CMSFactory::loadLutImage(write(QStringLiteral("long"), ColorLut::kBytes + 1)));
    EXPECT_FALSE(CMSFactory::loadLutImage(write(QStringLiteral("empty"), 0)));
    EXPECT_FALSE(CMSFactory::loadLutImage(dir.filePath(QStringLiteral("missing"))));
    const auto image = CMSFactory::loadLutImage(write(QStringLiteral("exact"), ColorLut::kBytes));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(4096, 4096));
    EXPECT_FALSE(CMSFactory::lutImageFromBytes(4, 4, QByteArray(63, 'x')));
    EXPECT_FALSE(CMSFactory::lutImageFromBytes(4, 4, QByteArray()));
    EXPECT_TRUE(CMSFactory::lutImageFromBytes(4, 4, QByteArray(64, 'x')));
}

// --- Little CMS transforms and the CMYK wrapper ---

TEST(ColorTransforms, LittleCmsTransformPercentagesAndWholePixels)
{
    auto srgb = openProfile(srgbIcc());
    LittleCMSTransform t(cmsCreateTransform(srgb.get(), TYPE_RGBA_8, srgb.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL, 0));
    const QList<float> c = t.colorComponents(pack(255, 0, 0, 77));
    ASSERT_EQ(c.size(), 4);
    EXPECT_FLOAT_EQ(c[0], 100.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 0.0f) << "Little CMS does not write the extra channel";
    // Six bytes: one whole pixel, the two left over stay 0.
    const QByteArray out = t.transformPixels(QByteArray("\xff\x00\x00\x10\x22\x33", 6));
    ASSERT_EQ(out.size(), 6);
    EXPECT_EQ(uchar(out[0]), 255);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0);
}

TEST(ColorTransforms, CmykWrapperBothWays)
{
    auto rgb = lcmsProfile(p3Icc());
    auto cmyk = lcmsProfile(builtInIcc(QStringLiteral("cms/cmyk/JapanColor2011Coated")));
    ASSERT_TRUE(rgb && cmyk);
    auto wrapper = CMSFactory::createCmykTransform(rgb, cmyk);
    ASSERT_TRUE(wrapper);
    EXPECT_FALSE(CMSFactory::createCmykTransform(CMSFactory::createProfile(QStringLiteral("x"), false), cmyk));

    const QList<float> white = wrapper->colorComponents(pack(255, 255, 255, 255));
    ASSERT_EQ(white.size(), 4);
    for (float v : white)
        EXPECT_LT(v, 1.0f) << "white needs no ink";
    const QList<float> black = wrapper->colorComponents(pack(0, 0, 0, 255));
    EXPECT_GT(black[3], 50.0f) << "black carries black ink";
    // Paper white back to RGB, four floats a colour, A left 0.
    const QList<float> back = wrapper->transformComponents({0, 0, 0, 0, 0, 0, 0, 100});
    ASSERT_EQ(back.size(), 8);
    EXPECT_GT(back[0], 0.95f);
    EXPECT_FLOAT_EQ(back[3], 0.0f);
    EXPECT_LT(back[4], 0.2f);
    EXPECT_EQ(wrapper->transformPixels(QByteArray(8, '\xff')).size(), 8);

    TransformWrapperLCMS hollow(nullptr, nullptr);
    EXPECT_TRUE(hollow.colorComponents(0xffffffffu).isEmpty());
    EXPECT_EQ(hollow.transformPixels(QByteArray("abcd")), QByteArray("abcd"));
    EXPECT_EQ(hollow.transformComponents({1, 2, 3, 4}), (QList<float>{1, 2, 3, 4}));
}

// --- TransformRGB: named profiles ---

TEST(ColorTransformRgb, NamedProfilesGiveMatrixAndSrgbCurves)
{
    auto src = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    auto dst = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/Display P3"));
    TransformRGB t(src, dst);
    using namespace ColorManager;
    const auto s = std::dynamic_pointer_cast<RgbColorSpace>(LocalColorSpace::get(0));
    const auto p = std::dynamic_pointer_cast<RgbColorSpace>(LocalColorSpace::get(7));
    EXPECT_EQ(t.matrix(), multiply3x3(p->fromXyzMatrix(), s->toXyzMatrix()));
    const QList<float> curve{0.9478673f, 0.0521327f, 0.0773994f, 0.04045f, 0.0f, 0.0f, 2.4f};
    ASSERT_EQ(t.sourceCurve().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(t.sourceCurve()[i], curve[i], 1e-6f);
        EXPECT_NEAR(t.destinationCurve()[i], curve[i], 1e-6f);
    }
    EXPECT_EQ(t.transformColorForward(0xffffff40u), 0xffffff40u);
    EXPECT_EQ(t.transformColor(0xffffff40u), 0xffffff40u);
    EXPECT_EQ(t.transformPixels(QByteArray()), QByteArray());
    EXPECT_EQ(t.transformPixels(QByteArray("abcdef")), QByteArray("abcdef"));
    EXPECT_EQ(t.transformComponents({0.5f, 7.0f}), (QList<float>{0.5f, 7.0f}));
    // Alpha is the input's; red goes to P3 red's inside.
    const uint red = t.transformColorForward(pack(255, 0, 0, 9));
    EXPECT_EQ(red & 0xff, 9u);
    EXPECT_NEAR(int(red >> 24), 234, 1);
}

TEST(ColorTransformRgb, NonRgbNamedSpaceHasNoFastPath)
{
    TransformRGB t(std::make_shared<ProfileRGB>(QStringLiteral("Generic XYZ")),
                   std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/Display P3")));
    EXPECT_TRUE(t.matrix().isEmpty());
    EXPECT_TRUE(t.sourceCurve().isEmpty());
    EXPECT_TRUE(t.destinationCurve().isEmpty());
}

// --- TransformRGB: two ICC profiles, the fast path read from Little CMS ---

TEST(ColorTransformRgb, FastPathAgreesWithLittleCms)
{
    RgbProfileSpec adobe;
    adobe.primaries = kAdobePrimaries;
    for (Curve& c : adobe.curves)
        c = gammaCurve(2.2);
    RgbProfileSpec mac;
    for (Curve& c : mac.curves)
        c = gammaCurve(1.8);
    RgbProfileSpec offsets;
    offsets.primaries = kP3Primaries;
    for (Curve& c : offsets.curves) {
        c.type = 5;
        const double p[7] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0.0005, 0.0};
        std::copy(p, p + 7, c.params);
    }
    const struct {
        const char* name;
        QByteArray from, to;
    } pairs[] = {
        {"sRGB to Display P3", srgbIcc(), p3Icc()},   {"Display P3 to sRGB", p3Icc(), srgbIcc()},
        {"sRGB to gamma 2.2", srgbIcc(), rgbIcc(adobe)}, {"gamma 1.8 to sRGB", rgbIcc(mac), srgbIcc()},
        {"sRGB to itself", srgbIcc(), srgbIcc()},      {"sRGB to type-5 curves", srgbIcc(), rgbIcc(offsets)},
    };
    double worst = 0.0;
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        auto t = surfaceTransform(pair.from, pair.to);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->matrix().size(), 9) << "fast path expected";
        ASSERT_EQ(t->sourceCurve().size(), 7);
        ASSERT_EQ(t->destinationCurve().size(), 7);

        auto from = openProfile(pair.from), to = openProfile(pair.to);
        cmsHTRANSFORM ref = cmsCreateTransform(from.get(), TYPE_RGB_FLT, to.get(), TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
        ASSERT_TRUE(ref);
        DeltaE deltaE(pair.to);
        double pairWorst = 0.0;
        constexpr int kSteps = 17;
        for (int r = 0; r < kSteps; ++r) {
            for (int g = 0; g < kSteps; ++g) {
                for (int b = 0; b < kSteps; ++b) {
                    const float in[3] = {r / 16.0f, g / 16.0f, b / 16.0f};
                    float fast[3], lcms[3];
                    fastPath(t->matrix(), t->sourceCurve(), t->destinationCurve(), in, fast);
                    cmsDoTransform(ref, in, lcms, 1);
                    for (float& v : lcms)
                        v = std::clamp(v, 0.0f, 1.0f);
                    pairWorst = std::max(pairWorst, deltaE(fast, lcms));
                }
            }
        }
        cmsDeleteTransform(ref);
        EXPECT_LT(pairWorst, 0.05);
        worst = std::max(worst, pairWorst);
    }
    RecordProperty("max_delta_e_2000", QString::number(worst, 'g', 4).toStdString());
    std::printf("fast path against Little CMS: max dE2000 %.6f\n", worst);
}

TEST(ColorTransformRgb, SrgbToP3AndBackWithinOneStep)
{
    // In float, as the shaders and Little CMS convert, with one rounding to
    // bytes at the end: through the connectors, through the fast path of the
    // named transforms, and through the Little CMS pair of the built-in
    // profiles.
    auto s = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"));
    auto p = std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/Display P3"));
    TransformRGB toP3(s, p), toSrgb(p, s);
    const auto connect = ColorManager::LocalColorSpace::connect;
    const auto there = connect(s->colorSpace(), p->colorSpace(), 0);
    const auto back = connect(p->colorSpace(), s->colorSpace(), 0);
    auto sp = openProfile(srgbIcc()), pp = openProfile(p3Icc());
    cmsHTRANSFORM lcmsThere = cmsCreateTransform(sp.get(), TYPE_RGB_FLT, pp.get(), TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    cmsHTRANSFORM lcmsBack = cmsCreateTransform(pp.get(), TYPE_RGB_FLT, sp.get(), TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    ASSERT_TRUE(lcmsThere && lcmsBack);
    int worst = 0;
    const auto check = [&](const float in[3], const float out[3]) {
        for (int i = 0; i < 3; ++i)
            worst = std::max(worst, std::abs(int(ColorLut::toByte(out[i])) - int(ColorLut::toByte(in[i]))));
    };
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                const float in[3] = {r / 255.0f, g / 255.0f, b / 255.0f};
                const QList<float> viaConnectors = back->transform(there->transform(in[0], in[1], in[2]));
                check(in, viaConnectors.constData());
                float mid[3], out[3];
                fastPath(toP3.matrix(), toP3.sourceCurve(), toP3.destinationCurve(), in, mid);
                fastPath(toSrgb.matrix(), toSrgb.sourceCurve(), toSrgb.destinationCurve(), mid, out);
                check(in, out);
                cmsDoTransform(lcmsThere, in, mid, 1);
                cmsDoTransform(lcmsBack, mid, out, 1);
                check(in, out);
            }
        }
    }
    cmsDeleteTransform(lcmsThere);
    cmsDeleteTransform(lcmsBack);
    EXPECT_LE(worst, 1);
}

TEST(ColorTransformRgb, BlackOffsetsLeaveNoFastPath)
{
    // A display whose black is not zero: Little CMS compensates the black
    // point with an offset matrix, which no matrix-and-curves form carries.
    RgbProfileSpec raisedBlack;
    for (Curve& c : raisedBlack.curves) {
        c.type = 5;
        const double p[7] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0.0, 0.002};
        std::copy(p, p + 7, c.params);
    }
    auto t = surfaceTransform(srgbIcc(), rgbIcc(raisedBlack));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->matrix().isEmpty());
    EXPECT_TRUE(t->sourceCurve().isEmpty());
    EXPECT_TRUE(t->destinationCurve().isEmpty());
}

TEST(ColorTransformRgb, PixelsThroughLittleCmsKeepAlpha)
{
    auto t = surfaceTransform(srgbIcc(), p3Icc());
    ASSERT_TRUE(t);
    QByteArray pixels;
    for (int i = 0; i < 64; ++i)
        pixels.append(char(i * 4)).append(char(255 - i)).append(char(i * 3)).append(char(i));
    const QByteArray out = t->transformPixels(pixels);
    ASSERT_EQ(out.size(), pixels.size());
    for (int i = 0; i < 64; ++i) {
        const uint in = pack(uchar(pixels[i * 4]), uchar(pixels[i * 4 + 1]), uchar(pixels[i * 4 + 2]), i);
        const uint one = t->transformColorForward(in);
        EXPECT_EQ(uchar(out[i * 4 + 3]), i);
        EXPECT_EQ(uchar(out[i * 4]), one >> 24);
        EXPECT_EQ(uchar(out[i * 4 + 1]), (one >> 16) & 0xff);
        EXPECT_EQ(uchar(out[i * 4 + 2]), (one >> 8) & 0xff);
    }
    EXPECT_EQ(t->transformPixels(QByteArray("12345")), QByteArray("12345"));
}

TEST(ColorTransformRgb, TabulatedCurvesFallBackToTheLookupImage)
{
    // Curves stored as tables have no segment: no fast path, but the lookup
    // image holds Little CMS's own results.
    cmsUInt16Number table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = cmsUInt16Number(std::lround(std::pow(i / 255.0, 2.2) * 65535.0));
    cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, 256, table);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE prim{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsHPROFILE tab = cmsCreateRGBProfile(&d65, &prim, curves);
    cmsFreeToneCurve(curve);
    const QByteArray tabIcc = saveProfile(tab);
    cmsCloseProfile(tab);

    auto t = surfaceTransform(tabIcc, srgbIcc());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->matrix().isEmpty());
    EXPECT_TRUE(t->sourceCurve().isEmpty());
    const QImage& lut = t->buildLutImage();
    ASSERT_FALSE(lut.isNull());
    EXPECT_EQ(lut.size(), QSize(4096, 4096));
    EXPECT_EQ(&t->buildLutImage(), &lut) << "built once";
    TransformLut lookup(std::make_shared<QImage>(lut), QStringLiteral("k"));
    for (uint c : {pack(0, 0, 0, 255), pack(255, 255, 255, 1), pack(10, 200, 90, 30), pack(255, 0, 0, 255)})
        EXPECT_EQ(lookup.transformColor(c), t->transformColorForward(c));
}

TEST(ColorTransformRgb, CurveSetParameters)
{
    QList<float> out;
    const auto read = [&](Stage s, bool invert) { return TransformRGB::readCurveSetParameters(s.get(), invert, &out); };
    const auto expectCurve = [&](const QList<float>& v) {
        ASSERT_EQ(out.size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(out[i], v[i], 1e-6f) << i;
    };

    ASSERT_TRUE(read(curveStage(parametric(1, {2.2}), parametric(1, {2.2}), parametric(1, {2.2})), false));
    expectCurve({1, 0, 0, 0, 0, 0, 2.2f});
    cmsToneCurve* s4 = parametric(4, {2.4, 0.9, 0.1, 0.08, 0.04});
    ASSERT_TRUE(read(curveStage(s4, s4, s4), false));
    expectCurve({0.9f, 0.1f, 0.08f, 0.04f, 0, 0, 2.4f});
    cmsToneCurve* s5 = parametric(5, {2.2, 0.9, 0.1, 0.08, 0.04, 0.01, 0.02});
    ASSERT_TRUE(read(curveStage(s5, s5, s5), false));
    expectCurve({0.9f, 0.1f, 0.08f, 0.04f, 0.01f, 0.02f, 2.2f});
    // A reversed curve reads as its type.
    cmsToneCurve* forward = parametric(4, {2.4, 0.9, 0.1, 0.08, 0.04});
    cmsToneCurve* reversed = cmsReverseToneCurve(forward);
    cmsFreeToneCurve(forward);
    ASSERT_EQ(cmsGetToneCurveParametricType(reversed), -4);
    ASSERT_TRUE(read(curveStage(reversed, reversed, reversed), true));
    expectCurve({0.9f, 0.1f, 0.08f, 0.04f, 0, 0, 2.4f});

    // Curves that disagree, tables and wrong stages give nothing.
    EXPECT_FALSE(read(curveStage(parametric(1, {2.2}), parametric(1, {2.2}), parametric(1, {2.4})), false));
    cmsUInt16Number values[2] = {0, 65535};
    cmsToneCurve* linear = cmsBuildTabulatedToneCurve16(nullptr, 2, values);
    EXPECT_FALSE(read(curveStage(linear, linear, linear), false));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Stage matrix(cmsStageAllocMatrix(nullptr, 3, 3, identity, nullptr));
    EXPECT_FALSE(TransformRGB::readCurveSetParameters(matrix.get(), false, &out));

    // A curve of several segments: its gamma is estimated; an output stage
    // gives its inverse.
    cmsToneCurve* seg = segmentedGamma(2.0);
    ASSERT_TRUE(seg);
    ASSERT_TRUE(read(curveStage(seg, seg, seg), false));
    EXPECT_NEAR(out[6], 2.0f, 0.05f);
    seg = segmentedGamma(2.0);
    ASSERT_TRUE(read(curveStage(seg, seg, seg), true));
    EXPECT_NEAR(out[6], 0.5f, 0.02f);
}

TEST(ColorTransformRgb, SegmentFactsOfTheInstalledLittleCms)
{
    cmsToneCurve* p = parametric(4, {2.4, 0.9, 0.1, 0.08, 0.04});
    lcms::CurveSegment s = lcms::firstToneCurveSegment(p);
    EXPECT_TRUE(s.exists);
    ASSERT_TRUE(s.params);
    EXPECT_DOUBLE_EQ(s.params[0], 2.4);
    cmsFreeToneCurve(p);
    cmsToneCurve* seg = segmentedGamma(2.0);
    s = lcms::firstToneCurveSegment(seg);
    EXPECT_TRUE(s.exists);
    EXPECT_FALSE(s.params);
    cmsFreeToneCurve(seg);
    cmsUInt16Number values[2] = {0, 65535};
    cmsToneCurve* tab = cmsBuildTabulatedToneCurve16(nullptr, 2, values);
    EXPECT_FALSE(lcms::firstToneCurveSegment(tab).exists);
    cmsFreeToneCurve(tab);
    EXPECT_FALSE(lcms::firstToneCurveSegment(nullptr).exists);
}

TEST(ColorTransformRgb, PipelineShapes)
{
    const auto pipelineOf = [](std::initializer_list<cmsStage*> stages) {
        cmsPipeline* p = cmsPipelineAlloc(nullptr, 3, 3);
        for (cmsStage* s : stages)
            cmsPipelineInsertStage(p, cmsAT_END, s);
        return p;
    };
    const auto curves = [] {
        cmsToneCurve* c = parametric(1, {2.2});
        cmsToneCurve* all[3] = {c, c, c};
        cmsStage* s = cmsStageAllocToneCurves(nullptr, 3, all);
        cmsFreeToneCurve(c);
        return s;
    };
    const double m1[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    const double m2[9] = {1, 1, 0, 0, 1, 0, 0, 0, 1};
    const double noOffset[3] = {0, 0, 0};
    const double offset[3] = {0, 0.001, 0};
    QList<float> matrix, src, dst;

    cmsPipeline* three = pipelineOf({curves(), cmsStageAllocMatrix(nullptr, 3, 3, m1, noOffset), curves()});
    ASSERT_TRUE(TransformRGB::matrixAndCurvesOf(three, &matrix, &src, &dst));
    EXPECT_EQ(matrix, (QList<float>{2, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(src[6], 2.2f);
    EXPECT_NEAR(dst[6], 2.2f, 1e-6f);
    cmsPipelineFree(three);

    // Two matrices: the later one times the earlier one.
    cmsPipeline* four = pipelineOf({curves(), cmsStageAllocMatrix(nullptr, 3, 3, m1, nullptr),
                                    cmsStageAllocMatrix(nullptr, 3, 3, m2, nullptr), curves()});
    ASSERT_TRUE(TransformRGB::matrixAndCurvesOf(four, &matrix, &src, &dst));
    // Row-major m2 * m1 = [[2,1,0],[0,1,0],[0,0,1]]; column-major below.
    EXPECT_EQ(matrix, (QList<float>{2, 0, 0, 1, 1, 0, 0, 0, 1}));
    cmsPipelineFree(four);

    cmsPipeline* withOffset = pipelineOf({curves(), cmsStageAllocMatrix(nullptr, 3, 3, m1, offset), curves()});
    EXPECT_FALSE(TransformRGB::matrixAndCurvesOf(withOffset, &matrix, &src, &dst));
    cmsPipelineFree(withOffset);

    cmsPipeline* twoCurves = pipelineOf({curves(), curves()});
    ASSERT_TRUE(TransformRGB::matrixAndCurvesOf(twoCurves, &matrix, &src, &dst));
    EXPECT_EQ(matrix, (QList<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    cmsPipelineFree(twoCurves);

    cmsPipeline* oneStage = pipelineOf({curves()});
    EXPECT_FALSE(TransformRGB::matrixAndCurvesOf(oneStage, &matrix, &src, &dst));
    cmsPipelineFree(oneStage);
    EXPECT_FALSE(TransformRGB::matrixAndCurvesOf(nullptr, &matrix, &src, &dst));
}

TEST(ColorFactory, SurfaceTransformsByProfileKind)
{
    auto cmyk = CMSFactory::createProfile(QStringLiteral("cms/cmyk/JapanColor2011Coated"), true);
    const auto list = CMSFactory::createSurfaceTransforms(cmyk, lcmsProfile(srgbIcc()));
    ASSERT_EQ(list.size(), 1);
    auto* lut = dynamic_cast<TransformLut*>(list.first().get());
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->key(), QStringLiteral("cms/cmyk/JapanColor2011Coated"));
    EXPECT_EQ(lut->transformColor(0x12345678u), 0x12345678u) << "no image: colours pass";

    EXPECT_TRUE(CMSFactory::createSurfaceTransforms(lcmsProfile(srgbIcc()), cmyk).isEmpty());
    EXPECT_TRUE(CMSFactory::createSurfaceTransforms(
                    CMSFactory::createProfile(QStringLiteral("cms/rgb/Display P3"), false), lcmsProfile(srgbIcc()))
                    .isEmpty());
    // A grey display cannot take RGBA float transforms.
    EXPECT_TRUE(CMSFactory::createSurfaceTransforms(lcmsProfile(srgbIcc()), lcmsProfile(grayIcc())).isEmpty());

    // Named transforms: lookup keys by name or by lutKey.
    cmyk->setLut(nullptr, QStringLiteral("lut-key"));
    auto srgbNamed = CMSFactory::createProfile(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1"), false);
    auto two = std::dynamic_pointer_cast<TransformLut>(CMSFactory::createTransform(srgbNamed, cmyk));
    auto three = std::dynamic_pointer_cast<TransformLut>(CMSFactory::createTransform(srgbNamed, cmyk, srgbNamed));
    ASSERT_TRUE(two && three);
    EXPECT_EQ(two->key(), QStringLiteral("cms/cmyk/JapanColor2011Coated"));
    EXPECT_EQ(three->key(), QStringLiteral("lut-key"));
    EXPECT_TRUE(std::dynamic_pointer_cast<TransformRGB>(CMSFactory::createTransform(
        srgbNamed, CMSFactory::createProfile(QStringLiteral("cms/rgb/Display P3"), false))));
}
