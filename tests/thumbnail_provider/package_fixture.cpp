#include "package_fixture.h"

#include <QBuffer>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orv::thumbtest {

void putLe16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}

void putLe32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

namespace {
void appendLe16(Bytes& b, std::uint16_t v)
{
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void appendLe32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}
void appendBe32(Bytes& b, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back((v >> (8 * i)) & 0xFF);
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void append(Bytes& b, const std::string& more) { b.insert(b.end(), more.begin(), more.end()); }

void appendCentralRecord(Bytes& b, const std::string& name, std::uint16_t method, std::uint16_t flags,
                         std::uint32_t crc, std::uint32_t csize, std::uint32_t usize, std::uint32_t localOffset,
                         std::uint16_t commentLength)
{
    appendLe32(b, 0x02014b50);
    appendLe16(b, 20);
    appendLe16(b, 20);
    appendLe16(b, flags);
    appendLe16(b, method);
    appendLe16(b, 0);
    appendLe16(b, 0x5821); // 2024-01-01
    appendLe32(b, crc);
    appendLe32(b, csize);
    appendLe32(b, usize);
    appendLe16(b, static_cast<std::uint16_t>(name.size()));
    appendLe16(b, 0);
    appendLe16(b, commentLength);
    appendLe16(b, 0);
    appendLe16(b, 0);
    appendLe32(b, 0);
    appendLe32(b, localOffset);
    append(b, name);
    b.insert(b.end(), commentLength, 'c');
}
} // namespace

Bytes pngChunk(const char type[4], const Bytes& data)
{
    Bytes chunk;
    appendBe32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    append(chunk, data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) // zlib treats a null buffer as "start a new sum"
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    appendBe32(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

Bytes makePng(const QImage& image, std::size_t padTo)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("PNG encoding failed");
    Bytes png(encoded.begin(), encoded.end());
    if (padTo == 0)
        return png;
    if (padTo < png.size() + 12)
        throw std::runtime_error("PNG padding target too small");
    // The private chunk goes right before IEND (the last 12 bytes).
    const Bytes pad = pngChunk("orVp", Bytes(padTo - png.size() - 12, 0x5A));
    png.insert(png.end() - 12, pad.begin(), pad.end());
    return png;
}

Bytes makeFilledPng(int width, int height, QColor color, std::size_t padTo)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return makePng(image, padTo);
}

Bytes makeBlankMonoPng(std::uint32_t width, std::uint32_t height)
{
    Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    appendBe32(ihdr, width);
    appendBe32(ihdr, height);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0}); // 1 bit, grey, deflate, no filter, no interlace
    append(png, pngChunk("IHDR", ihdr));

    // Rows of zero bits, each with filter byte 0, compressed as one stream.
    const std::size_t rowBytes = 1 + (static_cast<std::size_t>(width) + 7) / 8;
    z_stream zs{};
    deflateInit(&zs, 9);
    Bytes idat;
    const Bytes row(rowBytes, 0);
    std::vector<std::uint8_t> out(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        zs.next_in = const_cast<Bytef*>(row.data());
        zs.avail_in = last ? 0 : static_cast<uInt>(rowBytes);
        int rc = Z_OK;
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - zs.avail_out));
        } while (zs.avail_out == 0 || (last && rc != Z_STREAM_END));
    }
    deflateEnd(&zs);
    append(png, pngChunk("IDAT", idat));
    append(png, pngChunk("IEND", {}));
    return png;
}

Bytes entryContent(const Bytes& firstFile, const Bytes& rest)
{
    Bytes content(200, 0);
    std::memcpy(content.data(), "8E9E23DF", 8);
    content[11] = 41;
    append(content, firstFile);
    append(content, rest);
    return content;
}

Bytes rawDeflate(const Bytes& data, int level)
{
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

Bytes rawDeflateStored(const Bytes& data)
{
    Bytes out;
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - pos);
        const bool last = pos + n == data.size();
        out.push_back(last ? 1 : 0);
        appendLe16(out, static_cast<std::uint16_t>(n));
        appendLe16(out, static_cast<std::uint16_t>(~n));
        out.insert(out.end(), data.begin() + pos, data.begin() + pos + n);
        pos += n;
    } while (pos < data.size());
    return out;
}

ZipLayout buildZip(const std::vector<ZipEntry>& entries, const ZipOptions& options)
{
    ZipLayout zip;
    struct Written {
        std::uint32_t crc, csize, usize, offset;
    };
    std::vector<Written> written;
    for (const ZipEntry& e : entries) {
        const Bytes data = e.method == 8 ? (e.compressed.empty() ? rawDeflate(e.content) : e.compressed)
                                         : e.content;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, e.content.data(), static_cast<uInt>(e.content.size())));
        const Written w{crc, static_cast<std::uint32_t>(data.size()),
                        static_cast<std::uint32_t>(e.content.size()),
                        static_cast<std::uint32_t>(zip.bytes.size())};
        zip.localHeaderOffsets.push_back(zip.bytes.size());
        Bytes& b = zip.bytes;
        appendLe32(b, 0x04034b50);
        appendLe16(b, 20);
        appendLe16(b, e.flags);
        appendLe16(b, e.method);
        appendLe16(b, 0);
        appendLe16(b, 0x5821);
        appendLe32(b, w.crc);
        appendLe32(b, w.csize);
        appendLe32(b, w.usize);
        appendLe16(b, static_cast<std::uint16_t>(e.name.size()));
        appendLe16(b, 0);
        append(b, e.name);
        append(b, data);
        written.push_back(w);
    }
    zip.centralOffset = zip.bytes.size();
    std::size_t records = 0;
    for (std::size_t i = 0; i < entries.size(); ++i, ++records) {
        zip.centralRecordOffsets.push_back(zip.bytes.size());
        appendCentralRecord(zip.bytes, entries[i].name, entries[i].method, entries[i].flags, written[i].crc,
                            written[i].csize, written[i].usize, written[i].offset, 0);
    }
    // Folder records with comments fill the directory to the asked size.
    const std::string padName = "pad/";
    const std::size_t minRecord = 46 + padName.size();
    std::size_t size = zip.bytes.size() - zip.centralOffset;
    if (options.centralDirectorySize) {
        if (options.centralDirectorySize < size + minRecord)
            throw std::runtime_error("central directory target too small");
        std::size_t left = options.centralDirectorySize - size;
        while (left > 0) {
            std::size_t take = std::min<std::size_t>(left, minRecord + 65535);
            if (left - take != 0 && left - take < minRecord)
                take -= minRecord;
            appendCentralRecord(zip.bytes, padName, 0, 0, 0, 0, 0, 0,
                                static_cast<std::uint16_t>(take - minRecord));
            left -= take;
            ++records;
        }
        size = zip.bytes.size() - zip.centralOffset;
    }
    zip.endRecordOffset = zip.bytes.size();
    Bytes& b = zip.bytes;
    appendLe32(b, 0x06054b50);
    appendLe16(b, 0);
    appendLe16(b, 0);
    appendLe16(b, static_cast<std::uint16_t>(records));
    appendLe16(b, static_cast<std::uint16_t>(records));
    appendLe32(b, static_cast<std::uint32_t>(size));
    appendLe32(b, static_cast<std::uint32_t>(zip.centralOffset));
    appendLe16(b, static_cast<std::uint16_t>(options.comment.size()));
    append(b, options.comment);
    return zip;
}

com::HRESULT RecordingStream::QueryInterface(com::REFIID riid, void** ppv)
{
    if (!ppv)
        return com::E_POINTER;
    *ppv = nullptr;
    if (riid != com::IID_IUnknown)
        return com::E_NOINTERFACE;
    *ppv = static_cast<com::IStream*>(this);
    AddRef();
    return com::S_OK;
}

com::HRESULT RecordingStream::Read(void* pv, com::ULONG cb, com::ULONG* pcbRead)
{
    const int index = static_cast<int>(reads.size());
    reads.push_back({m_pos, cb});
    if (index == failReadAt)
        return failWith;
    std::uint64_t n = m_pos < m_bytes.size() ? std::min<std::uint64_t>(cb, m_bytes.size() - m_pos) : 0;
    if (maxChunk > 0)
        n = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(maxChunk));
    if (n)
        std::memcpy(pv, m_bytes.data() + m_pos, n);
    m_pos += n;
    if (pcbRead)
        *pcbRead = static_cast<com::ULONG>(n);
    return n == cb ? com::S_OK : com::S_FALSE;
}

com::HRESULT RecordingStream::Seek(std::int64_t move, com::DWORD origin, std::uint64_t* newPosition)
{
    std::int64_t base = origin == com::STREAM_SEEK_SET   ? 0
                        : origin == com::STREAM_SEEK_CUR ? static_cast<std::int64_t>(m_pos)
                                                         : static_cast<std::int64_t>(m_bytes.size());
    if (base + move < 0)
        return com::E_INVALIDARG;
    m_pos = static_cast<std::uint64_t>(base + move);
    if (newPosition)
        *newPosition = m_pos;
    return com::S_OK;
}

com::HRESULT RecordingStream::Stat(com::STATSTG* stat, com::DWORD)
{
    stat->cbSize = m_bytes.size();
    return com::S_OK;
}

} // namespace orv::thumbtest
