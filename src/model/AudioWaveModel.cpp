#include "model/AudioWaveModel.h"

#include "IOrvAudioWave.h"

namespace orv::app {

AudioWaveModel::AudioWaveModel(IOrvAudioWave* wave, QObject* parent) : QObject(parent), m_wave(wave)
{
    if (!wave)
        return;
    // A segment without peaks (an empty read) draws as silence.
    const float* samples = wave->getDataLen() > 0 ? wave->getWaveData() : nullptr;
    m_waveData = samples ? samples[0] : 0.0f;
    emit waveDataChanged();
    m_startSec = wave->getStartSec();
    emit startSecChanged();
    m_endSec = wave->getEndSec();
    emit endSecChanged();
    m_dataLen = wave->getDataLen();
    emit dataLenChanged();
}

void AudioWaveModel::setWaveData(float value)
{
    if (value == m_waveData)
        return;
    m_waveData = value;
    emit waveDataChanged();
}

void AudioWaveModel::setStartSec(double value)
{
    if (value == m_startSec)
        return;
    m_startSec = value;
    emit startSecChanged();
}

void AudioWaveModel::setEndSec(double value)
{
    if (value == m_endSec)
        return;
    m_endSec = value;
    emit endSecChanged();
}

void AudioWaveModel::setDataLen(int value)
{
    if (value == m_dataLen)
        return;
    m_dataLen = value;
    emit dataLenChanged();
}

} // namespace orv::app
