// orvina-thumbnailer: gives Linux file managers the cover of a draft package.
// Usage: orvina-thumbnailer -s SIZE INPUT OUTPUT.png
// It drives the same provider object the Shell would, then writes the bitmap
// as a PNG with alpha.

#include "orv_dib.h"
#include "orv_stream.h"
#include "orv_thumbnail_provider.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orv::com;

namespace {

struct Options {
    unsigned size = 0;
    std::string input;
    std::string output;
};

bool parseSize(const char* text, unsigned* size)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!*text || *end || value == 0 || value > 65535)
        return false;
    *size = static_cast<unsigned>(value);
    return true;
}

bool parseArguments(int argc, char** argv, Options* options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-s" && i + 1 < argc) {
            if (!parseSize(argv[++i], &options->size))
                return false;
        } else if (arg == "--") {
            ++i;
            break;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            break;
        }
    }
    if (argc - i != 2 || options->size == 0)
        return false;
    options->input = argv[i];
    options->output = argv[i + 1];
    // File managers may hand a file URL instead of a path.
    const QUrl url(QString::fromLocal8Bit(options->input.c_str()));
    if (url.isLocalFile())
        options->input = url.toLocalFile().toLocal8Bit().toStdString();
    return true;
}

HRESULT makeThumbnail(const Options& options, HBITMAP* bitmap)
{
    IClassFactory* factory = nullptr;
    HRESULT hr = DllGetClassObject(orv::thumbnail::CLSID_OrvThumbnailProvider, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    IInitializeWithStream* init = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IInitializeWithStream, reinterpret_cast<void**>(&init));
    factory->Release();
    if (FAILED(hr))
        return hr;
    IStream* stream = CreateFileStream(options.input, &hr);
    if (stream) {
        hr = init->Initialize(stream, 0);
        stream->Release();
    }
    IThumbnailProvider* provider = nullptr;
    if (SUCCEEDED(hr))
        hr = init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider));
    init->Release();
    if (FAILED(hr))
        return hr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    hr = provider->GetThumbnail(options.size, bitmap, &alpha);
    provider->Release();
    return hr;
}

bool writePng(HBITMAP bitmap, const std::string& path)
{
    DibView view;
    if (!GetDibView(bitmap, &view))
        return false;
    const int height = view.height < 0 ? -view.height : view.height;
    const QImage image(view.bits, view.width, height, static_cast<qsizetype>(view.stride),
                       QImage::Format_ARGB32_Premultiplied);
    return image.save(QString::fromLocal8Bit(path.c_str()), "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, &options)) {
        std::fprintf(stderr, "usage: orvina-thumbnailer -s SIZE INPUT OUTPUT.png\n");
        return 2;
    }
    HBITMAP bitmap = nullptr;
    const HRESULT hr = makeThumbnail(options, &bitmap);
    if (FAILED(hr)) {
        std::fprintf(stderr, "orvina-thumbnailer: no thumbnail for %s (0x%08X)\n", options.input.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    const bool written = writePng(bitmap, options.output);
    DeleteObject(bitmap);
    if (!written) {
        std::fprintf(stderr, "orvina-thumbnailer: cannot write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
