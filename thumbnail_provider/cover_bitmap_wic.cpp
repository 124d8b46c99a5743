#include "cover_bitmap.h"
#include "cover_reader.h"

#include <wincodec.h>

// The cover decoded and scaled with the Windows Imaging Component.
namespace orv::thumbnail {

using namespace orv::com;

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T> class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (m_p)
            m_p->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T** out() { return &m_p; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p = nullptr;
};

} // namespace

HRESULT decodeCoverBitmap(const std::vector<std::uint8_t>& png, std::uint32_t cx, HBITMAP* bitmap)
{
    if (cx == 0 || !bitmap)
        return E_INVALIDARG;
    *bitmap = nullptr;
    if (png.size() >= (std::uint64_t{1} << 32))
        return kTooLarge;

    ComRef<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr))
        return hr;
    ComRef<IWICStream> stream;
    hr = factory->CreateStream(stream.out());
    if (FAILED(hr))
        return hr;
    // The stream reads the bytes where they are.
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()));
    if (FAILED(hr))
        return hr;
    ComRef<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.out());
    if (FAILED(hr))
        return hr;
    ComRef<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, frame.out());
    if (FAILED(hr))
        return hr;
    UINT w = 0;
    UINT h = 0;
    hr = frame->GetSize(&w, &h);
    if (FAILED(hr))
        return hr;
    if (!pictureSizeAllowed(w, h))
        return kBadFormat;

    const ThumbSize target = thumbnailSize(cx, w, h);
    IWICBitmapSource* source = frame.get();
    ComRef<IWICBitmapScaler> scaler;
    if (target.width != w || target.height != h) {
        hr = factory->CreateBitmapScaler(scaler.out());
        if (SUCCEEDED(hr))
            hr = scaler->Initialize(source, target.width, target.height, WICBitmapInterpolationModeFant);
        if (FAILED(hr))
            return hr;
        source = scaler.get();
    }
    ComRef<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr))
        hr = converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (FAILED(hr))
        return hr;

    HBITMAP dib = nullptr;
    void* bits = nullptr;
    hr = createTopDownDib(target, &dib, &bits);
    if (FAILED(hr))
        return hr;
    if (!bitmapSizeAllowed(target.width, target.height)) {
        DeleteObject(dib);
        return kTooLarge;
    }
    const UINT stride = target.width * 4;
    hr = converter->CopyPixels(nullptr, stride, stride * target.height, static_cast<BYTE*>(bits));
    if (FAILED(hr)) {
        DeleteObject(dib);
        return hr;
    }
    *bitmap = dib;
    return S_OK;
}

} // namespace orv::thumbnail
