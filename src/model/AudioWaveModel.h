#pragma once

#include "olm/QOlm.h"

#include <QObject>

class IOrvAudioWave;

namespace orv::app {

// One waveform segment of a sound clip, copied from the engine once. The
// panel draws one bar per segment, scaled by the clip's loudest value.
class AudioWaveModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(float waveData READ waveData WRITE setWaveData NOTIFY waveDataChanged)
    Q_PROPERTY(double startSec READ startSec WRITE setStartSec NOTIFY startSecChanged)
    Q_PROPERTY(double endSec READ endSec WRITE setEndSec NOTIFY endSecChanged)
    Q_PROPERTY(int dataLen READ dataLen WRITE setDataLen NOTIFY dataLenChanged)

public:
    explicit AudioWaveModel(IOrvAudioWave* wave, QObject* parent = nullptr);

    float waveData() const { return m_waveData; }
    void setWaveData(float value);
    double startSec() const { return m_startSec; }
    void setStartSec(double value);
    double endSec() const { return m_endSec; }
    void setEndSec(double value);
    int dataLen() const { return m_dataLen; }
    void setDataLen(int value);
    IOrvAudioWave* wave() const { return m_wave; }

signals:
    void waveDataChanged();
    void startSecChanged();
    void endSecChanged();
    void dataLenChanged();

private:
    float m_waveData = 0.0f;
    double m_startSec = 0.0;
    double m_endSec = 0.0;
    int m_dataLen = 0;
    IOrvAudioWave* m_wave = nullptr; // the engine's; not owned
};

// The segments of one sound clip.
class AudioListWaveModel : public qolm::QOlm<AudioWaveModel> {
    Q_OBJECT
public:
    explicit AudioListWaveModel(QObject* parent = nullptr) : QOlm<AudioWaveModel>(parent) {}
};

} // namespace orv::app
