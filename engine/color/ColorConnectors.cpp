#include "ColorManager.h"

#include <cmath>

namespace ColorManager {

namespace {

// Bradford cone response, column-major.
const QList<float> kBradfordMatrix{0.8951f, -0.7502f, 0.0389f, 0.2664f, 1.7135f, -0.0685f, -0.1614f, 0.0367f, 1.0296f};
// D50 in XYZ as the adaptation target.
const QList<float> kAdaptationWhite{0.9642f, 1.0f, 0.8251f};
constexpr float kWhiteTolerance = 0.00001f;

bool sameWhite(const QList<float>& a, const QList<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > kWhiteTolerance)
            return false;
    }
    return true;
}

QList<float> adaptationMatrix(const QList<float>& cone, const QList<float>& srcWhite, const QList<float>& dstWhite)
{
    const QList<float> s = multiply3x3Vector(cone, srcWhite);
    const QList<float> d = multiply3x3Vector(cone, dstWhite);
    const QList<float> k{d[0] / s[0], d[1] / s[1], d[2] / s[2]};
    return multiply3x3(invert3x3(cone), multiply3x3Diagonal(k, cone));
}

QList<float> rgbConnectorMatrix(const RgbColorSpace& source, const RgbColorSpace& destination, int intent)
{
    if (sameWhite(source.whitePoint(), destination.whitePoint()))
        return multiply3x3(destination.fromXyzMatrix(), source.toXyzMatrix());
    QList<float> t = source.toXyzMatrix();
    QList<float> i = destination.fromXyzMatrix();
    const QList<float> srcXyz = xyToXyz(source.whitePoint());
    const QList<float> dstXyz = xyToXyz(destination.whitePoint());
    if (!sameWhite(source.whitePoint(), whitePointD50))
        t = multiply3x3(adaptationMatrix(kBradfordMatrix, srcXyz, kAdaptationWhite), source.toXyzMatrix());
    if (!sameWhite(destination.whitePoint(), whitePointD50))
        i = invert3x3(multiply3x3(adaptationMatrix(kBradfordMatrix, dstXyz, kAdaptationWhite),
                                  destination.toXyzMatrix()));
    if (intent == 3)
        t = multiply3x3Diagonal({srcXyz[0] / dstXyz[0], srcXyz[1] / dstXyz[1], srcXyz[2] / dstXyz[2]}, t);
    return multiply3x3(i, t);
}

// Only the absolute intent between one RGB space and a non-RGB one scales.
QList<float> connectorScale(const LocalColorSpace& source, const LocalColorSpace& destination, int intent)
{
    const bool srcRgb = source.model() == LocalColorSpace::Rgb;
    const bool dstRgb = destination.model() == LocalColorSpace::Rgb;
    if (intent != 3 || srcRgb == dstRgb)
        return {};
    const auto whiteOf = [](const LocalColorSpace& space) {
        const auto* rgb = dynamic_cast<const RgbColorSpace*>(&space);
        return rgb ? xyToXyz(rgb->whitePoint()) : kAdaptationWhite;
    };
    const QList<float> srcXyz = srcRgb ? whiteOf(source) : kAdaptationWhite;
    const QList<float> dstXyz = dstRgb ? whiteOf(destination) : kAdaptationWhite;
    return {srcXyz[0] / dstXyz[0], srcXyz[1] / dstXyz[1], srcXyz[2] / dstXyz[2]};
}

} // namespace

Connector::Connector(std::shared_ptr<LocalColorSpace> source, std::shared_ptr<LocalColorSpace> destination,
                     int intent)
    : m_source(std::move(source)), m_destination(std::move(destination)), m_xyzSource(m_source),
      m_xyzDestination(m_destination), m_intent(intent)
{
    if (m_source && m_destination)
        m_scale = connectorScale(*m_source, *m_destination, intent);
}

Connector::Connector(std::shared_ptr<LocalColorSpace> source, std::shared_ptr<LocalColorSpace> destination,
                     int intent, QList<float> scale)
    : m_source(std::move(source)), m_destination(std::move(destination)), m_xyzSource(m_source),
      m_xyzDestination(m_destination), m_intent(intent), m_scale(std::move(scale))
{
}

QList<float> Connector::transform(const QList<float>& in) const
{
    QList<float> v = m_xyzSource->toXyz(in);
    if (!m_scale.isEmpty()) {
        for (int i = 0; i < 3; ++i)
            v[i] *= m_scale[i];
    }
    return m_xyzDestination->fromXyz(v);
}

QList<float> Connector::transform(float r, float g, float b) const
{
    return transform(QList<float>{r, g, b});
}

std::unique_ptr<Connector> Connector::identity(const std::shared_ptr<LocalColorSpace>& space)
{
    return std::make_unique<IdentityConnector>(space);
}

IdentityConnector::IdentityConnector(const std::shared_ptr<LocalColorSpace>& space) : Connector(space, space, 1, {})
{
}

RgbConnector::RgbConnector(std::shared_ptr<RgbColorSpace> source, std::shared_ptr<RgbColorSpace> destination,
                           int intent)
    : Connector(source, destination, intent, {}), m_rgbSource(std::move(source)),
      m_rgbDestination(std::move(destination))
{
    m_matrix = rgbConnectorMatrix(*m_rgbSource, *m_rgbDestination, intent);
}

QList<float> RgbConnector::transform(const QList<float>& in) const
{
    QList<float> v = in;
    for (int i = 0; i < 3; ++i)
        v[i] = float(m_rgbSource->clampedEotf()(double(v[i])));
    v = multiply3x3Vector(m_matrix, std::move(v));
    for (int i = 0; i < 3; ++i)
        v[i] = float(m_rgbDestination->clampedOetf()(double(v[i])));
    return v;
}

std::shared_ptr<Connector> LocalColorSpace::connect(const std::shared_ptr<LocalColorSpace>& source,
                                                    const std::shared_ptr<LocalColorSpace>& destination, int intent)
{
    Q_ASSERT(source && destination);
    if (!source || !destination)
        return nullptr;
    if (destination->id() == source->id() && destination->name() == source->name()
        && destination->model() == source->model())
        return Connector::identity(source);
    if (source->model() == Rgb && destination->model() == Rgb) {
        auto rgbSource = std::dynamic_pointer_cast<RgbColorSpace>(source);
        auto rgbDestination = std::dynamic_pointer_cast<RgbColorSpace>(destination);
        if (rgbSource && rgbDestination)
            return std::make_shared<RgbConnector>(std::move(rgbSource), std::move(rgbDestination), intent);
    }
    return std::make_shared<Connector>(source, destination, intent);
}

} // namespace ColorManager
