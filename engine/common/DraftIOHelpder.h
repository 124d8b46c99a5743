#pragma once

// The layer pixel file ("orv"): a 100-byte big-endian header followed by
// sections, each one rectangle of raw pixels (rows bottom-up, as the GPU
// reads them back) compressed with zstd (version 2) or as an LZ4 block
// (version 1). The header goes in last, so an interrupted write leaves a file
// whose first 100 bytes are zero.
//
// A version 2 section is written as zstd frames of whole rows, each about
// kFrameBytes raw: a reader that decodes the section in one call reads the
// frames one after another, and this one decodes them side by side.
//
// One object handles one file at a time, on one thread.

#include "OrvGeometry.h"

#include <QDataStream>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

// One section's frame: where its packed bytes lie in the section and where
// its raw bytes go in the block.
struct SectionFrame {
    int64_t packedOffset = 0;
    int64_t packedSize = 0;
    int64_t rawOffset = 0;
    int64_t rawSize = 0;
};

// Runs task(0) ... task(count - 1), in any order and on any threads, and
// returns once every one has run.
using ParallelRun = std::function<void(int count, const std::function<void(int)>& task)>;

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
    static constexpr int64_t kFrameBytes = int64_t(2) << 20;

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
    // A block of `rows` rows; frames split it only at whole rows.
    static int64_t packBound(int version, int64_t size, int* code, int rows = 1);
    // Compresses a block of `rows` rows for a file of that version into
    // `out`, frame after frame; the codes of writeNextSection. Safe on any
    // thread; with a parallel run the frames are compressed side by side.
    static int packSection(int version, const char* data, int64_t size, int rows, char* out, int64_t capacity,
                           int64_t* packedSize, const ParallelRun& parallel = {});
    // The frames a block of `rows` rows is written in (version 2): whole
    // rows, each at most kFrameBytes unless a row is longer; packedOffset
    // is where the frame's room of packBound starts in the output.
    static std::vector<SectionFrame> framesOf(int64_t size, int rows);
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
    // The same in two halves, so that sections read one after another are
    // unpacked side by side: the checked section with its packed bytes in
    // `packed` (a block of the same source) and no data yet ...
    DraftSection readNextPacked(int version, char** packed, int32_t* packedSize);
    // ... and its unpacking into a block taken here, whose frames are
    // decoded side by side with a parallel run. False (and no block) when
    // the bytes do not decode to the section's raw size. Any thread, one
    // section per call; the packed block is the caller's to give back.
    bool unpackSection(int version, DraftSection& section, const char* packed, int32_t packedSize,
                       const ParallelRun& parallel = {});
    // Blocks of this reader's source: taken (null when the memory cannot be
    // had) and given back.
    char* takeBlock(int64_t size);
    void releaseBlock(char* block);
    // The zstd frames of a version 2 section as their headers state them;
    // empty when the section is not zstd, a frame does not state its size
    // or the sizes do not add up to rawSize.
    static std::vector<SectionFrame> statedFrames(int version, const char* packed, int64_t packedSize,
                                                  int64_t rawSize);
    // Decodes one of those frames into raw (its rawSize bytes); any thread.
    static bool unpackFrame(const char* packed, const SectionFrame& frame, char* raw);
    void releaseSection(DraftSection& section);
    // The blocks of the sections read from now on, and of their packed
    // bytes, come from source (null: the process-wide pool); it must outlive
    // the sections.
    void setBlockSource(SectionBlockSource* source) { m_blocks = source; }
    // True when the section holds at least bytesPerPixel bytes for each of
    // its pixels (4 for layers and the selection, 1 for masks).
    static bool sectionHolds(const DraftSection& section, int bytesPerPixel);
    void close();
    // The zstd contexts the process holds now, in use or kept for the next
    // section.
    static int liveZstdContexts();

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
    int64_t unpackNs() const { return m_unpackNs.load(); }

private:
    void resetHeader();
    bool readHeaderFields();
    bool sectionFitsTexture(int32_t rawSize, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Whether the compressed bytes could decode to rawSize bytes at all, so
    // that a size field cannot make the reader allocate for nothing.
    static bool canYield(int version, const char* packed, int32_t packedSize, int32_t rawSize);
    static bool decompress(int version, const char* packed, int32_t packedSize, char* raw, int32_t rawSize,
                           const ParallelRun& parallel);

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
    std::atomic<int64_t> m_unpackNs{0};
    SectionBlockSource* m_blocks = nullptr;
};
