// The full saves of the open draft: the save on the IO thread, the
// synchronous save on the render thread and the save after a canvas resize.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftSaveBackup.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "FileHelper.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvLog.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ReplayTexts.h"
#include "SaveDraftLayersDataUtil.h"
#include "TaskQueueThread.h"

#include <memory>

namespace {
constexpr int kCoverLongSide = 512;
const char* const kCoverFailToast = QT_TRANSLATE_NOOP("OrvTexts", "封面图保存失败！");
// The render thread did not take the job in time (no frames, or closing).
const char* const kRenderWaitError = QT_TRANSLATE_NOOP("OrvTexts", "草稿保存失败：画布暂时无响应，请稍后重试！");
// The files of the draft could not be kept aside before the save.
const char* const kBackupFailedError = QT_TRANSLATE_NOOP("OrvTexts", "草稿保存失败：无法备份草稿文件，请检查磁盘是否可用后重试！");
// Error code of a layer file that could not be written (read-back errors
// are 1 to 3).
constexpr int kLayerWriteFailedCode = 4;

void setCoverSaved(DraftEntity* draft, bool saved)
{
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    draft->autoDrawData.set_coversaved(saved);
}

bool coverSaved(DraftEntity* draft)
{
    std::lock_guard<std::mutex> lock(draft->infoMutex);
    return draft->autoDrawData.coversaved();
}

} // namespace

bool OrvGLView::saveDraft_called_by_iothread(bool keepCompression, bool withCoverAndLayers, bool commit)
{
    // The copy request holds for this save only, whatever way it ends.
    struct CopyRequestReset {
        OrvGLView* view;
        ~CopyRequestReset()
        {
            view->copyAfterSave = false;
            view->copyTitle.clear();
        }
    } copyReset{this};

    PaintContext* ctx = context;
    if (!ctx)
        return false;
    ctx->errorMessage.clear();
    if (refusesDraftWrite(__FUNCTION__)) {
        ctx->errorMessage = orv::replay::kRepairNotWritten;
        return false;
    }
    DraftEntity* draft = ctx->draft;
    if (!draft || !ctx->layersDataUtil) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread no draft"));
        return false;
    }
    const int width = canvasWidth;
    const int height = canvasHeight;

    QImage cover;
    if (withCoverAndLayers) {
        const bool pixel = isPixelCanvas();
        cover = captureBitmap(pixel ? 1 : 0, pixel ? kCoverLongSide : width, pixel ? kCoverLongSide : height, 1.0f,
                              false, true);
        if (cover.isNull()) {
            showToast(QString::fromUtf8(kCoverFailToast));
            qCInfo(lcOrvView) << "saveDraft_called_by_iothread cover fail";
        }
    }

    const bool hasReplay = saveLinks.hasReplay && saveLinks.hasReplay();
    if (hasReplay) {
        if (saveLinks.replaySetFastMode)
            saveLinks.replaySetFastMode(true);
        if (!saveLinks.replayState || saveLinks.replayState() != 3)
            return false;
    }

    const bool touch = (ctx->actionManager && ctx->actionManager->modified) || !coverSaved(draft);
    setCoverSaved(draft, true);
    qCInfo(lcOrvView) << "saveDraft_called_by_iothread 1";

    // The catalogue row a failed save puts back: the save writes it with the
    // new state before the layers.
    const ExportDraftInfo infoBefore = draft->infoSnapshot();
    std::unique_ptr<SaveStorageData> snapshot;
    OrvRect selection;
    Layer* selectionOfKey = selectionLayer;
    const bool built = ctx->runOnGLThreadAndWait([&] {
        snapshot = ctx->layersDataUtil->prepareSaveStorageData(width, height, keepCompression, withCoverAndLayers,
                                                               false, touch, keepUndoHistoryOnReopen);
        const int key = ctx->params ? ctx->params->canvasKey : 0;
        if (RenderAssist* assist = getRenderAssist(key)) {
            selection = assist->selectionBounds;
            if (!selectionOfKey)
                selectionOfKey = assist->selectionLayer;
        }
    }, QStringLiteral("saveDraft-getDraftDrawData"), true);
    if (!built) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread render thread did not answer"));
        ctx->errorMessage = QString::fromUtf8(kRenderWaitError);
        return false;
    }
    if (!snapshot) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread saveStorageData is null"));
        return false;
    }

    // The files of the draft as they stood before this save: a save that
    // fails part-way puts them back, so the draft stays the old one whole
    // instead of new records over old pixels.
    DraftSaveBackup backup;
    const bool guarded = withCoverAndLayers;
    if (guarded && !backup.take(draft->getFilePath(QString()))) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread backup fail"));
        ctx->errorMessage = QString::fromUtf8(kBackupFailedError);
        return false;
    }
    const int64_t draftSavedBefore = draft->draftSavedAt.load();
    const int64_t audioSavedBefore = draft->audioSavedAt.load();
    // layersTaken: the layer save ran, so the canvases it wrote are no
    // longer marked for saving.
    auto putBack = [&](bool layersTaken) {
        if (!guarded)
            return;
        // Writes this save queued must not land after the files are back.
        ctx->layersDataUtil->flushFileJobs();
        if (!backup.putBack())
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread put back incomplete"));
        draft->editInfo([&](ExportDraftInfo& info) { info = infoBefore; });
        if (!Database::getInstance()->addOrUpdateDraft(draft, nullptr))
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread catalogue row not put back"));
        draft->draftSavedAt.exchange(draftSavedBefore);
        draft->audioSavedAt.exchange(audioSavedBefore);
        setCoverSaved(draft, false);
        if (layersTaken
            && !ctx->runOnGLThreadAndWait([&] { ctx->layersDataUtil->markEveryCanvasForSave(selectionOfKey); },
                                          QStringLiteral("saveDraft-putBack"), true))
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread canvases not marked"));
    };

    qCInfo(lcOrvView) << "saveDraft_called_by_iothread 2";
    int ret = draft->save(snapshot.get());
    if (ret != 0) {
        OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread proto fail err=%1").arg(ret));
        ret = draft->save(snapshot.get());
    }
    if (ret != 0) {
        OrvLog(__FUNCTION__, __LINE__,
               QStringLiteral("saveDraft_called_by_iothread proto fail retry err=%1").arg(ret));
        if (ret == DrawInfo::kDatabaseFailed && hasReplay && saveLinks.replayResetPosition)
            saveLinks.replayResetPosition();
        qCInfo(lcOrvView) << "saveDraft_called_by_iothread"
                          << "saveRet" << ret << snapshot->sqlIoError;
        ctx->errorMessage = orv::paths::diskFullMessageOr(snapshot->sqlIoError
            ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "数据写入草稿文件失败! errorCode=%1 请检查磁盘是否可用后重试！")).arg(ret)
            : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!")).arg(ret));
        putBack(false);
        return false;
    }
    snapshot.reset();
    if (hasReplay && saveLinks.replayResetPosition)
        saveLinks.replayResetPosition();
    qCInfo(lcOrvView) << "saveDraft_called_by_iothread 3" << withCoverAndLayers;

    if (withCoverAndLayers) {
        if (!cover.isNull() && !FileHelper::saveImage(draft->getCoverPath(), cover, "JPEG", -1)) {
            setCoverSaved(draft, false);
            qCInfo(lcOrvView) << "saveDraft_called_by_iothread cover save failed";
            showToast(QString::fromUtf8(kCoverFailToast));
        }
        qCInfo(lcOrvView) << "saveDraft_called_by_iothread 4";
        SaveLayerDataResult layers;
        int writeFailures = 0;
        const bool saved = ctx->layersDataUtil->runOnGLThreadWriting([&] {
            OrvRect rect = selection;
            layers = ctx->layersDataUtil->saveDraftLayers_run_on_gl_thread(selectionOfKey, rect, width, height,
                                                                          nullptr, false);
        }, QStringLiteral("saveDraft-saveDraftLayers"), &writeFailures);
        qCInfo(lcOrvView) << "saveDraft_called_by_iothread 5" << layers.toSave << layers.saved << layers.failed
                          << layers.lastError;
        if (!saved) {
            OrvLog(__FUNCTION__, __LINE__, QStringLiteral("saveDraft_called_by_iothread layers not saved in time"));
            ctx->errorMessage = QString::fromUtf8(kRenderWaitError);
            putBack(false);
            return false;
        }
        if (layers.lastError != 0) {
            ctx->errorMessage = orv::paths::diskFullMessageOr(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据保存失败，errorCode=%1")).arg(layers.lastError));
            putBack(true);
            return false;
        }
        // The writes not run while the layers were read back: run them now,
        // so that a failed write fails the save and the restore point holds
        // the files just written.
        writeFailures += ctx->layersDataUtil->flushFileJobs();
        if (writeFailures > 0) {
            qCInfo(lcOrvView) << "saveDraft_called_by_iothread layer writes failed" << writeFailures;
            ctx->errorMessage = orv::paths::diskFullMessageOr(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据保存失败，errorCode=%1")).arg(kLayerWriteFailedCode));
            putBack(true);
            return false;
        }
        backup.drop();
        // The first whole save of a draft made from a picture or a GIF
        // stores it.
        if (!DraftManager::getInstance()->adoptCreatedDraft(draft)) {
            ctx->errorMessage = orv::paths::diskFullMessageOr(
                QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "数据写入草稿文件失败! errorCode=%1 请检查磁盘是否可用后重试！")).arg(DrawInfo::kDatabaseFailed));
            return false;
        }
    }
    // Only a save that went through may delete what its records no longer
    // name.
    ctx->layersDataUtil->clearNoUseFiles(selection);

    if (withCoverAndLayers) {
        if (commit) {
            if (keepRestorePoint)
                ctx->layersDataUtil->createRestorePoint();
            if (ctx->actionManager)
                ctx->actionManager->modified = false;
        }
        qCInfo(lcOrvView) << "saveDraft_called_by_iothread 6";
    }

    if (ctx->actionManager)
        lastSavedActionNumber = ctx->actionManager->getLastActionNumber();
    qCInfo(lcOrvView) << "saveDraft_called_by_iothread 7" << copyAfterSave;
    if (copyAfterSave)
        DraftManager::getInstance()->cloneDraft(draft, draft->getParentFolder(), copyTitle);
    return true;
}

std::function<void()> OrvGLView::holdScreenOnlyContent()
{
    const std::function<void()> resumeOnion = pauseOnionSkin ? pauseOnionSkin() : nullptr;
    PaintParams* params = context ? context->params : nullptr;
    const int key = params ? params->canvasKey : -1;
    const bool lightTable = params && params->lightTableOn;
    if (lightTable) {
        params->lightTableOn = false;
        setRenderAssistRect(nullptr, key); // every layer composed again, undimmed
    }
    return [this, resumeOnion, params, key, lightTable] {
        if (resumeOnion)
            resumeOnion();
        if (lightTable)
            params->lightTableOn = true;
        // The canvas was composed for the capture: the screen's whole picture is drawn again.
        setRenderAssistRect(nullptr, key);
        renderCanvas(nullptr, key);
    };
}

bool OrvGLView::saveAllDataSync(bool touchModifyTime)
{
    PaintContext* ctx = context;
    if (!ctx || !draftLoaded || closing || mSaving || pointerDown || rendering || isSaveGatedTool(false)
        || !ctx->draft || !ctx->autoSaveManager || ctx->autoSaveManager->isStopped() || !ctx->layersDataUtil
        || refusesDraftWrite(__FUNCTION__))
        return false;
    DraftEntity* draft = ctx->draft;
    ctx->errorMessage.clear();

    const bool pixel = isPixelCanvas();
    const QImage cover = captureBitmap(pixel ? 1 : 0, pixel ? kCoverLongSide : canvasWidth,
                                       pixel ? kCoverLongSide : canvasHeight, 1.0f, false, true);
    int coverWidth = -1;
    int coverHeight = -1;
    if (!cover.isNull()) {
        if (FileHelper::saveImage(draft->getCoverPath(), cover, "JPEG", -1)) {
            coverWidth = cover.width();
            coverHeight = cover.height();
        } else {
            setCoverSaved(draft, false);
            qCInfo(lcOrvView) << "saveAllDataSync cover save failed";
        }
    }

    recordLayerGroupExpandState();
    int ret = -1;
    if (std::unique_ptr<SaveStorageData> snapshot = ctx->layersDataUtil->prepareSaveStorageData(
            coverWidth, coverHeight, false, true, false, touchModifyTime, keepUndoHistoryOnReopen)) {
        ret = draft->save(snapshot.get());
        qCInfo(lcOrvView) << "saveAllDataSync" << ret;
    }

    const int key = ctx->params ? ctx->params->canvasKey : 0;
    RenderAssist* assist = getRenderAssist(key);
    OrvRect selection = assist ? assist->selectionBounds : OrvRect();
    Layer* selectionOfKey = assist ? assist->selectionLayer : nullptr;
    const int width = ctx->params ? ctx->params->canvasWidth : canvasWidth;
    const int height = ctx->params ? ctx->params->canvasHeight : canvasHeight;
    const SaveLayerDataResult layers = ctx->layersDataUtil->saveDraftLayers_run_on_gl_thread(
        selectionOfKey, selection, width, height, nullptr, false);
    // The caller marks a repaired draft complete on true: only when both
    // the records and the layer pixels were stored.
    if (ret != 0) {
        ctx->errorMessage = orv::paths::diskFullMessageOr(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "数据写入草稿文件失败! errorCode=%1 请立即联系官方解决!")).arg(ret));
        return false;
    }
    if (layers.lastError != 0 || layers.failed > 0) {
        ctx->errorMessage = orv::paths::diskFullMessageOr(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "图层数据保存失败，errorCode=%1")).arg(layers.lastError));
        return false;
    }
    return true;
}

void OrvGLView::saveCanvasSizeChange()
{
    resizeDirty = false;
    PaintContext* ctx = context;
    if (!isReady() || isReplayDraft() || !ctx->draft || !ctx->layersDataUtil
        || ctx->draft->openMode == 3 || ctx->draft->openMode == 4 || refusesDraftWrite(__FUNCTION__))
        return;
    DraftEntity* draft = ctx->draft;
    // Every mask of every layer and group, so that the layer save below
    // writes the masks at the new size too.
    if (ctx->layerManager)
        ctx->layerManager->setAllLayerNeedSave();
    recordLayerGroupExpandState();
    setCoverSaved(draft, false);
    std::shared_ptr<SaveStorageData> snapshot(
        ctx->layersDataUtil->prepareSaveStorageData(-1, -1, false, true, false, true, keepUndoHistoryOnReopen));
    if (!snapshot)
        return;

    const int key = ctx->params ? ctx->params->canvasKey : 0;
    RenderAssist* assist = getRenderAssist(key);
    OrvRect selection = assist ? assist->selectionBounds : OrvRect();
    Layer* selectionOfKey = selectionLayer ? selectionLayer : (assist ? assist->selectionLayer : nullptr);
    const SaveLayerDataResult layers = ctx->layersDataUtil->saveDraftLayers_run_on_gl_thread(
        selectionOfKey, selection, canvasWidth, canvasHeight, nullptr, false);
    if (layers.failed > 0 || layers.incomplete) {
        showAlert(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "调整尺寸后的图层保存失败，请重试保存后再导出草稿。")));
        return;
    }
    if (!ctx->ioThread)
        return;
    ctx->ioThread->post([this, draft, snapshot] {
        int ret = draft->save(snapshot.get());
        if (ret != 0)
            ret = draft->save(snapshot.get());
        if (ret != 0)
            showAlert(orv::paths::diskFullMessageOr(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "调整尺寸后的草稿保存失败，errorCode=%1，请重试保存。")).arg(ret)));
    });
}

