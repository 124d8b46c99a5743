#include "BigEndianBinaryReader.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>
#include <limits>
#include <new>

BigEndianBinaryReader::BigEndianBinaryReader(QIODevice* device)
    : m_device(device)
{
}

BigEndianBinaryReader::~BigEndianBinaryReader() = default;

bool BigEndianBinaryReader::open()
{
    if (!m_device)
        return false;
    const int64_t size = m_device->size();
    if (size < 1 || size > std::numeric_limits<int32_t>::max())
        return false;
    m_size = size;
    m_capacity = int32_t(std::min<int64_t>(kMaxBuffer, size));
    m_buffer.reset(new (std::nothrow) char[size_t(m_capacity)]);
    if (!m_buffer)
        return false;
    m_position = 0;
    m_limit = 0;
    m_deviceOffset = m_device->pos();
    m_end = false;
    return true;
}

bool BigEndianBinaryReader::ensure(int32_t n)
{
    if (n < 0 || n > m_capacity)
        throw AbrError("ABR read exceeds buffer capacity");
    if (m_limit - m_position >= n)
        return true;
    if (m_end)
        return false;
    const int32_t kept = m_limit - m_position;
    if (kept > 0 && m_position > 0)
        std::memmove(m_buffer.get(), m_buffer.get() + m_position, size_t(kept));
    m_position = 0;
    m_limit = kept;
    while (m_limit < n) {
        const qint64 got = m_device->read(m_buffer.get() + m_limit, m_capacity - m_limit);
        if (got <= 0) {
            m_end = true;
            return false;
        }
        m_limit += int32_t(got);
        m_deviceOffset += got;
    }
    return true;
}

void BigEndianBinaryReader::readScalar(unsigned char* out, int32_t n)
{
    if (m_capacity < n)
        throw AbrError("Invalid ABR scalar size");
    if (!ensure(n))
        throw AbrError("Truncated ABR scalar");
    std::memcpy(out, m_buffer.get() + m_position, size_t(n));
    m_position += n;
}

uint8_t BigEndianBinaryReader::readUInt8()
{
    if (!ensure(1))
        throw AbrError("Truncated ABR byte");
    return uint8_t(m_buffer[m_position++]);
}

uint16_t BigEndianBinaryReader::readUInt16()
{
    unsigned char b[2];
    readScalar(b, 2);
    return uint16_t((b[0] << 8) | b[1]);
}

int32_t BigEndianBinaryReader::readInt32()
{
    unsigned char b[4];
    readScalar(b, 4);
    return int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
}

double BigEndianBinaryReader::readDouble()
{
    unsigned char b[8];
    readScalar(b, 8);
    uint64_t bits = 0;
    for (unsigned char c : b)
        bits = (bits << 8) | c;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

AbrRect BigEndianBinaryReader::readRect()
{
    AbrRect r;
    r.top = readInt32();
    r.left = readInt32();
    r.bottom = readInt32();
    r.right = readInt32();
    return r;
}

void BigEndianBinaryReader::readLong(char* out, int64_t n, const char* truncated)
{
    const int64_t buffered = std::min<int64_t>(n, m_limit - m_position);
    if (buffered > 0) {
        std::memcpy(out, m_buffer.get() + m_position, size_t(buffered));
        m_position += int32_t(buffered);
    }
    int64_t done = buffered;
    // The buffer is empty now; what it could serve whole goes through it.
    while (done < n) {
        const int64_t rest = n - done;
        if (rest <= m_capacity) {
            if (!ensure(int32_t(rest)))
                throw AbrError(truncated);
            std::memcpy(out + done, m_buffer.get() + m_position, size_t(rest));
            m_position += int32_t(rest);
            return;
        }
        // Read straight from the file, past the buffer: it no longer stands
        // for the bytes just before the offset.
        m_position = 0;
        m_limit = 0;
        const qint64 got = m_device->read(out + done, rest);
        if (got <= 0) {
            m_end = true;
            throw AbrError(truncated);
        }
        done += got;
        m_deviceOffset += got;
    }
}

QString BigEndianBinaryReader::readString(int32_t n)
{
    if (n < 0 || n > kMaxStringLength || n > left())
        throw AbrError("Invalid ABR string length");
    if (n == 0)
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    readLong(bytes.data(), n, "Truncated ABR string");
    int end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    return QString::fromLatin1(bytes.constData(), end);
}

QString BigEndianBinaryReader::readPascalString()
{
    const int n = readUInt8();
    if (n > left())
        throw AbrError("Truncated ABR string");
    QByteArray bytes(n, Qt::Uninitialized);
    if (n > 0)
        readLong(bytes.data(), n, "Truncated ABR string");
    return QString::fromLatin1(bytes);
}

QString BigEndianBinaryReader::readUnicodeString()
{
    const int32_t n = readInt32();
    if (n < 0 || n > kMaxUnicodeLength)
        throw AbrError("Invalid ABR Unicode length");
    if (n == 0)
        return {};
    if (int64_t(n) * 2 > left())
        throw AbrError("Truncated ABR string");
    QByteArray bytes(n * 2, Qt::Uninitialized);
    readLong(bytes.data(), bytes.size(), "Truncated ABR data");
    QStringDecoder decode(QStringDecoder::Utf16BE);
    QString text = decode(bytes);
    text.remove(QStringLiteral("\\u0000"));
    text = text.trimmed();
    if (!text.isEmpty())
        text.chop(1);
    return text;
}

QByteArray BigEndianBinaryReader::readBytes(int32_t n)
{
    if (n < 0 || n > kMaxStringLength || n > left())
        throw AbrError("Invalid ABR byte count");
    if (n == 0)
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    readLong(bytes.data(), n, "Truncated ABR data");
    return bytes;
}

void BigEndianBinaryReader::readExact(char* dest, int64_t destOffset, int64_t n)
{
    if (!dest || destOffset < 0 || n < 0 || destOffset + n > std::numeric_limits<int32_t>::max())
        throw AbrError("Invalid ABR read range");
    if (n > left())
        throw AbrError("Truncated ABR data");
    if (n > 0)
        readLong(dest + destOffset, n, "Truncated ABR data");
}

void BigEndianBinaryReader::seek(int64_t target)
{
    if (target < 0 || target > m_size)
        throw AbrError("ABR offset outside file");
    const int64_t windowStart = m_deviceOffset - m_limit;
    if (target >= windowStart && target <= m_deviceOffset) {
        m_position = int32_t(target - windowStart);
        m_end = false;
        return;
    }
    if (!m_device->seek(target))
        throw AbrError("ABR seek failed");
    m_deviceOffset = target;
    m_position = 0;
    m_limit = 0;
    m_end = false;
}
