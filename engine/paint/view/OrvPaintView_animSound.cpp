// The sound-frame slots: an audio file imported as a new sound frame of the
// active track, and a sound frame split in two.
#include "OrvPaintView.h"

#include "AnimController.h"
#include "AudioImportTexts.h"
#include "AudioMixer.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "FrameContentList.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "TaskQueueThread.h"
#include "Track.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace {

constexpr int kSoundEditVersion = 1; // operation version of the timeline edits

} // namespace

void OrvPaintView::finishSoundImport(const QString& path, bool ok, const QString& message, bool direct)
{
    OrvPaintCallback* h = host();
    if (h) {
        if (direct) {
            h->onAudioImportResult(path, ok ? 1 : 0, message);
        } else {
            postEvent([h, path, ok, message] { h->onAudioImportResult(path, ok ? 1 : 0, message); });
        }
    }
    showToast(ok ? orv::audioimport::kDone : message);
    // Every end of an import takes down the waiting text its start showed.
    showWaiting(QString());
}

void OrvPaintView::animAddSoundFrame(QString path)
{
    if (!readyFor("animAddSoundFrame") || !context || !context->ioThread)
        return;
    if (OrvPaintCallback* h = host())
        h->showAudioImporting(path);
    showWaiting(orv::audioimport::kImporting);
    // One import after another: the IO thread runs them in posting order.
    context->ioThread->post([this, path] { importSoundFrameOnIoThread(path); });
}

void OrvPaintView::importSoundFrameOnIoThread(const QString& path)
{
    PaintContext* c = context;
    if (c->audioDir.isEmpty() && c->draft)
        setPaintContextAudioDir(c, c->draft->getFilePath(QStringLiteral("audios")));
    // A file of the draft's own audio folder is a recording the recorder
    // just stored there, every byte inverted: it is read as stored, never
    // copied again, and starts at the head itself rather than after it.
    const bool recorded = isStoredAudioFile(c, path);
    const QString md5 = recorded ? QString() : FileHelper::fileMd5(path);
    if (!recorded && md5.isEmpty()) {
        finishSoundImport(path, false, orv::audioimport::kBadFile, true);
        return;
    }
    // The stored name comes from the content and the suffix of the file's
    // own name only, so it never names another folder.
    const QFileInfo source(path);
    const QString suffix = source.suffix();
    const QString name = recorded ? source.fileName() : suffix.isEmpty() ? md5 : md5 + QLatin1Char('.') + suffix;
    const QString storedPath = recorded ? path : storedAudioPath(c, name);
    if (storedPath.isEmpty()) {
        finishSoundImport(path, false, orv::audioimport::kFailed, false);
        return;
    }

    // A recording's file is named by chance: it takes the numbered name.
    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(animNextSliceIndex(), 0.0, 0.0, name, 0.0f,
                                                           recorded ? QString() : source.completeBaseName().trimmed());
    AudioMixer decoder(c, orv::paths::getAudioTmpDirPath(), orv::paths::getAudioPcmDirPath());
    QDir().mkpath(decoder.pcmDirPath());
    const QString pcmPath = decoder.pcmDirPath() + QLatin1Char('/') + name;
    slice->setPcmAudioFilePath(pcmPath);
    // The waves go to the view's cache only once the import is accepted, and
    // once per file: a second import of the same file shares them.
    QList<IOrvAudioWave*> waves;
    float peak = 0.0f;
    DecodeListener listener;
    listener.onWave = [slice, &waves, &peak](OrvAudioTrackSlice*, RecordAudio::Wave* wave, float maxPeak,
                                             float seconds) {
        if (!wave)
            return;
        waves.append(wave);
        slice->getWaves().append(wave);
        slice->setAudioTotalDuration(seconds);
        peak = std::max(peak, maxPeak);
    };
    const double seconds = decoder.decodeAudio(slice, path, pcmPath, &listener, recorded);
    const QString refusal = orv::audioimport::refusalFor(seconds, decoder.lastSourceDamaged());
    if (!refusal.isEmpty()) {
        QFile::remove(pcmPath); // the same content is refused again; a long one is large
        finishSoundImport(path, false, refusal, false);
        return;
    }
    if (!recorded && !QFileInfo::exists(storedPath) && !FileHelper::invertFileBytes(path, storedPath)) {
        finishSoundImport(path, false, orv::audioimport::kFailed, false);
        return;
    }
    slice->setMaxWaveValue(std::max(slice->getMaxWaveValue(), peak));
    slice->setDuration(seconds);
    if (slice->getAudioTotalDuration() < seconds)
        slice->setAudioTotalDuration(seconds);
    slice->setAdded(true);
    {
        std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
        QList<IOrvAudioWave*>& cached = c->sliceWaves[name];
        if (cached.isEmpty())
            cached = waves;
        c->audioSlices.append(slice);
    }
    auto action = std::make_shared<NewAnimAudioActionsManager::AddAction>();
    action->newSlice = new OrvAudioTrackSlice(*slice);
    NewAnimAudioActionsManager* audioActions = c->animAudioActions;
    const QString json = audioActions ? audioActions->actionToJson(action.get()) : QString();

    queueEvent([this, path, slice, action, json, recorded] {
        AnimController* t = animController.get();
        NewAnimAudioActionsManager* audio = context->animAudioActions;
        const bool placeable = t && audio && context->isTrackAlive(t->activeTrack) && t->activeFrameIndex >= 0
                               && t->activeFrameIndex != INT_MAX;
        if (!placeable) {
            // Nothing filed: the slice leaves the list again.
            animDeleteAudioSlice(slice, false);
            finishSoundImport(path, false, orv::audioimport::kFailed, false);
            return;
        }
        audio->recordAction(action.get(), json);
        const Envelope e = envelope();
        const int at = recorded ? t->activeFrameIndex : t->activeFrameIndex + 1;
        FrameContentList* placed = OrvGLView::animAddSoundFrame(e.key, e.userId, at,
                                                                t->activeTrack->id, QString(), slice,
                                                                kSoundEditVersion);
        if (!placed) {
            finishSoundImport(path, false, orv::audioimport::kFailed, false);
            return;
        }
        finishSoundImport(path, true, QString(), false);
    }, QStringLiteral("animAddSoundFrame"), true);
}

void OrvPaintView::animSeparateSoundFrame(QString trackId, int frameStart, int splitFrame)
{
    if (!readyFor("animSeparateSoundFrame"))
        return;
    queueEvent([this, trackId, frameStart, splitFrame] {
        AnimController* c = animController.get();
        if (!c)
            return;
        FrameContentList* list = c->frameContentListAt(trackId, frameStart);
        if (!context->isFrameContentListAlive(list))
            return;
        attachSoundFrameSlice(list);
        if (!dynamic_cast<SoundFrameContentList*>(list))
            return;
        const Envelope e = envelope();
        OrvGLView::animSeparateSoundFrame(e.key, e.userId, list, splitFrame);
    }, QStringLiteral("OrvPaintView::animSeparateSoundFrame"), true);
}
