#include "RecordAudio.h"

#include "PaintContext.h"

#include "OrvAudioCallbacks.h"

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

RecordAudio::~RecordAudio() = default;

void RecordAudio::startRecord(const QString&, QString, OrvAudioRecordCallback* cb)
{
    if (cb && cb->onFail)
        cb->onFail();
}

void RecordAudio::stopRecord() {}

void RecordAudio::setupAudio() {}

void RecordAudio::onChunk() {}
