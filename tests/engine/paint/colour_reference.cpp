#include "colour_reference.h"

#include "AssertsManager.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace orv::test {

namespace {

using ReferenceProfile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
using ReferenceTransform = std::unique_ptr<void, decltype(&cmsDeleteTransform)>;

ReferenceProfile referenceProfile(const QString& path)
{
    const QByteArray icc = AssertsManager::read(path);
    cmsHPROFILE handle = icc.isEmpty() ? nullptr : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    return ReferenceProfile(handle, &cmsCloseProfile);
}

uchar referenceByte(float v)
{
    return uchar(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
}

} // namespace

QByteArray lcmsRgbToRgb(const QString& fromProfile, const QString& toProfile, const QByteArray& rgba, int intent)
{
    ReferenceProfile from = referenceProfile(fromProfile), to = referenceProfile(toProfile);
    if (!from || !to)
        return {};
    ReferenceTransform transform(
        cmsCreateTransform(from.get(), TYPE_RGBA_FLT, to.get(), TYPE_RGBA_FLT, cmsUInt32Number(intent), 0),
        &cmsDeleteTransform);
    if (!transform)
        return {};
    const int pixels = int(rgba.size() / 4);
    std::vector<float> in(size_t(pixels) * 4), out(size_t(pixels) * 4, 0.0f);
    for (int i = 0; i < pixels * 4; ++i)
        in[size_t(i)] = float(uchar(rgba[i])) / 255.0f;
    cmsDoTransform(transform.get(), in.data(), out.data(), cmsUInt32Number(pixels));
    QByteArray result = rgba;
    for (int i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c)
            result[i * 4 + c] = char(referenceByte(out[size_t(i * 4 + c)]));
    }
    return result;
}

QByteArray lcmsProofThroughCmyk(const QString& rgbProfile, const QString& cmykProfile, const QString& shownProfile,
                                const QByteArray& rgba)
{
    ReferenceProfile rgb = referenceProfile(rgbProfile), cmyk = referenceProfile(cmykProfile),
                     shown = referenceProfile(shownProfile);
    if (!rgb || !cmyk || !shown)
        return {};
    ReferenceTransform toCmyk(
        cmsCreateTransform(rgb.get(), TYPE_RGBA_8, cmyk.get(), TYPE_CMYK_FLT, INTENT_PERCEPTUAL, 0),
        &cmsDeleteTransform);
    ReferenceTransform toShown(cmsCreateTransform(cmyk.get(), TYPE_CMYK_FLT, shown.get(), TYPE_RGBA_8,
                                                  INTENT_PERCEPTUAL, cmsFLAGS_CLUT_POST_LINEARIZATION),
                               &cmsDeleteTransform);
    if (!toCmyk || !toShown)
        return {};
    const cmsUInt32Number pixels = cmsUInt32Number(rgba.size() / 4);
    std::vector<float> inks(size_t(pixels) * 4, 0.0f);
    cmsDoTransform(toCmyk.get(), rgba.constData(), inks.data(), pixels);
    // Little CMS leaves the extra channel alone: alpha stays the input's.
    QByteArray result = rgba;
    cmsDoTransform(toShown.get(), inks.data(), result.data(), pixels);
    return result;
}

int worstRgbDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int i = 0; i < a.size(); ++i) {
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(int(uchar(a[i])) - int(uchar(b[i]))));
    }
    return worst;
}

} // namespace orv::test
