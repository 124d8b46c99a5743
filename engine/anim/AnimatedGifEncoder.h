#pragma once

#include "IBitmapProvider.h"
#include "NeuQuant.h"

#include <QByteArray>
#include <QImage>
#include <QRecursiveMutex>
#include <QSaveFile>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

// Writes an animated GIF89a, frame by frame, to one file. Frames are 32-bit
// images whose bytes are R, G, B, A with colour premultiplied by alpha (as
// read back from the canvas, whether labelled RGBA8888 or its premultiplied
// twin); frames of any other format are converted first. Each
// frame is quantized to 256 colours, either with a palette of its own or
// with one palette learned from all frames before the first is written.
//
// The file is written under a temporary name next to the target; finish()
// puts it in place only when every write succeeded, abandon() drops it, so
// a failed or cancelled export never leaves a partial GIF under the name.
//
// Frames are encoded on worker threads while the caller fetches the next
// ones: addFrame hands the frame over and writes, in order, the frames that
// are done; finish() writes the rest. A frame's palette, mapping and
// compression run on one worker, its mapping and conversion spread over
// the workers that are free. The bytes written are those of encoding the
// frames one after another.
class AnimatedGifEncoder {
public:
    AnimatedGifEncoder();
    ~AnimatedGifEncoder();
    AnimatedGifEncoder(const AnimatedGifEncoder&) = delete;
    AnimatedGifEncoder& operator=(const AnimatedGifEncoder&) = delete;

    bool start(const QString& path);
    // count >= 0 writes the looping block (0 loops for ever); the default
    // writes none, which plays the animation once.
    void setLoopCount(int count);
    // Delay per frame in hundredths of a second, rounded, at least 2: many
    // decoders slow delays below 2 down to 10.
    void setFrameRate(float fps);
    void setTransparentColor(quint32 rgb);
    void setSampleFactor(int q);
    void setGlobalPalette(bool on) { m_useGlobalPalette = on; }
    void setDither(bool on) { m_dither = on; }
    void setDisposal(int code) { m_disposal = code; }
    void setPosition(int x, int y) { m_x = x, m_y = y; }
    // Frame fetches of the global pass and the frames being encoded give
    // up when this is set.
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }
    // Called on the caller's thread with each frame's index once it is in
    // the file.
    void setFrameWrittenCallback(std::function<void(int frame)> callback) { m_frameWritten = std::move(callback); }

    // Learns one palette from all of the provider's frames (not owned).
    bool learnGlobalPalette(IBitmapProvider<QImage>* provider, int width, int height);
    void analyzePixelsGbl(qint64 lengthcount);
    bool addFrame(const QImage& frame);
    // Writes the frames still being encoded, the trailer, and puts the file
    // in place. False when not started, when any write failed or when the
    // cancel flag was set (nothing is then left under the path).
    bool finish();
    // Drops the file written so far.
    void abandon();

    // The frame source of the global pass (for the quantizer).
    QByteArray* getNextImagePixels(bool backwards);
    qint64 frameByteCount() const { return qint64(m_width) * m_height * 3; }
    int frameCountForPalette();

    bool isStarted() const { return m_started; }
    bool writeFailed() const { return m_writeFailed; }
    int frameDelay() const { return m_frameDelay; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasColorTable() const { return m_colorTable != nullptr; }
    // What the quantizer's last learning pass did (the global one, else the
    // last frame's written).
    NeuQuant::LearnStats quantizerStats() const { return m_lastStats; }
    // The 16x16 ordered-dither threshold matrix (0..255, top half less one).
    static int ditherThreshold(int x, int y);

private:
    struct FrameSettings;
    struct FrameJob;

    void fixSize(int width, int height);
    // The frame as premultiplied R, G, B, A at the encoder's size: cut at
    // the right and bottom, or padded with transparent pixels.
    QImage fitFrame(const QImage& frame) const;
    FrameSettings frameSettings() const;
    void convertPixels(const QImage& frame, QByteArray*& buffer);
    QByteArray* getImagePixelsFromBitmap(int slot, bool reuse);
    void cacheNextImagePixelsFromBitmapAsync(int slot);
    void takeGlobalPalette(const QByteArray& searchColours, int transparentIndex);
    void submit(const std::shared_ptr<FrameJob>& job);
    // Writes the finished frames at the head of the queue; with wait, the
    // head itself once it is done.
    void writeDone(bool wait);
    void writeFrame(const FrameJob& job);
    void dropJobs();
    void releaseBuffers();
    bool cancelled() const { return m_cancel && m_cancel->load(); }

    void put(const char* data, qint64 size);
    void putByte(int b);
    void putShort(int v);
    void writeColorTable(const QByteArray& table);

    int m_width = 0;
    int m_height = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_transparentSet = false;
    quint32 m_transparent = 0;
    int m_transR = -1, m_transG = -1, m_transB = -1;
    int m_replR = 0, m_replG = 0, m_replB = 0;
    int m_transparentIndex = 0;
    int m_loopCount = -1;
    int m_frameDelay = 0;
    bool m_started = false;
    bool m_writeFailed = false;
    bool m_useGlobalPalette = false;
    bool m_dither = false;
    int m_tableSizeField = 7;
    int m_disposal = -1;
    bool m_firstFrame = true;
    bool m_sizeFixed = false;
    int m_sampleFactor = 10;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray* m_slots[2] = {nullptr, nullptr};
    QByteArray* m_colorTable = nullptr;
    // The global palette as the frames are mapped to it (b, g, r, with the
    // transparent slot holding the transparent colour).
    QByteArray m_globalSearch;
    bool m_globalReady = false;
    IBitmapProvider<QImage>* m_provider = nullptr;
    std::atomic<int> m_stop{0};
    const std::atomic<bool>* m_cancel = nullptr;
    std::atomic<bool> m_abandoned{false};
    QRecursiveMutex m_slotLock;
    NeuQuant* m_quantizer = nullptr;
    NeuQuant::LearnStats m_lastStats;
    bool m_direction = false;
    int m_slotIndex = 0;
    std::deque<std::shared_ptr<FrameJob>> m_jobs;
    int m_framesAdded = 0;
    std::function<void(int)> m_frameWritten;
};
