#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

class QAudioFormat;
class QAudioSink;
class QIODevice;

// The small audio class beneath the mixer: as a decoder it turns any audio
// file FFmpeg reads into 44100 Hz stereo signed 16-bit PCM; as a player it
// pushes PCM blocks to the default output device.
class AudioPlayer {
public:
    // One decoded block at the source's own rate, before any resampling;
    // timeUs is its presentation time in microseconds.
    using BlockHandler = std::function<void(unsigned char* data, int length, qint64 timeUs)>;

    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    // Stops and deletes the sink on its own thread when that thread runs an
    // event loop, else here.
    ~AudioPlayer();

    // decodeToPcm's refusals beside -1 (unreadable, no audio stream).
    static constexpr int kTooLong = -2; // longer than maxSeconds; sourceLengthUs says how long
    static constexpr int kNoSound = -3; // nothing to hear
    // The sample rates a source may declare; a file declaring another is
    // refused as unreadable before it costs the resampler anything.
    static constexpr int kMinSourceRate = 2000;
    static constexpr int kMaxSourceRate = 768000;

    // 0 on success, -1 on failure, kTooLong or kNoSound. A source not at
    // 44100 Hz is decoded into intermediatePath first and resampled into
    // outputPath. The output is bounded: a source whose container says it
    // lasts longer than maxSeconds is refused before anything is decoded,
    // one that does not say stops decoding past maxSeconds, and no source
    // is decoded far past the length its container declares.
    int decodeToPcm(const QString& sourcePath, const QString& intermediatePath, const QString& outputPath);
    // 0 on success, -1 when a file cannot be opened.
    static int resamplePcmFile(const QString& inPath, int inRate, AVSampleFormat inFormat,
                               const AVChannelLayout& inLayout, const QString& outPath, int outRate,
                               AVSampleFormat outFormat, const AVChannelLayout& outLayout);

    // Any thread: a number for the sound of a playback about to start, to
    // hand to start on the output's thread and to ask playedUs with.
    quint64 newSession() { return ++lastSession; }
    // Output on the calling thread. A second start keeps the first format.
    void start(int sampleRate, int channelCount, quint64 session = 0);
    void write(const char* data, int length, float volume);
    void stop();
    // Any thread: microseconds of the session's sound that the output has
    // played, or dropped because it had no room; -1 while the output plays
    // no sound of that session (not started yet, stopped, failed).
    qint64 playedUs(quint64 session) const;
    // Bytes the output takes now without dropping any; 0 when not playing.
    // A writer paces itself on it, since a push write takes only what fits.
    qint64 bytesFree() const;
    // The rate the output was made with; 0 before the first start.
    int sinkSampleRate() const;

    BlockHandler onBlock;
    // The longest source decodeToPcm takes, seconds; 0 takes any length.
    double maxSeconds = 0;

    // End of the last block handed to onBlock (its time plus its length) in
    // microseconds, -1 before any; already set while the handler runs.
    qint64 decodedEndUs() const { return lastBlockEndUs; }
    // The source's length in microseconds when decodeToPcm refused it as
    // too long: its container's, or what was decoded before the stop.
    qint64 sourceLengthUs() const { return refusedLengthUs; }
    // The last decode met packets its container says are damaged: the file
    // holds less than its header declares (a WAV cut short, say).
    bool sourceDamaged() const { return damagedPackets; }

private:
    bool playing() const;

    qint64 lastBlockEndUs = -1;
    qint64 refusedLengthUs = -1;
    bool damagedPackets = false;
    std::atomic<quint64> lastSession{0};
    // Guards the output: its thread writes, a playback's pacer asks where it is.
    mutable std::mutex outputMutex;
    QAudioFormat* format = nullptr;
    QAudioSink* sink = nullptr;
    QPointer<QIODevice> device;
    quint64 session = 0;
    qint64 droppedBytes = 0;
};
