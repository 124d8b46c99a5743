#pragma once
// The in-process server the Shell loads to draw a draft package's thumbnail:
// one class, created through DllGetClassObject's class factory.

#include "orv_com.h"
#include "thumbnail_provider_global.h"

#include <atomic>

namespace orv::thumbnail {

using namespace orv::com;

constexpr CLSID CLSID_OrvThumbnailProvider = {
    0x69D77221, 0xE05A, 0x48F5, {0xBA, 0x41, 0x6E, 0x63, 0xDB, 0xB5, 0x91, 0x2D}};

// Factories and providers alive plus server locks; the module may unload at 0.
ORV_THUMB_EXPORT long moduleObjectCount();

// Both classes die through Release alone; as final classes they need no
// virtual destructor (the SDK's IUnknown declares none).
class ClassFactory final : public IClassFactory {
public:
    ClassFactory();
    HRESULT ORV_COM_CALL QueryInterface(REFIID riid, void** ppv) override;
    ULONG ORV_COM_CALL AddRef() override;
    ULONG ORV_COM_CALL Release() override;
    HRESULT ORV_COM_CALL CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT ORV_COM_CALL LockServer(BOOL lock) override;

private:
    ~ClassFactory();
    std::atomic<ULONG> m_refs{1};
};

class OrvThumbnailProvider final : public IInitializeWithStream, public IThumbnailProvider {
public:
    OrvThumbnailProvider();
    HRESULT ORV_COM_CALL QueryInterface(REFIID riid, void** ppv) override;
    ULONG ORV_COM_CALL AddRef() override;
    ULONG ORV_COM_CALL Release() override;
    HRESULT ORV_COM_CALL Initialize(IStream* stream, DWORD grfMode) override;
    HRESULT ORV_COM_CALL GetThumbnail(UINT cx, HBITMAP* phbmp, WTS_ALPHATYPE* alphaType) override;

private:
    ~OrvThumbnailProvider();
    std::atomic<ULONG> m_refs{1};
    IStream* m_stream = nullptr;
};

} // namespace orv::thumbnail

// The module's two exports. On Windows the SDK declares them (objbase.h)
// and the module definition file exports them.
#if !defined(_WIN32)
extern "C" {
ORV_THUMB_EXPORT orv::com::HRESULT DllGetClassObject(const orv::com::CLSID& clsid, const orv::com::IID& riid,
                                                     void** ppv);
ORV_THUMB_EXPORT orv::com::HRESULT DllCanUnloadNow();
}
#endif
