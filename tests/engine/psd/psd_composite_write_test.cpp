// The composite section as written: RLE planes of the canvas capture, one
// row table entry per row and channel, straight alpha, CMYK inverted.
#include "ColorSpaceManager.h"
#include "ImageDataSection.h"
#include "PsdFileLayout.h"
#include "PsdPackBits.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct WrittenComposite {
    qint64 result = 0;
    QString message;
    int compression = -1;
    QList<QByteArray> planes; // decoded, rows top down
};

WrittenComposite writeComposite(QImage image, int mode)
{
    WrittenComposite out;
    QTemporaryDir dir;
    QFile file(dir.filePath("composite.bin"));
    if (!file.open(QIODevice::ReadWrite))
        return out;
    HeaderSection header(nullptr, image.width(), image.height(), mode);
    ImageDataSection section(nullptr, &header, &image);
    out.result = section.writeBytes(file);
    out.message = section.errorString();
    file.seek(0);
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(out.result, bytes.size());
    if (bytes.size() < 2)
        return out;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    out.compression = (p[0] << 8) | p[1];
    const int channels = header.channelCount();
    const int h = image.height(), w = image.width();
    qint64 at = 2 + qint64(channels) * h * 2;
    for (int c = 0; c < channels; ++c) {
        QByteArray plane(qsizetype(w) * h, '\0');
        for (int y = 0; y < h; ++y) {
            const qint64 entry = 2 + (qint64(c) * h + y) * 2;
            const int length = (p[entry] << 8) | p[entry + 1];
            EXPECT_TRUE(decodePackBitsRow(bytes, at, length, plane, qint64(y) * w, w)) << c << " " << y;
            at += length;
        }
        out.planes.append(plane);
    }
    EXPECT_EQ(at, bytes.size());
    return out;
}

QImage premultipliedTestImage()
{
    QImage image(5, 3, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(x * 20, y * 30, 40, x == 0 ? 255 : 80 + 40 * y));
    return image;
}

TEST(PsdCompositeWrite, RgbCaptureGivesFourPlanesOfStraightColour)
{
    const QImage image = premultipliedTestImage();
    const WrittenComposite written = writeComposite(image, psd::kColorModeRgb);
    EXPECT_GT(written.result, 2 + 4 * 3 * 2);
    EXPECT_EQ(written.compression, 1);
    ASSERT_EQ(written.planes.size(), 4);
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uchar* px = straight.constScanLine(y) + x * 4;
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(uchar(written.planes[c][y * 5 + x]), px[c], 1) << x << "," << y << " channel " << c;
            // Straight colour: a premultiplied write would be darker.
            EXPECT_EQ(uchar(written.planes[3][y * 5 + x]), px[3]);
        }
    }
    // Pixel (2, 1): premultiplied red 40 at alpha 120 is straight 85.
    EXPECT_EQ(uchar(written.planes[0][1 * 5 + 2]), 85);
}

TEST(PsdCompositeWrite, NullImageWritesNothing)
{
    const WrittenComposite written = writeComposite(QImage(), psd::kColorModeRgb);
    EXPECT_EQ(written.result, 0);
}

TEST(PsdCompositeWrite, CmykCaptureGivesFiveInvertedPlanesAndOpaqueAlpha)
{
    ColorSpaceManager* colours = ColorSpaceManager::getInstance();
    ASSERT_TRUE(colours->setColorSpace(QString::fromLatin1(ColorSpaceManager::kCmykName)));
    QImage white(4, 2, QImage::Format_RGBA8888);
    white.fill(QColor(255, 255, 255, 128));
    const WrittenComposite written = writeComposite(white, psd::kColorModeCmyk);
    colours->setColorSpace(QString::fromLatin1(ColorSpaceManager::kSrgbName));
    ASSERT_EQ(written.planes.size(), 5);
    EXPECT_EQ(written.planes[4], QByteArray(8, char(255)));
    // White needs no ink; stored inverted, no ink is 255.
    for (int c = 0; c < 4; ++c)
        for (char v : written.planes[c])
            EXPECT_GE(uchar(v), 250) << c;
}

} // namespace
