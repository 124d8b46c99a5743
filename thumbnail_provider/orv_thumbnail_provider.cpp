#if defined(_WIN32)
// The interface ids the Shell's headers declare get their storage here: the
// SDK's uuid library lacks IID_IThumbnailProvider.
#include <initguid.h>
#endif
#include "orv_thumbnail_provider.h"

#include "cover_bitmap.h"
#include "cover_reader.h"

#include <new>
#include <vector>

namespace orv::thumbnail {

namespace {
std::atomic<long> g_moduleObjects{0};
}

long moduleObjectCount() { return g_moduleObjects.load(); }

ClassFactory::ClassFactory() { ++g_moduleObjects; }
ClassFactory::~ClassFactory() { --g_moduleObjects; }

HRESULT ORV_COM_CALL ClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG ORV_COM_CALL ClassFactory::AddRef() { return ++m_refs; }

ULONG ORV_COM_CALL ClassFactory::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ORV_COM_CALL ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* provider = new (std::nothrow) OrvThumbnailProvider;
    if (!provider)
        return E_OUTOFMEMORY;
    const HRESULT hr = provider->QueryInterface(riid, ppv);
    provider->Release();
    return hr;
}

HRESULT ORV_COM_CALL ClassFactory::LockServer(BOOL lock)
{
    if (lock)
        ++g_moduleObjects;
    else
        --g_moduleObjects;
    return S_OK;
}

OrvThumbnailProvider::OrvThumbnailProvider() { ++g_moduleObjects; }

OrvThumbnailProvider::~OrvThumbnailProvider()
{
    if (m_stream)
        m_stream->Release();
    --g_moduleObjects;
}

HRESULT ORV_COM_CALL OrvThumbnailProvider::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IInitializeWithStream)
        *ppv = static_cast<IInitializeWithStream*>(this);
    else if (riid == IID_IThumbnailProvider)
        *ppv = static_cast<IThumbnailProvider*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG ORV_COM_CALL OrvThumbnailProvider::AddRef() { return ++m_refs; }

ULONG ORV_COM_CALL OrvThumbnailProvider::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT ORV_COM_CALL OrvThumbnailProvider::Initialize(IStream* stream, DWORD)
{
    if (!stream)
        return E_INVALIDARG;
    if (m_stream)
        return hresultFromWin32(ERROR_ALREADY_INITIALIZED);
    stream->AddRef();
    m_stream = stream;
    return S_OK;
}

HRESULT ORV_COM_CALL OrvThumbnailProvider::GetThumbnail(UINT cx, HBITMAP* phbmp, WTS_ALPHATYPE* alphaType)
{
    if (!phbmp || !alphaType)
        return E_POINTER;
    *phbmp = nullptr;
    *alphaType = WTSAT_UNKNOWN;
    if (!m_stream)
        return E_UNEXPECTED;
    try {
        std::vector<std::uint8_t> png;
        HRESULT hr = readCoverPng(m_stream, &png);
        if (FAILED(hr))
            return hr;
        hr = decodeCoverBitmap(png, cx, phbmp);
        if (SUCCEEDED(hr))
            *alphaType = WTSAT_ARGB;
        return hr;
    } catch (const std::bad_alloc&) {
        if (*phbmp) {
            DeleteObject(*phbmp);
            *phbmp = nullptr;
        }
        return E_OUTOFMEMORY;
    }
}

} // namespace orv::thumbnail

using namespace orv::com;

#if defined(_WIN32)
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv)
#else
HRESULT DllGetClassObject(const CLSID& clsid, const IID& riid, void** ppv)
#endif
{
    if (clsid != orv::thumbnail::CLSID_OrvThumbnailProvider)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) orv::thumbnail::ClassFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

#if defined(_WIN32)
STDAPI DllCanUnloadNow()
#else
HRESULT DllCanUnloadNow()
#endif
{
    return orv::thumbnail::moduleObjectCount() == 0 ? S_OK : S_FALSE;
}
