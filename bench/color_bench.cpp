// Converting a 4096 x 4096 image from sRGB to Display P3 and through the
// CMYK proof: the paths the colour-space manager offers, against Little CMS
// converting the same profiles directly.
#include "AssertsManager.h"
#include "color/CMSFactory.h"
#include "color/TransformRGB.h"
#include "fast_path_model.h"

#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kSide = 4096;
constexpr qsizetype kPixels = qsizetype(kSide) * kSide;

QByteArray image()
{
    static const QByteArray pixels = [] {
        QByteArray bytes(kPixels * 4, Qt::Uninitialized);
        uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        return bytes;
    }();
    return pixels;
}

QByteArray icc(const char* path) { return AssertsManager::read(QString::fromLatin1(path)); }

struct Profiles {
    std::shared_ptr<CMSProfile> srgb = CMSFactory::createProfileFromIcc(icc("cms/rgb/sRGB_IEC61966-2-1"));
    std::shared_ptr<CMSProfile> p3 = CMSFactory::createProfileFromIcc(icc("cms/rgb/Display P3"));
    std::shared_ptr<CMSProfile> cmyk = CMSFactory::createProfileFromIcc(icc("cms/cmyk/JapanColor2011Coated"));
    static cmsHPROFILE handle(const std::shared_ptr<CMSProfile>& p)
    {
        return static_cast<LittleCMSProfile*>(p.get())->handle();
    }
};

Profiles& profiles()
{
    static Profiles p;
    return p;
}

// The matrix-and-curves form on the CPU: an 8-bit decode table, the matrix,
// the destination's inverse curve.
void BM_SrgbToP3_FastPath(benchmark::State& state)
{
    TransformRGB t(std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/sRGB_IEC61966-2-1")),
                   std::make_shared<ProfileRGB>(QStringLiteral("cms/rgb/Display P3")));
    float decode[256];
    for (int i = 0; i < 256; ++i)
        decode[i] = float(colortest::decodeCurve(t.sourceCurve(), i / 255.0));
    const QList<float>& m = t.matrix();
    const QList<float>& dst = t.destinationCurve();
    const QByteArray in = image();
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        const auto* s = reinterpret_cast<const uchar*>(in.constData());
        auto* d = reinterpret_cast<uchar*>(out.data());
        for (qsizetype i = 0; i < kPixels; ++i, s += 4, d += 4) {
            const float r = decode[s[0]], g = decode[s[1]], b = decode[s[2]];
            for (int c = 0; c < 3; ++c)
                d[c] = ColorLut::toByte(float(colortest::encodeCurve(dst, m[c] * r + m[3 + c] * g + m[6 + c] * b)));
            d[3] = s[3];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// What the manager's surface transform does with a pixel strip: Little CMS
// in float through the TransformRGB of the two ICC profiles.
void BM_SrgbToP3_TransformRgbFloat(benchmark::State& state)
{
    const auto list = CMSFactory::createSurfaceTransforms(profiles().srgb, profiles().p3);
    const QByteArray in = image();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.first()->transformPixels(in));
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Little CMS's own 8-bit transform of the same profiles.
void BM_SrgbToP3_LittleCms8(benchmark::State& state)
{
    cmsHTRANSFORM t = cmsCreateTransform(Profiles::handle(profiles().srgb), TYPE_RGBA_8,
                                         Profiles::handle(profiles().p3), TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_COPY_ALPHA);
    const QByteArray in = image();
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        cmsDoTransform(t, in.constData(), out.data(), cmsUInt32Number(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The CMYK proof as the manager shows a CMYK canvas: one lookup per pixel in
// the prepared proof image (Display P3 -> CMYK -> sRGB surface).
void BM_CmykProof_Lookup(benchmark::State& state)
{
    static const std::shared_ptr<QImage> lut = CMSFactory::lutImageFromBytes(
        ColorLut::kSide, ColorLut::kSide,
        CMSFactory::roundTripFloat(true, Profiles::handle(profiles().cmyk), Profiles::handle(profiles().srgb),
                                   Profiles::handle(profiles().p3), ColorLut::identityBytes(ColorLut::kPower)));
    TransformLut t(lut, QStringLiteral("proof"));
    const QByteArray in = image();
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        const auto* s = reinterpret_cast<const uchar*>(in.constData());
        auto* d = reinterpret_cast<uchar*>(out.data());
        for (qsizetype i = 0; i < kPixels; ++i, s += 4, d += 4) {
            const uint c = t.transformColor(uint(s[0]) << 24 | uint(s[1]) << 16 | uint(s[2]) << 8 | s[3]);
            d[0] = uchar(c >> 24);
            d[1] = uchar(c >> 16);
            d[2] = uchar(c >> 8);
            d[3] = s[3];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Little CMS converting the image through the same chain itself (float CMYK,
// the way the proof image is built).
void BM_CmykProof_LittleCmsFloat(benchmark::State& state)
{
    const QByteArray in = image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CMSFactory::roundTripFloat(true, Profiles::handle(profiles().cmyk),
                                                            Profiles::handle(profiles().srgb),
                                                            Profiles::handle(profiles().p3), in));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// And through 8-bit CMYK, as the gamut images are built.
void BM_CmykProof_LittleCms8(benchmark::State& state)
{
    const QByteArray in = image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            CMSFactory::roundTripCmyk(Profiles::handle(profiles().cmyk), Profiles::handle(profiles().p3), in));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

} // namespace

BENCHMARK(BM_SrgbToP3_FastPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrgbToP3_TransformRgbFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrgbToP3_LittleCms8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmykProof_Lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmykProof_LittleCmsFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmykProof_LittleCms8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
