#pragma once

#include "OrvPaint.h"
#include "model/AudioWaveModel.h"
#include "olm/QOlm.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace orv::app {

// One clip of a track: its place and length in frames and either a
// thumbnail (image clip) or name, volume and waveform (sound clip). Built
// from the engine's record; rebuilt rather than updated, except its thumb.
class AnimFrameModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)
    Q_PROPERTY(int startFrame READ startFrame WRITE setStartFrame NOTIFY startFrameChanged)
    Q_PROPERTY(int frameSpan READ frameSpan WRITE setFrameSpan NOTIFY frameSpanChanged)
    Q_PROPERTY(bool isAudio READ isAudio WRITE setIsAudio NOTIFY isAudioChanged)
    Q_PROPERTY(QImage thumb READ thumb WRITE setThumb NOTIFY thumbChanged)
    Q_PROPERTY(float maxWaveValue READ maxWaveValue WRITE setMaxWaveValue NOTIFY maxWaveValueChanged)
    Q_PROPERTY(float audioStartTime READ audioStartTime WRITE setAudioStartTime NOTIFY audioStartTimeChanged)
    Q_PROPERTY(float audioTotalDuration READ audioTotalDuration WRITE setAudioTotalDuration NOTIFY
                   audioTotalDurationChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(orv::app::AudioListWaveModel* waveModel READ waveModel WRITE setWaveModel NOTIFY waveModelChanged)

public:
    explicit AnimFrameModel(const OrvAnimFrame& frame, QObject* parent = nullptr);

    const OrvAnimFrame& record() const { return m_record; }
    // The clip's key in the thumbnail cache.
    QString frameId() const { return m_record.frameContentId; }

    QString trackId() const { return m_trackId; }
    void setTrackId(const QString& value);
    int startFrame() const { return m_startFrame; }
    void setStartFrame(int value);
    int frameSpan() const { return m_frameSpan; }
    void setFrameSpan(int value);
    bool isAudio() const { return m_isAudio; }
    void setIsAudio(bool value);
    QImage thumb() const { return m_thumb; }
    void setThumb(const QImage& value);
    float maxWaveValue() const { return m_maxWaveValue; }
    void setMaxWaveValue(float value);
    float audioStartTime() const { return m_audioStartTime; }
    void setAudioStartTime(float value);
    float audioTotalDuration() const { return m_audioTotalDuration; }
    void setAudioTotalDuration(float value);
    QString name() const { return m_name; }
    void setName(const QString& value);
    float volume() const { return m_volume; }
    void setVolume(float value);
    AudioListWaveModel* waveModel() const { return m_waveModel; }
    void setWaveModel(AudioListWaveModel* value);

    // A clip holds frame i when startFrame <= i < startFrame + frameSpan.
    bool holds(int frame) const { return m_startFrame <= frame && frame < m_startFrame + m_frameSpan; }

signals:
    void trackIdChanged();
    void startFrameChanged();
    void frameSpanChanged();
    void isAudioChanged();
    void thumbChanged();
    void maxWaveValueChanged();
    void audioStartTimeChanged();
    void audioTotalDurationChanged();
    void nameChanged();
    void volumeChanged();
    void waveModelChanged();

private:
    void loadSound();
    void loadImage();

    OrvAnimFrame m_record;
    QString m_trackId;
    int m_startFrame = 0;
    int m_frameSpan = 0;
    bool m_isAudio = false;
    QImage m_thumb;
    float m_maxWaveValue = 0.0f;
    float m_audioStartTime = 0.0f;
    float m_audioTotalDuration = 0.0f;
    QString m_name;
    float m_volume = 0.0f;
    AudioListWaveModel* m_waveModel = nullptr;
};

// The clips of one track, in the engine's order.
class AnimFrameListModel : public qolm::QOlm<AnimFrameModel> {
    Q_OBJECT
    Q_PROPERTY(QString trackId READ trackId WRITE setTrackId NOTIFY trackIdChanged)

public:
    explicit AnimFrameListModel(const QString& trackId, QObject* parent = nullptr);

    QString trackId() const { return m_trackId; }
    void setTrackId(const QString& value);

    // The end of the nearest clip starting before frame, or -1.
    Q_INVOKABLE int getNearestLeftFrame(int frame) const;
    // The start of the nearest clip starting after frame, or INT_MAX.
    Q_INVOKABLE int getNearestRightFrame(int frame) const;
    // The first clip holding frame, or null.
    AnimFrameModel* clipAt(int frame) const;

signals:
    void trackIdChanged();

private:
    QString m_trackId;
};

} // namespace orv::app
