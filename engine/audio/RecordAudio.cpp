#include "RecordAudio.h"

#include "PaintContext.h"

#include "OrvAudioCallbacks.h"

#include "AACAudioEncoder.h"
#include "common/CommonHelpers.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDateTime>
#include <QDir>
#include <QMediaDevices>
#include <QMessageLogger>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

RecordAudio::Wave::Wave(double start, double end, QList<float> peaks)
    : startSec(start)
    , endSec(end)
    , data(std::move(peaks))
{
}

RecordAudio::Wave* RecordAudio::Wave::create(PaintContext* owner, double start, double end, QList<float> peaks)
{
    auto* wave = new Wave(start, end, std::move(peaks));
    adoptAudioWave(owner, wave);
    return wave;
}

void adoptAudioWave(PaintContext* owner, IOrvAudioWave* wave)
{
    if (!owner || !wave)
        return;
    std::lock_guard<std::recursive_mutex> lock(owner->audioMutex);
    owner->audioWaves.insert(wave);
}

RecordAudio::RecordAudio(PaintContext* context)
    : context(context)
{
}

RecordAudio::~RecordAudio()
{
    // A recording cut short by the owner going away reaches no host and is
    // never encoded: its cache file is dropped.
    if (source) {
        if (input)
            QObject::disconnect(input, nullptr, this, nullptr);
        source->stop();
        delete source;
        source = nullptr;
        input = nullptr;
    }
    if (recording) {
        recording = false;
        pcmFile.close();
        if (!pcmPath.isEmpty())
            QFile::remove(pcmPath);
    }
}

namespace {
constexpr double kRecordBytesPerSecond = 176400.0; // 44100 Hz, 2 channels, 16 bit
constexpr double kRecordMinSeconds = 0.52;
constexpr int kRecordPeakRun = 512;
// The longest a device may take to deliver its first samples.
constexpr qint64 kRecordLateLimitMs = 5000;
// How long after its first samples the device's start-up gap is judged.
constexpr qint64 kRecordStartSettleMs = 400;

QMessageLogger recordLog(int line, const char* function)
{
    return QMessageLogger("engine/audio/RecordAudio", line, function);
}
} // namespace

void RecordAudio::startRecord(const QString& aacFolder, QString pcmFolder, OrvAudioRecordCallback* cb)
{
    if (recording)
        return;
    callback = cb;
    recording = true;

    const QString id = randomShortId(22);
    aacPath = QDir(aacFolder).filePath(id + QStringLiteral(".aac"));
    pcmPath = QDir(pcmFolder).filePath(id);
    startMs = QDateTime::currentMSecsSinceEpoch();

    pcmFile.setFileName(pcmPath);
    if (!pcmFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        recordLog(__LINE__, "RecordAudio::startRecord").warning().noquote() << "无法打开文件";
        stopRecord();
        return;
    }
    setupAudio();
    if (!source) {
        recordLog(__LINE__, "RecordAudio::startRecord").warning().noquote() << "audioInput is null";
        stopRecord();
    }
}

void RecordAudio::setupAudio()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(format)) {
        recordLog(__LINE__, "RecordAudio::setupAudio").warning().noquote() << "音频格式不支持";
        return;
    }
    source = new QAudioSource(device, format);
    bytesRead = 0;
    startKept = false;
    startChunks.clear();
    firstSeconds = -1;
    maxPeak = -1;
    const int n = std::max<int>(int(source->bufferSize()), 4096);
    peaks.fill(0.0f, n);
    source->setBufferSize(n);
    input = source->start();
    if (input)
        QObject::connect(input, &QIODevice::readyRead, this, &RecordAudio::onChunk);
    recordLog(__LINE__, "RecordAudio::setupAudio").debug().noquote() << "录音开始" << n;
}

void RecordAudio::onChunk()
{
    if (!recording || !input)
        return;
    const QByteArray chunk = input->readAll();
    if (chunk.isEmpty() && source && source->error() != QAudio::NoError) {
        stopRecord();
        return;
    }
    // The device delivers nothing until its stream runs, which can take a
    // second after the press. The clip starts at the press all the same: the
    // time the device gave nothing for is silence, so what was heard after
    // the press lands where it was heard. A program that was busy reads late
    // what the device kept for it, in bursts: the device's own gap is the
    // least it stays behind the wall clock over the first reads, not how
    // late the first read came.
    if (!startKept) {
        if (noteStartChunk(chunk) && QDateTime::currentMSecsSinceEpoch() - firstChunkMs >= kRecordStartSettleMs)
            keepStart();
        return;
    }
    keepChunk(chunk);
}

bool RecordAudio::noteStartChunk(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return !startChunks.isEmpty();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (startChunks.isEmpty()) {
        firstChunkMs = now;
        leastLateMs = kRecordLateLimitMs;
    }
    startChunks += chunk;
    const qint64 heardMs = qint64(double(startChunks.size()) * 1000.0 / kRecordBytesPerSecond);
    leastLateMs = std::min(leastLateMs, now - startMs - heardMs);
    return true;
}

void RecordAudio::keepStart()
{
    startKept = true;
    // A wall clock that jumped gives no hours of silence.
    const qint64 lateMs = std::clamp<qint64>(leastLateMs, 0, kRecordLateLimitMs);
    if (lateMs > 0)
        keepChunk(QByteArray(qsizetype(double(lateMs) / 1000.0 * kRecordBytesPerSecond) / 4 * 4, '\0'));
    const QByteArray heard = std::exchange(startChunks, QByteArray());
    if (!heard.isEmpty())
        keepChunk(heard);
}

void RecordAudio::keepChunk(const QByteArray& chunk)
{
    const double t0 = double(bytesRead) / kRecordBytesPerSecond;
    bytesRead += chunk.size();
    if (firstSeconds < 0)
        firstSeconds = t0;

    const qsizetype runs = fillChunkPeaks(chunk.constData(), chunk.size(), peaks, maxPeak);
    const double startSec = t0 - firstSeconds;
    const double endSec = double(bytesRead) / kRecordBytesPerSecond - firstSeconds;
    // Only this chunk's peaks: the working list's other entries are stale.
    Wave* wave = Wave::create(context, startSec, endSec, peaks.mid(0, runs));
    if (callback && callback->onWave)
        callback->onWave(wave, maxPeak, float(endSec));
    else if (!context)
        delete wave; // nobody owns it
    pcmFile.write(chunk);
}

qsizetype RecordAudio::fillChunkPeaks(const char* data, qsizetype bytes, QList<float>& peaks, float& maxPeak)
{
    const auto* values = reinterpret_cast<const qint16*>(data);
    const qsizetype valueCount = data ? bytes / 2 : 0;
    const qsizetype runs = (valueCount + kRecordPeakRun - 1) / kRecordPeakRun;
    // A chunk larger than the list holds grows it rather than overrun it.
    if (runs > peaks.size())
        peaks.resize(runs, 0.0f);
    for (qsizetype run = 0; run < runs; ++run) {
        const qsizetype begin = run * kRecordPeakRun;
        const qsizetype end = std::min(valueCount, begin + kRecordPeakRun);
        int largest = 0;
        for (qsizetype i = begin; i < end; ++i) {
            qint16 value;
            std::memcpy(&value, values + i, sizeof value); // chunks need not be aligned
            largest = std::max(largest, std::abs(int(value)));
        }
        const float peak = float(largest) / 32768.0f;
        maxPeak = std::max(maxPeak, peak);
        peaks[run] = peak;
    }
    return runs;
}

void RecordAudio::stopRecord()
{
    if (!recording)
        return;
    // What the device holds up to the stop belongs to the clip, also when
    // it is the first the device gave.
    if (input && pcmFile.isOpen()) {
        const QByteArray last = input->readAll();
        if (!startKept) {
            if (noteStartChunk(last))
                keepStart();
        } else if (!last.isEmpty()) {
            keepChunk(last);
        }
    }
    recording = false;
    if (pcmFile.isOpen())
        pcmFile.close();

    if (!source) {
        QFile::remove(pcmPath);
        if (callback && callback->onFail)
            callback->onFail();
        return;
    }
    if (input)
        QObject::disconnect(input, nullptr, this, nullptr);
    input = nullptr;
    source->stop();
    // The stop may come from the input's own signal: the source goes later.
    source->deleteLater();
    source = nullptr;
    stopMs = QDateTime::currentMSecsSinceEpoch();

    if (double(stopMs - startMs) / 1000.0 > kRecordMinSeconds) {
        if (callback && callback->onEncoding)
            callback->onEncoding();
        AACAudioEncoder encoder;
        if (encoder.encodeToFile(QFile::encodeName(pcmPath).constData(), QFile::encodeName(aacPath).constData(),
                                 true)) {
            const double seconds = encoder.encodedSeconds();
            if (seconds > kRecordMinSeconds) {
                if (callback && callback->onFinish)
                    callback->onFinish(seconds, aacPath);
                recordLog(__LINE__, "RecordAudio::stopRecord").debug().noquote()
                    << "录音时长：" << seconds << "秒";
                return;
            }
        }
    }
    QFile::remove(pcmPath);
    QFile::remove(aacPath);
    if (callback && callback->onFail)
        callback->onFail();
}
