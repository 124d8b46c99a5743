#include "NewAnimAudioActionsManager.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AudioAction.pb.h"
#include "AudioMixer.h"
#include "AudioTrackSlice.pb.h"
#include "OrvAudioTrackSlice.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RecordAudio.h"
#include "common/FileHelper.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <mutex>

namespace {

using Manager = NewAnimAudioActionsManager;

std::unique_lock<std::recursive_mutex> lockAudioOf(PaintContext* context)
{
    return context ? std::unique_lock<std::recursive_mutex>(context->audioMutex)
                   : std::unique_lock<std::recursive_mutex>();
}

// The view whose cached waves a slice read from JSON may take: the current
// one, and only while it is ready.
OrvGLView* readyViewOf(PaintContext* context)
{
    if (!context || !isCurrentPaintContext(context))
        return nullptr;
    OrvGLView* view = global_paint_view.load();
    return view && view->isReady() ? view : nullptr;
}

OrvAudioTrackSlice* liveSliceOf(const QList<OrvAudioTrackSlice*>& slices, OrvAudioTrackSlice* actionSlice)
{
    if (!actionSlice)
        return nullptr;
    const QString uid = actionSlice->getUid();
    for (OrvAudioTrackSlice* slice : slices) {
        if (slice && slice->getUid() == uid)
            return slice;
    }
    return nullptr;
}

void removeLiveSlice(QList<OrvAudioTrackSlice*>& slices, OrvAudioTrackSlice* actionSlice)
{
    if (OrvAudioTrackSlice* live = liveSliceOf(slices, actionSlice))
        slices.removeOne(live);
}

} // namespace

NewAnimAudioActionsManager::NewAnimAudioActionsManager(PaintContext* context, QList<OrvAudioTrackSlice*>* slices)
    : context(context)
    , slices(slices)
{
}

QJsonObject NewAnimAudioActionsManager::sliceToJson(OrvAudioTrackSlice* slice)
{
    QJsonObject o;
    if (!slice)
        return o;
    o.insert(QStringLiteral("uid"), slice->getUid());
    o.insert(QStringLiteral("volume"), slice->getVolume());
    o.insert(QStringLiteral("audioName"), slice->getAudioName());
    o.insert(QStringLiteral("audioFileName"), slice->getAudioFileName());
    o.insert(QStringLiteral("pcmAudioFilePath"), slice->pcmAudioFilePath());
    o.insert(QStringLiteral("startTime"), slice->getStartTime());
    o.insert(QStringLiteral("audioStartTime"), slice->getAudioStartTime());
    o.insert(QStringLiteral("duration"), slice->getDuration());
    o.insert(QStringLiteral("trackIndex"), slice->getTrackIndex());
    o.insert(QStringLiteral("isDel"), slice->isDel());
    o.insert(QStringLiteral("index"), slice->getIndex());
    o.insert(QStringLiteral("added"), slice->isAdded());
    o.insert(QStringLiteral("maxWaveValue"), double(slice->getMaxWaveValue()));
    o.insert(QStringLiteral("audioTotalDuration"), slice->getAudioTotalDuration());
    return o;
}

void NewAnimAudioActionsManager::sliceFromJson(OrvAudioTrackSlice* slice, const QJsonObject& o)
{
    if (!slice)
        return;
    slice->setUid(o.value(QStringLiteral("uid")).toString());
    slice->setVolume(o.value(QStringLiteral("volume")).toDouble());
    slice->setAudioName(o.value(QStringLiteral("audioName")).toString());
    // Steps travel with drafts: a name that could leave the audio folders is
    // dropped, and the PCM path is always derived from the name, never read.
    const QString fileName = o.value(QStringLiteral("audioFileName")).toString();
    slice->setAudioFileName(isPlainAudioFileName(fileName) ? fileName : QString());
    slice->setPcmAudioFilePath(QString());
    slice->setStartTime(o.value(QStringLiteral("startTime")).toDouble());
    slice->setAudioStartTime(o.value(QStringLiteral("audioStartTime")).toDouble());
    slice->setDuration(o.value(QStringLiteral("duration")).toDouble());
    slice->setTrackIndex(o.value(QStringLiteral("trackIndex")).toInt());
    slice->setDel(o.value(QStringLiteral("isDel")).toBool());
    slice->setIndex(o.value(QStringLiteral("index")).toInt());
    slice->setAdded(o.value(QStringLiteral("added")).toBool());
    slice->setMaxWaveValue(float(o.value(QStringLiteral("maxWaveValue")).toDouble()));
    slice->setAudioTotalDuration(o.value(QStringLiteral("audioTotalDuration")).toDouble());

    const QString key = slice->getAudioFileName();
    const bool viewCache = readyViewOf(context) != nullptr;
    auto lock = lockAudioOf(context);
    if (viewCache)
        slice->getWaves() = context->sliceWaves.value(key);
    if (!slice->getWaves().isEmpty() || !o.contains(QStringLiteral("waves")))
        return;
    const QJsonArray waves = o.value(QStringLiteral("waves")).toArray();
    for (const QJsonValue& value : waves) {
        const QJsonObject w = value.toObject();
        QList<float> peaks;
        const QJsonArray data = w.value(QStringLiteral("waveData")).toArray();
        peaks.reserve(data.size());
        for (const QJsonValue& peak : data)
            peaks.append(float(peak.toDouble()));
        // The context frees the wave with its slices.
        RecordAudio::Wave* wave =
            RecordAudio::Wave::create(context, float(w.value(QStringLiteral("startSec")).toDouble()),
                                      float(w.value(QStringLiteral("endSec")).toDouble()), std::move(peaks));
        slice->getWaves().append(wave);
        if (viewCache)
            context->sliceWaves[key].append(wave);
    }
}

QString NewAnimAudioActionsManager::actionToJson(AnimAudioBaseAction* action)
{
    QJsonObject o;
    if (!action)
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
    if (action->oldSlice)
        o.insert(QStringLiteral("oldSlice"), sliceToJson(action->oldSlice));
    if (action->newSlice)
        o.insert(QStringLiteral("newSlice"), sliceToJson(action->newSlice));
    if (auto* a = dynamic_cast<ChangeVolumeAction*>(action)) {
        o.insert(QStringLiteral("oldVolume"), a->oldVolume);
        o.insert(QStringLiteral("newVolume"), a->newVolume);
    } else if (auto* a = dynamic_cast<ClipAction*>(action)) {
        o.insert(QStringLiteral("newStartTime"), a->newStartTime);
        o.insert(QStringLiteral("newAudioStartTime"), a->newAudioStartTime);
        o.insert(QStringLiteral("newDuration"), a->newDuration);
        o.insert(QStringLiteral("oldStartTime"), a->oldStartTime);
        o.insert(QStringLiteral("oldAudioStartTime"), a->oldAudioStartTime);
        o.insert(QStringLiteral("oldDuration"), a->oldDuration);
        o.insert(QStringLiteral("oldDurationClipped"), a->oldDurationClipped);
    } else if (auto* a = dynamic_cast<MoveAction*>(action)) {
        o.insert(QStringLiteral("oldStartTime"), a->oldStartTime);
        o.insert(QStringLiteral("newStartTime"), a->newStartTime);
        o.insert(QStringLiteral("oldTrackIndex"), a->oldTrackIndex);
        o.insert(QStringLiteral("newTrackIndex"), a->newTrackIndex);
    } else if (auto* a = dynamic_cast<ChangeSizeAction*>(action)) {
        o.insert(QStringLiteral("oldStartTime"), a->oldStartTime);
        o.insert(QStringLiteral("newStartTime"), a->newStartTime);
        o.insert(QStringLiteral("oldAudioStartTime"), a->oldAudioStartTime);
        o.insert(QStringLiteral("newAudioStartTime"), a->newAudioStartTime);
        o.insert(QStringLiteral("oldDuration"), a->oldDuration);
        o.insert(QStringLiteral("newDuration"), a->newDuration);
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

OrvAudioTrackSlice* NewAnimAudioActionsManager::sliceFromActionJson(const QJsonObject& o)
{
    auto* slice = new OrvAudioTrackSlice();
    // Owned by this context's registry wherever it ends up, so that a slice
    // no application takes into the list is not lost.
    if (context)
        slice->joinRegistryOf(context);
    sliceFromJson(slice, o);
    return slice;
}

NewAnimAudioActionsManager::AnimAudioBaseAction* NewAnimAudioActionsManager::actionFromJson(int type,
                                                                                            const QString& json)
{
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    auto num = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(); };
    AnimAudioBaseAction* action = nullptr;
    switch (type) {
    case 1:
        action = new AddAction;
        break;
    case 2: {
        auto* a = new ChangeVolumeAction;
        a->oldVolume = num("oldVolume");
        a->newVolume = num("newVolume");
        action = a;
        break;
    }
    case 3:
        action = new DeleteAction;
        break;
    case 4: {
        auto* a = new ClipAction;
        a->newStartTime = num("newStartTime");
        a->newAudioStartTime = num("newAudioStartTime");
        a->newDuration = num("newDuration");
        a->oldStartTime = num("oldStartTime");
        a->oldAudioStartTime = num("oldAudioStartTime");
        a->oldDuration = num("oldDuration");
        a->oldDurationClipped = num("oldDurationClipped");
        action = a;
        break;
    }
    case 5:
        action = new CopyAction;
        break;
    case 6: {
        auto* a = new MoveAction;
        a->oldStartTime = num("oldStartTime");
        a->newStartTime = num("newStartTime");
        a->oldTrackIndex = o.value(QStringLiteral("oldTrackIndex")).toInt();
        a->newTrackIndex = o.value(QStringLiteral("newTrackIndex")).toInt();
        action = a;
        break;
    }
    case 7: {
        auto* a = new ChangeSizeAction;
        a->oldStartTime = num("oldStartTime");
        a->newStartTime = num("newStartTime");
        a->oldAudioStartTime = num("oldAudioStartTime");
        a->newAudioStartTime = num("newAudioStartTime");
        a->oldDuration = num("oldDuration");
        a->newDuration = num("newDuration");
        action = a;
        break;
    }
    default:
        return nullptr;
    }
    if (o.contains(QStringLiteral("oldSlice")))
        action->oldSlice = sliceFromActionJson(o.value(QStringLiteral("oldSlice")).toObject());
    if (o.contains(QStringLiteral("newSlice")))
        action->newSlice = sliceFromActionJson(o.value(QStringLiteral("newSlice")).toObject());
    return action;
}

int NewAnimAudioActionsManager::actionType(AnimAudioBaseAction* action)
{
    if (dynamic_cast<AddAction*>(action))
        return 1;
    if (dynamic_cast<ChangeVolumeAction*>(action))
        return 2;
    if (dynamic_cast<DeleteAction*>(action))
        return 3;
    if (dynamic_cast<ClipAction*>(action))
        return 4;
    if (dynamic_cast<CopyAction*>(action))
        return 5;
    if (dynamic_cast<MoveAction*>(action))
        return 6;
    if (dynamic_cast<ChangeSizeAction*>(action))
        return 7;
    return 0;
}

void NewAnimAudioActionsManager::recordAction(AnimAudioBaseAction* action, const QString& json)
{
    ActionManager* manager = context ? context->actionManager : nullptr;
    if (manager) {
        const int32_t key = context->params ? context->params->canvasKey : 0;
        const int32_t userId = PaintEngine::currentUserId();
        auto* view = dynamic_cast<OrvGLView*>(context->view);
        if (ActionRecorders* recorders = view ? view->recorders() : nullptr) {
            recorders->addBaseAction(actionType(action), json, key, userId);
        } else {
            ActionRecorders standalone(*manager);
            standalone.addBaseAction(actionType(action), json, key, userId);
        }
    }
    saveAudioData();
}

void NewAnimAudioActionsManager::releaseUnlisted(AnimAudioBaseAction* action)
{
    // With a context the registry holds them; without one nobody else does.
    if (context || !action)
        return;
    for (OrvAudioTrackSlice* slice : {action->oldSlice, action->newSlice}) {
        if (slice && !(slices && slices->contains(slice)))
            delete slice;
    }
    action->oldSlice = nullptr;
    action->newSlice = nullptr;
}

void NewAnimAudioActionsManager::applyAction(AnimAudioBaseAction* action, bool redo)
{
    if (!action || !slices) {
        saveAudioData();
        return;
    }
    auto lock = lockAudioOf(context);
    QList<OrvAudioTrackSlice*>& list = *slices;
    OrvAudioTrackSlice* oldLive = liveSliceOf(list, action->oldSlice);
    switch (actionType(action)) {
    case 1:
    case 5:
        if (redo) {
            if (action->newSlice)
                list.append(action->newSlice);
        } else {
            removeLiveSlice(list, action->newSlice);
        }
        break;
    case 2: {
        auto* a = static_cast<ChangeVolumeAction*>(action);
        if (oldLive)
            oldLive->setVolume(redo ? a->newVolume : a->oldVolume);
        break;
    }
    case 3:
        if (redo) {
            removeLiveSlice(list, action->oldSlice);
        } else if (action->oldSlice) {
            auto* copy = new OrvAudioTrackSlice(*action->oldSlice);
            if (context)
                copy->joinRegistryOf(context);
            list.append(copy);
        }
        break;
    case 4: {
        auto* a = static_cast<ClipAction*>(action);
        if (redo) {
            if (OrvAudioTrackSlice* added = action->newSlice) {
                added->setStartTime(a->newStartTime);
                added->setAudioStartTime(a->newAudioStartTime);
                added->setDuration(a->newDuration);
                list.append(added);
            }
            if (oldLive) {
                oldLive->setStartTime(a->oldStartTime);
                oldLive->setAudioStartTime(a->oldAudioStartTime);
                oldLive->setDuration(a->oldDurationClipped);
            }
        } else {
            removeLiveSlice(list, action->newSlice);
            if ((oldLive = liveSliceOf(list, action->oldSlice))) {
                oldLive->setStartTime(a->oldStartTime);
                oldLive->setAudioStartTime(a->oldAudioStartTime);
                oldLive->setDuration(a->oldDuration);
            }
        }
        break;
    }
    case 6: {
        auto* a = static_cast<MoveAction*>(action);
        if (oldLive) {
            oldLive->setStartTime(redo ? a->newStartTime : a->oldStartTime);
            oldLive->setTrackIndex(redo ? a->newTrackIndex : a->oldTrackIndex);
        }
        break;
    }
    case 7: {
        auto* a = static_cast<ChangeSizeAction*>(action);
        if (oldLive) {
            oldLive->setStartTime(redo ? a->newStartTime : a->oldStartTime);
            oldLive->setAudioStartTime(redo ? a->newAudioStartTime : a->oldAudioStartTime);
            oldLive->setDuration(redo ? a->newDuration : a->oldDuration);
        }
        break;
    }
    default:
        break;
    }
    saveAudioData();
}

void NewAnimAudioActionsManager::redoAction(AnimAudioBaseAction* action) { applyAction(action, true); }

void NewAnimAudioActionsManager::undoAction(AnimAudioBaseAction* action) { applyAction(action, false); }

void NewAnimAudioActionsManager::applyRecord(const BaseAction* record, bool redo)
{
    if (!record)
        return;
    const QString json = QString::fromStdString(record->actionjson());
    std::unique_ptr<AnimAudioBaseAction> action(actionFromJson(record->actiontype(), json));
    if (!action)
        return;
    applyAction(action.get(), redo);
    releaseUnlisted(action.get());
}

void NewAnimAudioActionsManager::redoRecord(const BaseAction* record) { applyRecord(record, true); }

void NewAnimAudioActionsManager::undoRecord(const BaseAction* record) { applyRecord(record, false); }

void NewAnimAudioActionsManager::removeSlice(OrvAudioTrackSlice* slice)
{
    if (!slices)
        return;
    auto lock = lockAudioOf(context);
    slices->removeOne(slice);
}

void NewAnimAudioActionsManager::saveAudioData()
{
    if (audioDataPath.isEmpty() || audioDataTmpPath.isEmpty() || !slices)
        return;
    // Held to the end: saves from the render thread and the host's slots
    // share the temporary file, and the last list must be the one stored.
    auto lock = lockAudioOf(context);
    if (slices->isEmpty()) {
        QFile::remove(audioDataPath);
        return;
    }
    AudioData data;
    for (OrvAudioTrackSlice* slice : std::as_const(*slices)) {
        if (!slice)
            continue;
        writeAudioSliceModel(slice, data.add_audiotracksliceinfos());
    }
    // A failed write leaves the last complete file in place.
    if (FileHelper::writeToFile(audioDataTmpPath, &data))
        FileHelper::rename(audioDataTmpPath, audioDataPath);
}
