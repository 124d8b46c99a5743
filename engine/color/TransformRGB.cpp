#include "TransformRGB.h"

#include "LcmsCompat.h"

#include <lcms2_plugin.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kMaxOffset = 1e-12;
constexpr float kCurveTolerance = 1e-5f;

// The 3x3 coefficients, row-major, of a matrix stage without real offsets.
bool matrixOfStage(const cmsStage* stage, double out[9])
{
    if (!stage || cmsStageInputChannels(stage) != 3 || cmsStageOutputChannels(stage) != 3)
        return false;
    const auto* data = static_cast<const _cmsStageMatrixData*>(cmsStageData(stage));
    if (!data || !data->Double)
        return false;
    if (data->Offset) {
        for (int i = 0; i < 3; ++i) {
            if (!(std::fabs(data->Offset[i]) <= kMaxOffset))
                return false;
        }
    }
    std::memcpy(out, data->Double, sizeof(double) * 9);
    return true;
}

bool parametersOfCurve(const cmsToneCurve* curve, bool invertEstimated, float out[7])
{
    int type = cmsGetToneCurveParametricType(curve);
    if (type < 0)
        type = -type;
    const lcms::CurveSegment segment = lcms::firstToneCurveSegment(curve);
    if (!segment.exists)
        return false;
    const cmsFloat64Number* p = segment.params;
    double v[7];
    switch (type) {
    case 1:
        if (!p)
            return false;
        v[0] = 1; v[1] = 0; v[2] = 0; v[3] = 0; v[4] = 0; v[5] = 0; v[6] = p[0];
        break;
    case 4:
        if (!p)
            return false;
        v[0] = p[1]; v[1] = p[2]; v[2] = p[3]; v[3] = p[4]; v[4] = 0; v[5] = 0; v[6] = p[0];
        break;
    case 5:
        if (!p)
            return false;
        v[0] = p[1]; v[1] = p[2]; v[2] = p[3]; v[3] = p[4]; v[4] = p[5]; v[5] = p[6]; v[6] = p[0];
        break;
    case 0: {
        const double gamma = cmsEstimateGamma(curve, 0.1);
        if (!std::isfinite(gamma) || !(gamma > 0.0))
            return false;
        v[0] = 1; v[1] = 0; v[2] = 0; v[3] = 0; v[4] = 0; v[5] = 0;
        v[6] = invertEstimated ? 1.0 / gamma : gamma;
        break;
    }
    default:
        return false;
    }
    for (int i = 0; i < 7; ++i)
        out[i] = float(v[i]);
    return true;
}

QList<float> curveList(const ColorManager::TransferParameters& p)
{
    return {float(p.a), float(p.b), float(p.c), float(p.d), float(p.e), float(p.f), float(p.g)};
}

} // namespace

TransformRGB::TransformRGB(std::shared_ptr<ProfileRGB> source, std::shared_ptr<ProfileRGB> destination)
    : m_sourceProfile(std::move(source)), m_destinationProfile(std::move(destination))
{
    using ColorManager::LocalColorSpace;
    if (m_sourceProfile && m_destinationProfile) {
        m_forwardConnector
            = LocalColorSpace::connect(m_sourceProfile->colorSpace(), m_destinationProfile->colorSpace(), 0);
        m_backwardConnector
            = LocalColorSpace::connect(m_destinationProfile->colorSpace(), m_sourceProfile->colorSpace(), 0);
    }
    extractMatrixAndCurves(nullptr);
}

TransformRGB::TransformRGB(cmsHTRANSFORM forward, cmsHTRANSFORM backward)
    : m_forwardHandle(forward), m_backwardHandle(backward)
{
    if (cmsPipeline* unused = lcms::takeTappedPipeline(m_backwardHandle))
        cmsPipelineFree(unused);
    cmsPipeline* pipeline = lcms::takeTappedPipeline(m_forwardHandle);
    extractMatrixAndCurves(pipeline);
    if (pipeline)
        cmsPipelineFree(pipeline);
}

TransformRGB::~TransformRGB()
{
    if (m_forwardHandle)
        cmsDeleteTransform(m_forwardHandle);
    if (m_backwardHandle)
        cmsDeleteTransform(m_backwardHandle);
}

void TransformRGB::extractMatrixAndCurves(cmsPipeline* pipeline)
{
    m_matrix.clear();
    m_sourceCurve.clear();
    m_destinationCurve.clear();
    if (m_forwardHandle) {
        if (pipeline && !matrixAndCurvesOf(pipeline, &m_matrix, &m_sourceCurve, &m_destinationCurve)) {
            m_matrix.clear();
            m_sourceCurve.clear();
            m_destinationCurve.clear();
        }
        return;
    }
    using namespace ColorManager;
    try {
        const auto* src = m_sourceProfile
            ? dynamic_cast<const RgbColorSpace*>(m_sourceProfile->colorSpace().get())
            : nullptr;
        const auto* dst = m_destinationProfile
            ? dynamic_cast<const RgbColorSpace*>(m_destinationProfile->colorSpace().get())
            : nullptr;
        if (!src || !dst)
            throw std::runtime_error("not RGB");
        const auto* connector = dynamic_cast<const RgbConnector*>(m_forwardConnector.get());
        if (!connector)
            throw std::runtime_error("not RGB connector");
        m_matrix = connector->matrix();
        m_sourceCurve = curveList(src->transferParameters());
        m_destinationCurve = curveList(dst->transferParameters());
    } catch (...) {
        m_matrix.clear();
        m_sourceCurve.clear();
        m_destinationCurve.clear();
    }
}

bool TransformRGB::readCurveSetParameters(const cmsStage* stage, bool invertEstimated, QList<float>* out)
{
    if (!stage || cmsStageType(stage) != cmsSigCurveSetElemType || cmsStageInputChannels(stage) != 3
        || cmsStageOutputChannels(stage) != 3)
        return false;
    const auto* data = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(stage));
    if (!data || data->nCurves != 3 || !data->TheCurves)
        return false;
    float first[7];
    for (cmsUInt32Number i = 0; i < 3; ++i) {
        float v[7];
        if (!data->TheCurves[i] || !parametersOfCurve(data->TheCurves[i], invertEstimated, v))
            return false;
        if (i == 0) {
            std::memcpy(first, v, sizeof first);
            continue;
        }
        for (int k = 0; k < 7; ++k) {
            if (!(std::fabs(v[k] - first[k]) <= kCurveTolerance))
                return false;
        }
    }
    out->clear();
    for (float v : first)
        out->append(v);
    return true;
}

bool TransformRGB::matrixAndCurvesOf(const cmsPipeline* pipeline, QList<float>* matrix, QList<float>* sourceCurve,
                                     QList<float>* destinationCurve)
{
    if (!pipeline)
        return false;
    auto* lut = const_cast<cmsPipeline*>(pipeline);
    cmsStage* first = nullptr;
    cmsStage* m1 = nullptr;
    cmsStage* m2 = nullptr;
    cmsStage* last = nullptr;
    double m[9];
    if (cmsPipelineCheckAndRetreiveStages(lut, 3, cmsSigCurveSetElemType, cmsSigMatrixElemType,
                                          cmsSigCurveSetElemType, &first, &m1, &last)) {
        if (!matrixOfStage(m1, m))
            return false;
    } else if (cmsPipelineCheckAndRetreiveStages(lut, 4, cmsSigCurveSetElemType, cmsSigMatrixElemType,
                                                 cmsSigMatrixElemType, cmsSigCurveSetElemType, &first, &m1, &m2,
                                                 &last)) {
        double a[9], b[9];
        if (!matrixOfStage(m1, a) || !matrixOfStage(m2, b))
            return false;
        // The later stage's matrix times the earlier one's, row-major.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r * 3 + c] = b[r * 3] * a[c] + b[r * 3 + 1] * a[3 + c] + b[r * 3 + 2] * a[6 + c];
        }
    } else if (cmsPipelineCheckAndRetreiveStages(lut, 2, cmsSigCurveSetElemType, cmsSigCurveSetElemType, &first,
                                                 &last)) {
        for (int i = 0; i < 9; ++i)
            m[i] = (i % 4 == 0) ? 1.0 : 0.0;
    } else {
        return false;
    }
    QList<float> s, d;
    if (!readCurveSetParameters(first, false, &s) || !readCurveSetParameters(last, true, &d))
        return false;
    matrix->resize(9);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            (*matrix)[c * 3 + r] = float(m[r * 3 + c]);
    }
    *sourceCurve = s;
    *destinationCurve = d;
    return true;
}

uint TransformRGB::transformOne(uint rgba, bool forward)
{
    const QList<float> in{float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xff) / 255.0f,
                          float((rgba >> 8) & 0xff) / 255.0f, float(rgba & 0xff) / 255.0f};
    QList<float> out;
    const auto& connector = forward ? m_forwardConnector : m_backwardConnector;
    cmsHTRANSFORM handle = forward ? m_forwardHandle : m_backwardHandle;
    if (connector) {
        out = connector->transform(in);
    } else {
        out = in;
        if (handle)
            cmsDoTransform(handle, in.constData(), out.data(), 1);
    }
    using ColorLut::toByte;
    return uint(toByte(out[0])) << 24 | uint(toByte(out[1])) << 16 | uint(toByte(out[2])) << 8
        | uint(toByte(in[3]));
}

uint TransformRGB::transformColorForward(uint rgba)
{
    return transformOne(rgba, true);
}

uint TransformRGB::transformColorBackward(uint rgba)
{
    return transformOne(rgba, false);
}

QList<float> TransformRGB::colorComponents(uint rgba)
{
    const uint c = transformColor(rgba);
    return {float(c >> 24) / 255.0f, float((c >> 16) & 0xff) / 255.0f, float((c >> 8) & 0xff) / 255.0f,
            float(c & 0xff) / 255.0f};
}

QByteArray TransformRGB::transformPixels(const QByteArray& pixels)
{
    if (pixels.isEmpty() || pixels.size() % 4 != 0)
        return pixels;
    const qsizetype count = pixels.size() / 4;
    QByteArray out(pixels.size(), Qt::Uninitialized);
    const auto* src = reinterpret_cast<const uchar*>(pixels.constData());
    auto* dst = reinterpret_cast<uchar*>(out.data());
    if (m_forwardHandle) {
        std::vector<float> buffer(size_t(pixels.size()) * 2, 0.0f);
        float* in = buffer.data();
        float* result = in + pixels.size();
        for (qsizetype i = 0; i < pixels.size(); ++i)
            in[i] = float(src[i]) / 255.0f;
        cmsDoTransform(m_forwardHandle, in, result, cmsUInt32Number(count));
        for (qsizetype i = 0; i < count; ++i, src += 4, dst += 4, result += 4) {
            dst[0] = ColorLut::toByte(result[0]);
            dst[1] = ColorLut::toByte(result[1]);
            dst[2] = ColorLut::toByte(result[2]);
            dst[3] = src[3];
        }
        return out;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const uchar* p = src + i * 4;
        const uint c = transformColorForward(uint(p[0]) << 24 | uint(p[1]) << 16 | uint(p[2]) << 8 | p[3]);
        dst[i * 4] = uchar(c >> 24);
        dst[i * 4 + 1] = uchar(c >> 16);
        dst[i * 4 + 2] = uchar(c >> 8);
        dst[i * 4 + 3] = p[3];
    }
    return out;
}

const QImage& TransformRGB::buildLutImage()
{
    if (!m_lutImage.isNull())
        return m_lutImage;
    QImage image(ColorLut::kSide, ColorLut::kSide, QImage::Format_RGBA8888);
    if (image.isNull())
        return m_lutImage;
    constexpr int kRowBytes = ColorLut::kSide * 4;
    QByteArray row(kRowBytes, Qt::Uninitialized);
    for (int y = 0; y < ColorLut::kSide; ++y) {
        ColorLut::identityRow(y, reinterpret_cast<uchar*>(row.data()));
        const QByteArray converted = transformPixels(row);
        if (converted.size() != kRowBytes)
            return m_lutImage;
        std::memcpy(image.scanLine(y), converted.constData(), kRowBytes);
    }
    m_lutImage = image;
    return m_lutImage;
}
