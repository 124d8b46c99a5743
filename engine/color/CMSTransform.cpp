#include "CMSTransform.h"

#include "common/Math.h"

#include <cmath>
#include <cstring>

namespace ColorLut {

int sideForPower(int power)
{
    if (power <= 0 || power % 2 != 0 || power > kPower)
        return 0;
    return 1 << (power + power / 2);
}

QByteArray identityBytes(int power)
{
    const int side = sideForPower(power);
    if (side == 0)
        return {};
    const int n = 1 << power;
    const int tiles = side / n;
    QByteArray bytes(qsizetype(side) * side * 4, Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(bytes.data());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            *p++ = uchar((x % n) * 256 / n);
            *p++ = uchar((y % n) * 256 / n);
            *p++ = uchar(((tiles * (y / n) + x / n) * 256) / n);
            *p++ = 255;
        }
    }
    return bytes;
}

void identityRow(int y, uchar* row)
{
    const uchar g = uchar(y % 256);
    const int blueBase = (y / 256) * 16;
    for (int x = 0; x < kSide; ++x) {
        *row++ = uchar(x % 256);
        *row++ = g;
        *row++ = uchar(blueBase + x / 256);
        *row++ = 255;
    }
}

uchar toByte(float v)
{
    if (std::isnan(v))
        return 0;
    return uchar(int(std::round(Math::clamp(v, 0.0f, 1.0f) * 255.0f)));
}

} // namespace ColorLut

namespace {

void unpack(uint rgba, uchar out[4])
{
    out[0] = uchar(rgba >> 24);
    out[1] = uchar(rgba >> 16);
    out[2] = uchar(rgba >> 8);
    out[3] = uchar(rgba);
}

} // namespace

// --- LittleCMSTransform ---

LittleCMSTransform::~LittleCMSTransform()
{
    if (m_handle)
        cmsDeleteTransform(m_handle);
}

QList<float> LittleCMSTransform::colorComponents(uint rgba)
{
    uchar in[4];
    unpack(rgba, in);
    uchar out[4] = {0, 0, 0, 0};
    if (m_handle)
        cmsDoTransform(m_handle, in, out, 1);
    QList<float> result;
    for (uchar v : out)
        result << float(v) * 100.0f / 255.0f;
    return result;
}

QByteArray LittleCMSTransform::transformPixels(const QByteArray& pixels)
{
    QByteArray out(pixels.size(), '\0');
    const qsizetype count = pixels.size() / 4;
    if (m_handle && count > 0)
        cmsDoTransform(m_handle, pixels.constData(), out.data(), cmsUInt32Number(count));
    return out;
}

QList<float> LittleCMSTransform::transformComponents(const QList<float>& components)
{
    QList<float> out(components.size(), 0.0f);
    const qsizetype count = components.size() / 4;
    if (m_handle && count > 0)
        cmsDoTransform(m_handle, components.constData(), out.data(), cmsUInt32Number(count));
    return out;
}

// --- TransformLut ---

uint TransformLut::transformColor(uint rgba)
{
    const QImage* image = m_lutImage.get();
    if (!image || image->width() < ColorLut::kSide || image->height() < ColorLut::kSide)
        return rgba;
    const int r = int(rgba >> 24), g = int((rgba >> 16) & 0xff), b = int((rgba >> 8) & 0xff);
    const int x = ColorLut::lutX(r, b), y = ColorLut::lutY(g, b);
    if (image->format() != QImage::Format_RGBA8888)
        return (uint(image->pixel(x, y)) << 8) | (rgba & 0xffu);
    const uchar* p = image->constScanLine(y) + x * 4;
    return uint(p[0]) << 24 | uint(p[1]) << 16 | uint(p[2]) << 8 | (rgba & 0xffu);
}

QList<float> TransformLut::colorComponents(uint rgba)
{
    const uint c = transformColor(rgba);
    return {float(c >> 24) / 255.0f, float((c >> 16) & 0xff) / 255.0f, float((c >> 8) & 0xff) / 255.0f,
            float(c & 0xff) / 255.0f};
}

// --- TransformWrapperLCMS ---

QList<float> TransformWrapperLCMS::colorComponents(uint rgba)
{
    return m_toCmyk ? m_toCmyk->colorComponents(rgba) : QList<float>();
}

QByteArray TransformWrapperLCMS::transformPixels(const QByteArray& pixels)
{
    return m_toCmyk ? m_toCmyk->transformPixels(pixels) : pixels;
}

QList<float> TransformWrapperLCMS::transformComponents(const QList<float>& components)
{
    return m_fromCmyk ? m_fromCmyk->transformComponents(components) : components;
}

void TransformWrapperLCMS::release()
{
    if (m_toCmyk)
        m_toCmyk->release();
    if (m_fromCmyk)
        m_fromCmyk->release();
}
