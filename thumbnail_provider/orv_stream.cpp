#include "orv_stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <sys/stat.h>

namespace orv::com {
namespace {

template <class Derived>
class StreamBase : public IStream {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown)
            return E_NOINTERFACE;
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// Resolves a seek request against the current position and size; false when
// the target lies before the start.
bool seekTarget(std::int64_t move, DWORD origin, std::uint64_t pos, std::uint64_t size,
                std::uint64_t* target)
{
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(pos); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(size); break;
    default: return false;
    }
    if ((move < 0 && base < -move) ||
        (move > 0 && base > std::numeric_limits<std::int64_t>::max() - move))
        return false;
    *target = static_cast<std::uint64_t>(base + move);
    return true;
}

class MemoryStream final : public StreamBase<MemoryStream> {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return E_POINTER;
        const std::uint64_t left = m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0;
        const ULONG n = static_cast<ULONG>(std::min<std::uint64_t>(cb, left));
        if (n)
            std::memcpy(pv, m_bytes.data() + m_pos, n);
        m_pos += n;
        if (pcbRead)
            *pcbRead = n;
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override
    {
        std::uint64_t target = 0;
        if (!seekTarget(move, origin, m_pos, m_bytes.size(), &target))
            return E_INVALIDARG;
        m_pos = target;
        if (newPosition)
            *newPosition = m_pos;
        return S_OK;
    }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return E_POINTER;
        stat->cbSize = m_bytes.size();
        return S_OK;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_pos = 0;
};

class FileStream final : public StreamBase<FileStream> {
public:
    explicit FileStream(std::FILE* file) : m_file(file) {}
    ~FileStream() override { std::fclose(m_file); }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return E_POINTER;
        const std::size_t n = cb ? std::fread(pv, 1, cb, m_file) : 0;
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(n);
        if (n < cb && std::ferror(m_file))
            return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override
    {
        const off_t cur = ftello(m_file);
        STATSTG st;
        Stat(&st, STATFLAG_NONAME);
        std::uint64_t target = 0;
        if (cur < 0 || !seekTarget(move, origin, static_cast<std::uint64_t>(cur), st.cbSize, &target) ||
            target > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
            fseeko(m_file, static_cast<off_t>(target), SEEK_SET) != 0)
            return E_INVALIDARG;
        if (newPosition)
            *newPosition = target;
        return S_OK;
    }
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (!stat)
            return E_POINTER;
        struct stat info {};
        if (fstat(fileno(m_file), &info) != 0)
            return E_FAIL;
        stat->cbSize = static_cast<std::uint64_t>(info.st_size);
        return S_OK;
    }

private:
    std::FILE* m_file;
};

} // namespace

IStream* CreateFileStream(const std::string& path, HRESULT* hr)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (hr)
            *hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto* stream = new (std::nothrow) FileStream(file);
    if (!stream) {
        std::fclose(file);
        if (hr)
            *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    if (hr)
        *hr = S_OK;
    return stream;
}

IStream* CreateMemoryStream(std::vector<std::uint8_t> bytes)
{
    return new (std::nothrow) MemoryStream(std::move(bytes));
}

} // namespace orv::com
