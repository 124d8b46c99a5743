#include "SaveDraftLayersDataUtil.h"

#include "ActionFragment.h"
#include "ActionFragment.pb.h"
#include "ActionManager.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PdataHistory.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <mutex>

namespace {
// The transfer list of the draft as it was loaded. The action manager does
// not take it over, so a save hands it on unchanged instead of writing the
// manager's empty list over it.
struct StoredTransferList {
    google::protobuf::RepeatedPtrField<google::protobuf::Any> actions;
    int32_t beginNumber = 0;
    int32_t markNumber = 0;

    static StoredTransferList take(DraftEntity& entity)
    {
        std::lock_guard<std::mutex> lock(entity.infoMutex);
        const DrawData& record = entity.autoDrawData;
        return {record.transferactions(), record.transferbeginnumber(), record.transfermarknumber()};
    }
    void putInto(DrawData& record) const
    {
        *record.mutable_transferactions() = actions;
        record.set_transferbeginnumber(beginNumber);
        record.set_transfermarknumber(markNumber);
    }
    void putBack(DraftEntity& entity, SaveStorageData& snapshot) const
    {
        std::lock_guard<std::mutex> lock(entity.infoMutex);
        putInto(entity.autoDrawData);
        putInto(snapshot.drawData);
    }
};
} // namespace

std::unique_ptr<SaveStorageData> SaveDraftLayersDataUtil::prepareSaveStorageData(int coverWidth, int coverHeight,
                                                                                 bool keepUncompressed, bool compress,
                                                                                 bool incremental,
                                                                                 bool touchModifyTime,
                                                                                 bool saveReopenHistory)
{
    if (!prepareLinks.isViewReady || !prepareLinks.isViewReady())
        return nullptr;
    DraftEntity* entity = draft();
    if (!m_context || !entity || !m_context->params)
        return nullptr;
    const int canvasKey = m_context->params->getCanvasKey();
    const int width = m_context->params->canvasWidth;
    const int height = m_context->params->canvasHeight;
    const int layerCount = m_context->layerManager ? m_context->layerManager->getLayerCount() : 0;

    {
        // The host's getters read these under the info lock.
        std::lock_guard<std::mutex> lock(entity->infoMutex);
        ExportDraftInfo& info = entity->exportInfo;
        DrawData& autoRecord = entity->autoDrawData;
        info.set_isautosave(false);
        if (info.modifytime() == 0 || touchModifyTime)
            info.set_modifytime(QDateTime::currentMSecsSinceEpoch());
        info.set_paintver(DrawInfo::kPaintVer);
        if (!keepUncompressed && compress) {
            info.set_compresslayerdata(true);
            info.set_compresslayertype(DraftEntity::kCompressLayerType);
        }
        info.set_canvaswidth(width);
        info.set_canvasheight(height);
        if (coverWidth > 0 && coverHeight > 0) {
            info.set_coverwidth(coverWidth);
            info.set_coverheight(coverHeight);
        }
        info.set_layercount(layerCount);
        info.set_maxlayercount(autoRecord.maxlayercount());
        info.set_maxmem(autoRecord.maxmem());
        info.set_finalmem(autoRecord.finalmem());
        info.set_maxcanvassize(autoRecord.maxcanvassize());
        info.set_lastsavesynpos(info.syncpos());
        autoRecord.set_canvaswidth(width);
        autoRecord.set_canvasheight(height);
    }

    ActionFragmentProtoUndoRedo4Reopen reopenHistory;
    std::vector<ActionFragment*> fragments;
    const std::vector<ActionFragment*> transferList; // the action manager keeps no transfer list yet
    if (ActionManager* actions = m_context->actionManager) {
        if (saveReopenHistory)
            actions->saveUndoRedo4Reopen(canvasKey, &reopenHistory);
        for (const auto& [key, lists] : actions->keys) {
            fragments.insert(fragments.end(), lists.undo.begin(), lists.undo.end());
            fragments.insert(fragments.end(), lists.notUndoable.begin(), lists.notUndoable.end());
        }
        fragments.erase(std::remove(fragments.begin(), fragments.end(), nullptr), fragments.end());
        std::stable_sort(fragments.begin(), fragments.end(),
                         [](const ActionFragment* a, const ActionFragment* b) { return a->number < b->number; });
    }

    if (!entity->animController) {
        bool hasAudio = entity->audioData != nullptr;
        if (!hasAudio && prepareLinks.hasAudioSlices)
            hasAudio = prepareLinks.hasAudioSlices();
        if (hasAudio && prepareLinks.syncAudioDataToDraft)
            prepareLinks.syncAudioDataToDraft();
    }

    MirrorInfo mirror;
    const bool haveMirror = prepareLinks.mirrorInfo && prepareLinks.mirrorInfo(&mirror);
    GifAllFrameData frameCopy;
    const GifAllFrameData* frames =
        prepareLinks.gifFrames && prepareLinks.gifFrames(&frameCopy) ? &frameCopy : nullptr;
    const StoredTransferList storedTransfers = StoredTransferList::take(*entity);
    std::unique_ptr<SaveStorageData> snapshot =
        entity->buildSaveStorageData(canvasKey, fragments, transferList, frames, entity->bgPaper.get(),
                                     haveMirror ? &mirror : nullptr, &reopenHistory, incremental, touchModifyTime);
    if (snapshot)
        storedTransfers.putBack(*entity, *snapshot);
    return snapshot;
}

int SaveDraftLayersDataUtil::countDrawLines() const
{
    const DraftEntity* entity = draft();
    if (!entity)
        return 0;
    return ::countDrawLines(entity->drawData, entity->autoDrawData, entity->getFilePath(QStringLiteral("pdata.dat")));
}

bool SaveDraftLayersDataUtil::startsWithCanvasInit() const
{
    const DraftEntity* entity = draft();
    if (!entity)
        return false;
    return ::startsWithCanvasInit(entity->drawData, entity->autoDrawData,
                                  entity->getFilePath(QStringLiteral("pdata.dat")));
}
