// GIF files as a new draft reads them: the structure walk, then every frame.
#include "GifFileCheck.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Seeds come from the corpus folder scripts/fuzz.sh fills with GIFs
    // ImageMagick writes.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = orv::fuzz::bytesOf(data, size);
    if (!GifFileCheck::check(bytes, 6000).ok())
        return 0;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader walk(&buffer, "gif");
    for (int i = 0; i < walk.imageCount() && i < 64; ++i) {
        if (walk.read().isNull())
            break;
    }
    return 0;
}
