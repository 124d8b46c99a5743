#include "filter_fixture.h"

#include <algorithm>
#include <cmath>

namespace orv::test {

Rgba Pixels::premul(int x, int y) const
{
    x = std::clamp(x, 0, rows.width() - 1);
    y = std::clamp(y, 0, rows.height() - 1);
    const std::array<int, 4> b = bytesAt(rows, x, y);
    return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
}

Rgba Pixels::straight(int x, int y) const
{
    Rgba p = premul(x, y);
    if (p[3] <= 0)
        return {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        p[size_t(i)] = std::min(1.0f, p[size_t(i)] / p[3]);
    return p;
}

namespace {
int toByte(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

QImage fromPremul(const std::function<Rgba(int, int)>& f)
{
    QImage rows(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Rgba c = f(x, y);
            uchar* p = rows.scanLine(y) + x * 4;
            for (int i = 0; i < 4; ++i)
                p[i] = uchar(toByte(c[size_t(i)]));
        }
    return rows;
}

QImage fromStraight(const std::function<Rgba(int, int)>& f)
{
    return fromPremul([&](int x, int y) {
        Rgba c = f(x, y);
        for (int i = 0; i < 3; ++i)
            c[size_t(i)] = std::clamp(c[size_t(i)], 0.0f, 1.0f) * std::clamp(c[3], 0.0f, 1.0f);
        return c;
    });
}

Pixels samplePicture()
{
    return {fromStraight([](int x, int y) -> Rgba {
        const float a = (x >= 12 && y >= 12) ? 0.0f : (y == 5 ? 0.5f : 1.0f);
        return {x / 15.0f, y / 15.0f, float((x * 7 + y * 3) % 16) / 15.0f, a};
    })};
}

int compareImages(const QImage& actual, const QImage& expected, int tolerance, const QString& name)
{
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const auto a = bytesAt(actual, x, y);
            const auto e = bytesAt(expected, x, y);
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst, std::abs(a[size_t(i)] - e[size_t(i)]));
        }
    if (worst > tolerance) {
        saveImageForFailure(actual, name + QStringLiteral("_actual"));
        saveImageForFailure(expected, name + QStringLiteral("_expected"));
    }
    return worst;
}

void FilterFixture::SetUp()
{
    ShaderGLTest::SetUp();
    m_view = std::make_unique<ViewTransform>(&m_context);
    m_view->init(kSide, kSide, kSide, kSide, 0, 0);
    m_context.viewTransform = m_view.get();
    for (auto* t : {&m_source, &m_scratch, &m_layer, &m_preview}) {
        *t = std::make_unique<GLTexture>(&m_context);
        ASSERT_TRUE((*t)->create(kSide, kSide, RGBA8));
    }
    m_run = FilterRun();
    m_run.source = m_source.get();
    m_run.scratch = m_scratch.get();
    m_run.layer = m_layer.get();
    m_run.preview = m_preview.get();
}

void FilterFixture::TearDown()
{
    m_context.viewTransform = nullptr;
    m_source.reset();
    m_scratch.reset();
    m_layer.reset();
    m_preview.reset();
    m_view.reset();
    ShaderGLTest::TearDown();
}

QImage FilterFixture::markerImage() const
{
    QImage rows(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    rows.fill(QColor::fromRgba(kMarker));
    return rows;
}

std::unique_ptr<GLTexture> FilterFixture::makeTexture(const QImage& rows)
{
    auto t = std::make_unique<GLTexture>(&m_context);
    uploadRows(*t, rows);
    return t;
}

void FilterFixture::load(const QImage& rows)
{
    uploadRows(*m_source, rows);
    uploadRows(*m_layer, rows);
    uploadRows(*m_preview, markerImage());
    m_scratch->clear();
}

} // namespace orv::test
