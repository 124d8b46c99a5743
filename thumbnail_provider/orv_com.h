#pragma once
// The COM contract the thumbnail provider and its hosts exchange. On Windows
// it is the real one (the SDK's types, codes and interfaces); elsewhere a
// minimal COM-shaped contract of our own keeps the same shape (reference
// counts, HRESULTs, interface ids), so the provider's logic is one source
// for the Shell and for the Linux thumbnailer.

#include <cstdint>
#include <cstring>

#if defined(_WIN32)

#include <windows.h>
#include <objidl.h>
#include <thumbcache.h>

// Methods of the interfaces the provider implements.
#define ORV_COM_CALL STDMETHODCALLTYPE

// Older SDK headers lack this Win32 code (inflate failures report it).
#ifndef ERROR_BAD_COMPRESSION_BUFFER
#define ERROR_BAD_COMPRESSION_BUFFER 605L
#endif

namespace orv::com {

using ::BOOL;
using ::CLSID;
using ::DWORD;
using ::GUID;
using ::HBITMAP;
using ::HRESULT;
using ::IClassFactory;
using ::IID;
using ::IInitializeWithStream;
using ::IStream;
using ::IThumbnailProvider;
using ::IUnknown;
using ::STATSTG;
using ::UINT;
using ::ULONG;
using ::WTS_ALPHATYPE;

// A Win32 error code as a failure result, in constant expressions too.
constexpr HRESULT hresultFromWin32(DWORD code) { return __HRESULT_FROM_WIN32(code); }

inline HRESULT seekFromStart(IStream* stream, std::uint64_t offset)
{
    LARGE_INTEGER move;
    move.QuadPart = static_cast<LONGLONG>(offset);
    return stream->Seek(move, STREAM_SEEK_SET, nullptr);
}

inline HRESULT streamSize(IStream* stream, std::uint64_t* size)
{
    STATSTG stat{};
    const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr))
        *size = stat.cbSize.QuadPart;
    return hr;
}

} // namespace orv::com

#else

#define ORV_COM_CALL

namespace orv::com {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = int;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_BAD_COMPRESSION_BUFFER = 605;
constexpr DWORD ERROR_ALREADY_INITIALIZED = 1247;

constexpr HRESULT HRESULT_FROM_WIN32(DWORD code)
{
    return code == 0 ? S_OK : static_cast<HRESULT>((code & 0xFFFFu) | (7u << 16) | 0x80000000u);
}
constexpr HRESULT hresultFromWin32(DWORD code) { return HRESULT_FROM_WIN32(code); }

// Interface ids of the interfaces below, as the Shell knows them.
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IInitializeWithStream = {
    0xB824B49D, 0x22AC, 0x4161, {0xAC, 0x8A, 0x99, 0x16, 0xE8, 0xFA, 0x3F, 0x7F}};
constexpr IID IID_IThumbnailProvider = {
    0xE357FCCD, 0xA995, 0x4576, {0xB0, 0x1F, 0x23, 0x46, 0x30, 0x15, 0x4E, 0x96}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects die through Release, never through a pointer to an interface.
    virtual ~IUnknown() = default;
};

struct STATSTG {
    std::uint64_t cbSize = 0;
};
constexpr DWORD STATFLAG_NONAME = 1;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Read returns S_OK when every asked byte came, S_FALSE when fewer did
// (*pcbRead tells how many; 0 at the end of the stream).
struct IStream : IUnknown {
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD statFlag) = 0;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

struct IInitializeWithStream : IUnknown {
    virtual HRESULT Initialize(IStream* stream, DWORD grfMode) = 0;
};

enum WTS_ALPHATYPE { WTSAT_UNKNOWN = 0, WTSAT_RGB = 1, WTSAT_ARGB = 2 };

struct OrvDib;
using HBITMAP = OrvDib*;

struct IThumbnailProvider : IUnknown {
    virtual HRESULT GetThumbnail(UINT cx, HBITMAP* phbmp, WTS_ALPHATYPE* alphaType) = 0;
};

inline HRESULT seekFromStart(IStream* stream, std::uint64_t offset)
{
    return stream->Seek(static_cast<std::int64_t>(offset), STREAM_SEEK_SET, nullptr);
}

inline HRESULT streamSize(IStream* stream, std::uint64_t* size)
{
    STATSTG stat;
    const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr))
        *size = stat.cbSize;
    return hr;
}

} // namespace orv::com

#endif
