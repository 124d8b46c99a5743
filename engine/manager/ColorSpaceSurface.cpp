// The display surface profile: validation, installation with a revision,
// and conversions between the current colour space and the surface.
#include "ColorSpaceManager.h"

#include "AssertsManager.h"
#include "color/CMSFactory.h"
#include "color/ColorLog.h"
#include "color/TransformRGB.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <lcms2.h>

#include <cmath>
#include <memory>

namespace {

constexpr qint64 kMaxProfileBytes = 67108864;

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

void logValidationFailure(const QString& stage, const QString& fields = QString())
{
    QString line = QStringLiteral("[ColorSurface] profile validation failed stage=") + stage;
    if (!fields.isEmpty())
        line += QLatin1Char(' ') + fields;
    qCWarning(lcOrvColor).noquote() << line;
}

struct ProfileCloser {
    void operator()(void* p) const
    {
        if (p)
            cmsCloseProfile(p);
    }
};
struct TransformDeleter {
    void operator()(void* t) const
    {
        if (t)
            cmsDeleteTransform(t);
    }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

// Colorants present: 0 none, 3 all; the sums of their X, Y and Z.
int colorantSums(cmsHPROFILE profile, double sum[3], bool present[3])
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    int count = 0;
    sum[0] = sum[1] = sum[2] = 0.0;
    for (int i = 0; i < 3; ++i) {
        present[i] = cmsIsTag(profile, tags[i]);
        const auto* xyz = present[i] ? static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[i])) : nullptr;
        present[i] = xyz != nullptr;
        if (!xyz)
            continue;
        ++count;
        sum[0] += xyz->X;
        sum[1] += xyz->Y;
        sum[2] += xyz->Z;
    }
    return count;
}

bool signaturesUsable(cmsHPROFILE profile)
{
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    const cmsProfileClassSignature deviceClass = cmsGetDeviceClass(profile);
    const cmsColorSpaceSignature pcs = cmsGetPCS(profile);
    const bool ok = space == cmsSigRgbData
        && (deviceClass == cmsSigDisplayClass || deviceClass == cmsSigOutputClass
            || deviceClass == cmsSigColorSpaceClass)
        && (pcs == cmsSigXYZData || pcs == cmsSigLabData);
    if (!ok) {
        logValidationFailure(QStringLiteral("profile-signatures"),
                             QStringLiteral("colorSpace=%1 deviceClass=%2 pcs=%3")
                                 .arg(quint32(space))
                                 .arg(quint32(deviceClass))
                                 .arg(quint32(pcs)));
    }
    return ok;
}

bool colorantsUsable(cmsHPROFILE profile)
{
    double sum[3];
    bool present[3];
    const int count = colorantSums(profile, sum, present);
    if (count == 0)
        return true;
    if (count != 3) {
        logValidationFailure(QStringLiteral("incomplete-colorants"),
                             QStringLiteral("red=%1 green=%2 blue=%3")
                                 .arg(boolText(present[0]), boolText(present[1]), boolText(present[2])));
        return false;
    }
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    bool ok = d50 != nullptr;
    const double white[3] = {d50 ? d50->X : 0.0, d50 ? d50->Y : 0.0, d50 ? d50->Z : 0.0};
    for (int i = 0; ok && i < 3; ++i)
        ok = std::isfinite(sum[i]) && std::fabs(sum[i] - white[i]) <= 0.1;
    if (!ok) {
        logValidationFailure(QStringLiteral("colorant-white-mismatch"),
                             QStringLiteral("colorantSum=%1,%2,%3 pcsWhite=%4,%5,%6")
                                 .arg(sum[0])
                                 .arg(sum[1])
                                 .arg(sum[2])
                                 .arg(white[0])
                                 .arg(white[1])
                                 .arg(white[2]));
    }
    return ok;
}

// Seven samples to the display and back: finite, neutrals in range, and the
// way back monotonic over the neutrals.
bool transformsUsable(cmsHPROFILE display)
{
    ProfileHandle srgb(cmsCreate_sRGBProfile());
    if (!srgb) {
        logValidationFailure(QStringLiteral("create-srgb-profile"));
        return false;
    }
    TransformHandle toDisplay(cmsCreateTransform(srgb.get(), TYPE_RGBA_FLT, display, TYPE_RGBA_FLT,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0));
    TransformHandle fromDisplay(cmsCreateTransform(display, TYPE_RGBA_FLT, srgb.get(), TYPE_RGBA_FLT,
                                                   INTENT_RELATIVE_COLORIMETRIC, 0));
    if (!toDisplay || !fromDisplay) {
        logValidationFailure(QStringLiteral("create-transform"),
                             QStringLiteral("toDisplay=%1 fromDisplay=%2")
                                 .arg(boolText(bool(toDisplay)), boolText(bool(fromDisplay))));
        return false;
    }
    const float samples[28] = {0, 0, 0, 1, 0.18f, 0.18f, 0.18f, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1,
                               1, 0, 0, 1, 0,     1,     0,     1, 0,    0,    1,    1};
    float shown[28] = {};
    float back[28] = {};
    cmsDoTransform(toDisplay.get(), samples, shown, 7);
    cmsDoTransform(fromDisplay.get(), shown, back, 7);
    bool ok = true;
    for (int i = 0; i < 28; ++i)
        ok = ok && std::isfinite(shown[i]) && std::isfinite(back[i]);
    for (int s = 0; ok && s < 4; ++s) {
        for (int c = 0; c < 3; ++c) {
            const float v = shown[s * 4 + c];
            if (v < -0.25f || v > 1.25f) {
                logValidationFailure(QStringLiteral("neutral-output-range"),
                                     QStringLiteral("sample=%1 channel=%2 value=%3").arg(s).arg(c).arg(v));
                ok = false;
                break;
            }
        }
    }
    ok = ok && back[0] <= back[4] && back[4] <= back[8] && back[8] <= back[12];
    if (!ok)
        logValidationFailure(QStringLiteral("smoke-test"));
    return ok;
}

} // namespace

bool ColorSpaceManager::validateDisplayProfile(const QByteArray& icc)
{
    if (icc.isEmpty() || icc.size() > kMaxProfileBytes) {
        logValidationFailure(QStringLiteral("size"), QStringLiteral("bytes=%1").arg(icc.size()));
        return false;
    }
    ProfileHandle profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!profile) {
        logValidationFailure(QStringLiteral("open"), QStringLiteral("bytes=%1").arg(icc.size()));
        return false;
    }
    return signaturesUsable(profile.get()) && colorantsUsable(profile.get()) && transformsUsable(profile.get());
}

OrvSurfaceProfileUpdateResult ColorSpaceManager::updateSurfaceProfile(const QString& profilePath, bool wideGamut)
{
    // Read, check, open and hash without the lock.
    QString reason;
    QByteArray bytes;
    if (profilePath.isEmpty()) {
        reason = QStringLiteral("empty-profile-path");
    } else {
        // One byte more than a profile may have is enough to refuse it.
        QFile file(profilePath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(kMaxProfileBytes + 1);
        if (bytes.isEmpty())
            reason = QStringLiteral("read-failure");
    }
    const QString fileName = QFileInfo(profilePath).fileName();
    int source = 1;
    if (!validateDisplayProfile(bytes)) {
        if (reason.isEmpty())
            reason = QStringLiteral("validation-failure");
        qCWarning(lcOrvColor).noquote()
            << QStringLiteral("[ColorSurface] system profile rejected; using built-in sRGB reason=%1 profile=%2 bytes=%3")
                   .arg(reason, fileName, QString::number(bytes.size()));
        bytes = AssertsManager::read(m_srgbProfilePath);
        wideGamut = false;
        source = 2;
    }
    std::shared_ptr<CMSProfile> profile = CMSFactory::createProfileFromIcc(bytes);
    OrvSurfaceProfileUpdateResult result;
    if (!profile) {
        qCWarning(lcOrvColor).noquote()
            << QStringLiteral("[ColorSurface] profile creation failed status=%1 source=%2 profile=%3 bytes=%4")
                   .arg(QString::number(source),
                        source == 1 ? QStringLiteral("system") : QStringLiteral("built-in-srgb"), fileName,
                        QString::number(bytes.size()));
        Lock lock(m_mutex);
        result.status = 4;
        result.revision = qint64(m_revision.load());
        result.changed = false;
        result.wideGamut = m_wideGamutSurface.load();
        return result;
    }
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    Lock lock(m_mutex);
    if (hash == m_surfaceProfileHash) {
        result.status = 0;
        result.revision = qint64(m_revision.load());
        result.changed = false;
        result.wideGamut = m_wideGamutSurface.load();
        return result;
    }
    resetSurface();
    m_surfaceIccProfile = profile;
    m_surfaceProfileHash = hash;
    m_surfaceProfilePath = source == 1 ? profilePath : QString();
    m_wideGamutSurface = wideGamut;
    m_wideGamutSurface2 = wideGamut;
    m_iccNameCache[0].clear();
    ++m_revision;
    result.status = source;
    result.revision = qint64(m_revision.load());
    result.changed = true;
    result.wideGamut = wideGamut;
    return result;
}

void ColorSpaceManager::resetSurface()
{
    Lock lock(m_mutex);
    for (const auto& t : m_toSurfaceTransforms)
        t->release();
    for (const auto& t : m_fromSurfaceTransforms)
        t->release();
    m_toSurfaceTransforms.clear();
    m_fromSurfaceTransforms.clear();
    m_surfaceIccProfile.reset();
}

void ColorSpaceManager::ensureSurfaceProfile()
{
    Lock lock(m_mutex);
    if (m_surfaceIccProfile)
        return;
    if (!m_surfaceProfilePath.isEmpty())
        m_surfaceIccProfile = loadIccProfile(m_surfaceProfilePath, false);
    if (!m_surfaceIccProfile)
        m_surfaceIccProfile = loadIccProfile(m_srgbProfilePath, true);
}

void ColorSpaceManager::initCMSTransformToSurface()
{
    Lock lock(m_mutex);
    ensureProofRgbProfile();
    ensureCurrentProfiles();
    ensureSurfaceProfile();
    const bool cmyk = m_colorModel == 1;
    if (!m_currentProfile || !m_currentIccProfile || !m_surfaceIccProfile || !m_toSurfaceTransforms.isEmpty()
        || (cmyk && !m_proofRgbIccProfile))
        return;
    if (cmyk) {
        const QString base = cacheFolder(1) + QLatin1Char('/') + m_currentColorSpace;
        std::shared_ptr<QImage> lut = surfaceLutFor(m_currentIccProfile, base);
        if (!lut) {
            qCWarning(lcOrvColor).noquote()
                << QStringLiteral("[ColorSurface] CMYK surface LUT unavailable; using original RGB colorSpace=%1 "
                                  "revision=%2 lutPath=%3")
                       .arg(m_currentColorSpace, QString::number(m_revision.load()), base);
        }
        m_currentProfile->setLut(lut, base);
    }
    m_toSurfaceTransforms
        = CMSFactory::createSurfaceTransforms(cmyk ? m_currentProfile : m_currentIccProfile, m_surfaceIccProfile);
    m_fromSurfaceTransforms
        = CMSFactory::createSurfaceTransforms(m_surfaceIccProfile, cmyk ? m_proofRgbIccProfile : m_currentIccProfile);
}

uint ColorSpaceManager::toSurfaceColor(uint rgba)
{
    Lock lock(m_mutex);
    initCMSTransformToSurface();
    if (m_toSurfaceTransforms.size() != 1)
        return rgba;
    return m_toSurfaceTransforms.first()->transformColor(rgba);
}

uint ColorSpaceManager::fromSurfaceColor(uint rgba)
{
    Lock lock(m_mutex);
    initCMSTransformToSurface();
    if (m_fromSurfaceTransforms.size() != 1)
        return rgba;
    return m_fromSurfaceTransforms.first()->transformColorForward(rgba);
}

QByteArray ColorSpaceManager::toSurfacePixels(const QByteArray& rgba)
{
    if (rgba.isEmpty() || rgba.size() % 4 != 0)
        return rgba;
    Lock lock(m_mutex);
    initCMSTransformToSurface();
    if (m_toSurfaceTransforms.size() != 1)
        return rgba;
    CMSTransform* transform = m_toSurfaceTransforms.first().get();
    if (dynamic_cast<TransformRGB*>(transform))
        return transform->transformPixels(rgba);
    QByteArray out(rgba.size(), Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(rgba.constData());
    auto* dst = reinterpret_cast<uchar*>(out.data());
    for (qsizetype i = 0; i < rgba.size(); i += 4) {
        const uint c = transform->transformColor(uint(src[i]) << 24 | uint(src[i + 1]) << 16
                                                 | uint(src[i + 2]) << 8 | src[i + 3]);
        dst[i] = uchar(c >> 24);
        dst[i + 1] = uchar(c >> 16);
        dst[i + 2] = uchar(c >> 8);
        dst[i + 3] = src[i + 3];
    }
    return out;
}
