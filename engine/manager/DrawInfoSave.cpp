// Taking a save snapshot of the open draft and writing it.
#include "DrawInfo.h"

#include "ActionFragment.h"
#include "ActionFragment.pb.h"
#include "BackgroundPaper.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DraftRuntime.h"
#include "DraftsLog.h"
#include "PaintContext.h"
#include "common/FileHelper.h"
#include "layer/Layer.h"
#include "layer/LayerManager.h"
#include "layer/LayerOrGroupItem.h"

#include <QElapsedTimer>

namespace {

constexpr qint64 kSlowStepMs = 100;
const QString kDiskIoError = QStringLiteral("disk I/O error");

// Runs one step of a save, logging it when it took long; true when it worked.
template <class Step>
bool timedStep(const char* label, Step step)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = step();
    const qint64 ms = timer.elapsed();
    if (ms > kSlowStepMs)
        qCInfo(lcOrvDrafts) << "save proto" << label << ms << "ms";
    return ok;
}

bool isCurrentContext(PaintContext* context)
{
    const auto& isCurrent = draftLoadServices().isCurrentPaintContext;
    return isCurrent ? isCurrent(context) : context != nullptr;
}

bool hasReopenActions(const ActionFragmentProtoUndoRedo4Reopen* history)
{
    return history
        && (history->canundoactions_size() > 0 || history->undoactions_size() > 0
            || history->notcanundoactions_size() > 0);
}

// The layer records of every canvas key, in the layer manager's order, and
// the id of the key's active item.
struct LayerSnapshot {
    QString activeLayer;
    google::protobuf::Map<int32_t, MpLayers> layersByKey;
};

LayerSnapshot takeLayers(LayerManager* manager, int canvasKey)
{
    LayerSnapshot snapshot;
    if (!manager)
        return snapshot;
    if (LayerOrGroupItem* active = manager->getActiveItem(canvasKey))
        snapshot.activeLayer = active->getId();
    const QMap<int, LayerManager::ItemList> byKey = manager->getAllItemsByKey();
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        for (LayerOrGroupItem* item : it.value()) {
            if (!item->isLayer() && !item->isGroup())
                continue;
            LayerInfo* record = snapshot.layersByKey[it.key()].add_layers();
            *record = item->getLayerInfo();
            // The layer pass writes a file for a layer with pixels and
            // deletes it for an empty one: an opening can tell a lost file.
            if (item->isLayer() && item->layer)
                record->set_haspixels(!item->layer->getContentRect().isEmpty());
        }
    }
    return snapshot;
}

} // namespace

int DrawInfo::save(SaveStorageData* ssd)
{
    if (!ssd)
        return kInfoFailed | kPersonalFailed | kAutoDrawFailed | kAutoBrushFailed | kAnimFailed | kDatabaseFailed
            | kAudioFailed;
    ssd->sqlIoError = false;
    int result = 0;
    auto write = [&](const char* label, int bit, const char* file, const google::protobuf::MessageLite* record) {
        if (!timedStep(label, [&] { return FileHelper::writeToFile(getFilePath(QLatin1String(file)), record); })) {
            qCWarning(lcOrvDrafts) << "DrawInfo::save cannot write" << getFilePath(QLatin1String(file));
            result |= bit;
        }
    };
    write("personalInfo", kPersonalFailed, "personal.dat", &ssd->personalInfo);
    if (ssd->audioData)
        write("audioData", kAudioFailed, "audio.dat", ssd->audioData.get());
    // The info and the document records describe one state of the draft:
    // they land together or not at all.
    std::vector<PendingRecord> records{
        {"paintTmp_as.dat", "paint_as.dat", kAutoDrawFailed, &ssd->drawData},
        {"brushTmp_as.dat", "brush_as.dat", kAutoBrushFailed, &ssd->brushData},
    };
    if (ssd->animData)
        records.push_back({"animTmp.dat", "anim.dat", kAnimFailed, ssd->animData.get()});
    records.push_back({"tmp_info", "info", kInfoFailed, &ssd->exportInfo});
    timedStep("records", [&] {
        result |= writeRecordsTwoPhase(records);
        return true;
    });

    QString errorText;
    const bool stored = timedStep("addOrUpdateDraft", [&] {
        auto* draft = dynamic_cast<DraftEntity*>(this);
        return draft && Database::getInstance()->addOrUpdateDraft(draft, &errorText);
    });
    if (!stored) {
        result |= kDatabaseFailed;
        ssd->sqlIoError = errorText.contains(kDiskIoError);
    }

    if (result == 0) {
        draftSavedAt.exchange(ssd->draftModifiedAt);
        if (ssd->audioData)
            audioSavedAt.exchange(ssd->audioModifiedAt);
    }
    return result;
}

std::unique_ptr<SaveStorageData> DrawInfo::buildSaveStorageData(
    int canvasKey, const std::vector<ActionFragment*>& actionList, const std::vector<ActionFragment*>& transferList,
    const GifAllFrameData* frameData, const BackgroundPaper* paper, const MirrorInfo* mirror,
    const ActionFragmentProtoUndoRedo4Reopen* reopenHistory, bool incremental, bool touchModifyTime)
{
    PaintContext* context = paintContext;
    if (!context)
        return nullptr;

    // Taken before anything is copied, so that an edit stamped while the
    // copies are made still counts as unsaved afterwards.
    const int64_t draftModified = draftModifiedAt.load();
    LayerSnapshot layers = takeLayers(context->layerManager, canvasKey);
    const auto& perspInfo = drawInfoServices().perspInfo;
    PersonalInfo personal;
    if (perspInfo)
        *personal.mutable_perspinfo() = perspInfo(context);

    auto ssd = std::make_unique<SaveStorageData>();
    ssd->incremental = incremental;
    {
        std::lock_guard<std::mutex> lock(infoMutex);
        DrawData& record = autoDrawData;
        record.set_v2data(true);
        if (frameData)
            *record.mutable_gifallframedata() = *frameData;
        backgroundPaperToData(paper, record.mutable_bgpaperdata());
        if (mirror)
            *record.mutable_mirrorinfo() = *mirror;
        if (hasReopenActions(reopenHistory))
            *record.mutable_afundoredo4reopen() = *reopenHistory;
        else
            record.clear_afundoredo4reopen();
        record.set_activelayer(layers.activeLayer.toStdString());
        record.clear_layers();
        record.mutable_mplayers()->swap(layers.layersByKey);

        record.clear_redoundoactions();
        for (const ActionFragment* fragment : actionList)
            if (fragment && fragment->action)
                *record.add_redoundoactions() = *fragment->action;
        record.clear_transferactions();
        if (!transferList.empty()) {
            for (const ActionFragment* fragment : transferList)
                if (fragment && fragment->action)
                    *record.add_transferactions() = *fragment->action;
            if (transferList.front())
                record.set_transferbeginnumber(transferList.front()->transferNumber);
            if (transferList.back())
                record.set_transfermarknumber(transferList.back()->transferNumber);
        }

        exportInfo.set_isautosave(false);
        if (exportInfo.modifytime() == 0 || touchModifyTime)
            exportInfo.set_modifytime(orv::drafts::nowMs());
        exportInfo.set_paintver(kPaintVer);
        exportInfo.set_compresslayerdata(true);
        exportInfo.set_compresslayertype(DraftEntity::kCompressLayerType);
        personalInfo.Swap(&personal);

        ssd->exportInfo = exportInfo;
        ssd->personalInfo = personalInfo;
        ssd->brushData = autoBrushData;
        ssd->drawData = autoDrawData;
    }

    if (audioData && !animController) {
        const int64_t audioModified = audioModifiedAt.load();
        if (!incremental || audioModified > audioSavedAt.load()) {
            ssd->audioData = std::make_unique<AudioData>(*audioData);
            ssd->audioModifiedAt = audioModified;
        }
    }

    const DrawInfoServices& services = drawInfoServices();
    if (animController && isCurrentContext(context) && services.viewHasAnimController
        && services.viewHasAnimController(context) && services.fillAnimData) {
        ssd->animData = std::make_unique<AnimData>();
        services.fillAnimData(*animController, ssd->animData.get());
    }

    ssd->draftModifiedAt = draftModified;
    return ssd;
}
