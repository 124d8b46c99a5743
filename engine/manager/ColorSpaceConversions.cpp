// CMYK and Display P3 conversions, and the shader parameter records the
// canvas draws with.
#include "ColorSpaceManager.h"

#include "AssertsManager.h"
#include "color/CMSFactory.h"
#include "color/TransformRGB.h"

#include <QColorSpace>

#include <cmath>

namespace {

constexpr int kNoConversion = 0;
constexpr int kSrgbToP3 = 1;
constexpr int kP3ToSrgb = 2;

} // namespace

uint ColorSpaceManager::fromDisplayP3Color(uint rgba)
{
    Lock lock(m_mutex);
    if (!isCurrentSrgb())
        return rgba;
    ensureP3ToSrgb();
    return m_p3ToSrgb ? m_p3ToSrgb->transformColorForward(rgba) : rgba;
}

QList<float> ColorSpaceManager::rgbaToCmyk(uint rgba)
{
    Lock lock(m_mutex);
    std::shared_ptr<CMSTransform> transform;
    if (m_wideGamutSurface.load()) {
        ensureP3SideTransforms();
        transform = m_p3CmykTransform;
    } else {
        ensureSrgbSideTransforms();
        transform = m_srgbCmykTransform;
    }
    return transform ? transform->colorComponents(rgba) : QList<float>();
}

QList<float> ColorSpaceManager::cmykToRgba(const QList<float>& cmyk)
{
    Lock lock(m_mutex);
    std::shared_ptr<CMSTransform> transform;
    if (m_wideGamutSurface.load()) {
        ensureP3SideTransforms();
        transform = m_p3CmykTransform;
    } else {
        ensureSrgbSideTransforms();
        transform = m_srgbCmykTransform;
    }
    return transform ? transform->transformComponents(cmyk) : QList<float>();
}

QByteArray ColorSpaceManager::rgbaPixelsToCmyk(const QByteArray& rgba)
{
    Lock lock(m_mutex);
    ensureProofCmykTransform();
    return m_proofCmykTransform ? m_proofCmykTransform->transformPixels(rgba) : QByteArray();
}

QByteArray ColorSpaceManager::rgbaToCmykPercent(int r, int g, int b, int a)
{
    Lock lock(m_mutex);
    ensureProofCmykTransform();
    if (!m_proofCmykTransform)
        return {};
    QByteArray in(4, Qt::Uninitialized);
    in[0] = char(uchar(r));
    in[1] = char(uchar(g));
    in[2] = char(uchar(b));
    in[3] = char(uchar(a));
    QByteArray out = m_proofCmykTransform->transformPixels(in);
    for (char& v : out)
        v = char(uchar(std::roundf(float(uchar(v)) * 100.0f / 255.0f)));
    return out;
}

QByteArray ColorSpaceManager::cmykPercentToRgba(int c, int m, int y, int k)
{
    Lock lock(m_mutex);
    ensureProofCmykTransform();
    if (!m_proofCmykTransform)
        return {};
    const QList<float> out
        = m_proofCmykTransform->transformComponents({float(c), float(m), float(y), float(k)});
    if (out.size() < 4)
        return {};
    QByteArray bytes(4, Qt::Uninitialized);
    // Values a little outside 0..1 are clamped to a byte.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(ColorLut::toByte(out[i]));
    return bytes;
}

std::shared_ptr<OpenGlTransformParams> ColorSpaceManager::makeGlParams(const std::shared_ptr<CMSTransform>& transform)
{
    if (!transform)
        return nullptr;
    if (auto* rgb = dynamic_cast<TransformRGB*>(transform.get())) {
        auto params = std::make_shared<OpenGlTransformParams>();
        if (!rgb->matrix().isEmpty()) {
            params->matrix = rgb->matrix();
            params->sourceCurve = rgb->sourceCurve();
            params->destinationCurve = rgb->destinationCurve();
            return params;
        }
        const QImage& image = rgb->buildLutImage();
        if (image.isNull())
            return nullptr;
        params->lutKey = QStringLiteral("rgb-surface-lut:%1").arg(image.cacheKey());
        params->lut = image;
        return params;
    }
    if (auto* lut = dynamic_cast<TransformLut*>(transform.get())) {
        if (!lut->lutImage() || lut->key().isEmpty())
            return nullptr;
        auto params = std::make_shared<OpenGlTransformParams>();
        params->lutKey = lut->key();
        params->lut = *lut->lutImage();
        return params;
    }
    return nullptr;
}

namespace {

// sRGB's primaries under any transfer curve: a PNG with only a gamma, or a
// gamma and sRGB's chromaticities, reads as such a space.
bool hasSrgbPrimaries(const QColorSpace& space)
{
    return space.primaries() == QColorSpace::Primaries::SRgb
        || space.withTransferFunction(QColorSpace::TransferFunction::SRgb) == QColorSpace(QColorSpace::SRgb);
}

} // namespace

ColorSpaceManager::GlParamsList ColorSpaceManager::imageGlParams(const QImage& image)
{
    Lock lock(m_mutex);
    // A picture that names no colour space, or one with sRGB's primaries, is
    // sRGB, as image files and the web take it: its pixels are kept as they
    // are. One tagged with other primaries counts as Display P3.
    const QColorSpace space = image.colorSpace();
    const bool srgbImage = !space.isValid() || hasSrgbPrimaries(space);
    const bool wide = m_wideGamutSurface.load();
    int kind = kNoConversion;
    if (isCurrentDisplayP3())
        kind = srgbImage ? kSrgbToP3 : kNoConversion;
    else if (isCurrentCmyk())
        kind = srgbImage ? (wide ? kSrgbToP3 : kNoConversion) : (wide ? kNoConversion : kP3ToSrgb);
    else
        kind = srgbImage ? kNoConversion : kP3ToSrgb;
    std::shared_ptr<OpenGlTransformParams> params;
    if (kind == kSrgbToP3) {
        ensureSrgbToP3();
        params = makeGlParams(m_srgbToP3);
    } else if (kind == kP3ToSrgb) {
        ensureP3ToSrgb();
        params = makeGlParams(m_p3ToSrgb);
    }
    return params ? GlParamsList{params} : GlParamsList{};
}

ColorSpaceManager::GlParamsList ColorSpaceManager::applyColorSpaceForView(const QString& name)
{
    Lock lock(m_mutex);
    QString applied = name;
    if (applied.isEmpty())
        applied = QString::fromLatin1(isSupportWideGamut() ? kDisplayP3Name : kSrgbName);
    setColorSpace(applied);
    return surfaceGlParams();
}

ColorSpaceManager::GlParamsList ColorSpaceManager::surfaceGlParams()
{
    Lock lock(m_mutex);
    initCMSTransformToSurface();
    GlParamsList list;
    for (const auto& transform : m_toSurfaceTransforms) {
        if (auto params = makeGlParams(transform))
            list << params;
    }
    return list;
}

bool ColorSpaceManager::isDisplayP3Profile(const QByteArray& icc)
{
    if (icc.isEmpty())
        return false;
    const std::shared_ptr<CMSProfile> profile = CMSFactory::createProfileFromIcc(icc);
    if (!profile)
        return false;
    return profile->name().toLower().contains(QLatin1String("display p3"));
}

QByteArray ColorSpaceManager::currentIccData()
{
    Lock lock(m_mutex);
    return AssertsManager::read(m_iccFolder + m_currentColorSpace);
}
