#pragma once

// An H.264 MP4 written one picture at a time, as the pictures come: the
// time-lapse export pushes each canvas it renders and cannot know how many
// follow. The file grows under a fresh name in the engine's tmp folder and
// reaches the output path only when it is finished whole.
//
// Threads: one thread drives an encoder (the render thread for the replay
// export, since pushFrame reads a GL canvas back); its FFmpeg objects are
// its own.

#include <QImage>
#include <QSize>
#include <QString>

class OrvCanvas;
class PaintContext;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;

class AvcStreamEncoder {
public:
    explicit AvcStreamEncoder(PaintContext* context);
    // An unfinished file is discarded.
    ~AvcStreamEncoder();
    AvcStreamEncoder(const AvcStreamEncoder&) = delete;
    AvcStreamEncoder& operator=(const AvcStreamEncoder&) = delete;

    // Starts a width x height video (both even, as alignVideoSize gives
    // them) at frameRate frames per second, bound for outputPath. False,
    // with nothing left open and no file left behind, when the size or rate
    // cannot be encoded, the output folder does not exist or the encoder or
    // the temporary file cannot be opened.
    bool open(int frameRate, const QString& outputPath, int width, int height);
    // The canvas composed through the context's view, letter-boxed into the
    // video size (with the watermark when asked), as the next frame. A
    // canvas that cannot be read back or a frame the encoder refuses is
    // dropped. Render thread.
    void pushFrame(OrvCanvas* canvas, bool watermark);
    // image, stretched to the video size, as the next frame; false when it
    // was dropped.
    bool pushImage(const QImage& image);
    // Ends the file. Unless discard, the finished video is moved onto the
    // output path and the answer is whether it got there whole; a video
    // without frames, a failed write or a failed move leaves the output
    // path untouched (a removed output folder is not made again). A
    // discarded or failed file is removed. An encoder that is not open
    // answers false.
    bool finish(bool discard);

    // width and height rounded up to a multiple of 16 when align16, else 2.
    static QSize alignVideoSize(int width, int height, bool align16);

    bool isOpened() const { return opened; }
    int framesWritten() const { return frameCount; }
    QString temporaryPath() const { return tmpPath; }
    QSize videoSize() const { return QSize(width, height); }

private:
    // Writes what the encoder has ready; false when it failed.
    bool drain();
    // Frees every FFmpeg object and closes the file; false when its last
    // bytes could not be written.
    bool close();

    PaintContext* context = nullptr;
    QString outputPath;
    QString tmpPath;
    int width = 0;
    int height = 0;
    int lastSourceWidth = 0;
    int lastSourceHeight = 0;
    bool opened = false;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVStream* stream = nullptr;
    AVFormatContext* output = nullptr;
    AVFrame* frame = nullptr;
    int frameCount = 0;
    // A packet could not be written: the file is not whole.
    bool writeFailed = false;
};
