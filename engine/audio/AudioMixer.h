#pragma once

#include "RecordAudio.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class OrvAudioTrackSlice;
class PaintContext;
class QFile;

// One slice to mix, filled by the caller from the slice's getters.
struct SliceMixRecord {
    double start = 0;         // seconds on the timeline
    double duration = 0;      // seconds
    double totalDuration = 0; // length of the whole audio, seconds
    double audioStart = 0;    // seconds into the audio
    double volume = 1.0;
    QString pcmPath;
};

// Empty members are skipped. They run on the mixing thread.
struct AudioMixCallbacks {
    std::function<void(unsigned char* data, int length)> onData;
    std::function<void(float seconds)> onProgress;
    std::function<void()> onFinish; // the end was reached; not after a stop
};

struct DecodeListener {
    // One decoded block's wave segment; the wave is adopted by the slice's
    // paint context.
    std::function<void(OrvAudioTrackSlice* slice, RecordAudio::Wave* wave, float maxPeak, float seconds)> onWave;
};

// Decodes the draft's audio slices into a PCM cache (44100 Hz, stereo,
// signed 16-bit little-endian) and mixes the cached PCM of a set of slices
// block by block along the timeline.
class AudioMixer {
public:
    static constexpr int kBytesPerSecond = 176400;
    static constexpr int kBlockSize = 7168;
    // The longest sound the draft takes, seconds; a decode stops a little
    // past it (a container's length estimate may run over), so a longer
    // file costs no more than that.
    static constexpr double kLongestSoundSeconds = 1205.0;
    static constexpr double kDecodeSlackSeconds = 10.0;
    // decodeAudio's answer for a file that makes no sound.
    static constexpr double kNoSound = -2.0;

    AudioMixer(PaintContext* context, const QString& tmpDir, const QString& pcmDir);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    // The owner stops and resets a mixer that mixed before destroying it.
    ~AudioMixer();

    // Fills each slice's PCM cache file; with force false only the missing.
    void decodeSlices(QList<OrvAudioTrackSlice*>& slices, DecodeListener* listener, bool force);
    // The audio length in seconds; -1 when nothing could be decoded, kNoSound
    // when the file makes no sound. A file longer than kLongestSoundSeconds
    // (by its container, or decoded up to the stop past it) answers that
    // length and leaves no cache file.
    double decodeAudio(OrvAudioTrackSlice* slice, QString sourcePath, const QString& outDecodePath,
                       DecodeListener* listener, bool restoreInverted);
    // The file of the last decodeAudio holds less than its header declares.
    bool lastSourceDamaged() const { return sourceDamaged; }

    // Takes records (new[]) and outputFile; ignored while prepared.
    void prepareMix(SliceMixRecord* records, int count, QFile* outputFile, double window);
    // Prepares the mix of the slices that are heard: not deleted, with a
    // plain cache file name (the cache file is always the mixer's own).
    void prepareMixOfSlices(const QList<OrvAudioTrackSlice*>& slices, double window);
    // The prepared mix holds a slice to hear; a mix without one is silence.
    bool mixesSound();
    // Blocks until the end or a stop; refused while another mix runs.
    void mixRange(quint64 startUs, quint64 endUs, AudioMixCallbacks callbacks, bool stopAtEnd);
    // Any thread: ends a running mix; the previous busy state.
    bool stop();
    void reset();
    // Any thread: a mix runs (or waits for the lock to start).
    bool isMixing() const { return busyOwner.load() != 0; }

    void setReverse(bool value) { reverse = value; }
    bool isReverse() const { return reverse; }
    QString pcmDirPath() const { return pcmDir; }
    QString tmpDirPath() const { return tmpDir; }

private:
    PaintContext* context = nullptr;
    QString tmpDir;
    QString pcmDir;
    bool reverse = false;
    char** buffers = nullptr;
    bool* finished = nullptr;
    char* readBuffer = nullptr;
    int blockSize = 0;
    qint64 position = 0;
    char* silence = nullptr;
    char* mixBuffer = nullptr;
    double* volumes = nullptr;
    bool noOutputFile = true;
    QFile* outputFile = nullptr;
    QFile** files = nullptr;
    SliceMixRecord* records = nullptr;
    int count = 0;
    // The token of the mixRange call that owns the mix, 0 when none: a call
    // clears it only while it still owns it, so a mix started after a stop
    // is not ended by the stopped one finishing.
    std::atomic<quint64> busyOwner{0};
    std::atomic<quint64> nextMixToken{1};
    bool prepared = false;
    double window = 0;
    QRecursiveMutex mutex;
    double decodeSeconds = -1;
    bool sourceDamaged = false;
    const char* lastBlock = nullptr;
    int blockValueCount = 0;
    float maxPeak = -1;
    double waveStart = 0;
    QList<float> peaks;
    // Decoded times are reported from the first block's time on, as the
    // PCM file starts there.
    bool haveFirstBlock = false;
    qint64 firstBlockUs = 0;

    void decodedBlock(OrvAudioTrackSlice* slice, DecodeListener* listener, const unsigned char* data, int length,
                      qint64 timeUs, qint64 endUs);
    const char* mixBuffers() const;
};

// A name from a record or a draft that may be joined to a folder: not empty,
// no separator, no "..".
bool isPlainAudioFileName(const QString& fileName);

// Stores path as context's audio folder; a null context is ignored.
void setPaintContextAudioDir(PaintContext* context, const QString& path);
// The stored copy of an audio file in context's audio folder, and the
// intermediate file a decode of it may use ("_" + name). The folder is made
// when missing. Empty for a name that is not a plain file name.
QString storedAudioPath(PaintContext* context, const QString& fileName);
QString intermediateDecodePath(PaintContext* context, const QString& fileName);
// Whether path names an existing file directly inside context's audio
// folder: a stored copy, every byte inverted. False without a folder.
bool isStoredAudioFile(PaintContext* context, const QString& path);
