#pragma once

#include "model/AudioModel.h"
#include "model/FrameListModel.h"

#include "OrvAudioCallbacks.h"
#include "anim/AnimSoundRecorder.h"
#include "paint/view/OrvPaintCallback.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class OrvPaint;
class QLibrary;

namespace orv::app {

// The frame-animation panel's singleton: keeps the frame strip's model in
// step with the engine's frame list (revisioned change sets when the engine
// offers them, whole-list snapshots otherwise), rebuilds the six audio rows
// from the engine's slices and turns the panel's commands into calls on the
// current engine view. GUI thread only; engine events are brought over to it.
class AnimationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE writeCount NOTIFY countChanged)
    Q_PROPERTY(int coverFrameIndex READ coverFrameIndex WRITE writeCoverFrameIndex NOTIFY coverFrameIndexChanged)
    // The models are the manager's own children for the whole process; the
    // native side uses them without checks, so QML only reads them.
    Q_PROPERTY(orv::app::FrameListModel* model READ model NOTIFY modelChanged)
    Q_PROPERTY(orv::app::AudioListModel* audioModel1 READ audioModel1 NOTIFY audioModel1Changed)
    Q_PROPERTY(orv::app::AudioListModel* audioModel2 READ audioModel2 NOTIFY audioModel2Changed)
    Q_PROPERTY(orv::app::AudioListModel* audioModel3 READ audioModel3 NOTIFY audioModel3Changed)
    Q_PROPERTY(orv::app::AudioListModel* audioModel4 READ audioModel4 NOTIFY audioModel4Changed)
    Q_PROPERTY(orv::app::AudioListModel* audioModel5 READ audioModel5 NOTIFY audioModel5Changed)
    Q_PROPERTY(orv::app::AudioListModel* audioModel6 READ audioModel6 NOTIFY audioModel6Changed)
    Q_PROPERTY(float touguangtaiOpacity READ touguangtaiOpacity WRITE writeTouguangtaiOpacity
                   NOTIFY touguangtaiOpacityChanged)
    Q_PROPERTY(int gifPreviewCount READ gifPreviewCount WRITE writeGifPreviewCount NOTIFY gifPreviewCountChanged)
    Q_PROPERTY(int frameRate READ frameRate WRITE writeFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(bool running READ running WRITE writeRunning NOTIFY runningChanged)
    Q_PROPERTY(bool working READ working WRITE writeWorking NOTIFY workingChanged)
    Q_PROPERTY(bool hasAudio READ hasAudio WRITE writeHasAudio NOTIFY hasAudioChanged)
    // A sound is being recorded from the microphone.
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

public:
    static constexpr int kAudioTracks = 6;

    // The one process-wide object, made on first use with no parent.
    static AnimationManager* instance();

    // The export bound at run time; tests name a missing one to see the
    // snapshot fallback.
    static QByteArray v2ExportName();
    static void setV2ExportName(const QByteArray& name);

    int count() const { return m_count; }
    int coverFrameIndex() const { return m_coverFrameIndex; }
    FrameListModel* model() const { return m_model; }
    AudioListModel* audioModel1() const { return m_audioModels.at(0); }
    AudioListModel* audioModel2() const { return m_audioModels.at(1); }
    AudioListModel* audioModel3() const { return m_audioModels.at(2); }
    AudioListModel* audioModel4() const { return m_audioModels.at(3); }
    AudioListModel* audioModel5() const { return m_audioModels.at(4); }
    AudioListModel* audioModel6() const { return m_audioModels.at(5); }
    const QList<AudioListModel*>& audioModels() const { return m_audioModels; }
    float touguangtaiOpacity() const { return m_touguangtaiOpacity; }
    int gifPreviewCount() const { return m_gifPreviewCount; }
    int frameRate() const { return m_frameRate; }
    bool running() const { return m_running; }
    bool working() const { return m_working; }
    bool hasAudio() const { return m_hasAudio; }
    bool recording() const { return m_recorder.recording(); }
    AnimSoundRecorder* recorder() { return &m_recorder; }

    // QML writes: a different value is stored and announced.
    void writeCount(int value);
    void writeCoverFrameIndex(int value);
    void writeTouguangtaiOpacity(float value);
    void writeGifPreviewCount(int value);
    void writeFrameRate(int value);
    void writeRunning(bool value);
    void writeWorking(bool value);
    void writeHasAudio(bool value);

    // State the tests read.
    bool refreshInFlight() const { return m_refreshInFlight; }
    bool refreshPending() const { return m_refreshPending; }
    bool v2Installed() const { return m_boundInstallFunction != nullptr; }
    bool hasAppliedRevision() const { return m_hasAppliedRevision; }
    quint64 appliedRevision() const { return m_appliedRevision; }
    quint64 refreshGeneration() const { return m_refreshGeneration; }

    // The records the engine keeps pointers to.
    OrvLegacyFrameEventCallback* frameEventCallback() { return &m_frameEventCallback; }
    OrvLegacyFrameEventCallbackV2* frameEventCallbackV2() { return &m_frameEventCallbackV2; }
    OrvAudioImportCallback* audioEventCallback() { return &m_audioEventCallback; }

    Q_INVOKABLE void init();
    Q_INVOKABLE void updateFrame();
    Q_INVOKABLE void updateAudioFrame();
    Q_INVOKABLE void addFrame();
    Q_INVOKABLE int getFrameRate();
    Q_INVOKABLE void setFrameRate(int rate);
    Q_INVOKABLE void changeActiveFrame(int index);
    Q_INVOKABLE void deleteFrame(int index);
    Q_INVOKABLE void setCoverFrameIndex(int index);
    Q_INVOKABLE void release();
    Q_INVOKABLE void startPlay(double startTimeSec, double endTimeSec, double intervalTime, bool isDragPlay);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void addAudioSlice(double startSec, QString audioOriPath);
    // A recording from the microphone that becomes a new sound at startSec,
    // as one undo step.
    Q_INVOKABLE void startRecord(double startSec);
    Q_INVOKABLE void stopRecord();
    Q_INVOKABLE void copyAudioModel(int column, orv::app::AudioModel* model);
    Q_INVOKABLE void moveAudioTrackSlice(orv::app::AudioModel* model, int newTrackIndex);
    Q_INVOKABLE void refreshLayer();
    Q_INVOKABLE void moveFrame(int from, int to);
    Q_INVOKABLE void addNewFrameFromCurrentLayers();
    Q_INVOKABLE void changeAudioSize(orv::app::AudioModel* model, bool begin, bool end);
    Q_INVOKABLE void deleteAudioSlice(orv::app::AudioModel* model);
    Q_INVOKABLE void renameAudioTrackSlice(orv::app::AudioModel* model, QString name);
    Q_INVOKABLE void separateAudioTrackSlice(orv::app::AudioModel* model, double clipTime);
    Q_INVOKABLE void copyAudioTrackSlice(orv::app::AudioModel* model, double startTime);
    Q_INVOKABLE bool getTouguangtaiState();
    Q_INVOKABLE void setTouguangtaiState(bool on);
    Q_INVOKABLE void setTouguangtaiOpacity(float opacity);

    // A change set as the V2 record delivers it (GUI thread); public so a
    // test can hand over sets the engine never makes.
    void applyFrameChangeSet(const OrvLegacyFrameChangeSet& set);

signals:
    void countChanged();
    void coverFrameIndexChanged();
    void modelChanged();
    void audioModel1Changed();
    void audioModel2Changed();
    void audioModel3Changed();
    void audioModel4Changed();
    void audioModel5Changed();
    void audioModel6Changed();
    void touguangtaiOpacityChanged();
    void gifPreviewCountChanged();
    void frameRateChanged();
    void runningChanged();
    void workingChanged();
    void hasAudioChanged();
    void updateFrameStartChanged();
    void updateFrameEndChanged();
    void playChanged(float timeSec);
    void frameDataChanged();
    void oneFrameDataChanged(int frame);
    void audioFrameDataChanged();
    void refreshLayerChanged();
    void activeIndexChanged(int index);
    void recordingChanged();
    // A recording ended without a sound: too short, or no microphone.
    void recordFailed();

private:
    AnimationManager();

    using InstallV2 = OrvSetLegacyFrameEventCallbackV2Fn*;

    bool installLegacyFrameEventCallbackV2(OrvPaint* view);
    void uninstallLegacyFrameEventCallbackV2();
    void requestFrameRefresh();
    void setWorking(bool value);
    // Runs fn on this object's thread: at once when already there, else
    // queued. The engine calls the records from its own threads.
    void onGuiThread(std::function<void()> fn);
    void fillFrameEventCallback();
    void fillAudioEventCallback();
    AudioListModel* trackModel(int index, const char* what) const;

    int m_count = 0;
    int m_coverFrameIndex = -1;
    FrameListModel* m_model = nullptr;
    float m_touguangtaiOpacity = 0.0f;
    int m_gifPreviewCount = 0;
    int m_frameRate = 0;
    bool m_running = false;
    bool m_working = false;
    bool m_hasAudio = false;
    QList<AudioListModel*> m_audioModels;
    OrvLegacyFrameEventCallback m_frameEventCallback;
    OrvLegacyFrameEventCallbackV2 m_frameEventCallbackV2;
    InstallV2 m_boundInstallFunction = nullptr;
    QLibrary* m_engineLibrary = nullptr;
    OrvPaint* m_v2View = nullptr;
    OrvAudioImportCallback m_audioEventCallback;
    AnimSoundRecorder m_recorder{this};
    bool m_refreshInFlight = false;
    bool m_refreshPending = false;
    bool m_thumbnailsDirty = false;
    quint64 m_refreshGeneration = 0;
    bool m_hasAppliedRevision = false;
    quint64 m_appliedRevision = 0;
};

} // namespace orv::app
