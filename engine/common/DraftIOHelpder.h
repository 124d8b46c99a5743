#pragma once

// The layer pixel file ("orv"): a 100-byte big-endian header followed by
// sections, each one rectangle of raw pixels (rows bottom-up, as the GPU
// reads them back) compressed with zstd (version 2) or as an LZ4 block
// (version 1). The header goes in last, so an interrupted write leaves a file
// whose first 100 bytes are zero.
//
// One object handles one file at a time, on one thread.

#include "OrvGeometry.h"

#include <QDataStream>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>

// One section as read: the block comes from OrvMemBlocks and belongs to the
// caller until DraftIOHelpder::releaseSection. On error there is no block.
struct DraftSection {
    bool end = false;   // no further section
    bool error = false; // damaged section; stop reading
    char* data = nullptr;
    int32_t rawSize = 0;
    int32_t x = 0; // left column in the texture
    int32_t y = 0; // lowest row, counted from the texture's bottom edge
    int32_t w = 0;
    int32_t h = 0;
};

// Where a reader takes the blocks of its sections from, instead of the
// process-wide pool. Thread-safe.
class SectionBlockSource {
public:
    virtual ~SectionBlockSource() = default;
    // At least size bytes, not initialised; null when the memory cannot be had.
    virtual char* take(int64_t size) = 0;
    virtual void giveBack(char* block) = 0;
};

class DraftIOHelpder {
public:
    static constexpr int kHeaderSize = 100;
    static constexpr int kSectionHeaderSize = 24;
    static constexpr int kCurrentVersion = 2;
    static constexpr int kZstdLevel = 1;
    // Layer and selection pixels; masks take one byte.
    static constexpr int kMaxBytesPerPixel = 4;
    static constexpr int kMaxLz4Ratio = 255;

    DraftIOHelpder() = default;
    ~DraftIOHelpder();
    DraftIOHelpder(const DraftIOHelpder&) = delete;
    DraftIOHelpder& operator=(const DraftIOHelpder&) = delete;

    // Writing.
    // False when an old file at the path stays or the file cannot be opened.
    bool openForWrite(const QString& path, int version, int width, int height, bool flag, bool flipX,
                      bool flipY);
    // 0 written; 1 compress bound error (also a block too large for the
    // 32-bit size field); 2 compress bound of 0 (also an empty block);
    // 3 compression error; 4 compressed size 0; 5 out of memory or another
    // exception. A failed section leaves the file as far as it got.
    int writeNextSection(const char* data, int64_t size, int x, int y, int w, int h);
    // None clears the rect; an empty rect is stored as four -1.
    void setContentRect(const std::optional<OrvRect>& rect);
    void finishWrite();

    // writeNextSection in two halves, so that blocks can be compressed on
    // other threads while one thread appends them in order.
    // Room packSection needs for a block of `size` bytes; 0 and the code of
    // writeNextSection (1 or 2) when the block cannot be stored.
    static int64_t packBound(int version, int64_t size, int* code);
    // Compresses a block for a file of that version into `out`; the codes
    // of writeNextSection. Safe on any thread.
    static int packSection(int version, const char* data, int64_t size, char* out, int64_t capacity,
                           int64_t* packedSize);
    // Appends a section made by packSection; 0, or 5 when the file is not
    // open for writing or the write fails.
    int writePackedSection(const char* packed, int64_t packedSize, int64_t rawSize, int x, int y, int w, int h);

    // Reading.
    // The magic read: "orv" for a layer pixel file, another string for
    // another kind of file, empty for a missing, unreadable or cut-short one.
    QString openForRead(const QString& path);
    // Checks every section against the texture of the header: the rectangle
    // must lie inside it and the raw size must lie between one and four
    // bytes per pixel of the rectangle.
    DraftSection readNextSection(int version);
    void releaseSection(DraftSection& section);
    // The blocks of the sections read from now on, and of their packed
    // bytes, come from source (null: the process-wide pool); it must outlive
    // the sections.
    void setBlockSource(SectionBlockSource* source) { m_blocks = source; }
    // True when the section holds at least bytesPerPixel bytes for each of
    // its pixels (4 for layers and the selection, 1 for masks).
    static bool sectionHolds(const DraftSection& section, int bytesPerPixel);
    void close();

    // Header values, valid after openForRead answered "orv".
    const QString& magic() const { return m_magic; }
    int version() const { return m_version; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool flag() const { return m_flag; }
    bool flipX() const { return m_flipX; }
    bool flipY() const { return m_flipY; }
    const OrvRect& contentRect() const { return m_rect; }

    // Time spent reading and unpacking sections since the last openForRead.
    int64_t readNs() const { return m_readNs; }
    int64_t unpackNs() const { return m_unpackNs; }

private:
    void resetHeader();
    bool readHeaderFields();
    bool sectionFitsTexture(int32_t rawSize, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Whether the compressed bytes could decode to rawSize bytes at all, so
    // that a size field cannot make the reader allocate for nothing.
    static bool canYield(int version, const char* packed, int32_t packedSize, int32_t rawSize);
    bool decompress(int version, const char* packed, int32_t packedSize, char* raw, int32_t rawSize) const;

    QFile m_file;
    QDataStream m_stream;
    QString m_magic;
    int32_t m_version = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_flag = false;
    bool m_flipX = false;
    bool m_flipY = false;
    OrvRect m_rect;
    int64_t m_readNs = 0;
    int64_t m_unpackNs = 0;
    SectionBlockSource* m_blocks = nullptr;
};
