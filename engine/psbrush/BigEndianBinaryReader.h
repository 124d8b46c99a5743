#pragma once

// A buffered reader of big-endian values over an open file. Every length
// is checked against the bytes left in the file before anything is
// allocated; a value that does not fit throws AbrError.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

class QIODevice;

class AbrError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AbrRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int64_t width() const { return int64_t(right) - left; }
    int64_t height() const
    {
        const int64_t h = int64_t(bottom) - top;
        return h < 0 ? -h : h;
    }
};

class BigEndianBinaryReader {
public:
    static constexpr int32_t kMaxBuffer = 6 * 1024 * 1024;
    static constexpr int32_t kMaxStringLength = 4 * kMaxBuffer;
    static constexpr int32_t kMaxUnicodeLength = 1024 * 1024;

    explicit BigEndianBinaryReader(QIODevice* device);
    ~BigEndianBinaryReader();
    BigEndianBinaryReader(const BigEndianBinaryReader&) = delete;
    BigEndianBinaryReader& operator=(const BigEndianBinaryReader&) = delete;

    // False for an empty file, one of 2 GiB or more, or no memory for the
    // buffer.
    bool open();

    int64_t offset() const { return m_deviceOffset - (m_limit - m_position); }
    int64_t size() const { return m_size; }
    int64_t left() const { return m_size - offset(); }

    uint8_t readUInt8();
    uint16_t readUInt16();
    int32_t readInt32();
    double readDouble();
    AbrRect readRect();
    // Latin-1; trailing zero bytes dropped.
    QString readString(int32_t n);
    QString readPascalString();
    QString readUnicodeString();
    QByteArray readBytes(int32_t n);
    void readExact(char* dest, int64_t destOffset, int64_t n);
    void seek(int64_t offset);
    void skip(int64_t n) { seek(offset() + n); }
    bool ensure(int32_t n);

private:
    void readScalar(unsigned char* out, int32_t n);
    // Fills out with n bytes, from the buffer first, then straight from the
    // device; the message names what was being read.
    void readLong(char* out, int64_t n, const char* truncated);

    QIODevice* m_device = nullptr;
    std::unique_ptr<char[]> m_buffer;
    int32_t m_position = 0;
    int32_t m_limit = 0;
    int32_t m_capacity = 0;
    int64_t m_size = 0;
    int64_t m_deviceOffset = 0;
    bool m_end = false;
};
