#pragma once

#include "IOrvAudioWave.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

class PaintContext;
class QAudioSource;
class QIODevice;
struct OrvAudioRecordCallback;

// Records the default microphone for the timeline: raw PCM to a cache file
// while recording, the growing waveform to the host, and at the stop an AAC
// file (every byte inverted) in the draft's audio folder.
class RecordAudio : public QObject {
public:
    // One waveform segment: peak magnitudes 0..1 between two times of the
    // audio file. Made by the decoder and the recorder.
    class Wave : public IOrvAudioWave {
    public:
        Wave() = default;
        Wave(double start, double end, QList<float> peaks);

        // A wave adopted by owner's slice registry, which frees it with the
        // slices; slices and the view's wave cache only borrow it. A null
        // owner leaves the wave to the caller.
        static Wave* create(PaintContext* owner, double start, double end, QList<float> peaks);

        double getStartSec() override { return startSec; }
        double getEndSec() override { return endSec; }
        float* getWaveData() override { return data.data(); } // data() detaches
        int getDataLen() override { return int(data.size()); }

        double startSec = 0;
        double endSec = 0;
        QList<float> data;
    };

    explicit RecordAudio(PaintContext* context = nullptr);
    ~RecordAudio() override;

    // On a thread with an event loop; ignored while recording.
    void startRecord(const QString& aacFolder, QString pcmFolder, OrvAudioRecordCallback* callback);
    // Ignored while idle.
    void stopRecord();
    bool isRecording() const { return recording; }

    // One chunk's waveform: the peak (0..1) of each run of 512 16-bit
    // values goes to peaks from entry 0, growing the list when the chunk
    // has more runs than it holds. Raises maxPeak; returns the run count.
    static qsizetype fillChunkPeaks(const char* data, qsizetype bytes, QList<float>& peaks, float& maxPeak);

private:
    void setupAudio();
    void onChunk();
    // Writes a chunk that belongs to the clip and reports its waveform.
    void keepChunk(const QByteArray& chunk);
    // Holds a chunk the device gave before the start is kept and notes how
    // far behind the wall clock the device still is; false while it has
    // given nothing.
    bool noteStartChunk(const QByteArray& chunk);
    // Writes the silence for the time the device gave nothing after the
    // press, then what it gave while that time was being told apart.
    void keepStart();

    PaintContext* context = nullptr;
    QAudioSource* source = nullptr;
    QIODevice* input = nullptr;
    OrvAudioRecordCallback* callback = nullptr;
    QString aacPath;
    QString pcmPath;
    QFile pcmFile;
    bool recording = false;
    qint64 startMs = 0;
    qint64 stopMs = 0;
    qint64 bytesRead = 0;
    // Until the start is kept: what the device gave, when its first bytes
    // came, and the least the device was behind the wall clock meanwhile.
    bool startKept = false;
    QByteArray startChunks;
    qint64 firstChunkMs = 0;
    qint64 leastLateMs = 0;
    double firstSeconds = -1;
    float maxPeak = -1;
    QList<float> peaks;
};

// Hands wave to owner's slice registry: it is freed by releaseAudioSlices.
// Adopting a wave twice keeps one entry. A null owner or wave does nothing.
void adoptAudioWave(PaintContext* owner, IOrvAudioWave* wave);
