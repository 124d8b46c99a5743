#include "anim/AnimSoundRecorder.h"

#include "anim/AnimView.h"

#include "IOrvAudioWave.h"
#include "OrvPaint.h"

#include <QPointer>
#include <QThread>

namespace orv::app {

AnimSoundRecorder::AnimSoundRecorder(QObject* parent)
    : QObject(parent)
{
    m_callback.onFail = [this] { onEngineThread([this] { ended(false); }); };
    m_callback.onFinish = [this](double, QString aacPath) { onEngineThread([this, aacPath] { finished(aacPath); }); };
    // The wave is the engine's and lives on its thread: its peaks are read
    // there and handed over as a copy.
    m_callback.onWave = [this](IOrvAudioWave* wave, float, float seconds) {
        if (!wave)
            return;
        const float* data = wave->getWaveData();
        const int length = wave->getDataLen();
        QList<float> peaks;
        if (data && length > 0)
            peaks = QList<float>(data, data + length);
        onEngineThread([this, peaks, seconds] {
            if (!m_recording)
                return;
            m_peaks += peaks;
            m_waveSeconds = seconds;
            emit waveChanged();
        });
    };
}


void AnimSoundRecorder::onEngineThread(std::function<void()> fn)
{
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool AnimSoundRecorder::start(OrvPaint* view, Placer place)
{
    if (m_recording || !view)
        return false;
    m_view = view;
    m_place = std::move(place);
    m_recording = true;
    m_peaks.clear();
    m_waveSeconds = 0;
    emit waveChanged();
    emit recordingChanged();
    view->setAudioRecordCallback(&m_callback);
    view->startRecordAudio();
    return true;
}

void AnimSoundRecorder::stop()
{
    if (!m_recording)
        return;
    // The engine stops on this thread and calls the record at once; a view
    // that never started (or went with its draft) calls nothing.
    if (m_view && m_view == animView())
        m_view->stopRecordAudio();
    ended(false);
}

void AnimSoundRecorder::finished(const QString& aacPath)
{
    // Only into the draft it was recorded for.
    if (m_view && m_view == animView() && m_place)
        m_place(m_view, aacPath);
    ended(true);
}

void AnimSoundRecorder::ended(bool ok)
{
    if (!m_recording)
        return;
    m_recording = false;
    m_view = nullptr;
    m_place = nullptr;
    m_peaks.clear();
    m_waveSeconds = 0;
    emit waveChanged();
    emit recordingChanged();
    if (!ok)
        emit failed();
}

} // namespace orv::app
