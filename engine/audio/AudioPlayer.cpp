#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

AudioPlayer::~AudioPlayer()
{
    std::unique_lock<std::mutex> lock(outputMutex);
    QAudioSink* owned = sink;
    sink = nullptr;
    device.clear();
    lock.unlock();
    if (owned) {
        QThread* home = owned->thread();
        // A thread without an event loop (the engine's task threads) would
        // never run a queued call: its sink goes here.
        if (home == QThread::currentThread() || !home || home->isFinished() || !home->eventDispatcher()) {
            owned->stop();
            delete owned;
        } else {
            // The sink's timers and stream live on its own thread.
            QMetaObject::invokeMethod(
                owned,
                [owned] {
                    owned->stop();
                    owned->deleteLater();
                },
                Qt::QueuedConnection);
        }
    }
    delete format;
}

void AudioPlayer::start(int sampleRate, int channelCount, quint64 newSessionNumber)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    session = newSessionNumber;
    droppedBytes = 0;
    if (sink) {
        // A restart keeps the first format.
        sink->reset();
        device = sink->start();
        return;
    }
    format = new QAudioFormat;
    format->setSampleFormat(QAudioFormat::Int16);
    format->setChannelCount(channelCount);
    format->setSampleRate(sampleRate);
    sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), *format);
    device = sink->start();
}

bool AudioPlayer::playing() const
{
    return sink && device && !(sink->state() == QAudio::StoppedState && sink->error() != QAudio::NoError);
}

void AudioPlayer::write(const char* data, int length, float volume)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    if (!sink || !device || !data || length <= 0)
        return;
    if (!playing()) {
        device.clear();
        return;
    }
    sink->setVolume(volume);
    const qint64 taken = device->write(data, length);
    droppedBytes += length - std::max<qint64>(taken, 0);
}

void AudioPlayer::stop()
{
    std::lock_guard<std::mutex> lock(outputMutex);
    session = 0;
    if (!sink)
        return;
    sink->stop();
    device.clear();
}

qint64 AudioPlayer::playedUs(quint64 asked) const
{
    std::lock_guard<std::mutex> lock(outputMutex);
    if (asked == 0 || asked != session || !format || !playing())
        return -1;
    const qint64 bytesPerSecond = qint64(format->sampleRate()) * format->bytesPerFrame();
    const qint64 dropped = bytesPerSecond > 0 ? droppedBytes * 1000000 / bytesPerSecond : 0;
    return sink->processedUSecs() + dropped;
}

qint64 AudioPlayer::bytesFree() const
{
    std::lock_guard<std::mutex> lock(outputMutex);
    return sink && device ? sink->bytesFree() : 0;
}

int AudioPlayer::sinkSampleRate() const
{
    std::lock_guard<std::mutex> lock(outputMutex);
    return format ? format->sampleRate() : 0;
}
