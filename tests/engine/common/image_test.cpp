#include "ImageHelpers.h"
#include "file_test_util.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

using namespace orv::test;

namespace {
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray inverted(QByteArray bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(~c);
    return bytes;
}
} // namespace

TEST(DecodeBitmap, DecodesInvertedBytesAndLeavesThemPlain)
{
    const QByteArray png = encoded(filled(6, 4, qRgba(1, 2, 3, 255)), "PNG");
    QByteArray data = inverted(png);
    const QImage image = ImageUtils::decodeBitmap(data);
    EXPECT_EQ(image.size(), QSize(6, 4));
    EXPECT_EQ(image.pixel(0, 0), qRgba(1, 2, 3, 255));
    EXPECT_EQ(data, png);

    QByteArray plain = png;
    EXPECT_TRUE(ImageUtils::decodeBitmap(plain).isNull());
}

TEST(DecodeBitmap, FileForm)
{
    const QString dir = freshDir("decode");
    writeFile(dir + "/stored", inverted(encoded(filled(3, 3, qRgba(9, 9, 9, 255)), "PNG")));
    writeFile(dir + "/empty", {});
    EXPECT_EQ(decodeBitmapFile(dir + "/stored").size(), QSize(3, 3));
    EXPECT_TRUE(decodeBitmapFile(dir + "/empty").isNull());
    EXPECT_TRUE(decodeBitmapFile(dir + "/missing").isNull());
}

TEST(LoadScaledImage, FitsTheBoxKeepingTheAspect)
{
    struct Case { QSize source; int maxW; int maxH; QSize expected; };
    const Case cases[] = {
        {{4000, 3000}, 1000, 1000, {1000, 750}},
        {{3000, 4000}, 1000, 1000, {750, 1000}},
        {{500, 400}, 1000, 1000, {500, 400}},
        {{2000, 500}, 0, 100, {2000, 500}},
        {{2000, 500}, 100, 0, {2000, 500}},
        {{1200, 300}, 1000, 100, {400, 100}},
    };
    const QString dir = freshDir("scaled");
    for (const Case& c : cases) {
        const QString path = dir + QString("/%1x%2.png").arg(c.source.width()).arg(c.source.height());
        ASSERT_TRUE(filled(c.source.width(), c.source.height(), qRgba(0, 0, 255, 255)).save(path));
        QString format;
        const QImage image = loadScaledImage(path, c.maxW, c.maxH, &format);
        EXPECT_EQ(image.size(), c.expected) << path.toStdString();
        EXPECT_EQ(format, "png");
    }
    EXPECT_TRUE(loadScaledImage(dir + "/missing.png", 10, 10).isNull());
}

TEST(LoadScaledImage, AppliesTheStoredOrientation)
{
    const QString path = freshDir("orient") + "/turned.jpg";
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(filled(40, 20, qRgba(200, 10, 10, 255))));
    EXPECT_EQ(loadScaledImage(path, 0, 0).size(), QSize(20, 40));
}

TEST(RenderSvgPixmap, StretchesTheDrawingOverTheWholePixmap)
{
    const QString dir = freshDir("svg");
    writeFile(dir + "/cursor.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
              R"(<rect x="0" y="0" width="5" height="10" fill="#ff0000"/></svg>)");
    const QImage image = renderSvgPixmap(dir + "/cursor.svg", 32, 32).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(4, 16), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(27, 16).alpha(), 0);

    const QImage blank = renderSvgPixmap(dir + "/missing.svg", 8, 8).toImage();
    ASSERT_EQ(blank.size(), QSize(8, 8));
    EXPECT_EQ(blank.pixelColor(3, 3).alpha(), 0);
}
