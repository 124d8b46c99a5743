#pragma once

#include "IOrvAudioTrackSlice.h"

#include <QList>
#include <QString>

#include <functional>

class IOrvAudioWave;
class PaintContext;
class SoundFrameContentList;

// One clip of sound on an audio track: which stored audio file it plays,
// from where, where it lies on the timeline and for how long. Every slice
// joins, when it is made, the slice registry of the current view's paint
// context, which owns it: slices are freed together by releaseAudioSlices,
// never one by one while the context lives. Waves are borrowed from the
// registry (see adoptAudioWave), so copies may share them freely.
//
// While bound to a sound frame content list, the start time, audio start
// time and duration read the list's values; setters still write the slice's
// own fields. The fields carry no lock: callers serialise their changes.
class OrvAudioTrackSlice : public IOrvAudioTrackSlice {
public:
    // How a new slice finds the current view's paint context and the waves
    // that view has cached for an audio file. The canvas view installs both;
    // unset, slices join no registry and copies find no cached waves.
    using OwnerSource = PaintContext* (*)();
    using WaveSource = QList<IOrvAudioWave*> (*)(const QString& audioFileName);
    static void setOwnerSource(OwnerSource source);
    static OwnerSource ownerSource();
    static void setWaveSource(WaveSource source);
    static WaveSource waveSource();

    OrvAudioTrackSlice();
    // Not bound; start, audio start and duration are other's effective
    // values. An empty wave list is filled from the view's cache.
    OrvAudioTrackSlice(const OrvAudioTrackSlice& other);
    OrvAudioTrackSlice& operator=(const OrvAudioTrackSlice&) = delete;
    ~OrvAudioTrackSlice() override = default;

    // A slice for newly imported or recorded audio; name empty: "Audio <index>".
    static OrvAudioTrackSlice* create(int index, double startTime, double duration, const QString& audioFileName,
                                      float maxWaveValue, const QString& name);
    // A new slice that plays the same audio at startTime.
    OrvAudioTrackSlice* copyTo(int index, double startTime) const;
    // The part of this slice after time on the timeline, from the stored
    // fields; shortening this slice to the part before is the caller's step.
    OrvAudioTrackSlice* splitAt(int index, double time) const;

    // Installed by the sound frame content list that takes this slice.
    void bindTo(SoundFrameContentList* list, std::function<double()> start, std::function<double()> audioStart,
                std::function<double()> duration);
    // Drops the binding when list is the bound one; pointers are only compared.
    void unbind(SoundFrameContentList* list);
    SoundFrameContentList* boundList() const { return m_boundList; }

    PaintContext* owner() const { return m_owner; }
    QString pcmAudioFilePath() const { return m_pcmAudioFilePath; }
    void setPcmAudioFilePath(const QString& path) { m_pcmAudioFilePath = path; }
    // Rebuilding a slice from its records (undo steps, stored audio data).
    void setUid(const QString& uid) { m_uid = uid; }
    void setAudioFileName(const QString& name) { m_audioFileName = name; }
    void setMaxWaveValue(float value) { m_maxWaveValue = value; }
    // Moves the slice from the registry it joined into context's; null
    // leaves it in none (the caller then owns it).
    void joinRegistryOf(PaintContext* context);

    QString getUid() override { return m_uid; }
    QString getAudioName() override { return m_audioName; }
    void setAudioName(const QString& name) override { m_audioName = name; }
    QString getAudioFileName() override { return m_audioFileName; }
    double getVolume() override { return m_volume; }
    void setVolume(double volume) override { m_volume = volume; }
    double getStartTime() override { return startTime(); }
    void setStartTime(double seconds) override { m_startTime = seconds; }
    double getAudioStartTime() override { return audioStartTime(); }
    void setAudioStartTime(double seconds) override { m_audioStartTime = seconds; }
    double getDuration() override { return duration(); }
    void setDuration(double seconds) override { m_duration = seconds; }
    int getTrackIndex() override { return m_trackIndex; }
    void setTrackIndex(int index) override { m_trackIndex = index; }
    bool isDel() override { return m_del; }
    void setDel(bool deleted) override { m_del = deleted; }
    int getIndex() override { return m_index; }
    void setIndex(int index) override { m_index = index; }
    bool isAdded() override { return m_added; }
    void setAdded(bool added) override { m_added = added; }
    QList<IOrvAudioWave*>& getWaves() override { return m_waves; }
    float getMaxWaveValue() override { return m_maxWaveValue; }
    double getAudioTotalDuration() override { return m_audioTotalDuration; }
    void setAudioTotalDuration(double seconds) override { m_audioTotalDuration = seconds; }

    // The effective values: the bound list's when bound, else the fields.
    // Inline: the action manager reads slices without linking the audio code.
    double startTime() const { return m_startTimeSource ? m_startTimeSource() : m_startTime; }
    double audioStartTime() const { return m_audioStartTimeSource ? m_audioStartTimeSource() : m_audioStartTime; }
    double duration() const { return m_durationSource ? m_durationSource() : m_duration; }

private:
    static QString newUid();
    static QString defaultName(int index);
    // A new registered slice of the same audio file, volume, waves and
    // deleted mark, named and numbered by index; the caller places it.
    OrvAudioTrackSlice* playingSameAudio(int index) const;
    void joinRegistry();

    PaintContext* m_owner = nullptr;
    QString m_uid;
    double m_volume = 1.0;
    QString m_audioName;
    QString m_audioFileName;
    QString m_pcmAudioFilePath;
    double m_startTime = 0;
    double m_audioStartTime = 0;
    double m_duration = 0;
    int m_trackIndex = 0;
    bool m_del = false;
    int m_index = 0;
    bool m_added = false;
    QList<IOrvAudioWave*> m_waves;
    float m_maxWaveValue = 0;
    double m_audioTotalDuration = 0;
    SoundFrameContentList* m_boundList = nullptr;
    std::function<double()> m_startTimeSource;
    std::function<double()> m_audioStartTimeSource;
    std::function<double()> m_durationSource;
};

// Empties context's slice registry under its lock, then frees the slices and
// the adopted waves outside it. The canvas view calls it when it is
// destroyed. A null context is ignored.
void releaseAudioSlices(PaintContext* context);
