#pragma once

// An engine view that writes down the track timeline calls it gets, for the
// cases the real engine cannot show: which calls were made (or not), and
// answers that arrive after their asker is gone.
#include "OrvAudioCallbacks.h"
#include "OrvPaint.h"
#include "anim/AnimView.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable strings in the tests' failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace anim_test {

inline QString framesText(const QList<OrvAnimFrame>& frames)
{
    QStringList parts;
    for (const OrvAnimFrame& f : frames)
        parts << QStringLiteral("%1@%2+%3%4%5")
                     .arg(f.trackId)
                     .arg(f.startFrame)
                     .arg(f.frameSpan)
                     .arg(f.isAudio ? QStringLiteral("a") : QString())
                     .arg(f.frameContentId.isEmpty() ? QString() : QStringLiteral("#") + f.frameContentId);
    return parts.join(QLatin1Char(','));
}

class RecordingTimelineView : public OrvPaint {
public:
    void render(const RenderState*) override {}

    QStringList calls;
    int frameRate = 12;
    float totalSec = 10.0f;
    QHash<QString, QList<OrvAnimFrame>> trackFrames;
    QString soundName = QStringLiteral("tone");
    float soundVolume = 0.5f;
    std::function<void(const QList<QString>&, bool)> pendingTrackList;
    std::function<void(const OrvAnimFrame&)> pendingActiveFrame;

    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

    int animGetFrameRate() override { return frameRate; }
    float animGetTotalSec() override { return totalSec; }
    void animSetAnim(int rate, float sec) override { calls << QStringLiteral("setAnim:%1:%2").arg(rate).arg(sec); }
    void animUpdateSetting() override { calls << QStringLiteral("updateSetting"); }
    void animGetTrackList(std::function<void(const QList<QString>&, bool)> callback) override
    {
        calls << QStringLiteral("getTrackList");
        pendingTrackList = std::move(callback);
    }
    void animGetActiveFrame(std::function<void(const OrvAnimFrame&)> callback) override
    {
        calls << QStringLiteral("getActiveFrame");
        pendingActiveFrame = std::move(callback);
    }
    QString animGetTrackName(QString id) override { return QStringLiteral("name-") + id; }
    bool animGetTrackEnable(QString) override { return true; }
    int animGetTrackTagColor(QString) override { return 3; }
    float animGetTrackCAlpha(QString) override { return trackAlpha; }
    void animSetTrackCAlpha(QString id, float alpha, bool submit) override
    {
        calls << QStringLiteral("alpha:%1:%2:%3").arg(id).arg(alpha).arg(int(submit));
    }
    float trackAlpha = 1.0f;
    QList<OrvAnimFrame> animGetTrackFrames(QString id) override { return trackFrames.value(id); }
    void animSetActiveFrame(QString id, int i) override { calls << QStringLiteral("setActive:%1:%2").arg(id).arg(i); }
    void animAddFrame() override { calls << QStringLiteral("addFrame"); }
    void animDeleteFrame(QList<OrvAnimFrame>& f) override { calls << QStringLiteral("delete:") + framesText(f); }
    void animCutFrame(QList<OrvAnimFrame>& f) override { calls << QStringLiteral("cut:") + framesText(f); }
    void animCopyFrame(QList<OrvAnimFrame>& f) override { calls << QStringLiteral("copy:") + framesText(f); }
    void animCopyAndPasteFrame(QList<OrvAnimFrame>& f, QString id, int i) override
    {
        calls << QStringLiteral("copyPaste:%1:%2:%3").arg(framesText(f), id).arg(i);
    }
    void animDeleteTrackPos(QString id, int i) override { calls << QStringLiteral("deleteTrackPos:%1:%2").arg(id).arg(i); }
    void animAddFramePos(QString id, int i, int n) override
    {
        calls << QStringLiteral("addFramePos:%1:%2:%3").arg(id).arg(i).arg(n);
    }
    void animChangeFrame(QString id, int a, int b, int c, bool d) override
    {
        calls << QStringLiteral("change:%1:%2:%3:%4:%5").arg(id).arg(a).arg(b).arg(c).arg(int(d));
    }
    void animStartPlay(float a, float b) override { calls << QStringLiteral("startPlay:%1:%2").arg(a).arg(b); }
    void animGetFrameThumb(QString id, int i, int w, int h) override
    {
        calls << QStringLiteral("thumb:%1:%2:%3x%4").arg(id).arg(i).arg(w).arg(h);
    }
    IOrvAudioTrackSlice* animGetSoundFrameAudioSlice(QString, int) override { return nullptr; }
    QString animGetSoundFrameName(QString, int) override { return soundName; }
    float animGetSoundFrameVolume(QString, int) override { return soundVolume; }
    void animSetSoundFrameName(QString id, int i, QString name) override
    {
        calls << QStringLiteral("soundName:%1:%2:%3").arg(id).arg(i).arg(name);
        soundName = name;
    }
    void animSetSoundFrameVolume(QString id, int i, float v) override
    {
        calls << QStringLiteral("soundVolume:%1:%2:%3").arg(id).arg(i).arg(v);
        soundVolume = v;
    }
    void animSetPlayIntervalStartFrameIndex(int i) override { calls << QStringLiteral("intervalStart:%1").arg(i); }
    void animAddSoundFrame(QString path) override { calls << QStringLiteral("addSound:") + path; }
    void setAudioRecordCallback(OrvAudioRecordCallback* callback) override
    {
        calls << QStringLiteral("recordCallback");
        recordCallback = callback;
    }
    void startRecordAudio() override { calls << QStringLiteral("startRecord"); }
    void stopRecordAudio() override
    {
        calls << QStringLiteral("stopRecord");
        if (onStopRecord)
            onStopRecord();
    }
    bool animCanPaste() override { return clipboardHolds; }
    bool clipboardHolds = false;
    OrvAudioRecordCallback* recordCallback = nullptr;
    // The engine's part at a stop: it finishes or fails the recording.
    std::function<void()> onStopRecord;
};

// Points the timeline at a view for the life of the object.
class AnimViewOverride {
public:
    explicit AnimViewOverride(std::function<OrvPaint*()> source) : m_saved(orv::app::animViewSource())
    {
        orv::app::animViewSource() = std::move(source);
    }
    ~AnimViewOverride() { orv::app::animViewSource() = m_saved; }

private:
    std::function<OrvPaint*()> m_saved;
};

} // namespace anim_test
