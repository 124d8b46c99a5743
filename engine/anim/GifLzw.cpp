#include "GifLzw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstCode = 258;
constexpr int kMaxCodes = 4096;
constexpr int kBlockBytes = 254;
// Open addressing over (prefix code, next index) pairs; at most 3838
// entries live at once, so the table stays under half full.
constexpr int kHashBits = 13;
constexpr quint32 kHashSize = 1u << kHashBits;

class GifLzwCoder {
public:
    explicit GifLzwCoder(uchar* out)
        : m_out(out)
    {
        resetTable();
    }

    qint64 encode(const uchar* indices, qint64 count)
    {
        put(kClear);
        m_codeSize = 9;
        if (count > 0) {
            int prefix = indices[0];
            for (qint64 p = 1; p < count; ++p) {
                const int k = indices[p];
                const quint32 key = (quint32(prefix) << 8) | quint32(k);
                quint32 slot = (key * 2654435761u) >> (32 - kHashBits);
                while (m_keys[slot] != kEmpty && m_keys[slot] != key)
                    slot = (slot + 1) & (kHashSize - 1);
                if (m_keys[slot] == key) {
                    prefix = m_codes[slot];
                    continue;
                }
                put(prefix);
                widen();
                if (m_nextCode < kMaxCodes) {
                    m_keys[slot] = key;
                    m_codes[slot] = quint16(m_nextCode++);
                } else {
                    put(kClear);
                    m_codeSize = 9;
                    resetTable();
                }
                prefix = k;
            }
            put(prefix);
            widen();
        }
        put(kEnd);
        widen();
        while (m_bitCount > 0) {
            *m_write++ = uchar(m_bits);
            m_bits >>= 8;
            m_bitCount = m_bitCount > 8 ? m_bitCount - 8 : 0;
        }
        return m_write - m_out;
    }

private:
    static constexpr quint32 kEmpty = 0xFFFFFFFFu;

    void resetTable()
    {
        std::memset(m_keys, 0xFF, sizeof m_keys);
        m_nextCode = kFirstCode;
    }

    void put(int code)
    {
        m_bits |= quint64(code) << m_bitCount;
        m_bitCount += m_codeSize;
        if (m_bitCount >= 32) {
            const quint32 word = quint32(m_bits);
            std::memcpy(m_write, &word, 4); // little-endian: the low bits go first
            m_write += 4;
            m_bits >>= 32;
            m_bitCount -= 32;
        }
    }

    // The decoder widens its codes one entry behind the encoder.
    void widen()
    {
        if (m_nextCode > (1 << m_codeSize) - 1 && m_codeSize < 12)
            ++m_codeSize;
    }

    uchar* m_out;
    uchar* m_write = m_out;
    quint64 m_bits = 0;
    int m_bitCount = 0;
    int m_codeSize = 9;
    int m_nextCode = kFirstCode;
    quint32 m_keys[kHashSize];
    quint16 m_codes[kHashSize];
};

} // namespace

void gifLzwEncode(const uchar* indices, qint64 count, QByteArray& out)
{
    // At most one 12-bit code per index, plus the clears, the end code and
    // the last word.
    const qint64 most = (std::max<qint64>(count, 1) * 12 + 7) / 8 + (count / 3838 + 4) * 2 + 8;
    std::unique_ptr<uchar[]> codes(new uchar[size_t(most)]);
    auto coder = std::make_unique<GifLzwCoder>(codes.get());
    const qint64 bytes = coder->encode(indices, count);

    const qint64 blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
    const qsizetype start = out.size();
    out.resize(start + 1 + bytes + blocks + 1);
    char* o = out.data() + start;
    *o++ = 8; // minimum code size
    for (qint64 at = 0; at < bytes; at += kBlockBytes) {
        const int n = int(std::min<qint64>(kBlockBytes, bytes - at));
        *o++ = char(n);
        std::memcpy(o, codes.get() + at, size_t(n));
        o += n;
    }
    *o = 0;
}
