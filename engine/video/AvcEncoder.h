#pragma once

#include "ExportTaskCallbacks.h"
#include "IBitmapProvider.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <algorithm>
#include <atomic>
#include <functional>

class OrvAudioTrackSlice;
class PaintContext;

// Writes the frames of an animation as a video, with the animation's sound
// mixed, encoded as AAC and copied in beside the picture. Runs on the
// caller's thread (the paint context's IO thread), then reports through the
// callbacks (success or failure, then done) and deletes the frame source.
// A zero bitRate picks one from the size. The file appears at outputPath
// only when the whole export succeeded; a cancelled or failed export leaves
// whatever was there before. audioStartUs is the timeline time of the
// first frame, where the sound starts.
void runVideoExportTask(PaintContext* context, IBitmapProvider<QImage>* frameSource,
                        const ExportTaskCallbacks& callbacks, float frameRate, const QString& outputPath,
                        const QString& tmpDir, const QString& pcmDir, const QList<OrvAudioTrackSlice*>& audioSlices,
                        qint64 bitRate, bool isMov, bool align16, qint64 audioStartUs = 0);

// One encode: MP4 (H.264, YUV 4:2:0) or MOV (lossless run-length, ARGB).
class AvcEncoder {
public:
    AvcEncoder(PaintContext* context, IBitmapProvider<QImage>* frameSource, int frameRate, const QString& outputPath,
               const QString& tmpDir, const QString& pcmDir, const QList<OrvAudioTrackSlice*>& audioSlices,
               qint64 bitRate, bool isMov, bool align16);
    ~AvcEncoder();
    AvcEncoder(const AvcEncoder&) = delete;
    AvcEncoder& operator=(const AvcEncoder&) = delete;

    // Without a paint context (or to replace its), where progress goes and
    // which flag stops the encode.
    void setProgressSink(std::function<void(int)> sink) { progressSink = std::move(sink); }
    void setStopFlag(const std::atomic<bool>* flag) { stopFlag = flag; }
    // The timeline time of the first frame: a video of a later part of the
    // animation takes the sound of that part.
    void setAudioStartUs(qint64 us) { audioStartUs = std::max<qint64>(0, us); }

    // True when the whole video is at outputPath. Always ends with the frame
    // source's finish().
    bool encode();
    bool wasCancelled() const { return cancelled; }

    // Both sides rounded up to a multiple of 16 (align16) or of 2.
    static QSize alignedSize(QSize source, bool align16);
    // The bit rate the encoder picks for a size when none is asked.
    static qint64 automaticBitRate(QSize video) { return qint64(video.width()) * video.height() * 20; }

    // Copies the first video stream of videoPath and the first audio stream
    // of audioPath into outputPath, without re-encoding. The first
    // primingSamples of the sound are the encoder's priming: the output's
    // edit list skips them, so the sound starts with the picture.
    bool mergeAudioVideo(const QString& audioPath, const QString& videoPath, const QString& outputPath,
                         int primingSamples = 0);

private:
    struct Codec;
    bool encodeImagesToVideo();
    bool encodeImagesToMov();
    bool encodeFrames(const Codec& codec, const QString& path);
    // Mixes the slices heard into workDir and merges the sound and the
    // video into mergedPath; false when there was nothing to mix or a step
    // failed.
    bool mixAudioAndMerge();
    void progress(int percent);
    bool stopRequested() const;

    PaintContext* context = nullptr;
    IBitmapProvider<QImage>* frameSource = nullptr;
    int frameRate = 0;
    QString outputPath;
    QString tmpDir;
    QString pcmDir;
    // This encode's own folder under tmpDir: other users of tmpDir keep
    // their files.
    QString workDir;
    QString videoPath;  // the encoded picture
    QString mergedPath; // picture and sound
    qint64 bitRate = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int frameCount = 0;
    QList<OrvAudioTrackSlice*> audioSlices;
    bool isMov = false;
    bool align16 = false;
    bool cancelled = false;
    qint64 audioStartUs = 0;
    std::function<void(int)> progressSink;
    const std::atomic<bool>* stopFlag = nullptr;
};
