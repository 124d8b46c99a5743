#include "AudioMixer.h"

#include "AudioPlayer.h"
#include "CommonHelpers.h"
#include "EngineLogging.h"
#include "FileHelper.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// 896 frames is 20317.46 µs; mix times align to the whole microseconds.
constexpr qint64 kMixStepUs = 20317;
constexpr qint64 kMixAlignBytes = 3584;
constexpr double kMixBytesPerSecond = AudioMixer::kBytesPerSecond;

qint64 alignToMixStep(quint64 timeUs)
{
    return std::llround(double(timeUs) / double(kMixStepUs)) * kMixStepUs;
}

QString joinedAudioPath(PaintContext* context, const QString& fileName)
{
    if (!context || context->audioDir.isEmpty() || !isPlainAudioFileName(fileName))
        return {};
    FileHelper::ensureFolder(context->audioDir);
    return QDir(context->audioDir).filePath(fileName);
}

} // namespace

bool isPlainAudioFileName(const QString& fileName)
{
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'))
        && !fileName.contains(QLatin1String("..")) && !fileName.contains(QChar(0)) && fileName != QLatin1String(".");
}

void setPaintContextAudioDir(PaintContext* context, const QString& path)
{
    if (context)
        context->audioDir = path;
}

QString storedAudioPath(PaintContext* context, const QString& fileName)
{
    return joinedAudioPath(context, fileName);
}

QString intermediateDecodePath(PaintContext* context, const QString& fileName)
{
    if (!isPlainAudioFileName(fileName))
        return {};
    return joinedAudioPath(context, QLatin1Char('_') + fileName);
}

bool isStoredAudioFile(PaintContext* context, const QString& path)
{
    if (!context || context->audioDir.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo file(path);
    if (!file.isFile() || !isPlainAudioFileName(file.fileName()))
        return false;
    const QString folder = QFileInfo(context->audioDir).canonicalFilePath();
    return !folder.isEmpty() && file.canonicalPath() == folder;
}

AudioMixer::AudioMixer(PaintContext* context, const QString& tmpDir, const QString& pcmDir)
    : context(context)
    , tmpDir(tmpDir)
    , pcmDir(pcmDir)
{
    if (!tmpDir.isEmpty())
        FileHelper::ensureFolder(tmpDir);
    if (!pcmDir.isEmpty())
        FileHelper::ensureFolder(pcmDir);
}

AudioMixer::~AudioMixer()
{
    // A running mix ends first; reset waits for it through the lock.
    stop();
    reset();
    delete[] readBuffer;
    delete[] silence;
    delete[] mixBuffer;
}

void AudioMixer::decodeSlices(QList<OrvAudioTrackSlice*>& slices, DecodeListener* listener, bool force)
{
    FileHelper::ensureFolder(pcmDir);
    for (OrvAudioTrackSlice* slice : slices) {
        if (!slice)
            continue;
        const QString name = slice->getAudioFileName();
        if (name.isEmpty())
            continue;
        if (!isPlainAudioFileName(name)) {
            // A crafted name never reaches a path; the slice plays nothing.
            qCWarning(lcOrvEngine) << "decodeSlices: refusing audio file name" << name;
            slice->setPcmAudioFilePath(QString());
            continue;
        }
        const QString pcmPath = QDir(pcmDir).filePath(name);
        slice->setPcmAudioFilePath(pcmPath);
        if (force || !QFileInfo::exists(pcmPath))
            decodeAudio(slice, storedAudioPath(context, name), pcmPath, listener, true);
    }
}

double AudioMixer::decodeAudio(OrvAudioTrackSlice* slice, QString sourcePath, const QString& outDecodePath,
                               DecodeListener* listener, bool restoreInverted)
{
    qCDebug(lcOrvEngine) << "decodeAudio";
    if (!slice)
        return 0;
    if (sourcePath.isEmpty() || outDecodePath.isEmpty())
        return -1;

    QString restoredCopy;
    if (restoreInverted) {
        FileHelper::ensureFolder(tmpDir);
        restoredCopy = QDir(tmpDir).filePath(randomShortId(22));
        if (!FileHelper::invertFileBytes(sourcePath, restoredCopy)) {
            QFile::remove(restoredCopy);
            return -1;
        }
        sourcePath = restoredCopy;
    }

    decodeSeconds = -1;
    sourceDamaged = false;
    lastBlock = nullptr;
    blockValueCount = 0;
    maxPeak = -1;
    waveStart = 0;
    peaks.clear();
    haveFirstBlock = false;
    firstBlockUs = 0;

    QString intermediate = intermediateDecodePath(context, slice->getAudioFileName());
    if (intermediate.isEmpty()) {
        FileHelper::ensureFolder(tmpDir);
        intermediate = QDir(tmpDir).filePath(QLatin1Char('_') + randomShortId(22));
    }
    // The cache file appears only whole: a decode cut short by a crash or a
    // failure must not pass later for a decoded file.
    const QString partPath = outDecodePath + QLatin1String(".part");
    AudioPlayer player;
    player.maxSeconds = kLongestSoundSeconds + kDecodeSlackSeconds;
    player.onBlock = [&](unsigned char* data, int length, qint64 timeUs) {
        decodedBlock(slice, listener, data, length, timeUs, player.decodedEndUs());
    };
    const int decoded = player.decodeToPcm(sourcePath, intermediate, partPath);
    sourceDamaged = player.sourceDamaged();
    QFile::remove(intermediate);
    if (!restoredCopy.isEmpty())
        QFile::remove(restoredCopy);
    if (decoded == AudioPlayer::kTooLong || decoded == AudioPlayer::kNoSound) {
        QFile::remove(partPath);
        decodeSeconds = decoded == AudioPlayer::kTooLong ? double(player.sourceLengthUs()) / 1000000.0 : kNoSound;
        qCDebug(lcOrvEngine) << "decodeAudio refused" << sourcePath << decodeSeconds;
        return decodeSeconds;
    }

    // A cache file needs no write-through: a plain rename in its folder.
    if (decoded != 0 || decodeSeconds < 0
        || std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(outDecodePath).constData()) != 0) {
        QFile::remove(partPath);
        decodeSeconds = -1;
    }
    qCDebug(lcOrvEngine) << "decodeAudio outDecodePath:" << outDecodePath;
    return decodeSeconds;
}

void AudioMixer::decodedBlock(OrvAudioTrackSlice* slice, DecodeListener* listener, const unsigned char* data,
                              int length, qint64 timeUs, qint64 endUs)
{
    if (!haveFirstBlock) {
        haveFirstBlock = true;
        firstBlockUs = timeUs;
    }
    // The end of the block, so the last one gives the whole length.
    decodeSeconds = double(endUs - firstBlockUs) / 1000000.0;
    if (listener) {
        const int n = length / 2;
        if (!lastBlock || n != blockValueCount) {
            blockValueCount = n;
            peaks.resize(n, 0.0f);
        }
        lastBlock = reinterpret_cast<const char*>(data);
        for (int i = 0; 512 * i < n; ++i) {
            const int end = std::min(512 * i + 512, n);
            int largest = 0;
            for (int j = 512 * i; j < end; ++j) {
                const int value = std::abs(int(qFromLittleEndian<qint16>(data + 2 * j)));
                largest = std::max(largest, value);
            }
            const float peak = float(largest) / 32768.0f;
            peaks[i] = peak;
            maxPeak = std::max(maxPeak, peak);
        }
        // The wave keeps this block's peaks only: the rest of the working
        // list is stale, and a long sound's waves would hold the whole sound.
        const int runs = (n + 511) / 512;
        RecordAudio::Wave* wave
            = RecordAudio::Wave::create(slice->owner(), waveStart, decodeSeconds, peaks.mid(0, runs));
        if (listener->onWave)
            listener->onWave(slice, wave, maxPeak, float(decodeSeconds));
        else if (!slice->owner())
            delete wave;
    }
    waveStart = decodeSeconds;
}

void AudioMixer::prepareMixOfSlices(const QList<OrvAudioTrackSlice*>& slices, double window)
{
    QList<SliceMixRecord> mixable;
    for (OrvAudioTrackSlice* slice : slices) {
        if (!slice || slice->isDel() || !isPlainAudioFileName(slice->getAudioFileName()))
            continue;
        SliceMixRecord r;
        r.start = slice->getStartTime();
        r.duration = slice->getDuration();
        r.totalDuration = slice->getAudioTotalDuration();
        r.audioStart = slice->getAudioStartTime();
        r.volume = slice->getVolume();
        r.pcmPath = pcmDir + QLatin1Char('/') + slice->getAudioFileName();
        mixable.append(r);
    }
    auto* records = new SliceMixRecord[size_t(std::max<qsizetype>(mixable.size(), 1))];
    for (qsizetype i = 0; i < mixable.size(); ++i)
        records[i] = mixable[i];
    prepareMix(records, int(mixable.size()), nullptr, window);
}

void AudioMixer::prepareMix(SliceMixRecord* newRecords, int newCount, QFile* newOutputFile, double newWindow)
{
    QMutexLocker lock(&mutex);
    if (prepared) {
        // The caller resets first; what was handed over is not kept.
        delete[] newRecords;
        delete newOutputFile;
        return;
    }
    prepared = true;

    delete[] records;
    records = newRecords;
    count = newRecords ? std::max(0, newCount) : 0;
    files = new QFile*[count]();
    buffers = new char*[count]();
    finished = new bool[count]();
    volumes = new double[count]();

    blockSize = kBlockSize;
    if (!readBuffer)
        readBuffer = new char[kBlockSize]();
    if (!silence)
        silence = new char[kBlockSize]();
    if (!mixBuffer)
        mixBuffer = new char[kBlockSize]();

    window = newWindow;
    noOutputFile = newOutputFile == nullptr;
    if (newOutputFile)
        outputFile = newOutputFile;
}

const char* AudioMixer::mixBuffers() const
{
    if (!buffers || count <= 0)
        return nullptr;
    if (count == 1 && volumes[0] == 1.0)
        return buffers[0];
    // Slice by slice over the whole block: each value still sums its slices
    // in order, truncating toward zero after every addition.
    const int values = std::min(blockSize, kBlockSize) / 2;
    qint64 acc[kBlockSize / 2];
    std::fill(acc, acc + values, 0);
    for (int k = 0; k < count; ++k) {
        const auto* in = reinterpret_cast<const qint16*>(buffers[k]); // new[] memory: aligned
        const double volume = volumes[k];
        for (int j = 0; j < values; ++j) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            const double sample = in[j];
#else
            const double sample = qFromLittleEndian(in[j]);
#endif
            acc[j] = qint64(sample * volume + double(acc[j]));
        }
    }
    auto* out = reinterpret_cast<qint16*>(mixBuffer);
    for (int j = 0; j < values; ++j) {
        const qint64 v = acc[j];
        out[j] = qToLittleEndian(qint16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)));
    }
    return mixBuffer;
}

bool AudioMixer::mixesSound()
{
    QMutexLocker lock(&mutex);
    return prepared && count > 0;
}

void AudioMixer::mixRange(quint64 startUs, quint64 endUs, AudioMixCallbacks callbacks, bool stopAtEnd)
{
    const quint64 token = nextMixToken.fetch_add(1);
    quint64 idle = 0;
    if (!busyOwner.compare_exchange_strong(idle, token))
        return;
    auto owned = [this, token] { return busyOwner.load() == token; };

    {
        QMutexLocker lock(&mutex);
        // Without prepareMix there is nothing to step through.
        if (prepared && blockSize > 0) {
            const bool forward = !reverse;
            const qint64 step = forward ? kMixStepUs : -kMixStepUs;
            const qint64 s = alignToMixStep(startUs);
            const qint64 e = std::max(alignToMixStep(endUs), s + step);
            const qint64 a = forward ? s : e;
            const qint64 o = forward ? e : s;
            // Whole 896-frame units, rounded down; exact integers (a stays
            // far below the product's overflow at about 600 days).
            const qint64 aBounded = std::clamp<qint64>(a, 0, 50000000000000LL);
            position = aBounded * AudioMixer::kBytesPerSecond / 3584000000LL * kMixAlignBytes;
            for (int i = 0; i < count; ++i)
                finished[i] = false;

            while (owned()) {
                const double g = double(position) / kMixBytesPerSecond;
                const qint64 h = qint64(g * 1000000.0);
                const bool reached = forward ? h >= o : h <= o;
                const bool passed = forward ? h > o : h < o;
                if (stopAtEnd && reached) {
                    if (callbacks.onFinish)
                        callbacks.onFinish();
                    break;
                }

                for (int i = 0; i < count; ++i) {
                    const SliceMixRecord& record = records[i];
                    if (record.start - g < window && record.start + record.duration - g > -window) {
                        if (!files[i] && !record.pcmPath.isEmpty()) {
                            auto* file = new QFile(record.pcmPath);
                            if (file->open(QIODevice::ReadOnly))
                                files[i] = file;
                            else
                                delete file;
                        }
                        volumes[i] = record.volume;
                    } else if (files[i]) {
                        delete files[i];
                        files[i] = nullptr;
                    }
                }

                for (int i = 0; i < count; ++i) {
                    const SliceMixRecord& record = records[i];
                    auto giveSilence = [&] {
                        if (buffers[i] && buffers[i] != silence)
                            delete[] buffers[i];
                        buffers[i] = silence;
                    };
                    if (passed)
                        finished[i] = true;
                    if (finished[i]) {
                        giveSilence();
                        continue;
                    }
                    if (files[i] && record.start <= g && g < record.start + record.duration) {
                        if (record.totalDuration <= 0) {
                            finished[i] = true;
                            giveSilence();
                            continue;
                        }
                        const double into = std::fmod(g - record.start + record.audioStart, record.totalDuration);
                        // The nudge keeps a block boundary that the division
                        // above left a hair short from falling a unit back.
                        const qint64 p = std::max<qint64>(0, qint64(std::floor(into * kMixBytesPerSecond + 1e-6)));
                        QFile* file = files[i];
                        // A whole block off is already the wrong block (a fresh
                        // file at 0 for p = 7168, or a later mix going back).
                        if (std::llabs(file->pos() - p) >= blockSize)
                            file->seek(p / kMixAlignBytes * kMixAlignBytes);
                        const qint64 read = file->read(readBuffer, blockSize);
                        if (read < 0) {
                            giveSilence();
                            continue;
                        }
                        if (read < blockSize)
                            std::memset(readBuffer + read, 0, size_t(blockSize - read));
                        if (!buffers[i] || buffers[i] == silence)
                            buffers[i] = new char[blockSize];
                        std::memcpy(buffers[i], readBuffer, size_t(blockSize));
                    } else if (g > record.start + record.duration) {
                        finished[i] = true;
                        giveSilence();
                    } else {
                        giveSilence();
                    }
                }

                position += forward ? blockSize : -blockSize;
                if (callbacks.onProgress)
                    callbacks.onProgress(float(double(position) / kMixBytesPerSecond));

                const char* mixed = mixBuffers();
                if (!mixed)
                    mixed = silence;
                if (passed) {
                    if (callbacks.onFinish)
                        callbacks.onFinish();
                    break;
                }
                if (outputFile)
                    outputFile->write(mixed, blockSize);
                if (callbacks.onData)
                    callbacks.onData(reinterpret_cast<unsigned char*>(const_cast<char*>(mixed)), blockSize);
            }
        }
    }
    // Only the owner ends the busy state: a newer mix may own it already.
    quint64 mine = token;
    busyOwner.compare_exchange_strong(mine, 0);
}

bool AudioMixer::stop()
{
    return busyOwner.exchange(0) != 0;
}

void AudioMixer::reset()
{
    QMutexLocker lock(&mutex);
    if (files) {
        for (int i = 0; i < count; ++i)
            delete files[i];
    }
    delete[] files;
    files = nullptr;
    if (outputFile) {
        outputFile->flush();
        outputFile->close();
        delete outputFile;
        outputFile = nullptr;
    }
    noOutputFile = true;
    if (buffers) {
        for (int i = 0; i < count; ++i) {
            if (buffers[i] != silence)
                delete[] buffers[i];
        }
    }
    delete[] buffers;
    buffers = nullptr;
    delete[] records;
    records = nullptr;
    delete[] finished;
    finished = nullptr;
    delete[] volumes;
    volumes = nullptr;
    count = 0;
    prepared = false;
}
