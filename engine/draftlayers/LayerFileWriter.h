#pragma once

// The file side of saving a canvas: blocks read back from the GPU are
// compressed on a shared pool of worker threads as soon as they arrive, and
// the writing thread appends them to the layer pixel file in their order.
// Only the compression runs in parallel; every file operation stays on the
// thread that writes, so writes and deletions keep the order they were
// posted in.

#include "OrvGeometry.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Buffers kept from one save to the next: a fresh buffer of a large canvas
// costs more in page faults than reading the canvas back. Thread-safe.
class SaveBufferCache : public std::enable_shared_from_this<SaveBufferCache> {
public:
    static std::shared_ptr<SaveBufferCache> create();
    ~SaveBufferCache();
    SaveBufferCache(const SaveBufferCache&) = delete;
    SaveBufferCache& operator=(const SaveBufferCache&) = delete;

    // At least `size` bytes, not initialised; handed back to the cache when
    // the last owner lets go. Null when the memory cannot be had.
    std::shared_ptr<char> take(int64_t size);
    // Buffers coming back beyond this many bytes are freed.
    void setKeepBytes(int64_t bytes);
    int64_t keptBytes() const;

private:
    SaveBufferCache() = default;
    void giveBack(char* data, int64_t capacity);

    struct Kept {
        char* data;
        int64_t capacity;
    };
    mutable std::mutex m_mutex;
    std::vector<Kept> m_kept; // oldest first
    int64_t m_keptBytes = 0;
    int64_t m_keepBytes = 0;
};

// One block read back from a canvas: rows bottom-up, as GL delivers them.
struct LayerStrip {
    std::shared_ptr<char> bytes;
    int64_t size = 0;
    int x = 0; // texture column
    int y = 0; // lowest texture row
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};

// A strip on its way into a section: compressed, and measured when asked,
// on the shared pool; the writer waits for it. A strip can be handed to the
// writer before it is read back, so that the file is written while the
// next strips are still being read: it is then begun, or abandoned when the
// read-back stopped short of it.
class PackedStrip : public std::enable_shared_from_this<PackedStrip> {
public:
    // code of a strip that was never read back.
    static constexpr int kAbandoned = -1;

    // Starts the work on the pool. The strip's pixels are let go once they
    // are compressed.
    static std::shared_ptr<PackedStrip> start(LayerStrip strip, int textureFormat, bool measureOpaque,
                                              std::shared_ptr<SaveBufferCache> cache);
    // A strip yet to be read back: begin() or abandon() it, once.
    static std::shared_ptr<PackedStrip> pending();
    void begin(LayerStrip strip, int textureFormat, bool measureOpaque, std::shared_ptr<SaveBufferCache> cache);
    // The writer gets kAbandoned for a strip not begun; nothing for one
    // begun already.
    void abandon();
    // Blocks until the pool is done with this strip.
    void wait();
    // Lets go of the compressed bytes.
    void release();

    // Valid after wait().
    int code = 0; // as DraftIOHelpder::writeNextSection, or kAbandoned
    std::shared_ptr<char> packed;
    int64_t packedSize = 0;
    int64_t rawSize = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Opaque bounds in texture coordinates (top above bottom); none when
    // not measured or nothing counts.
    std::optional<OrvRect> opaque;

private:
    void run(LayerStrip& strip, int textureFormat, bool measureOpaque, SaveBufferCache& cache);

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_begun = false;
    bool m_finished = false;
};

// Everything one write of a layer pixel file needs; the job owns it.
struct LayerFileJob {
    QString path;
    int width = 0; // the saved block
    int height = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    bool flipX = false;
    bool flipY = false;
    bool computeRect = false; // the header gets the strips' opaque bounds
    QString layerId;
    bool mask = false;
    std::vector<std::shared_ptr<PackedStrip>> strips;
};

struct LayerFileWriteResult {
    bool written = false;   // the file at path is the new one
    bool opened = false;    // path + "_tmp" could be opened
    bool abandoned = false; // a strip was never read back: no write was due
};

// Test seam: asked for each section about to be written; a non-zero answer
// stands in for a failed compression or write of that section.
using LayerSectionFault = std::function<int(const QString& path, int index)>;

// Writes path + "_tmp" from the job's strips and moves it over path once its
// header reads back and its size is that of every section written. On any
// failure the file at path stays as it was; a job with an abandoned strip
// leaves no "_tmp" file behind either.
LayerFileWriteResult writeLayerFile(const LayerFileJob& job, const LayerSectionFault& fault = {});

// Bounds of the pixels that count in a block at (x0, y0) of a texture: alpha
// not 0 in RGBA8 blocks, a value not 255 in R8 masks. Left and right are
// columns; top is one past the highest row and bottom the lowest, as GL
// counts them. None for another format, an empty block or no such pixel.
std::optional<OrvRect> computeOpaqueRect(int textureFormat, const uint8_t* bytes, int x0, int y0, int w, int h);
