#pragma once
// Finds the cover picture in a draft package: the package is a ZIP archive
// whose first file entry starts, after a 200-byte header, with a PNG file.
// Only that PNG's bytes (signature through IEND) are taken out; the stream is
// reread from its start on every call.

#include "orv_com.h"
#include "thumbnail_provider_global.h"

#include <cstdint>
#include <vector>

namespace orv::thumbnail {

using namespace orv::com;

// The failures the cover reader and the bitmap maker report.
inline constexpr HRESULT kBadFormat = hresultFromWin32(ERROR_BAD_FORMAT);
inline constexpr HRESULT kNotSupported = hresultFromWin32(ERROR_NOT_SUPPORTED);
inline constexpr HRESULT kTooLarge = hresultFromWin32(ERROR_FILE_TOO_LARGE);
inline constexpr HRESULT kNotFound = hresultFromWin32(ERROR_FILE_NOT_FOUND);
inline constexpr HRESULT kBadCompression = hresultFromWin32(ERROR_BAD_COMPRESSION_BUFFER);

constexpr std::uint64_t kSmallestStream = 22;
constexpr std::uint64_t kEndRecordTail = 22 + 65535;
constexpr std::uint64_t kMaxCentralDirectory = 16777216;
constexpr std::uint64_t kEntryHeaderSize = 200;
constexpr std::uint64_t kMaxPngBytes = 67108864;
constexpr std::uint32_t kIoBufferSize = 65536;

// Taken from the central directory record of the chosen entry.
struct ZipEntryInfo {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t localHeaderOffset = 0;
};

// Repeats Read until n bytes came; a Read giving nothing is ERROR_HANDLE_EOF.
ORV_THUMB_EXPORT HRESULT readExact(com::IStream* stream, void* buffer, std::uint32_t n);
ORV_THUMB_EXPORT HRESULT readAt(com::IStream* stream, std::uint64_t offset, void* buffer,
                                std::uint32_t n);

// The first central directory record that names a file, not a folder.
ORV_THUMB_EXPORT HRESULT findFirstFileEntry(com::IStream* stream, std::uint64_t streamSize,
                                            ZipEntryInfo* entry);

// The cover PNG of the package behind the stream, or a failure result with
// the buffer left empty.
ORV_THUMB_EXPORT HRESULT readCoverPng(com::IStream* stream, std::vector<std::uint8_t>* png);

// Walks PNG chunk headers over bytes collected so far. Resumable: it keeps
// the offset of the next unread chunk, so growing input is not rewalked.
class ORV_THUMB_EXPORT PngScanner {
public:
    enum class State { NeedMore, Invalid, Complete };
    State scan(const std::uint8_t* data, std::size_t size);
    std::size_t pngLength() const { return m_end; }

private:
    std::uint64_t m_next = 8;
    std::size_t m_end = 0;
};

} // namespace orv::thumbnail
