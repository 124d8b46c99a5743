#include "cover_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace orv::thumbnail {
namespace {

using namespace orv::com;

constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kEndRecordSize = 22;
constexpr std::uint32_t kCentralRecordSize = 46;
constexpr std::uint32_t kLocalHeaderSize = 30;
constexpr std::uint16_t kEncryptedFlags = 0x41;
constexpr std::uint64_t kInflateEnd = kEntryHeaderSize + kMaxPngBytes;
constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint32_t be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
bool isIend(const std::uint8_t* type) { return std::memcmp(type, "IEND", 4) == 0; }

struct EndRecord {
    std::uint16_t disk = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t entriesTotal = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
};

HRESULT findEndRecord(IStream* stream, std::uint64_t size, EndRecord* record)
{
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, kEndRecordTail));
    std::vector<std::uint8_t> tail(n);
    HRESULT hr = readAt(stream, size - n, tail.data(), n);
    if (FAILED(hr))
        return hr;
    // The first record from the end whose comment reaches exactly to the end
    // of the stream; a signature inside a comment is not taken.
    for (std::int64_t i = n - kEndRecordSize; i >= 0; --i) {
        const std::uint8_t* p = tail.data() + i;
        if (le32(p) != kEndRecordSignature || i + kEndRecordSize + le16(p + 20) != n)
            continue;
        record->disk = le16(p + 4);
        record->directoryDisk = le16(p + 6);
        record->entriesOnDisk = le16(p + 8);
        record->entriesTotal = le16(p + 10);
        record->directorySize = le32(p + 12);
        record->directoryOffset = le32(p + 16);
        return S_OK;
    }
    return kBadFormat;
}

HRESULT readStoredPng(IStream* stream, const ZipEntryInfo& entry, std::uint64_t dataStart,
                      std::vector<std::uint8_t>* png)
{
    if (entry.compressedSize != entry.uncompressedSize)
        return kBadFormat;
    const std::uint64_t limit =
        std::min<std::uint64_t>(entry.uncompressedSize - kEntryHeaderSize, kMaxPngBytes);
    if (limit <= 7)
        return kBadFormat;
    auto fail = [png](HRESULT hr) {
        png->clear();
        return hr;
    };
    png->resize(8);
    HRESULT hr = readAt(stream, dataStart + kEntryHeaderSize, png->data(), 8);
    if (FAILED(hr))
        return fail(hr);
    if (std::memcmp(png->data(), kPngSignature, 8) != 0)
        return fail(kBadFormat);
    while (limit - png->size() >= 12) {
        std::uint8_t header[8];
        hr = readExact(stream, header, 8);
        if (FAILED(hr))
            return fail(hr);
        // 64-bit sums: a huge length cannot wrap past the limit.
        const std::uint64_t chunkEnd = png->size() + static_cast<std::uint64_t>(be32(header)) + 12;
        if (chunkEnd > limit)
            break;
        png->insert(png->end(), header, header + 8);
        while (png->size() < chunkEnd) {
            const auto piece =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(chunkEnd - png->size(), kIoBufferSize));
            const std::size_t at = png->size();
            png->resize(at + piece);
            hr = readExact(stream, png->data() + at, piece);
            if (FAILED(hr))
                return fail(hr);
        }
        if (isIend(header + 4))
            return S_OK;
    }
    return fail(kBadFormat);
}

struct InflateGuard {
    z_stream* zs;
    ~InflateGuard() { inflateEnd(zs); }
};

HRESULT inflatePng(IStream* stream, const ZipEntryInfo& entry, std::uint64_t dataStart,
                   std::vector<std::uint8_t>* png)
{
    z_stream zs{};
    const int init = inflateInit2(&zs, -15);
    if (init != Z_OK)
        return init == Z_MEM_ERROR ? E_OUTOFMEMORY : kBadCompression;
    InflateGuard guard{&zs};
    auto fail = [png](HRESULT hr) {
        png->clear();
        return hr;
    };

    HRESULT hr = seekFromStart(stream, dataStart);
    if (FAILED(hr))
        return hr;
    std::vector<std::uint8_t> in(kIoBufferSize);
    std::vector<std::uint8_t> out(kIoBufferSize);
    std::uint64_t budget = entry.compressedSize;
    std::uint64_t total = 0;
    PngScanner scanner;
    for (;;) {
        if (zs.avail_in == 0 && budget > 0) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kIoBufferSize, budget));
            hr = readExact(stream, in.data(), n);
            if (FAILED(hr))
                return fail(hr);
            zs.next_in = in.data();
            zs.avail_in = n;
            budget -= n;
        }
        zs.next_out = out.data();
        zs.avail_out = kIoBufferSize;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return fail(rc == Z_MEM_ERROR ? E_OUTOFMEMORY : kBadCompression);
        const std::uint64_t produced = kIoBufferSize - zs.avail_out;

        // Keep what lies past the entry header and within the PNG bound.
        const std::uint64_t from = std::max(total, kEntryHeaderSize);
        const std::uint64_t to = std::min(total + produced, kInflateEnd);
        total += produced;
        if (to > from) {
            png->insert(png->end(), out.data() + (from - (total - produced)),
                        out.data() + (to - (total - produced)));
            switch (scanner.scan(png->data(), png->size())) {
            case PngScanner::State::Complete:
                png->resize(scanner.pngLength());
                return S_OK;
            case PngScanner::State::Invalid:
                return fail(kBadFormat);
            case PngScanner::State::NeedMore:
                break;
            }
        }
        const bool stalled = zs.avail_in == 0 && budget == 0 && produced == 0;
        if (total >= kInflateEnd || rc == Z_STREAM_END || stalled)
            return fail(kBadFormat);
    }
}

} // namespace

HRESULT readExact(IStream* stream, void* buffer, std::uint32_t n)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        ULONG got = 0;
        const HRESULT hr = stream->Read(p, n, &got);
        if (FAILED(hr))
            return hr;
        if (got == 0)
            return hresultFromWin32(ERROR_HANDLE_EOF);
        got = std::min<std::uint32_t>(got, n);
        p += got;
        n -= got;
    }
    return S_OK;
}

HRESULT readAt(IStream* stream, std::uint64_t offset, void* buffer, std::uint32_t n)
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        return kBadFormat;
    const HRESULT hr = seekFromStart(stream, offset);
    return FAILED(hr) ? hr : readExact(stream, buffer, n);
}

HRESULT findFirstFileEntry(IStream* stream, std::uint64_t streamSize, ZipEntryInfo* entry)
{
    if (streamSize < kSmallestStream)
        return E_INVALIDARG;
    EndRecord end;
    HRESULT hr = findEndRecord(stream, streamSize, &end);
    if (FAILED(hr))
        return hr;
    if (end.disk != 0 || end.directoryDisk != 0 || end.entriesOnDisk != end.entriesTotal ||
        end.entriesTotal == 0xFFFF || end.directorySize == 0xFFFFFFFFu ||
        end.directoryOffset == 0xFFFFFFFFu)
        return kNotSupported;
    if (end.directorySize > kMaxCentralDirectory)
        return kTooLarge;
    if (static_cast<std::uint64_t>(end.directoryOffset) + end.directorySize > streamSize)
        return kBadFormat;

    std::vector<std::uint8_t> dir(end.directorySize);
    hr = readAt(stream, end.directoryOffset, dir.data(), end.directorySize);
    if (FAILED(hr))
        return hr;
    if (end.entriesTotal == 0)
        return kNotFound;

    std::size_t pos = 0;
    for (std::uint32_t i = 0; i < end.entriesTotal; ++i) {
        if (dir.size() - pos < kCentralRecordSize)
            return kBadFormat;
        const std::uint8_t* r = dir.data() + pos;
        if (le32(r) != kCentralSignature)
            return kBadFormat;
        const std::size_t nameLength = le16(r + 28);
        const std::size_t recordSize = kCentralRecordSize + nameLength + le16(r + 30) + le16(r + 32);
        if (recordSize > dir.size() - pos)
            return kBadFormat;
        const char last = nameLength ? static_cast<char>(r[kCentralRecordSize + nameLength - 1]) : '\0';
        if (last != '/' && last != '\\') {
            entry->flags = le16(r + 8);
            entry->method = le16(r + 10);
            entry->compressedSize = le32(r + 20);
            entry->uncompressedSize = le32(r + 24);
            entry->localHeaderOffset = le32(r + 42);
            return S_OK;
        }
        pos += recordSize;
    }
    return kNotFound;
}

HRESULT readCoverPng(IStream* stream, std::vector<std::uint8_t>* png)
{
    png->clear();
    std::uint64_t size = 0;
    HRESULT hr = streamSize(stream, &size);
    if (FAILED(hr))
        return hr;
    if (size == 0)
        return kBadFormat;

    ZipEntryInfo entry;
    hr = findFirstFileEntry(stream, size, &entry);
    if (FAILED(hr))
        return hr;
    if (entry.flags & kEncryptedFlags)
        return kNotSupported;
    if (entry.uncompressedSize <= kEntryHeaderSize)
        return kBadFormat;

    std::uint8_t local[kLocalHeaderSize];
    hr = readAt(stream, entry.localHeaderOffset, local, kLocalHeaderSize);
    if (FAILED(hr))
        return hr;
    if (le32(local) != kLocalSignature)
        return kBadFormat;
    const std::uint64_t dataStart =
        static_cast<std::uint64_t>(entry.localHeaderOffset) + kLocalHeaderSize + le16(local + 26) + le16(local + 28);
    if (dataStart + entry.compressedSize > size)
        return kBadFormat;

    if (entry.method == 8)
        return inflatePng(stream, entry, dataStart, png);
    if (entry.method != 0)
        return kNotSupported;
    return readStoredPng(stream, entry, dataStart, png);
}

PngScanner::State PngScanner::scan(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return State::NeedMore;
    if (std::memcmp(data, kPngSignature, 8) != 0)
        return State::Invalid;
    while (size > m_next && size - m_next > 11) {
        const std::uint8_t* chunk = data + m_next;
        const std::uint64_t end = m_next + static_cast<std::uint64_t>(be32(chunk)) + 12;
        if (end > kMaxPngBytes)
            return State::Invalid;
        if (end > size)
            return State::NeedMore;
        if (isIend(chunk + 4)) {
            m_end = static_cast<std::size_t>(end);
            return State::Complete;
        }
        m_next = end;
    }
    return State::NeedMore;
}

} // namespace orv::thumbnail
