#pragma once
// Builders for crafted draft packages: ZIP archives written byte by byte so a
// test can put any field at, or just past, the reader's limits.

#include "orv_com.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::thumbtest {

using Bytes = std::vector<std::uint8_t>;

// A draft's entry name in a package.
inline const std::string kDraftId = "OrvinaPRO_0123456789abcdef0123456789abcdef";
// What an entry that holds no PNG gives.
inline constexpr com::HRESULT kBadFormat = com::HRESULT_FROM_WIN32(com::ERROR_BAD_FORMAT);

// PNG of a filled picture. padTo > 0 adds a private ancillary chunk so the
// file is exactly padTo bytes long.
Bytes makePng(const QImage& image, std::size_t padTo = 0);
Bytes makeFilledPng(int width, int height, QColor color, std::size_t padTo = 0);
// A greyscale 1-bit PNG of the given size, small on disk whatever its size.
Bytes makeBlankMonoPng(std::uint32_t width, std::uint32_t height);
// A PNG chunk with a correct CRC.
Bytes pngChunk(const char type[4], const Bytes& data);

// The content of a draft entry: the 200-byte header followed by the files.
Bytes entryContent(const Bytes& firstFile, const Bytes& rest = {});

Bytes rawDeflate(const Bytes& data, int level = 6);
// Deflate data made of stored blocks only: 5 bytes per block of at most
// 65535 bytes, so compressed sizes can be chosen to the byte.
Bytes rawDeflateStored(const Bytes& data);

struct ZipEntry {
    ZipEntry(std::string n, Bytes c, std::uint16_t m = 8, std::uint16_t f = 0, Bytes z = {})
        : name(std::move(n)), content(std::move(c)), method(m), flags(f), compressed(std::move(z))
    {
    }
    std::string name;
    Bytes content;
    std::uint16_t method = 8;
    std::uint16_t flags = 0;
    Bytes compressed; // when set, used as the stored data for method 8
};

struct ZipLayout {
    Bytes bytes;
    std::size_t centralOffset = 0;
    std::size_t endRecordOffset = 0;
    std::vector<std::size_t> centralRecordOffsets;
    std::vector<std::size_t> localHeaderOffsets;
};

struct ZipOptions {
    std::string comment;
    // Directory records ("pad/") appended to reach a central directory of
    // exactly this many bytes; 0 adds none.
    std::size_t centralDirectorySize = 0;
};

ZipLayout buildZip(const std::vector<ZipEntry>& entries, const ZipOptions& options = {});

void putLe16(Bytes& b, std::size_t at, std::uint16_t v);
void putLe32(Bytes& b, std::size_t at, std::uint32_t v);

// A memory stream that records every Read and Seek, and can fail the n-th Read.
class RecordingStream final : public com::IStream {
public:
    struct ReadCall {
        std::uint64_t offset;
        std::uint32_t size;
    };
    explicit RecordingStream(Bytes bytes) : m_bytes(std::move(bytes)) {}
    ~RecordingStream() override = default;

    com::HRESULT QueryInterface(com::REFIID, void** ppv) override;
    com::ULONG AddRef() override { return ++m_refs; }
    com::ULONG Release() override { return --m_refs; } // lives on the test's stack
    com::HRESULT Read(void* pv, com::ULONG cb, com::ULONG* pcbRead) override;
    com::HRESULT Seek(std::int64_t move, com::DWORD origin, std::uint64_t* newPosition) override;
    com::HRESULT Stat(com::STATSTG* stat, com::DWORD) override;

    std::vector<ReadCall> reads;
    int failReadAt = -1;
    com::HRESULT failWith = com::E_FAIL;
    int maxChunk = 0; // when > 0, hand out at most this many bytes per Read
    com::ULONG refs() const { return m_refs; }

private:
    Bytes m_bytes;
    std::uint64_t m_pos = 0;
    com::ULONG m_refs = 1;
};

} // namespace orv::thumbtest
