// The audio slice slots: listing, importing, recording, cutting, copying,
// renaming, moving and resizing the draft's audio slices. Every edit changes
// the slice lists at once on the caller's thread and records one snapshot
// step (the whole list before and after) through a job.
#include "OrvPaintView.h"

#include "ActionManager.h"
#include "AudioImportTexts.h"
#include "AudioMixer.h"
#include "AudioTrackSlice.pb.h"
#include "OrvAudioCallbacks.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "RecordAudio.h"
#include "EnginePaths.h"
#include "common/FileHelper.h"
#include "common/OrvLog.h"
#include "common/TaskQueueThread.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <mutex>

namespace {

const QString kCannotCut = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无法剪切"));

constexpr double kCutMargin = 0.05;

} // namespace

// --- Shared pieces ---

void OrvPaintView::DeleteLaterDeleter::operator()(QObject* object) const
{
    if (object)
        object->deleteLater();
}

OrvAudioTrackSlice* OrvPaintView::liveAudioSlice(IOrvAudioTrackSlice* handle)
{
    if (!handle || !context)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    for (OrvAudioTrackSlice* slice : std::as_const(context->audioSliceRegistry)) {
        if (static_cast<IOrvAudioTrackSlice*>(slice) == handle)
            return slice;
    }
    return nullptr;
}

int OrvPaintView::nextAudioSliceIndex()
{
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    int highest = -1;
    for (OrvAudioTrackSlice* slice : std::as_const(context->audioSlices))
        highest = std::max(highest, slice ? slice->getIndex() : -1);
    return highest + 1;
}

std::shared_ptr<AudioDataPC> OrvPaintView::openAudioAction(const char* name)
{
    auto action = std::make_shared<AudioDataPC>();
    action->set_actionname(name);
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    context->actionManager->fillOldAudioSlices(action.get());
    return action;
}

void OrvPaintView::closeAudioAction(const std::shared_ptr<AudioDataPC>& action)
{
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    action->clear_newaudiotracksliceinfos();
    context->actionManager->fillNewAudioSlices(action.get());
}

void OrvPaintView::postAudioAction(const std::shared_ptr<AudioDataPC>& action, const QString& jobName,
                                   bool changed, bool synced)
{
    if (!action)
        return;
    queueEvent([this, action, changed, synced] {
        context->actionManager->addAudioAction(*action);
        if (changed)
            markModified();
        if (synced)
            syncAudioDataToDraft();
    }, jobName, true);
}

void OrvPaintView::notifyAudioDataSetChanged()
{
    std::shared_ptr<const OrvLegacyFrameEventCallback> events;
    {
        std::lock_guard<std::mutex> lock(frameEventMutex);
        events = frameEvents;
    }
    if (events && events->onAudioDataSetChanged)
        events->onAudioDataSetChanged();
}

void OrvPaintView::callImportListener(std::function<void()> OrvAudioImportCallback::*member, bool onAsyncThread)
{
    OrvAudioImportCallback* listener = audioImportListener.load();
    if (!listener)
        return;
    if (!onAsyncThread) {
        if (listener->*member)
            (listener->*member)();
        return;
    }
    delay(0, [this, member] {
        OrvAudioImportCallback* current = audioImportListener.load();
        if (current && current->*member)
            (current->*member)();
    });
}

// --- Lists ---

QList<IOrvAudioTrackSlice*> OrvPaintView::getAudioTrackSlices()
{
    QList<IOrvAudioTrackSlice*> out;
    if (!readyFor("getAudioTrackSlices"))
        return out;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    for (OrvAudioTrackSlice* slice : std::as_const(context->audioSlices))
        out.append(slice);
    return out;
}

QList<IOrvAudioTrackSlice*> OrvPaintView::getNewAudioTrackSlices()
{
    QList<IOrvAudioTrackSlice*> out;
    if (!readyFor("getNewAudioTrackSlices"))
        return out;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    for (OrvAudioTrackSlice* slice : std::as_const(context->pendingAudioSlices))
        out.append(slice);
    return out;
}

// --- Import ---

void OrvPaintView::addAudioSlice(double startSec, QString audioOriPath)
{
    if (!readyFor("addAudioSlice"))
        return;
    callImportListener(&OrvAudioImportCallback::onDecodeAacStart, false);
    showWaiting(orv::audioimport::kImporting);
    OrvLog("addAudioSlice", __LINE__, audioOriPath);
    const QString audioDir = draftAudioDir();
    context->ioThread->post([this, startSec, audioOriPath, audioDir] {
        importAudioOnIoThread(startSec, audioOriPath, audioDir);
    });
}

void OrvPaintView::importAudioOnIoThread(double startSec, const QString& sourcePath, const QString& audioDir)
{
    // Every end of the import hides the indicator the slot showed.
    auto fail = [this](const QString& text) {
        showToast(text);
        showWaiting(QString());
        callImportListener(&OrvAudioImportCallback::onAddSliceFailed, true);
    };
    // A file of the draft's own audio folder is a recording stored there,
    // every byte inverted: it is read as stored and not copied again.
    const bool recorded = isStoredAudioFile(context, sourcePath);
    const QString hash = recorded ? QString() : FileHelper::fileMd5(sourcePath).toLower();
    if ((!recorded && hash.isEmpty()) || audioDir.isEmpty()) {
        fail(orv::audioimport::kBadFile);
        return;
    }
    const QFileInfo source(sourcePath);
    const QString suffix = source.suffix();
    const QString copyName
        = recorded ? source.fileName() : hash + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
    if (!isPlainAudioFileName(copyName)) {
        fail(orv::audioimport::kBadFile);
        return;
    }
    const QString copyPath = QDir(audioDir).filePath(copyName);
    // A recording's file is named by chance: it takes the numbered name.
    const QString displayName = recorded ? QString() : source.completeBaseName().trimmed();
    newSliceStartTime.store(float(startSec));

    std::shared_ptr<AudioDataPC> action = openAudioAction("add");
    OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(recorded ? nextAudioSliceIndex() : 0,
                                                           double(newSliceStartTime.load()), -1, copyName,
                                                           newSlicePeak, displayName);
    if (!slice->owner()) {
        // No current view: this context keeps it with its other slices.
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        context->audioSliceRegistry.append(slice);
    }

    // A mixer of its own: the view's may be decoding for playback right now,
    // and a mixer decodes one file at a time.
    AudioMixer importer(context, orv::paths::getAudioTmpDirPath(), orv::paths::getAudioPcmDirPath());
    AudioMixer* m = &importer;
    const QString pcmPath = QDir(m->pcmDirPath()).filePath(copyName);
    slice->setPcmAudioFilePath(pcmPath);
    DecodeListener listener;
    listener.onWave = [this](OrvAudioTrackSlice* s, RecordAudio::Wave* wave, float peak, float seconds) {
        addDecodedSliceWave(s, wave, peak, double(seconds));
    };
    const double seconds = m->decodeAudio(slice, sourcePath, pcmPath, &listener, recorded);
    callImportListener(&OrvAudioImportCallback::onDecodeAacEnd, true);

    if (const QString refusal = orv::audioimport::refusalFor(seconds, m->lastSourceDamaged()); !refusal.isEmpty()) {
        // A refused file's cache serves nothing (the same content is refused
        // again), and a long one is large.
        QFile::remove(pcmPath);
        fail(refusal);
        return;
    }
    delay(0, [this, action, slice, seconds, sourcePath, copyPath, audioDir] {
        QDir().mkpath(audioDir);
        const bool stored = QFileInfo::exists(copyPath) || FileHelper::invertFileBytes(sourcePath, copyPath);
        if (!stored) {
            QFile::remove(copyPath); // a partial copy would pass for the file next time
            callImportListener(&OrvAudioImportCallback::onAddSliceFailed, false);
            showToast(orv::audioimport::kFailed);
            showWaiting(QString());
            return;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
            slice->setDuration(seconds);
            context->pendingAudioSlices.append(slice);
            context->audioSlices.append(slice);
        }
        closeAudioAction(action);
        postAudioAction(action, QStringLiteral("addAudioSlice-1"), true, true);
        callImportListener(&OrvAudioImportCallback::onAudioSliceAdded, false);
        showToast(orv::audioimport::kDone);
        showWaiting(QString());
    });
}

// --- Edits ---

void OrvPaintView::deleteAudioSlice(IOrvAudioTrackSlice* handle)
{
    if (!readyFor("deleteAudioSlice"))
        return;
    OrvAudioTrackSlice* slice = liveAudioSlice(handle);
    if (!slice)
        return;
    std::shared_ptr<AudioDataPC> action = openAudioAction("del");
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        context->pendingAudioSlices.removeAll(slice);
        context->audioSlices.removeAll(slice);
        if (pendingResizeSlice == slice)
            pendingResizeSlice = nullptr;
    }
    closeAudioAction(action);
    postAudioAction(action, QStringLiteral("OrvPaintView::deleteAudioSlice"), true, true);
    notifyAudioDataSetChanged();
}

void OrvPaintView::separateAudioTrackSlice(IOrvAudioTrackSlice* handle, double clipTime)
{
    if (!readyFor("separateAudioTrackSlice"))
        return;
    OrvAudioTrackSlice* slice = liveAudioSlice(handle);
    if (!slice)
        return;
    const double start = slice->getStartTime();
    const double length = slice->getDuration();
    if (!(start + kCutMargin < clipTime && clipTime < start + length - kCutMargin)) {
        showToast(kCannotCut);
        return;
    }
    std::shared_ptr<AudioDataPC> action = openAudioAction("sep");
    const int index = nextAudioSliceIndex();
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        OrvAudioTrackSlice* tail = slice->splitAt(index, clipTime);
        if (!tail)
            return;
        if (!tail->owner())
            context->audioSliceRegistry.append(tail);
        context->audioSlices.append(tail);
        slice->setDuration(length - tail->getDuration());
    }
    closeAudioAction(action);
    postAudioAction(action, QStringLiteral("OrvPaintView::separateAudioTrackSlice"), true, true);
    notifyAudioDataSetChanged();
}

void OrvPaintView::copyAudioTrackSlice(IOrvAudioTrackSlice* handle, double startTime)
{
    if (!readyFor("copyAudioTrackSlice"))
        return;
    OrvAudioTrackSlice* slice = liveAudioSlice(handle);
    if (!slice)
        return;
    std::shared_ptr<AudioDataPC> action = openAudioAction("copy");
    const int index = nextAudioSliceIndex();
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        OrvAudioTrackSlice* copy = slice->copyTo(index, startTime);
        if (!copy)
            return;
        if (!copy->owner())
            context->audioSliceRegistry.append(copy);
        context->pendingAudioSlices.append(copy);
        context->audioSlices.append(copy);
    }
    // The copy's step closes when the copy is first placed.
    {
        std::lock_guard<std::mutex> lock(audioEditMutex);
        pendingAudioAction = action;
    }
    notifyAudioDataSetChanged();
}

void OrvPaintView::renameAudioTrackSlice(IOrvAudioTrackSlice* handle, QString name)
{
    if (!readyFor("renameAudioTrackSlice"))
        return;
    OrvAudioTrackSlice* slice = liveAudioSlice(handle);
    if (!slice)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        slice->setAudioName(name);
    }
    // Not an undo step, but the draft must still store the new name.
    queueEvent([this] {
        markModified();
        syncAudioDataToDraft();
    }, QStringLiteral("OrvPaintView::renameAudioTrackSlice"), true);
    notifyAudioDataSetChanged();
}

void OrvPaintView::moveAudioTrackSlice(IOrvAudioTrackSlice* handle, int trackIndex, double startTime)
{
    if (!readyFor("moveAudioTrackSlice"))
        return;
    OrvAudioTrackSlice* slice = liveAudioSlice(handle);
    if (!slice)
        return;
    const QString jobName = QStringLiteral("OrvPaintView::moveAudioTrackSlice");
    std::shared_ptr<AudioDataPC> pending;
    {
        std::lock_guard<std::mutex> lock(audioEditMutex);
        pending = std::exchange(pendingAudioAction, nullptr);
    }
    if (slice->isAdded()) {
        std::shared_ptr<AudioDataPC> action = openAudioAction("move");
        {
            std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
            slice->setStartTime(startTime);
            slice->setTrackIndex(trackIndex);
            context->pendingAudioSlices.removeAll(slice);
        }
        closeAudioAction(action);
        postAudioAction(action, jobName, true, true);
        return;
    }
    std::shared_ptr<AudioDataPC> action = pending;
    if (!action)
        action = openAudioAction("");
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        slice->setStartTime(startTime);
        slice->setTrackIndex(trackIndex);
        slice->setAdded(true);
        context->pendingAudioSlices.removeAll(slice);
    }
    closeAudioAction(action);
    postAudioAction(action, jobName, true, true);
}

void OrvPaintView::changeAudioSize(IOrvAudioTrackSlice* handle, double startTime, double audioStartTime,
                                   double duration, bool begin, bool end)
{
    if (!readyFor("changeAudioSize"))
        return;
    OrvAudioTrackSlice* slice = liveAudioSlice(handle);
    if (!slice)
        return;
    std::lock_guard<std::mutex> lock(audioEditMutex);
    if (pendingResizeAction && (begin || slice != pendingResizeSlice)) {
        postAudioAction(pendingResizeAction, QStringLiteral("changeAudioSize-1"), true, true);
        pendingResizeAction.reset();
        pendingResizeSlice = nullptr;
    }
    if (!pendingResizeAction) {
        pendingResizeAction = openAudioAction("changesize");
        pendingResizeSlice = slice;
    }
    {
        std::lock_guard<std::recursive_mutex> audioLock(context->audioMutex);
        slice->setStartTime(startTime);
        slice->setAudioStartTime(audioStartTime);
        slice->setDuration(duration);
    }
    closeAudioAction(pendingResizeAction);
    if (end) {
        postAudioAction(pendingResizeAction, QStringLiteral("changeAudioSize-2"), true, true);
        pendingResizeAction.reset();
        pendingResizeSlice = nullptr;
    }
}

// --- Recording ---

void OrvPaintView::startRecordAudio()
{
    if (!readyFor("startRecordAudio"))
        return;
    // Made on the caller's thread, whose event loop serves the microphone.
    if (!audioRecorder)
        audioRecorder.reset(new RecordAudio(context));
    if (audioRecorder->isRecording())
        return;
    const QString folder = draftAudioDir();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString pcmFolder = orv::paths::getAudioPcmDirPath();
    QDir().mkpath(pcmFolder);
    audioRecorder->startRecord(folder, pcmFolder, audioRecordCallback.load());
}

void OrvPaintView::stopRecordAudio()
{
    if (!readyFor("stopRecordAudio"))
        return;
    if (audioRecorder && audioRecorder->isRecording())
        audioRecorder->stopRecord();
}

void OrvPaintView::addAudioSliceFromFile(double startSec, double duration, QString filePath)
{
    if (!readyFor("addAudioSliceFromFile"))
        return;
    // Only the file's name is kept: the slice's file lies in the draft's
    // audio folder whatever the path said.
    const QString name = QFileInfo(filePath).fileName();
    if (!isPlainAudioFileName(name))
        return;
    newSliceStartTime.store(float(startSec));
    const int index = nextAudioSliceIndex();
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        OrvAudioTrackSlice* slice = OrvAudioTrackSlice::create(index, double(newSliceStartTime.load()), duration,
                                                               name, newSlicePeak, QString());
        if (!slice->owner())
            context->audioSliceRegistry.append(slice);
        // The recording's waves arrived before the slice existed.
        if (slice->getWaves().isEmpty())
            slice->getWaves() = context->sliceWaves.value(name);
        context->pendingAudioSlices.append(slice);
        context->audioSlices.append(slice);
    }
    callImportListener(&OrvAudioImportCallback::onAudioSliceAdded, false);
}

void OrvPaintView::setAudioRecordCallback(OrvAudioRecordCallback* callback)
{
    if (!readyFor("setAudioRecordCallback"))
        return;
    audioRecordCallback.store(callback);
}

void OrvPaintView::setAudioSliceListener(OrvAudioImportCallback* listener)
{
    if (!readyFor("setAudioSliceListener"))
        return;
    audioImportListener.store(listener);
}

bool OrvPaintView::isPlayingGif()
{
    if (!readyFor("isPlayingGif"))
        return false;
    const std::shared_ptr<LegacyFrameModel> frames = legacyFrames;
    return frames && frames->isPlaying();
}
