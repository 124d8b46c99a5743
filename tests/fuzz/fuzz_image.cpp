// PNG and JPEG pictures as a new draft or a placed image reads them.
#include "ImageHelpers.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
    loadScaledImage(orv::fuzz::inputFile(data, size), 6000, 6000, nullptr);
    return 0;
}
