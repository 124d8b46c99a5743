// Pictures as the program reads them: a new draft made of a picture (fitted
// to the largest canvas), a placed reference picture and a file texture
// (fitted to their own sides), and a picture dropped on the canvas (its
// size refused before and after decoding, the decoder's allocation bound).
// The decoding itself runs in Qt's image plugins, built without the
// fuzzer's coverage: what steers the fuzzer is the program's side, the
// header's size read first and the limits and scaling it decides. The seeds
// are real pictures ImageMagick writes (scripts/fuzz.sh) and two of the
// program's own.
#include "ImageHelpers.h"
#include "component/DrawImageDropArea.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

using orv::app::DrawImageDropArea;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orv::fuzz::startApplication<QGuiApplication>();
    QImage picture(20, 12, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 12, y * 20, 128, 255 - x));
    std::vector<QByteArray> seeds;
    for (const char* format : {"PNG", "JPEG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        seeds.push_back(bytes);
    }
    orv::fuzz::writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = orv::fuzz::inputFile(data, size);
    // The sides each reader fits its picture to: the largest canvas, a
    // placed reference picture, a file texture; and one the seeds exceed,
    // so that the scaled decode is reached from small files too.
    for (const int side : {6000, 5000, 3000, 16}) {
        QString format;
        const QImage image = loadScaledImage(path, side, side, &format);
        if (image.isNull())
            break;
    }
    const QByteArray bytes = orv::fuzz::bytesOf(data, size);
    if (DrawImageDropArea::decodeBytesJob(bytes).image.isNull())
        return 0;
    DrawImageDropArea::decodeFileJob(path);
    return 0;
}
