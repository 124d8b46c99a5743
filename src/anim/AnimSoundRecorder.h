#pragma once

#include "OrvAudioCallbacks.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class OrvPaint;

namespace orv::app {

// One recording from the microphone into the open draft at a time: the
// engine view gets the callback record it reports through, and the file it
// finishes goes to the place the recording was started for. The engine
// calls the record on the thread that stops the recording; the object acts
// on its own thread (the GUI thread) only.
class AnimSoundRecorder : public QObject {
    Q_OBJECT

public:
    // Puts a finished recording (the engine's stored file) into the draft
    // of view.
    using Placer = std::function<void(OrvPaint* view, const QString& aacPath)>;

    explicit AnimSoundRecorder(QObject* parent = nullptr);

    bool recording() const { return m_recording; }
    // The running recording's peaks so far (0..1, one for each run of
    // samples the engine measures), and the seconds they cover.
    const QList<float>& peaks() const { return m_peaks; }
    double waveSeconds() const { return m_waveSeconds; }
    // Starts on view; false when a recording runs already or there is no view.
    bool start(OrvPaint* view, Placer place);
    // Stops the running recording: the engine finishes it or it fails.
    void stop();
    // The record the engine holds; for tests that play the engine's part.
    OrvAudioRecordCallback* callbackRecord() { return &m_callback; }

signals:
    void recordingChanged();
    void waveChanged();
    // The recording ended without a file: too short, or no microphone.
    void failed();

private:
    void onEngineThread(std::function<void()> fn);
    void finished(const QString& aacPath);
    void ended(bool ok);

    OrvAudioRecordCallback m_callback;
    QList<float> m_peaks;
    double m_waveSeconds = 0;
    OrvPaint* m_view = nullptr;
    Placer m_place;
    bool m_recording = false;
};

} // namespace orv::app
