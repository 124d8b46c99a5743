#pragma once

// Analytic colour spaces (RGB by primaries, white and transfer functions;
// CIE XYZ; CIE L*a*b*), a registry of sixteen named ones, and connectors
// between two spaces. Plain arithmetic; Little CMS plays no part here.
//
// Vectors and matrices are QList<float>. A matrix is nine floats in
// column-major order: element (r, c) at c * 3 + r.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace ColorManager {

// EOTF(x) = (a x + b)^g + e for x >= d, else c x + f.
struct TransferParameters {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    double e = 0.0;
    double f = 0.0;
    double g = 1.0;
};

// A function of one double. Calling an empty one throws std::bad_function_call.
class DoubleUnaryOperator {
public:
    DoubleUnaryOperator() = default;
    DoubleUnaryOperator(std::function<double(double)> fn) : m_fn(std::move(fn)) {}
    double operator()(double x) const { return m_fn(x); }
    explicit operator bool() const { return bool(m_fn); }
    static DoubleUnaryOperator identity();

private:
    std::function<double(double)> m_fn;
};

class Connector;

class LocalColorSpace {
public:
    enum Model { Rgb = 0, Xyz = 1, Lab = 2 };
    static constexpr int kNamedCount = 16;

    LocalColorSpace(const QString& name, int model, int id) : m_name(name), m_model(model), m_id(id) {}
    virtual ~LocalColorSpace() = default;

    virtual bool isWideGamut() const = 0;
    virtual float getMinValue(int component) const = 0;
    virtual float getMaxValue(int component) const = 0;
    // Only the first three components are converted; the rest pass through.
    virtual QList<float> toXyz(const QList<float>& v) const = 0;
    virtual QList<float> fromXyz(const QList<float>& v) const = 0;
    virtual bool isSrgb() const { return false; }

    const QString& name() const { return m_name; }
    int model() const { return m_model; }
    int id() const { return m_id; }

    // Named space 0 to 15; the same object for an index on every call. The
    // registry is built once, safely between threads.
    static std::shared_ptr<LocalColorSpace> get(int index);
    static std::shared_ptr<Connector> connect(const std::shared_ptr<LocalColorSpace>& source,
                                              const std::shared_ptr<LocalColorSpace>& destination, int intent);

private:
    QString m_name;
    int m_model;
    int m_id;
};

class RgbColorSpace : public LocalColorSpace {
public:
    // Range 0 to 1, transfer functions from the parameters.
    RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                  const QList<float>* transform, const TransferParameters* function, int id);
    // Pure power law.
    RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint, double gamma,
                  float min, float max, int id);
    // General form; the parameters are kept, not interpreted.
    RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                  const QList<float>* transform, DoubleUnaryOperator oetf, DoubleUnaryOperator eotf, float min,
                  float max, const TransferParameters* function, int id);

    bool isWideGamut() const override { return m_wideGamut; }
    float getMinValue(int) const override { return m_minValue; }
    float getMaxValue(int) const override { return m_maxValue; }
    QList<float> toXyz(const QList<float>& v) const override;
    QList<float> fromXyz(const QList<float>& v) const override;
    bool isSrgb() const override { return m_srgb; }

    const TransferParameters& transferParameters() const { return m_transferParameters; }
    const QList<float>& whitePoint() const { return m_whitePoint; }
    const QList<float>& primaries() const { return m_primaries; }
    const QList<float>& toXyzMatrix() const { return m_toXyzMatrix; }
    const QList<float>& fromXyzMatrix() const { return m_fromXyzMatrix; }
    const DoubleUnaryOperator& oetf() const { return m_oetf; }
    const DoubleUnaryOperator& eotf() const { return m_eotf; }
    const DoubleUnaryOperator& clampedOetf() const { return m_clampedOetf; }
    const DoubleUnaryOperator& clampedEotf() const { return m_clampedEotf; }

private:
    RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                  const QList<float>* transform, float min, float max, int id);
    void finish(int id);

    TransferParameters m_transferParameters;
    QList<float> m_whitePoint;
    QList<float> m_primaries;
    QList<float> m_toXyzMatrix;
    QList<float> m_fromXyzMatrix;
    DoubleUnaryOperator m_oetf;
    DoubleUnaryOperator m_eotf;
    DoubleUnaryOperator m_clampedOetf;
    DoubleUnaryOperator m_clampedEotf;
    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    bool m_wideGamut = false;
    bool m_srgb = false;
};

class XyzColorSpace : public LocalColorSpace {
public:
    XyzColorSpace(const QString& name, int id) : LocalColorSpace(name, Xyz, id) {}
    bool isWideGamut() const override { return true; }
    float getMinValue(int) const override { return -2.0f; }
    float getMaxValue(int) const override { return 2.0f; }
    QList<float> toXyz(const QList<float>& v) const override;
    QList<float> fromXyz(const QList<float>& v) const override;
};

class LabColorSpace : public LocalColorSpace {
public:
    LabColorSpace(const QString& name, int id) : LocalColorSpace(name, Lab, id) {}
    bool isWideGamut() const override { return true; }
    float getMinValue(int component) const override { return component == 0 ? 0.0f : -128.0f; }
    float getMaxValue(int component) const override { return component == 0 ? 100.0f : 128.0f; }
    QList<float> toXyz(const QList<float>& v) const override;
    QList<float> fromXyz(const QList<float>& v) const override;
};

// Converts colours from one space to another through CIE XYZ.
class Connector {
public:
    Connector(std::shared_ptr<LocalColorSpace> source, std::shared_ptr<LocalColorSpace> destination, int intent);
    virtual ~Connector() = default;

    virtual QList<float> transform(const QList<float>& v) const;
    virtual QList<float> transform(float r, float g, float b) const;

    static std::unique_ptr<Connector> identity(const std::shared_ptr<LocalColorSpace>& space);

    const std::shared_ptr<LocalColorSpace>& source() const { return m_source; }
    const std::shared_ptr<LocalColorSpace>& destination() const { return m_destination; }
    int intent() const { return m_intent; }
    const QList<float>& scale() const { return m_scale; }

protected:
    Connector(std::shared_ptr<LocalColorSpace> source, std::shared_ptr<LocalColorSpace> destination, int intent,
              QList<float> scale);

private:
    std::shared_ptr<LocalColorSpace> m_source;
    std::shared_ptr<LocalColorSpace> m_destination;
    std::shared_ptr<LocalColorSpace> m_xyzSource;
    std::shared_ptr<LocalColorSpace> m_xyzDestination;
    int m_intent;
    QList<float> m_scale;
};

// One matrix between two RGB spaces, with Bradford adaptation when their
// white points differ.
class RgbConnector : public Connector {
public:
    RgbConnector(std::shared_ptr<RgbColorSpace> source, std::shared_ptr<RgbColorSpace> destination, int intent);
    using Connector::transform;
    QList<float> transform(const QList<float>& v) const override;
    const QList<float>& matrix() const { return m_matrix; }

private:
    std::shared_ptr<RgbColorSpace> m_rgbSource;
    std::shared_ptr<RgbColorSpace> m_rgbDestination;
    QList<float> m_matrix;
};

class IdentityConnector : public Connector {
public:
    explicit IdentityConnector(const std::shared_ptr<LocalColorSpace>& space);
    using Connector::transform;
    QList<float> transform(const QList<float>& v) const override { return v; }
};

// Named constants.
extern const QList<float> whitePointD65;
extern const QList<float> whitePointD50;
extern const QList<float> whitePointD60;
extern const QList<float> labReferenceWhite;
extern const QList<float> srgbPrimaries;
extern const QList<float> ntsc1953Primaries;
extern const TransferParameters srgbTransferParameters;

// Matrix helpers, float and column-major.
QList<float> xyToXyz(const QList<float>& xy);
QList<float> invert3x3(const QList<float>& m);
QList<float> multiply3x3(const QList<float>& a, const QList<float>& b);
QList<float> multiply3x3Diagonal(const QList<float>& v, const QList<float>& m);
QList<float> multiply3x3Vector(const QList<float>& m, QList<float> v);
QList<float> rgbToXyzMatrix(const QList<float>& primaries, const QList<float>& whitePoint);
bool computeWideGamut(const QList<float>& primaries, float min, float max);
bool containsTriangle(const QList<float>& p1, const QList<float>& p2);

} // namespace ColorManager
