// A Windows host for the thumbnail provider under Wine, doing what Explorer
// does: it asks COM for the provider by its class id (the registry says which
// module serves it), hands it a stream over a draft package and takes the
// thumbnail. It prints each result and writes the bitmap's pixels to a file.
//
//   thumbnail_host.exe thumbnail <package> <cx> <pixels out>
//   thumbnail_host.exe contract <package>   (the module's COM contract)
#include <initguid.h> // storage for IID_IThumbnailProvider, which the uuid library lacks
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <cstdio>
#include <cwchar>
#include <cstdlib>

namespace {

const CLSID kProviderClass = {0x69D77221, 0xE05A, 0x48F5, {0xBA, 0x41, 0x6E, 0x63, 0xDB, 0xB5, 0x91, 0x2D}};
const CLSID kOtherClass = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

void report(const char* name, HRESULT hr) { std::printf("%s 0x%08lX\n", name, static_cast<unsigned long>(hr)); }

// The stream Explorer would pass: a read-only stream over the file.
IStream* openPackage(const wchar_t* path)
{
    IStream* stream = nullptr;
    const HRESULT hr = SHCreateStreamOnFileEx(path, STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                              nullptr, &stream);
    report("open", hr);
    return SUCCEEDED(hr) ? stream : nullptr;
}

int thumbnail(const wchar_t* package, UINT cx, const wchar_t* out)
{
    IInitializeWithStream* init = nullptr;
    HRESULT hr = CoCreateInstance(kProviderClass, nullptr, CLSCTX_INPROC_SERVER, IID_IInitializeWithStream,
                                  reinterpret_cast<void**>(&init));
    report("create", hr);
    if (FAILED(hr))
        return 1;
    IStream* stream = openPackage(package);
    if (!stream)
        return 1;
    report("initialize", init->Initialize(stream, STGM_READ));
    stream->Release();
    IThumbnailProvider* provider = nullptr;
    report("query", init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)));
    init->Release();
    if (!provider)
        return 1;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_RGB;
    hr = provider->GetThumbnail(cx, &bitmap, &alpha);
    provider->Release();
    report("thumbnail", hr);
    std::printf("alpha %d\n", static_cast<int>(alpha));
    if (FAILED(hr)) {
        std::printf("bitmap %s\n", bitmap ? "set" : "null");
        return 0;
    }
    DIBSECTION dib{};
    if (GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBitsPixel != 32 || !dib.dsBm.bmBits) {
        std::printf("dib unreadable\n");
        return 1;
    }
    std::printf("size %ld %ld\n", dib.dsBm.bmWidth, dib.dsBm.bmHeight);
    std::printf("header %ld %ld %u %u %lu\n", dib.dsBmih.biWidth, dib.dsBmih.biHeight, dib.dsBmih.biPlanes,
                dib.dsBmih.biBitCount, dib.dsBmih.biCompression);
    // Rows as the provider laid them out: top-down, width * 4 bytes each.
    FILE* f = _wfopen(out, L"wb");
    if (!f)
        return 1;
    const size_t bytes = static_cast<size_t>(dib.dsBm.bmWidthBytes) * dib.dsBm.bmHeight;
    const bool written = std::fwrite(dib.dsBm.bmBits, 1, bytes, f) == bytes;
    std::fclose(f);
    DeleteObject(bitmap);
    return written ? 0 : 1;
}

// The module's own answers, loaded as COM loads it.
int contract(const wchar_t* package)
{
    HMODULE module = CoLoadLibrary(const_cast<LPOLESTR>(L"OrvThumbnailProvider.dll"), FALSE);
    if (!module) {
        std::printf("load failed %lu\n", GetLastError());
        return 1;
    }
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    // Through a plain function pointer, as the exports' own types.
    using Plain = void (*)();
    auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<Plain>(GetProcAddress(module, "DllGetClassObject")));
    auto canUnloadNow = reinterpret_cast<CanUnloadNow>(reinterpret_cast<Plain>(GetProcAddress(module, "DllCanUnloadNow")));
    std::printf("exports %d %d %d\n", getClassObject != nullptr, canUnloadNow != nullptr,
                GetProcAddress(module, "DllRegisterServer") != nullptr);
    if (!getClassObject || !canUnloadNow)
        return 1;

    report("unload-idle", canUnloadNow());
    void* unused = nullptr;
    report("other-class", getClassObject(kOtherClass, IID_IClassFactory, &unused));
    report("null-out", getClassObject(kProviderClass, IID_IClassFactory, nullptr));
    report("factory-as-stream", getClassObject(kProviderClass, IID_IStream, &unused));
    IClassFactory* factory = nullptr;
    report("factory", getClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    if (!factory)
        return 1;
    report("unload-factory-held", canUnloadNow());
    // Any outer object is refused before it is touched.
    report("aggregate", factory->CreateInstance(factory, IID_IUnknown, &unused));
    report("provider-as-factory", factory->CreateInstance(nullptr, IID_IClassFactory, &unused));
    IThumbnailProvider* provider = nullptr;
    report("provider", factory->CreateInstance(nullptr, IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)));
    report("lock", factory->LockServer(TRUE));
    factory->Release();
    if (!provider)
        return 1;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_RGB;
    report("thumbnail-uninitialized", provider->GetThumbnail(64, &bitmap, &alpha));
    IInitializeWithStream* init = nullptr;
    report("as-initialize", provider->QueryInterface(IID_IInitializeWithStream, reinterpret_cast<void**>(&init)));
    report("initialize-null", init->Initialize(nullptr, STGM_READ));
    IStream* first = openPackage(package);
    IStream* second = openPackage(package);
    report("initialize", init->Initialize(first, STGM_READ));
    report("initialize-again", init->Initialize(second, STGM_READ));
    first->Release();
    second->Release();
    init->Release();
    report("thumbnail-zero", provider->GetThumbnail(0, &bitmap, &alpha));
    report("thumbnail-null", provider->GetThumbnail(64, nullptr, &alpha));
    report("thumbnail", provider->GetThumbnail(64, &bitmap, &alpha));
    if (bitmap)
        DeleteObject(bitmap);
    provider->Release();
    report("unload-locked", canUnloadNow());
    // The lock is the module's, not the factory's: it is undone through a
    // new factory.
    factory = nullptr;
    getClassObject(kProviderClass, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    factory->LockServer(FALSE);
    factory->Release();
    report("unload-released", canUnloadNow());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 3;
    int rc = 2;
    if (argc == 5 && std::wcscmp(argv[1], L"thumbnail") == 0)
        rc = thumbnail(argv[2], static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10)), argv[4]);
    else if (argc == 3 && std::wcscmp(argv[1], L"contract") == 0)
        rc = contract(argv[2]);
    std::fflush(stdout);
    CoUninitialize();
    return rc;
}
