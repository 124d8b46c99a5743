#pragma once

#include "OrvPaint.h"
#include "anim/AnimSoundRecorder.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace orv::app {

// The track timeline's controller: the active position, playback, the
// timeline's onion-skin and playback settings (mirrored into the common
// drawing settings and the engine), the clip edits on a selection, and the
// report signals the canvas item re-emits from the engine. It keeps no copy
// of the timeline: the track and clip models do. Every engine call goes to
// the view current at the moment of the call. GUI thread.
class AnimTrackManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(QString activeTrackId READ activeTrackId WRITE setActiveTrackId NOTIFY activeTrackIdChanged)
    Q_PROPERTY(int activeFrameIndex READ activeFrameIndex WRITE setActiveFrameIndex NOTIFY activeFrameIndexChanged)
    Q_PROPERTY(bool unionEnable READ unionEnable WRITE setUnionEnable NOTIFY unionEnableChanged)
    Q_PROPERTY(uint unionFrontFrameColor READ unionFrontFrameColor WRITE setUnionFrontFrameColor NOTIFY
                   unionFrontFrameColorChanged)
    Q_PROPERTY(int unionFrontFrameCount READ unionFrontFrameCount WRITE setUnionFrontFrameCount NOTIFY
                   unionFrontFrameCountChanged)
    Q_PROPERTY(uint unionBackFrameColor READ unionBackFrameColor WRITE setUnionBackFrameColor NOTIFY
                   unionBackFrameColorChanged)
    Q_PROPERTY(uint unionBackFrameCount READ unionBackFrameCount WRITE setUnionBackFrameCount NOTIFY
                   unionBackFrameCountChanged)
    Q_PROPERTY(float unionStartAlpha READ unionStartAlpha WRITE setUnionStartAlpha NOTIFY unionStartAlphaChanged)
    Q_PROPERTY(float unionAlphaDelta READ unionAlphaDelta WRITE setUnionAlphaDelta NOTIFY unionAlphaDeltaChanged)
    Q_PROPERTY(int animFrameRate READ animFrameRate WRITE setAnimFrameRate NOTIFY animFrameRateChanged)
    Q_PROPERTY(float animTotalSec READ animTotalSec WRITE setAnimTotalSec NOTIFY animTotalSecChanged)
    Q_PROPERTY(int playCount READ playCount WRITE setPlayCount NOTIFY playCountChanged)
    Q_PROPERTY(int newFrameSpan READ newFrameSpan WRITE setNewFrameSpan NOTIFY newFrameSpanChanged)
    Q_PROPERTY(bool onionSkinLoop READ onionSkinLoop WRITE setOnionSkinLoop NOTIFY onionSkinLoopChanged)
    Q_PROPERTY(int animAddFramePosCount READ animAddFramePosCount WRITE setAnimAddFramePosCount NOTIFY
                   animAddFramePosCountChanged)
    // A sound is being recorded from the microphone.
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // The running recording's waveform so far: peaks 0..1 over
    // recordingWaveSeconds.
    Q_PROPERTY(QVariantList recordingPeaks READ recordingPeaks NOTIFY recordingWaveChanged)
    Q_PROPERTY(double recordingWaveSeconds READ recordingWaveSeconds NOTIFY recordingWaveChanged)
    // The timeline's clipboard holds clips or a track to paste.
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged)

public:
    // The one instance, made on first use (no parent) and kept for the run.
    static AnimTrackManager* instance();
    // Points the canvas item's timeline reports at the instance.
    static void installCanvasHook();

    // Per-draft set-up: clears the session, loads the settings (each with
    // its signal) and connects the write-backs.
    void initSession();
    // Selection objects from the screen as engine records; a missing
    // "frameSpan" gives 0, not the record's default.
    static QList<OrvAnimFrame> toAnimFrames(const QVariantList& data);

    bool playing() const { return m_playing; }
    void setPlaying(bool value);
    QString activeTrackId() const { return m_activeTrackId; }
    void setActiveTrackId(const QString& value);
    int activeFrameIndex() const { return m_activeFrameIndex; }
    void setActiveFrameIndex(int value);
    bool unionEnable() const { return m_unionEnable; }
    void setUnionEnable(bool value);
    uint unionFrontFrameColor() const { return m_unionFrontFrameColor; }
    void setUnionFrontFrameColor(uint value);
    int unionFrontFrameCount() const { return m_unionFrontFrameCount; }
    void setUnionFrontFrameCount(int value);
    uint unionBackFrameColor() const { return m_unionBackFrameColor; }
    void setUnionBackFrameColor(uint value);
    uint unionBackFrameCount() const { return m_unionBackFrameCount; }
    void setUnionBackFrameCount(uint value);
    float unionStartAlpha() const { return m_unionStartAlpha; }
    void setUnionStartAlpha(float value);
    float unionAlphaDelta() const { return m_unionAlphaDelta; }
    void setUnionAlphaDelta(float value);
    int animFrameRate() const { return m_animFrameRate; }
    void setAnimFrameRate(int value);
    float animTotalSec() const { return m_animTotalSec; }
    void setAnimTotalSec(float value);
    int playCount() const { return m_playCount; }
    void setPlayCount(int value);
    int newFrameSpan() const { return m_newFrameSpan; }
    void setNewFrameSpan(int value);
    bool onionSkinLoop() const { return m_onionSkinLoop; }
    void setOnionSkinLoop(bool value);
    int animAddFramePosCount() const { return m_animAddFramePosCount; }
    void setAnimAddFramePosCount(int value);

    Q_INVOKABLE void clearup();
    Q_INVOKABLE void activeFrame(const QString& trackId, int frame);
    Q_INVOKABLE void animSetActiveFrame(const QString& trackId, int startFrame);
    Q_INVOKABLE void addFrame();
    Q_INVOKABLE void deleteFrame(const QVariantList& data);
    Q_INVOKABLE void animChangeFrame(const QString& trackId, int frame, int sideLeft0Right1, int count, bool submit);
    Q_INVOKABLE void startPlay(int startFrame, int endFrame);
    Q_INVOKABLE void stopPlay();
    Q_INVOKABLE void animMoveFrame(const QString& srcTrackId, int srcFrame, const QString& targetTrackId,
                                   int targetFrame);
    Q_INVOKABLE void animAddSoundFrame(const QString& filePath);
    Q_INVOKABLE void animDeleteTrackPos(const QString& trackId, int frame);
    Q_INVOKABLE void animDeleteFramePos(const QString& trackId, int frame);
    Q_INVOKABLE void animAddFramePos(const QString& trackId, int frame);
    Q_INVOKABLE void animCopyAndPasteFrame(const QVariantList& data);
    Q_INVOKABLE void animCutFrame(const QVariantList& data);
    Q_INVOKABLE void animCopyFrame(const QVariantList& data);
    Q_INVOKABLE void animSeparateSoundFrame(const QString& trackId, int frameStart, int separateFrame);
    Q_INVOKABLE bool hasThumbCache(const QString& frameId) const;
    Q_INVOKABLE QImage thumbByChace(const QString& frameId) const;
    Q_INVOKABLE void cacheThumb(const QString& frameId, const QImage& image);
    Q_INVOKABLE void removeThumbCache(const QString& frameId);
    Q_INVOKABLE void restoreActive();
    Q_INVOKABLE void setAnimActiveTrackId(const QString& trackId);
    Q_INVOKABLE void setAnimActiveFrame(int frame);
    Q_INVOKABLE bool animEnablePlayInterval();
    Q_INVOKABLE void animSetEnablePlayInterval(bool val);
    Q_INVOKABLE int animPlayIntervalStartFrameIndex();
    Q_INVOKABLE void animSetPlayIntervalStartFrameIndex(int val);
    Q_INVOKABLE int animPlayIntervalEndFrameIndex();
    Q_INVOKABLE void animSetPlayIntervalEndFrameIndex(int val);
    // A recording from the microphone that becomes a sound clip starting at
    // the active position it was started at, as one undo step.
    // The engine's frame rate and length, read again after an undo or a
    // redo changed them; nothing is written back.
    Q_INVOKABLE void readTiming();
    Q_INVOKABLE void startRecord();
    Q_INVOKABLE void stopRecord();
    bool recording() const { return m_recorder.recording(); }
    QVariantList recordingPeaks() const;
    double recordingWaveSeconds() const { return m_recorder.waveSeconds(); }
    bool canPaste() const { return m_canPaste; }
    // A copy or cut of clips or of a track was asked for: the clipboard
    // fills once the engine has done it (a copy stays, a cut lasts until
    // it is pasted); the engine's own answer comes with its next report.
    void clipboardFilled(bool copied);
    // What the engine's clipboard holds, asked again.
    void readCanPaste();
    AnimSoundRecorder* recorder() { return &m_recorder; }

    // The cache's entry count; 0 while it is absent.
    int thumbCacheSize() const { return m_thumbCache ? int(m_thumbCache->size()) : 0; }

signals:
    void playingChanged();
    void activeTrackIdChanged();
    void activeFrameIndexChanged();
    void unionEnableChanged();
    void unionFrontFrameColorChanged();
    void unionFrontFrameCountChanged();
    void unionBackFrameColorChanged();
    void unionBackFrameCountChanged();
    void unionStartAlphaChanged();
    void unionAlphaDeltaChanged();
    void animFrameRateChanged();
    void animTotalSecChanged();
    void playCountChanged();
    void newFrameSpanChanged();
    void onionSkinLoopChanged();
    void animAddFramePosCountChanged();

    void animUpdateTrack(const QString& trackId, bool onlyAttr);
    void animUpdateTracks(bool onlyAttr);
    void animUpdateFrame(const QString& trackId, int frame);
    void animUpdateFrames(const QString& trackId);
    void animUpdateFrameThumb(const QString& trackId, int frame, const QImage& thumb);
    void animActiveFrameChanged(const QString& trackId, int frame);
    void animStartPlay();
    void animStopPlay();
    void animPlay(float timeSec, int frame);
    void updateContentWidthChanged();
    void activeFrameChanged();
    void recordingChanged();
    void recordingWaveChanged();
    void canPasteChanged();
    // A recording ended without a sound: too short, or no microphone.
    void recordFailed();

private:
    AnimTrackManager();
    void connectWriteBacks();
    void dropWriteBacks();
    // Passes one setting to the engine's copy, on the view current now.
    static void updateEngineSetting();
    void sendAnimLength();

    bool m_playing = false;
    QString m_activeTrackId;
    int m_activeFrameIndex = 0;
    bool m_unionEnable = false;
    uint m_unionFrontFrameColor = 0;
    int m_unionFrontFrameCount = 0;
    uint m_unionBackFrameColor = 0;
    uint m_unionBackFrameCount = 0;
    float m_unionStartAlpha = 0.0f;
    float m_unionAlphaDelta = 0.0f;
    int m_animFrameRate = 0;
    float m_animTotalSec = 0.0f;
    int m_playCount = 0;
    int m_newFrameSpan = 0;
    bool m_onionSkinLoop = false;
    int m_animAddFramePosCount = 0;

    std::unique_ptr<QHash<QString, QImage>> m_thumbCache; // absent until the first entry
    QList<QMetaObject::Connection> m_writeBacks;
    bool m_readingTiming = false; // the engine's values come in: no write-back
    bool m_canPaste = false;
    bool m_copied = false; // copied content stays in the engine's clipboard
    AnimSoundRecorder m_recorder{this}; // a child: it moves to the GUI thread with the manager
};

} // namespace orv::app
