#include "model/AudioModel.h"

#include "manager/AnimationManager.h"

#include "IOrvAudioTrackSlice.h"
#include "IOrvAudioWave.h"

#include <cmath>
#include <limits>

namespace orv::app {

double AudioModel::msPerPixel(int frameRate)
{
    if (frameRate <= 0)
        return 0.0;
    return ((1.0 / frameRate) * 1000) / kPixelsPerFrame;
}

int AudioModel::secondsToPixels(double seconds, int frameRate)
{
    const double perPixel = msPerPixel(frameRate);
    if (perPixel <= 0.0)
        return 0;
    const double pixels = (seconds * 1000) / perPixel;
    if (!std::isfinite(pixels))
        return 0;
    // A slice far beyond any real timeline must not overflow the int.
    if (pixels >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (pixels <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(pixels);
}

double AudioModel::pixelsToSeconds(int pixels, int frameRate)
{
    return (pixels * msPerPixel(frameRate)) / 1000;
}

AudioModel::AudioModel(IOrvAudioTrackSlice* slice, QObject* parent) : QObject(parent), m_slice(slice)
{
    m_waveModel = new AudioListWaveModel(this);
    AnimationManager* manager = AnimationManager::instance();
    if (slice) {
        m_frameId = slice->getUid();
        emit frameIdChanged();
        m_name = slice->getAudioName();
        emit nameChanged();
        applyGeometry(manager->frameRate());
        m_maxWaveValue = slice->getMaxWaveValue();
        emit maxWaveValueChanged();
        m_startTime = slice->getStartTime();
        emit startTimeChanged();
        m_duration = slice->getDuration();
        emit durationChanged();
        m_audioStartTime = slice->getAudioStartTime();
        emit audioStartTimeChanged();
        m_audioTotalDuration = slice->getAudioTotalDuration();
        emit audioTotalDurationChanged();
        m_volume = slice->getVolume();
        emit volumeChanged();
        m_isAdded = slice->isAdded();
        emit isAddedChanged();
        m_isNew = false;
        emit isNewChanged();
        m_refreshFlag = true;
        emit refreshFlagChanged();

        QList<AudioWaveModel*> waves;
        for (IOrvAudioWave* wave : slice->getWaves())
            waves.append(new AudioWaveModel(wave));
        if (!waves.isEmpty())
            m_waveModel->append(waves);
    }

    connect(manager, &AnimationManager::frameRateChanged, this, [this, manager] {
        if (m_slice)
            applyGeometry(manager->frameRate());
    });
    connect(this, &AudioModel::nameChanged, this, [this] {
        if (m_slice && m_name != m_slice->getAudioName())
            AnimationManager::instance()->renameAudioTrackSlice(this, m_name);
    });
    connect(this, &AudioModel::volumeChanged, this, [this] {
        if (m_slice)
            m_slice->setVolume(m_volume);
    });
}

void AudioModel::applyGeometry(int frameRate)
{
    m_realPosition = secondsToPixels(m_slice->getStartTime(), frameRate);
    emit realPositionChanged();
    m_width = secondsToPixels(m_slice->getDuration(), frameRate);
    emit widthChanged();
}

#define ORV_AUDIO_MODEL_SETTER(Setter, member, signal)                                                                 \
    void AudioModel::Setter(decltype(member) value)                                                                    \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal();                                                                                                 \
    }

ORV_AUDIO_MODEL_SETTER(setRealPosition, m_realPosition, realPositionChanged)
ORV_AUDIO_MODEL_SETTER(setWidth, m_width, widthChanged)
ORV_AUDIO_MODEL_SETTER(setRefreshFlag, m_refreshFlag, refreshFlagChanged)
ORV_AUDIO_MODEL_SETTER(setMaxWaveValue, m_maxWaveValue, maxWaveValueChanged)
ORV_AUDIO_MODEL_SETTER(setStartTime, m_startTime, startTimeChanged)
ORV_AUDIO_MODEL_SETTER(setDuration, m_duration, durationChanged)
ORV_AUDIO_MODEL_SETTER(setAudioStartTime, m_audioStartTime, audioStartTimeChanged)
ORV_AUDIO_MODEL_SETTER(setAudioTotalDuration, m_audioTotalDuration, audioTotalDurationChanged)
ORV_AUDIO_MODEL_SETTER(setVolume, m_volume, volumeChanged)
ORV_AUDIO_MODEL_SETTER(setIsAdded, m_isAdded, isAddedChanged)
ORV_AUDIO_MODEL_SETTER(setIsNew, m_isNew, isNewChanged)
#undef ORV_AUDIO_MODEL_SETTER

void AudioModel::showAs(const AudioModel& other)
{
    // The name first: its handler sends a rename only for a name the slice
    // does not have, so a copy of the same slice sends none.
    m_name = other.m_name;
    emit nameChanged();
    m_realPosition = other.m_realPosition;
    emit realPositionChanged();
    m_width = other.m_width;
    emit widthChanged();
    m_refreshFlag = other.m_refreshFlag;
    emit refreshFlagChanged();
}

void AudioModel::setFrameId(const QString& value)
{
    if (value == m_frameId)
        return;
    m_frameId = value;
    emit frameIdChanged();
}

void AudioModel::setName(const QString& value)
{
    if (value == m_name)
        return;
    m_name = value;
    emit nameChanged();
}

} // namespace orv::app
