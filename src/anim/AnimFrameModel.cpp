#include "anim/AnimFrameModel.h"
#include "model/StoreProperty.h"

#include "IOrvAudioTrackSlice.h"
#include "anim/AnimLog.h"
#include "anim/AnimTrackManager.h"
#include "anim/AnimView.h"

#include <climits>

namespace orv::app {

namespace {

// The clip's thumbnails are small: the strip shows them at this size.
constexpr int kAnimClipThumbSize = 50;

} // namespace

AnimFrameModel::AnimFrameModel(const OrvAnimFrame& frame, QObject* parent)
    : QObject(parent), m_record(frame), m_trackId(frame.trackId), m_startFrame(frame.startFrame),
      m_frameSpan(frame.frameSpan), m_isAudio(frame.isAudio), m_waveModel(new AudioListWaveModel(this))
{
    AnimTrackManager* manager = AnimTrackManager::instance();
    connect(manager, &AnimTrackManager::animUpdateFrame, this, [this](const QString& trackId, int frame) {
        if (trackId != m_trackId || frame != m_startFrame || m_isAudio)
            return;
        if (OrvPaint* view = animView())
            view->animGetFrameThumb(m_trackId, m_startFrame, kAnimClipThumbSize, kAnimClipThumbSize);
    });
    // The whole-track report carries nothing a clip needs.
    connect(manager, &AnimTrackManager::animUpdateFrames, this, [](const QString&) {});
    if (m_isAudio)
        loadSound();
    else
        loadImage();
}

void AnimFrameModel::loadSound()
{
    OrvPaint* view = animView();
    if (IOrvAudioTrackSlice* slice = view ? view->animGetSoundFrameAudioSlice(m_trackId, m_startFrame) : nullptr) {
        m_maxWaveValue = slice->getMaxWaveValue();
        emit maxWaveValueChanged();
        m_audioStartTime = float(slice->getAudioStartTime());
        emit audioStartTimeChanged();
        m_audioTotalDuration = float(slice->getAudioTotalDuration());
        emit audioTotalDurationChanged();
        QList<AudioWaveModel*> waves;
        for (IOrvAudioWave* wave : slice->getWaves())
            waves.append(new AudioWaveModel(wave));
        if (!waves.isEmpty())
            m_waveModel->append(waves);
    }
    m_name = view ? view->animGetSoundFrameName(m_trackId, m_startFrame) : QString();
    emit nameChanged();
    m_volume = view ? view->animGetSoundFrameVolume(m_trackId, m_startFrame) : 0.0f;
    emit volumeChanged();

    // Only a real change goes back: the loads above never echo.
    connect(this, &AnimFrameModel::nameChanged, this, [this] {
        OrvPaint* v = animView();
        if (v && v->animGetSoundFrameName(m_trackId, m_startFrame) != m_name)
            v->animSetSoundFrameName(m_trackId, m_startFrame, m_name);
    });
    connect(this, &AnimFrameModel::volumeChanged, this, [this] {
        OrvPaint* v = animView();
        if (v && v->animGetSoundFrameVolume(m_trackId, m_startFrame) != m_volume)
            v->animSetSoundFrameVolume(m_trackId, m_startFrame, m_volume);
    });
}

void AnimFrameModel::loadImage()
{
    AnimTrackManager* manager = AnimTrackManager::instance();
    connect(manager, &AnimTrackManager::animUpdateFrameThumb, this,
            [this](const QString& trackId, int frame, const QImage& picture) {
                if (trackId != m_trackId || frame != m_startFrame)
                    return;
                m_thumb = picture;
                emit thumbChanged();
                AnimTrackManager::instance()->cacheThumb(frameId(), picture);
            });
    if (manager->hasThumbCache(frameId())) {
        m_thumb = manager->thumbByChace(frameId());
        emit thumbChanged();
    } else if (OrvPaint* view = animView()) {
        view->animGetFrameThumb(m_trackId, m_startFrame, kAnimClipThumbSize, kAnimClipThumbSize);
    }
}

void AnimFrameModel::setTrackId(const QString& value)
{
    storeProperty(this, m_trackId, value, &AnimFrameModel::trackIdChanged);
}
void AnimFrameModel::setStartFrame(int value)
{
    storeProperty(this, m_startFrame, value, &AnimFrameModel::startFrameChanged);
}
void AnimFrameModel::setFrameSpan(int value)
{
    storeProperty(this, m_frameSpan, value, &AnimFrameModel::frameSpanChanged);
}
void AnimFrameModel::setIsAudio(bool value) { storeProperty(this, m_isAudio, value, &AnimFrameModel::isAudioChanged); }
void AnimFrameModel::setThumb(const QImage& value) { storeProperty(this, m_thumb, value, &AnimFrameModel::thumbChanged); }
void AnimFrameModel::setMaxWaveValue(float value)
{
    storeProperty(this, m_maxWaveValue, value, &AnimFrameModel::maxWaveValueChanged);
}
void AnimFrameModel::setAudioStartTime(float value)
{
    storeProperty(this, m_audioStartTime, value, &AnimFrameModel::audioStartTimeChanged);
}
void AnimFrameModel::setAudioTotalDuration(float value)
{
    storeProperty(this, m_audioTotalDuration, value, &AnimFrameModel::audioTotalDurationChanged);
}
void AnimFrameModel::setName(const QString& value) { storeProperty(this, m_name, value, &AnimFrameModel::nameChanged); }
void AnimFrameModel::setVolume(float value) { storeProperty(this, m_volume, value, &AnimFrameModel::volumeChanged); }
void AnimFrameModel::setWaveModel(AudioListWaveModel* value)
{
    storeProperty(this, m_waveModel, value, &AnimFrameModel::waveModelChanged);
}

AnimFrameListModel::AnimFrameListModel(const QString& trackId, QObject* parent)
    : qolm::QOlm<AnimFrameModel>(parent), m_trackId(trackId)
{
}

void AnimFrameListModel::setTrackId(const QString& value)
{
    if (m_trackId == value)
        return;
    m_trackId = value;
    emit trackIdChanged();
}

int AnimFrameListModel::getNearestLeftFrame(int frame) const
{
    int best = -1;
    for (int row = 0; row < count(); ++row) {
        const AnimFrameModel* clip = get(row);
        if (clip->startFrame() < frame)
            best = std::max(best, clip->startFrame() + clip->frameSpan());
    }
    return best;
}

int AnimFrameListModel::getNearestRightFrame(int frame) const
{
    int best = INT_MAX;
    for (int row = 0; row < count(); ++row) {
        const AnimFrameModel* clip = get(row);
        if (clip->startFrame() > frame)
            best = std::min(best, clip->startFrame());
    }
    return best;
}

AnimFrameModel* AnimFrameListModel::clipAt(int frame) const
{
    for (int row = 0; row < count(); ++row) {
        AnimFrameModel* clip = get(row);
        if (clip->holds(frame))
            return clip;
    }
    return nullptr;
}

} // namespace orv::app
