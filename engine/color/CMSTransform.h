#pragma once

// Colour transforms. Packed colours are 0xRRGGBBAA; pixel buffers hold
// 4-byte pixels R, G, B, A. No locks of their own: the colour-space manager
// creates and calls them under its mutex.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <lcms2.h>

#include <cstdint>
#include <memory>

class CMSTransform {
public:
    virtual ~CMSTransform() = default;
    CMSTransform() = default;
    CMSTransform(const CMSTransform&) = delete;
    CMSTransform& operator=(const CMSTransform&) = delete;

    virtual uint transformColor(uint rgba) { return rgba; }
    virtual uint transformColorForward(uint rgba) { return rgba; }
    virtual uint transformColorBackward(uint rgba) { return rgba; }
    virtual QList<float> colorComponents(uint rgba) = 0;
    virtual QByteArray transformPixels(const QByteArray& pixels) = 0;
    virtual QList<float> transformComponents(const QList<float>& components) = 0;
    // Drops what the transform holds before the manager lets it go.
    virtual void release() {}
};

// One Little CMS transform; formats are fixed when the handle is made.
class LittleCMSTransform : public CMSTransform {
public:
    explicit LittleCMSTransform(cmsHTRANSFORM handle) : m_handle(handle) {}
    ~LittleCMSTransform() override;

    // One pixel; the four output bytes as 0..100 (C, M, Y, K for RGB to CMYK).
    QList<float> colorComponents(uint rgba) override;
    QByteArray transformPixels(const QByteArray& pixels) override;
    QList<float> transformComponents(const QList<float>& components) override;
    cmsHTRANSFORM handle() const { return m_handle; }

private:
    cmsHTRANSFORM m_handle;
};

// Looks every 8-bit RGB colour up in a colour lookup image.
class TransformLut : public CMSTransform {
public:
    TransformLut(std::shared_ptr<QImage> lutImage, const QString& key)
        : m_lutImage(std::move(lutImage)), m_key(key)
    {
    }

    uint transformColor(uint rgba) override;
    QList<float> colorComponents(uint rgba) override;
    QByteArray transformPixels(const QByteArray& pixels) override { return pixels; }
    QList<float> transformComponents(const QList<float>& components) override { return components; }
    void release() override { m_lutImage.reset(); }

    const std::shared_ptr<QImage>& lutImage() const { return m_lutImage; }
    const QString& key() const { return m_key; }

private:
    std::shared_ptr<QImage> m_lutImage;
    QString m_key;
};

// RGB to CMYK and back through two Little CMS transforms.
class TransformWrapperLCMS : public CMSTransform {
public:
    TransformWrapperLCMS(std::shared_ptr<CMSTransform> toCmyk, std::shared_ptr<CMSTransform> fromCmyk)
        : m_toCmyk(std::move(toCmyk)), m_fromCmyk(std::move(fromCmyk))
    {
    }

    QList<float> colorComponents(uint rgba) override;
    QByteArray transformPixels(const QByteArray& pixels) override;
    QList<float> transformComponents(const QList<float>& components) override;
    void release() override;

private:
    std::shared_ptr<CMSTransform> m_toCmyk;
    std::shared_ptr<CMSTransform> m_fromCmyk;
};

// The colour lookup image: 4096 x 4096 RGBA8888 (67,108,864 bytes). The entry
// of (R, G, B) lies at x = (B mod 16) * 256 + R, y = (B div 16) * 256 + G.
namespace ColorLut {
constexpr int kSide = 4096;
constexpr int kPower = 8;
constexpr qint64 kBytes = qint64(kSide) * kSide * 4;

inline int lutX(int r, int b) { return (b % 16) * 256 + r; }
inline int lutY(int g, int b) { return (b / 16) * 256 + g; }

// Side of the identity image of an even power p up to 8: 2^(p + p/2); 0 for
// any other power.
int sideForPower(int power);
// The identity image's bytes for power p (p = 8: the layout above); empty for
// an odd or unsupported power.
QByteArray identityBytes(int power);
// One row of the identity image for power 8, into 16,384 bytes.
void identityRow(int y, uchar* row);

// A float in [0, 1] (clamped) to its byte, rounded to nearest; NaN gives 0.
uchar toByte(float v);
} // namespace ColorLut
