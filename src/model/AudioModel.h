#pragma once

#include "model/AudioWaveModel.h"
#include "olm/QOlm.h"

#include <QObject>
#include <QString>

class IOrvAudioTrackSlice;

namespace orv::app {

// One sound slice of the frame animation as a clip on one of the six audio
// rows. The values are copied from the engine's slice once; the manager
// throws the models away and builds new ones after every audio event. Only a
// new frame rate (pixel geometry), the name and the volume flow back.
class AudioModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString frameId READ frameId WRITE setFrameId NOTIFY frameIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int realPosition READ realPosition WRITE setRealPosition NOTIFY realPositionChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool refreshFlag READ refreshFlag WRITE setRefreshFlag NOTIFY refreshFlagChanged)
    Q_PROPERTY(float maxWaveValue READ maxWaveValue WRITE setMaxWaveValue NOTIFY maxWaveValueChanged)
    Q_PROPERTY(double startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double audioStartTime READ audioStartTime WRITE setAudioStartTime NOTIFY audioStartTimeChanged)
    Q_PROPERTY(double audioTotalDuration READ audioTotalDuration WRITE setAudioTotalDuration
                   NOTIFY audioTotalDurationChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool isAdded READ isAdded WRITE setIsAdded NOTIFY isAddedChanged)
    Q_PROPERTY(bool isNew READ isNew WRITE setIsNew NOTIFY isNewChanged)
    // The model owns its segment list for its whole life, so QML only reads it.
    Q_PROPERTY(AudioListWaveModel* waveModel READ waveModel NOTIFY waveModelChanged)

public:
    // The timeline draws this many pixels per frame.
    static constexpr int kPixelsPerFrame = 54;

    // Milliseconds one timeline pixel lasts at frameRate frames per second;
    // 0 when the rate is not positive.
    static double msPerPixel(int frameRate);
    // Seconds to timeline pixels, truncated toward zero (0 without a rate).
    static int secondsToPixels(double seconds, int frameRate);
    // Timeline pixels to seconds; 0 without a rate.
    static double pixelsToSeconds(int pixels, int frameRate);

    explicit AudioModel(IOrvAudioTrackSlice* slice, QObject* parent = nullptr);

    QString frameId() const { return m_frameId; }
    void setFrameId(const QString& value);
    QString name() const { return m_name; }
    void setName(const QString& value);
    int realPosition() const { return m_realPosition; }
    void setRealPosition(int value);
    int width() const { return m_width; }
    void setWidth(int value);
    bool refreshFlag() const { return m_refreshFlag; }
    void setRefreshFlag(bool value);
    float maxWaveValue() const { return m_maxWaveValue; }
    void setMaxWaveValue(float value);
    double startTime() const { return m_startTime; }
    void setStartTime(double value);
    double duration() const { return m_duration; }
    void setDuration(double value);
    double audioStartTime() const { return m_audioStartTime; }
    void setAudioStartTime(double value);
    double audioTotalDuration() const { return m_audioTotalDuration; }
    void setAudioTotalDuration(double value);
    double volume() const { return m_volume; }
    void setVolume(double value);
    bool isAdded() const { return m_isAdded; }
    void setIsAdded(bool value);
    bool isNew() const { return m_isNew; }
    void setIsNew(bool value);
    AudioListWaveModel* waveModel() const { return m_waveModel; }
    IOrvAudioTrackSlice* slice() const { return m_slice; }

    // Takes other's name, place, width and refresh toggle, announcing each
    // even when unchanged, so that a clip drawn from this model shows where
    // the panel last put other.
    void showAs(const AudioModel& other);

signals:
    void frameIdChanged();
    void nameChanged();
    void realPositionChanged();
    void widthChanged();
    void refreshFlagChanged();
    void maxWaveValueChanged();
    void startTimeChanged();
    void durationChanged();
    void audioStartTimeChanged();
    void audioTotalDurationChanged();
    void volumeChanged();
    void isAddedChanged();
    void isNewChanged();
    void waveModelChanged();

private:
    void applyGeometry(int frameRate);

    QString m_frameId;
    QString m_name;
    int m_realPosition = 0;
    int m_width = 0;
    bool m_refreshFlag = true;
    float m_maxWaveValue = 0.0f;
    double m_startTime = 0.0;
    double m_duration = 0.0;
    double m_audioStartTime = 0.0;
    double m_audioTotalDuration = 0.0;
    double m_volume = 0.0;
    bool m_isAdded = false;
    bool m_isNew = false;
    AudioListWaveModel* m_waveModel = nullptr;
    IOrvAudioTrackSlice* m_slice = nullptr; // the engine's; not owned
};

// The clips of one audio row.
class AudioListModel : public qolm::QOlm<AudioModel> {
    Q_OBJECT
public:
    explicit AudioListModel(QObject* parent = nullptr) : QOlm<AudioModel>(parent) {}
};

} // namespace orv::app
