#include "anim/AnimTrackManager.h"
#include "model/StoreProperty.h"

#include "anim/AnimLog.h"
#include "manager/CommonSettingManager.h"
#include "manager/GuiThreadObject.h"
#include "manager/PaintCommonManager.h"
#include "anim/AnimView.h"
#include "paint/OrvPaintView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

namespace orv::app {

Q_LOGGING_CATEGORY(lcAnimTrack, "orv.animTrack")

namespace {

CommonSettingManager* animSettings() { return CommonSettingManager::instance(); }

} // namespace

std::function<OrvPaint*()>& animViewSource()
{
    static std::function<OrvPaint*()> source = [] { return currentPaintView(); };
    return source;
}

AnimTrackManager* AnimTrackManager::instance()
{
    static AnimTrackManager* manager = [] {
        // The canvas item or a model may ask first; the object belongs to
        // the GUI thread all the same.
        auto* m = onGuiThread(new AnimTrackManager);
        // The session starts empty and says so.
        m->m_activeTrackId.clear();
        m->m_activeFrameIndex = 0;
        m->m_playing = false;
        emit m->activeTrackIdChanged();
        emit m->activeFrameIndexChanged();
        emit m->playingChanged();
        return m;
    }();
    return manager;
}

void AnimTrackManager::installCanvasHook()
{
    OrvPaintView::laterHooks().animTrackManager = []() -> QObject* { return AnimTrackManager::instance(); };
}

AnimTrackManager::AnimTrackManager()
{
    connect(&m_recorder, &AnimSoundRecorder::recordingChanged, this, &AnimTrackManager::recordingChanged);
    connect(&m_recorder, &AnimSoundRecorder::failed, this, &AnimTrackManager::recordFailed);
    connect(&m_recorder, &AnimSoundRecorder::waveChanged, this, &AnimTrackManager::recordingWaveChanged);
    // An undone or redone length comes with a report of all tracks.
    connect(this, &AnimTrackManager::animUpdateTracks, this, &AnimTrackManager::readTiming);
    // Every report comes after the edits asked before it: the clipboard
    // then is what the engine says.
    connect(this, &AnimTrackManager::animUpdateTracks, this, &AnimTrackManager::readCanPaste);
    connect(this, &AnimTrackManager::animUpdateTrack, this, &AnimTrackManager::readCanPaste);
}

void AnimTrackManager::clipboardFilled(bool copied)
{
    m_copied = m_copied || copied;
    storeProperty(this, m_canPaste, true, &AnimTrackManager::canPasteChanged);
}

void AnimTrackManager::readCanPaste()
{
    OrvPaint* view = animView();
    const bool now = m_copied || (view && view->animCanPaste());
    storeProperty(this, m_canPaste, now, &AnimTrackManager::canPasteChanged);
}

void AnimTrackManager::setPlaying(bool value) { storeProperty(this, m_playing, value, &AnimTrackManager::playingChanged); }
void AnimTrackManager::setActiveTrackId(const QString& value)
{
    storeProperty(this, m_activeTrackId, value, &AnimTrackManager::activeTrackIdChanged);
}
void AnimTrackManager::setActiveFrameIndex(int value)
{
    storeProperty(this, m_activeFrameIndex, value, &AnimTrackManager::activeFrameIndexChanged);
}
void AnimTrackManager::setUnionEnable(bool value)
{
    storeProperty(this, m_unionEnable, value, &AnimTrackManager::unionEnableChanged);
}
void AnimTrackManager::setUnionFrontFrameColor(uint value)
{
    storeProperty(this, m_unionFrontFrameColor, value, &AnimTrackManager::unionFrontFrameColorChanged);
}
void AnimTrackManager::setUnionFrontFrameCount(int value)
{
    storeProperty(this, m_unionFrontFrameCount, value, &AnimTrackManager::unionFrontFrameCountChanged);
}
void AnimTrackManager::setUnionBackFrameColor(uint value)
{
    storeProperty(this, m_unionBackFrameColor, value, &AnimTrackManager::unionBackFrameColorChanged);
}
void AnimTrackManager::setUnionBackFrameCount(uint value)
{
    storeProperty(this, m_unionBackFrameCount, value, &AnimTrackManager::unionBackFrameCountChanged);
}
void AnimTrackManager::setUnionStartAlpha(float value)
{
    storeProperty(this, m_unionStartAlpha, value, &AnimTrackManager::unionStartAlphaChanged);
}
void AnimTrackManager::setUnionAlphaDelta(float value)
{
    storeProperty(this, m_unionAlphaDelta, value, &AnimTrackManager::unionAlphaDeltaChanged);
}
void AnimTrackManager::setAnimFrameRate(int value)
{
    storeProperty(this, m_animFrameRate, value, &AnimTrackManager::animFrameRateChanged);
}
void AnimTrackManager::setAnimTotalSec(float value)
{
    storeProperty(this, m_animTotalSec, value, &AnimTrackManager::animTotalSecChanged);
}
void AnimTrackManager::setPlayCount(int value)
{
    storeProperty(this, m_playCount, value, &AnimTrackManager::playCountChanged);
}
void AnimTrackManager::setNewFrameSpan(int value)
{
    storeProperty(this, m_newFrameSpan, value, &AnimTrackManager::newFrameSpanChanged);
}
void AnimTrackManager::setOnionSkinLoop(bool value)
{
    storeProperty(this, m_onionSkinLoop, value, &AnimTrackManager::onionSkinLoopChanged);
}
void AnimTrackManager::setAnimAddFramePosCount(int value)
{
    storeProperty(this, m_animAddFramePosCount, value, &AnimTrackManager::animAddFramePosCountChanged);
}

void AnimTrackManager::initSession()
{
    clearup();
    m_playing = false;
    emit playingChanged();

    CommonSettingManager* s = animSettings();
    OrvPaint* view = animView();
    m_unionEnable = s->onionSkinEnable();
    emit unionEnableChanged();
    m_unionFrontFrameColor = uint(s->onionSkinBeforeColor());
    emit unionFrontFrameColorChanged();
    m_unionFrontFrameCount = s->onionSkinBeforeCount();
    emit unionFrontFrameCountChanged();
    m_unionBackFrameColor = uint(s->onionSkinAfterColor());
    emit unionBackFrameColorChanged();
    m_unionBackFrameCount = uint(s->onionSkinAfterCount());
    emit unionBackFrameCountChanged();
    m_unionStartAlpha = s->onionSkinAlphaStart();
    emit unionStartAlphaChanged();
    m_unionAlphaDelta = s->onionSkinAlphaAdd();
    emit unionAlphaDeltaChanged();
    m_animFrameRate = view ? view->animGetFrameRate() : 0;
    emit animFrameRateChanged();
    m_animTotalSec = view ? view->animGetTotalSec() : 0.0f;
    emit animTotalSecChanged();
    m_newFrameSpan = s->animLayerFrameCreateSize();
    emit newFrameSpanChanged();
    m_onionSkinLoop = s->onionSkinLoop();
    emit onionSkinLoopChanged();
    m_animAddFramePosCount = s->animAddFramePosCount();
    emit animAddFramePosCountChanged();
    m_playCount = s->animPlayCount();
    emit playCountChanged();
    readCanPaste();

    connectWriteBacks();
}

void AnimTrackManager::updateEngineSetting()
{
    if (OrvPaint* view = animView())
        view->animUpdateSetting();
}

void AnimTrackManager::sendAnimLength()
{
    if (m_readingTiming)
        return;
    if (OrvPaint* view = animView())
        view->animSetAnim(m_animFrameRate, m_animTotalSec);
}

void AnimTrackManager::readTiming()
{
    OrvPaint* view = animView();
    if (!view)
        return;
    m_readingTiming = true;
    setAnimFrameRate(view->animGetFrameRate());
    setAnimTotalSec(view->animGetTotalSec());
    m_readingTiming = false;
}

void AnimTrackManager::connectWriteBacks()
{
    // Each write-back looks the view up when it runs: a view kept from the
    // set-up is gone once its draft closes.
    auto setting = [this](auto signal, auto write) {
        m_writeBacks.append(connect(this, signal, this, [write] {
            write(animSettings());
            updateEngineSetting();
        }));
    };
    setting(&AnimTrackManager::onionSkinLoopChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinLoop(m_onionSkinLoop); });
    setting(&AnimTrackManager::animAddFramePosCountChanged,
            [this](CommonSettingManager* s) { s->setAnimAddFramePosCount(m_animAddFramePosCount); });
    setting(&AnimTrackManager::unionEnableChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinEnable(m_unionEnable); });
    setting(&AnimTrackManager::unionFrontFrameColorChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinBeforeColor(int(m_unionFrontFrameColor)); });
    setting(&AnimTrackManager::unionFrontFrameCountChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinBeforeCount(m_unionFrontFrameCount); });
    setting(&AnimTrackManager::unionBackFrameColorChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinAfterColor(int(m_unionBackFrameColor)); });
    setting(&AnimTrackManager::unionBackFrameCountChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinAfterCount(int(m_unionBackFrameCount)); });
    setting(&AnimTrackManager::unionStartAlphaChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinAlphaStart(m_unionStartAlpha); });
    setting(&AnimTrackManager::unionAlphaDeltaChanged,
            [this](CommonSettingManager* s) { s->setOnionSkinAlphaAdd(m_unionAlphaDelta); });
    m_writeBacks.append(connect(this, &AnimTrackManager::animFrameRateChanged, this, &AnimTrackManager::sendAnimLength));
    m_writeBacks.append(connect(this, &AnimTrackManager::animTotalSecChanged, this, &AnimTrackManager::sendAnimLength));
    setting(&AnimTrackManager::newFrameSpanChanged,
            [this](CommonSettingManager* s) { s->setAnimLayerFrameCreateSize(m_newFrameSpan); });
    setting(&AnimTrackManager::playCountChanged,
            [this](CommonSettingManager* s) { s->setAnimPlayCount(m_playCount); });
}

void AnimTrackManager::dropWriteBacks()
{
    // Only our own write-backs go: the screen's bindings and other listeners
    // of the same signals stay.
    for (const QMetaObject::Connection& c : std::as_const(m_writeBacks))
        disconnect(c);
    m_writeBacks.clear();
}

QList<OrvAnimFrame> AnimTrackManager::toAnimFrames(const QVariantList& data)
{
    QList<OrvAnimFrame> frames;
    frames.reserve(data.size());
    for (const QVariant& entry : data) {
        const QVariantMap object = entry.toMap();
        OrvAnimFrame frame;
        frame.trackId = object.value(QStringLiteral("trackId")).toString();
        frame.startFrame = object.value(QStringLiteral("startFrame")).toInt();
        frame.frameSpan = object.value(QStringLiteral("frameSpan")).toInt();
        frame.isAudio = object.value(QStringLiteral("isAudio")).toBool();
        frame.frameContentId.clear();
        frames.append(frame);
    }
    return frames;
}

void AnimTrackManager::clearup()
{
    m_activeTrackId.clear();
    emit activeTrackIdChanged();
    m_activeFrameIndex = 0;
    emit activeFrameIndexChanged();
    m_playing = false;
    emit playingChanged();
    m_thumbCache.reset();
    dropWriteBacks();
    m_copied = false;
    storeProperty(this, m_canPaste, false, &AnimTrackManager::canPasteChanged);
}

void AnimTrackManager::activeFrame(const QString& trackId, int frame)
{
    setActiveTrackId(trackId);
    setActiveFrameIndex(frame);
}

void AnimTrackManager::animSetActiveFrame(const QString& trackId, int startFrame)
{
    OrvPaint* view = animView();
    if (!view || trackId.isEmpty())
        return;
    view->animSetActiveFrame(trackId, startFrame);
}

void AnimTrackManager::addFrame()
{
    qCDebug(lcAnimTrack) << "------------------>addFrame";
    if (OrvPaint* view = animView())
        view->animAddFrame();
}

void AnimTrackManager::deleteFrame(const QVariantList& data)
{
    QList<OrvAnimFrame> frames = toAnimFrames(data);
    OrvPaint* view = animView();
    if (frames.isEmpty() || !view)
        return;
    view->animDeleteFrame(frames);
    qCDebug(lcAnimTrack) << "deleteFrame" << data.size();
}

void AnimTrackManager::animChangeFrame(const QString& trackId, int frame, int sideLeft0Right1, int count, bool submit)
{
    qCDebug(lcAnimTrack) << "------------------>animChangeFrame" << trackId << frame << sideLeft0Right1 << count
                         << submit;
    if (OrvPaint* view = animView())
        view->animChangeFrame(trackId, frame, sideLeft0Right1, count, submit);
}

void AnimTrackManager::startPlay(int startFrame, int endFrame)
{
    // An empty range has nothing to play, and a reversed one would have the
    // engine play a block from its end onwards.
    if (endFrame <= startFrame)
        return;
    if (m_animFrameRate <= 0) {
        // No rate yet (before the session's set-up): there is no time to play.
        qCWarning(lcAnimTrack) << "startPlay without a frame rate" << startFrame << endFrame;
        return;
    }
    const float startSec = float(startFrame) / float(m_animFrameRate);
    const float endSec = float(endFrame) / float(m_animFrameRate);
    qCDebug(lcAnimTrack) << "startPlay->" << startFrame << endFrame << startSec << endSec;
    if (OrvPaint* view = animView())
        view->animStartPlay(startSec, endSec);
}

void AnimTrackManager::stopPlay()
{
    if (OrvPaint* view = animView())
        view->animStopPlay();
}

void AnimTrackManager::animMoveFrame(const QString& srcTrackId, int srcFrame, const QString& targetTrackId,
                                     int targetFrame)
{
    if (OrvPaint* view = animView())
        view->animMoveFrame(srcTrackId, srcFrame, targetTrackId, targetFrame);
}

void AnimTrackManager::animAddSoundFrame(const QString& filePath)
{
    if (OrvPaint* view = animView())
        view->animAddSoundFrame(filePath);
}

void AnimTrackManager::animDeleteTrackPos(const QString& trackId, int frame)
{
    qCDebug(lcAnimTrack) << "animDeleteTrackPos->" << m_activeTrackId << m_activeFrameIndex;
    if (OrvPaint* view = animView())
        view->animDeleteTrackPos(trackId, frame);
}

void AnimTrackManager::animDeleteFramePos(const QString& trackId, int frame)
{
    if (OrvPaint* view = animView())
        view->animDeleteFramePos(trackId, frame);
}

void AnimTrackManager::animAddFramePos(const QString& trackId, int frame)
{
    if (OrvPaint* view = animView())
        view->animAddFramePos(trackId, frame, m_animAddFramePosCount);
}

void AnimTrackManager::animCopyAndPasteFrame(const QVariantList& data)
{
    QList<OrvAnimFrame> frames = toAnimFrames(data);
    OrvPaint* view = animView();
    if (frames.isEmpty() || !view)
        return;
    qCDebug(lcAnimTrack) << "animCopyAndPasteFrame---------->" << frames.size();
    view->animCopyAndPasteFrame(frames, m_activeTrackId, m_activeFrameIndex);
}

void AnimTrackManager::animCutFrame(const QVariantList& data)
{
    QList<OrvAnimFrame> frames = toAnimFrames(data);
    OrvPaint* view = animView();
    if (frames.isEmpty() || !view)
        return;
    view->animCutFrame(frames);
    clipboardFilled(false);
}

void AnimTrackManager::animCopyFrame(const QVariantList& data)
{
    QList<OrvAnimFrame> frames = toAnimFrames(data);
    OrvPaint* view = animView();
    if (frames.isEmpty() || !view)
        return;
    view->animCopyFrame(frames);
    clipboardFilled(true);
}

void AnimTrackManager::animSeparateSoundFrame(const QString& trackId, int frameStart, int separateFrame)
{
    if (OrvPaint* view = animView())
        view->animSeparateSoundFrame(trackId, frameStart, separateFrame);
}

bool AnimTrackManager::hasThumbCache(const QString& frameId) const
{
    return m_thumbCache && m_thumbCache->contains(frameId);
}

QImage AnimTrackManager::thumbByChace(const QString& frameId) const
{
    return m_thumbCache ? m_thumbCache->value(frameId) : QImage();
}

void AnimTrackManager::cacheThumb(const QString& frameId, const QImage& image)
{
    if (!m_thumbCache)
        m_thumbCache = std::make_unique<QHash<QString, QImage>>();
    m_thumbCache->insert(frameId, image);
}

void AnimTrackManager::removeThumbCache(const QString& frameId)
{
    if (m_thumbCache)
        m_thumbCache->remove(frameId);
}

void AnimTrackManager::restoreActive()
{
    OrvPaint* view = animView();
    if (!view)
        return;
    QPointer<AnimTrackManager> self(this);
    view->animGetActiveFrame([self](const OrvAnimFrame& answer) {
        const QString trackId = answer.trackId;
        const int frame = answer.startFrame;
        // The answer is handled on the GUI thread, whichever thread gives it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, trackId, frame] {
            if (!self)
                return;
            self->setActiveTrackId(trackId);
            self->setActiveFrameIndex(frame);
            emit self->activeFrameChanged();
        });
    });
}

void AnimTrackManager::setAnimActiveTrackId(const QString& trackId) { setActiveTrackId(trackId); }

void AnimTrackManager::setAnimActiveFrame(int frame) { setActiveFrameIndex(frame); }

bool AnimTrackManager::animEnablePlayInterval()
{
    OrvPaint* view = animView();
    return view ? view->animEnablePlayInterval() : false;
}

void AnimTrackManager::animSetEnablePlayInterval(bool val)
{
    if (OrvPaint* view = animView())
        view->animSetEnablePlayInterval(val);
}

int AnimTrackManager::animPlayIntervalStartFrameIndex()
{
    OrvPaint* view = animView();
    return view ? view->animPlayIntervalStartFrameIndex() : 0;
}

void AnimTrackManager::animSetPlayIntervalStartFrameIndex(int val)
{
    if (OrvPaint* view = animView())
        view->animSetPlayIntervalStartFrameIndex(val);
}

int AnimTrackManager::animPlayIntervalEndFrameIndex()
{
    OrvPaint* view = animView();
    return view ? view->animPlayIntervalEndFrameIndex() : 0;
}

void AnimTrackManager::animSetPlayIntervalEndFrameIndex(int val)
{
    if (OrvPaint* view = animView())
        view->animSetPlayIntervalEndFrameIndex(val);
}

void AnimTrackManager::startRecord()
{
    // The sound starts where the head stood when the recording began, even
    // when the head moves while it records.
    const QString trackId = m_activeTrackId;
    const int frame = m_activeFrameIndex;
    m_recorder.start(animView(), [trackId, frame](OrvPaint* view, const QString& aacPath) {
        if (!trackId.isEmpty())
            view->animSetActiveFrame(trackId, frame);
        view->animAddSoundFrame(aacPath);
    });
}

void AnimTrackManager::stopRecord() { m_recorder.stop(); }

QVariantList AnimTrackManager::recordingPeaks() const
{
    QVariantList out;
    out.reserve(m_recorder.peaks().size());
    for (float peak : m_recorder.peaks())
        out.append(double(peak));
    return out;
}

} // namespace orv::app
