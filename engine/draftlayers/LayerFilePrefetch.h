#pragma once

// The read side of opening a draft's layers: layer pixel files are read on
// a shared pool of worker threads, a few files ahead of the thread that
// uploads them, so that the upload of one layer overlaps the reading of the
// next ones. Files come back in the order they were asked for; at most
// `ahead` of them wait at once, which bounds the memory. A file that tiles
// its texture waits packed and is unpacked a few bands at a time as it goes
// up; the sections of any other wait unpacked, in the blocks they were
// unpacked into, until the uploader lets them go.

#include "DraftIOHelpder.h"
#include "OrvGeometry.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A run of whole rows of one section of a file read for streaming, in GL
// coordinates (y the lowest row, from the texture's bottom edge).
struct LayerFileBand {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// One layer pixel file as read: its header and its sections up to the end or
// the first damaged one.
struct DecodedLayerFile {
    // As DraftIOHelpder::openForRead answers: "orv" for a layer pixel file,
    // another word for a legacy one, empty for a missing or unreadable file.
    QString magic;
    int version = 0;
    int width = 0;
    int height = 0;
    bool flipX = false;
    bool flipY = false;
    OrvRect contentRect;
    // Sections in file order, each with its own block (OrvMemBlocks) ...
    std::vector<DraftSection> sections;
    // ... or, when the sections tile the whole texture in frames of whole
    // rows (as the saver writes a full layer), none of them: the sections
    // stay packed, and streamBands unpacks them a few bands at a time, so
    // that the texture's pixels are never all in memory twice.
    bool streamed = false;
    int bytesPerPixel = 0;
    bool damaged = false;   // a section after the last one listed could not be read
    bool cancelled = false; // the reading stopped on the cancel flag
    int64_t readNs = 0;
    int64_t unpackNs = 0;

    DecodedLayerFile() = default;
    ~DecodedLayerFile();
    DecodedLayerFile(const DecodedLayerFile&) = delete;
    DecodedLayerFile& operator=(const DecodedLayerFile&) = delete;

    // Reads and unpacks the file at path on the calling thread, stopping
    // between sections once cancel is set. The blocks come from blocks
    // (null: the process-wide pool), which must outlive the file. With
    // wholeBytesPerPixel (1 or 4) a file whose sections tile the texture at
    // that many bytes a pixel comes back whole; with 0 always in sections.
    static std::unique_ptr<DecodedLayerFile> read(const QString& path, const std::atomic<bool>* cancel,
                                                  SectionBlockSource* blocks = nullptr, int wholeBytesPerPixel = 0);
    // Gives every section's block back.
    void release();

    using BandUpload = std::function<void(const LayerFileBand& band, const char* rows)>;
    // Of a streamed file: unpacks its bands on the layer file pool, at most
    // kBandsInFlight at a time, and hands each to upload on the calling
    // thread as soon as it is ready, in any order: rows of band.w pixels,
    // bottom-up. Stops handing out once a band does not unpack (false,
    // damaged set) or cancel is set (false, cancelled set); the bands given
    // before stay given. Returns once no band is being unpacked.
    bool streamBands(const BandUpload& upload, const std::atomic<bool>* cancel);
    static constexpr int kBandsInFlight = 6;

private:
    struct Packed {
        DraftSection section;
        char* bytes = nullptr;
        int32_t size = 0;
    };
    struct Piece {
        size_t packed = 0;
        SectionFrame frame;
        LayerFileBand band;
    };
    SectionBlockSource* m_blocks = nullptr;
    // A streamed file's packed sections and the bands they unpack into.
    std::vector<Packed> m_packed;
    std::vector<Piece> m_pieces;
};

// A layer pixel file as a picture: the rectangle its sections cover, top
// row first; premultiplied RGBA for a layer's pixels, opaque grey for a
// mask's. Null for another kind of file or a damaged one.
QImage layerFilePicture(const QString& path);

// Blocks handed out again once given back, so that reading many files
// touches fresh memory only for the first few: new memory costs page faults,
// and mapping it stalls every thread that faults meanwhile. Thread-safe;
// frees its blocks when it goes.
class RecycledBlocks : public SectionBlockSource {
public:
    RecycledBlocks() = default;
    ~RecycledBlocks() override;
    RecycledBlocks(const RecycledBlocks&) = delete;
    RecycledBlocks& operator=(const RecycledBlocks&) = delete;
    char* take(int64_t size) override;
    void giveBack(char* block) override;
    // Blocks made so far, lent or free.
    int made() const;

private:
    struct Block {
        char* data;
        int64_t capacity;
    };
    mutable std::mutex m_mutex;
    std::vector<Block> m_free;
    std::vector<Block> m_lent;
};

class LayerFilePrefetch {
public:
    // paths in the order the uploader takes them. cancel, when set, stops
    // the reading; it must outlive this object. wholeBytesPerPixel, when
    // given, holds a path's argument of DecodedLayerFile::read.
    LayerFilePrefetch(std::vector<QString> paths, int ahead, const std::atomic<bool>* cancel,
                      std::vector<int> wholeBytesPerPixel = {});
    // Waits for the files being read and lets every unclaimed one go.
    ~LayerFilePrefetch();
    LayerFilePrefetch(const LayerFilePrefetch&) = delete;
    LayerFilePrefetch& operator=(const LayerFilePrefetch&) = delete;

    // The file at path, read or waited for; files asked for before it and
    // never taken are let go. Null when path was not in the list or was
    // already taken: the caller reads it itself. waitedNs gets the time spent
    // waiting for the workers.
    std::unique_ptr<DecodedLayerFile> take(const QString& path, int64_t* waitedNs = nullptr);

    // How many files are read ahead, by the machine's cores.
    static int defaultAhead();

private:
    struct Slot;
    void startUpTo(size_t end);
    void releaseBefore(size_t index);

    // Declared first, so it goes last: every file's blocks come from it.
    RecycledBlocks m_blocks;
    std::vector<QString> m_paths;
    std::vector<int> m_wholeBytesPerPixel;
    size_t m_ahead = 1;
    const std::atomic<bool>* m_cancel = nullptr;
    size_t m_started = 0; // files handed to the pool
    size_t m_next = 0;    // the first file not yet taken or passed
    std::vector<std::shared_ptr<Slot>> m_slots;
};
