// Opening, saving, cloning, discarding and closing the view's draft, and the
// small view-state slots: colour space, scroll position, the draft's files.
#include "OrvPaintView.h"
#include "OrvTraceLog.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftOpenTexts.h"
#include "DraftRuntime.h"
#include "EngineServices.h"
#include "OrvEngine.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ReplayTexts.h"
#include "UndoCacheFolders.h"
#include "ViewTransform.h"
#include "common/TaskQueueThread.h"
#include "common/CommonHelpers.h"
#include "draftlayers/SaveDraftLayersDataUtil.h"

#include <QDateTime>

#include <algorithm>

namespace {

const char* const kDeviceInfoBegin = "device base info begin ----------------------------------------------";
const char* const kDeviceInfoEnd = "device base info end ----------------------------------------------";


QString pointerText(const void* p) { return QStringLiteral("0x%1").arg(quintptr(p), 0, 16); }

bool hasSourceFile(const DraftEntity& draft)
{
    return !draft.createFromImagePath.isEmpty() || !draft.createFromPsdPath.isEmpty()
        || !draft.createFromGifPath.isEmpty();
}

bool isReplayMode(const DraftEntity* draft) { return draft && (draft->openMode == 3 || draft->openMode == 4); }

bool draftIsPixelCanvas(DraftEntity& draft)
{
    std::lock_guard<std::mutex> lock(draft.infoMutex);
    return draft.autoDrawData.pixelcanvas();
}

// A draft that was never really used goes to the recycle bin dated so far
// back that the bin's age rule purges it.
void recycleUnusedDraft(DraftEntity* draft)
{
    if (!draft)
        return;
    qCInfo(lcOrvView).noquote() << "recycle unused draft" << draft->getId();
    DraftManager::getInstance()->markDraftExpired(draft);
}

} // namespace

DraftEntity* OrvPaintView::openDraftEntity() const { return context ? context->draft : nullptr; }

void OrvPaintView::installDraftLinks()
{
    // A draft whose records or layers did not read may still be restored
    // from what it auto-saved: rebuilt from its process, or rescued from its
    // layer files; with neither there is nothing to offer.
    draftLinks.autoSaveRestorable = [this] {
        const bool damaged = dataCorrupted.load() || (context && context->errorMessage == orv::open::kLayersCorrupted);
        DraftEntity* draft = openDraftEntity();
        return damaged && (draftRepairable || (draft && draft->hasRescuableLayers()));
    };
    draftLinks.recoveryCheck = [this] { return draftRepairable; };
}

OrvPaintCallback* OrvPaintView::host() const
{
    return context ? static_cast<OrvPaintCallback*>(context->callback) : nullptr;
}

// --- Opening ---

bool OrvPaintView::openDraft(OrvDraft* draft)
{
    if (!isCurrentView()) {
        qCInfo(lcOrvView).noquote() << "OrvPaintView::openDraft fail this error";
        return false;
    }
    if (draftLoaded || closing) {
        qCInfo(lcOrvView).noquote() << "OrvPaintView::openDraft fail" << "mDraftOpened=" << draftLoaded.load()
                                    << "mClosing=" << closing.load();
        return false;
    }
    // Only the engine's own drafts can be opened; a foreign object has none
    // of the folder state the opener reads.
    auto* entity = dynamic_cast<DraftEntity*>(draft);
    if (!entity || !context || !context->ioThread) {
        qCInfo(lcOrvView).noquote() << "OrvPaintView::openDraft fail: no engine draft or no IO thread";
        return false;
    }
    // A second opening while the first is still loading would load twice
    // into the same layer tree.
    if (mOpening.exchange(true)) {
        qCInfo(lcOrvView).noquote() << "OrvPaintView::openDraft fail: a draft is being opened";
        return false;
    }
    context->draft = entity;
    entity->paintContext = context;

    if (draftIsPixelCanvas(*entity)) {
        minCanvasSize = OrvEngine::getMinCanvasWidth();
        maxCanvasSize = kPixelCanvasMaxSide;
    } else {
        minCanvasSize = OrvEngine::getMinCanvasWidth();
        maxCanvasSize = OrvEngine::getMaxCanvasHeight();
    }

    QString title;
    if (entity->openMode == 1) {
        title = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在创建草稿"));
        if (!entity->createFromImagePath.isEmpty())
            title = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在从图片创建草稿"));
        if (!entity->createFromPsdPath.isEmpty())
            title = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在从PSD创建草稿"));
        if (!entity->createFromGifPath.isEmpty())
            title = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在从GIF创建草稿"));
    } else {
        entity->openMode = 2;
        title = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在加载草稿"));
    }
    context->beginProgress(PaintContext::kProgressLoad, title);
    context->showProgress(1);

    qCInfo(lcOrvView).noquote() << "openDraft" << entity->getFilePath(QString());
    context->ioThread->post([this, entity] { openDraftOnIoThread(entity); });
    return true;
}

void OrvPaintView::openDraftOnIoThread(DraftEntity* draft)
{
    const bool isNew = draft->openMode == 1;
    qCInfo(lcOrvView).noquote() << "openDraft" << ("newCreate:" + QString::number(isNew))
                                << ("wiggly:" + QString::number(draft->infoSnapshot().wigglydraw()))
                                << ("newAnim:" + QString::number(draft->isAnimDraft));

    // The colour manager prepares its CMYK proofing in the background.
    if (const auto& prepareCmyk = engineServices().rebuildColorTransforms)
        prepareCmyk(0);
    PaintEngine::getInstance()->loadPotFillAlpha();
    context->showProgress(5);

    initDraft_called_by_iothread();

    if (context->cancelLoad) {
        if (isNew)
            recycleUnusedDraft(draft);
        OrvPaintCallback* h = host();
        postEvent([this, h] {
            draftReady = true;
            mOpening = false;
            if (h)
                h->onInitDraft(InitDraftResult{2, QString()});
        });
    } else if (!draftRepairing && !replayRebuilding) {
        if (draftLoaded) {
            // The history restored at opening is what the draft holds.
            lastSavedActionNumber = context->actionManager ? context->actionManager->getLastActionNumber() : 0;
            const auto& count = draftLoadServices().countDrawLines;
            strokeCountAtOpen = std::max<int64_t>(0, count ? count(*draft) : 0);
        }
        if (isNew) {
            if (draftLoaded) {
                draft->openMode = 2;
                mOpenActionNumber = context->actionManager ? context->actionManager->getLastActionNumber() : 0;
            } else {
                recycleUnusedDraft(draft);
            }
        }
        notifyScrollValueChanged(true, 0);
        // A draft whose layer files all failed to read may still be rebuilt
        // from its process.
        draftRepairable = false;
        if (!draftLoaded && context->errorMessage == orv::open::kLayersCorrupted
            && !context->runOnGLThreadAndWait([this] { draftRepairable = canFixDraft(); },
                                              QStringLiteral("openDraft-canFixDraft"), true))
            draftRepairable = false;
        const ExportDraftInfo info = draft->infoSnapshot();
        if (draftLoaded && info.paintver() == 50) {
            if (!context->runOnGLThreadAndWait([this] { saveCompatibleDraftVersion(); },
                                               QStringLiteral("saveCompatibleDraftVersion"), true))
                qCWarning(lcOrvView).noquote() << "saveCompatibleDraftVersion did not run";
        }
        postEvent([this, draft] { reportOpened(draft); });
        if (draftLoaded && !missingLayerFiles.isEmpty())
            offerRepairOfMissingLayers();
        if (draftLoaded && info.wigglydraw())
            queueEvent([this] { startPlayWigglyAnim(); }, QStringLiteral("startPlayWigglyAnim"), true);
        const int w = std::clamp(draft->getCanvasWidth(), minCanvasSize, maxCanvasSize);
        const int h = std::clamp(draft->getCanvasHeight(), minCanvasSize, maxCanvasSize);
        maxLayerCount = OrvEngine::calcMaxLayerCount(w, h);
        qCInfo(lcOrvView).noquote() << "max_layer_count" << maxLayerCount.load();
    }

    qCInfo(lcOrvView).noquote() << kDeviceInfoBegin;
    qCInfo(lcOrvView).noquote() << OrvEngine::getBaseDeviceInfo();
    qCInfo(lcOrvView).noquote() << kDeviceInfoEnd;
}

void OrvPaintView::reportOpened(DraftEntity* draft)
{
    qCInfo(lcOrvView).noquote() << "openDraft" << ("width:" + QString::number(draft->getCanvasWidth()))
                                << ("height:" + QString::number(draft->getCanvasHeight()));
    draftReady = true;
    mOpening = false;
    openedAt = saveNowMs();
    OrvPaintCallback* h = host();
    const QString error = context ? context->errorMessage : QString();
    if (draftLoaded) {
        if (h)
            h->onInitDraft(InitDraftResult{0, error});
        updateUIModuleEnable();
        notifySelectContentChanged();
        queueEvent([this] { notifyUpdateLayerList(false, false); }, QString(), true);
        handleCheckPaintTime(0, 0);
        setCurrentToolId(TOOL_ID_Brush);
        return;
    }
    int code = 5;
    if (draftLinks.autoSaveRestorable && draftLinks.autoSaveRestorable())
        code = draftLinks.recoveryCheck && draftLinks.recoveryCheck() ? kInitRebuildable : kInitRescuable;
    if (h)
        h->onInitDraft(InitDraftResult{code, error});
}

void OrvPaintView::cancelCurrentProgress()
{
    const int kind = context ? context->progressKind() : -1;
    qCInfo(lcOrvView).noquote() << "cancelCurrentProgress" << kind;
    if (!isCurrentAndNotClosing() || !context)
        return;
    if (kind == PaintContext::kProgressExport) {
        context->cancelExport = true;
        return;
    }
    // A time-lapse that is open and playing only pauses: the stop flag would
    // end it, as a success, at its next step.
    if (isReplayDraft() && draftReady) {
        if (draftLinks.pauseReplay)
            queueEvent([this] { draftLinks.pauseReplay(); }, QStringLiteral("OrvPaintView::cancelCurrentProgress"),
                       true);
        return;
    }
    context->cancelLoad = true;
    if (draftLinks.pauseReplay)
        queueEvent([this] { draftLinks.pauseReplay(); }, QStringLiteral("OrvPaintView::cancelCurrentProgress"), true);
}

// --- Saving and cloning ---

void OrvPaintView::save()
{
    if (!isCurrentAndNotClosing() || !draftReady) {
        qCInfo(lcOrvView).noquote() << "manual save invalid call";
        return;
    }
    if (!context || !context->draft || !context->ioThread)
        return;
    if (mSaving.exchange(true))
        return;
    if (repairUnsaved) {
        if (keptAsCopyAt.load() == lastActionNumber()) {
            // Kept as a new draft already, and nothing done since.
            mSaving = false;
            if (OrvPaintCallback* h = host())
                postEvent([h] { h->onDraftSaveOver(true, QString()); });
            return;
        }
        keepViewAsNewDraft(QString(), true);
        return;
    }
    qCInfo(lcOrvView).noquote() << "manual save begin";
    showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在保存")));
    TaskQueueThread* io = context->ioThread;
    io->post([this, io] {
        qCInfo(lcOrvView).noquote() << "manual save begin in io thread" << "mClosing=" << closing.load();
        if (closing)
            return; // the view is going away; the flag stays set
        const bool ok = saveDraft_called_by_iothread(false, true, true);
        const QString error = context->errorMessage;
        if (ok)
            fullSaveAtMs = saveNowMs();
        qCInfo(lcOrvView).noquote() << "manual save save draft over" << ok << error;
        io->post([this, ok, error] {
            mSaving = false;
            qCInfo(lcOrvView).noquote() << "manual save end in io thread";
            if (ok)
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存完毕")));
            else
                showAlert(error.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败")) : error);
            if (OrvPaintCallback* h = host())
                postEvent([h, ok, error] { h->onDraftSaveOver(ok, error); });
        });
    });
}

int32_t OrvPaintView::lastActionNumber() const
{
    return context && context->actionManager ? context->actionManager->getLastActionNumber() : 0;
}

void OrvPaintView::keepViewAsNewDraft(const QString& name, bool asSave)
{
    showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在另存草稿!")));
    TaskQueueThread* io = context->ioThread;
    const std::shared_ptr<void> pending = holdCopyPending();
    io->post([this, io, name, asSave, pending] {
        if (closing)
            return;
        const int32_t at = lastActionNumber();
        DraftEntity* left = openDraftEntity();
        const QString leftId = left ? left->getId() : QString();
        // Kept in answer to a save, the view goes on as the new draft: what
        // it shows, its title and its layers are the new draft's from here,
        // and the draft it was stays as it is.
        DraftEntity* copy = saveViewAsNewDraft_called_by_iothread(name, {}, asSave);
        if (copy)
            keptAsCopyAt = at;
        if (copy && asSave) {
            goOnAsNewDraft_called_by_iothread(copy, leftId);
            lastSavedActionNumber = lastActionNumber();
            const auto& count = draftLoadServices().countDrawLines;
            strokeCountAtOpen = std::max<int64_t>(0, count ? count(*copy) : 0);
            fullSaveAtMs = saveNowMs();
        }
        const QString error = context->errorMessage;
        const QString copyName = copy ? copy->getName() : QString();
        // After the copy's layer writes, which its save queued behind it.
        io->post([this, asSave, copy, copyName, error, pending] {
            if (asSave)
                mSaving = false;
            showWaiting(QString());
            if (copy)
                showToast(orv::replay::kRepairKeptAsCopy.arg(copyName));
            else
                showAlert(error.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败")) : error);
            OrvPaintCallback* h = host();
            if (asSave && h) {
                const bool ok = copy != nullptr;
                postEvent([h, ok, error] { h->onDraftSaveOver(ok, ok ? QString() : error); });
            }
        });
    });
}

void OrvPaintView::cloneDraft(QString draftName)
{
    if (!readyFor("cloneDraft"))
        return;
    if (repairUnsaved) {
        // Nothing of the view may go over the draft first: the copy takes
        // it alone.
        keepViewAsNewDraft(draftName, false);
        return;
    }
    queueEventUnique([this, draftName] {
        showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在另存草稿!")));
        endSpecialState();
        if (!context || !context->ioThread)
            return;
        context->ioThread->post([this, draftName] {
            const bool ok = saveDraft_called_by_iothread(false, true, false);
            const QString error = context->errorMessage;
            if (ok)
                fullSaveAtMs = saveNowMs();
            if (!ok) {
                postEvent([this, error] {
                    showWaiting(QString());
                    showAlert(error.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败"))
                                              : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败\n%1")).arg(error));
                });
                return;
            }
            // The layer files of the save are written by IO jobs it posted;
            // the copy is taken once they ran.
            context->ioThread->post([this, draftName] {
                postEvent([this, draftName] {
                    showWaiting(QString());
                    DraftEntity* draft = openDraftEntity();
                    const bool copied = draft
                        && DraftManager::getInstance()->cloneDraft(draft, draft->getParentFolder(), draftName);
                    showToast(copied ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存完毕"))
                                     : QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "复制草稿数据失败，请稍后重试！")));
                });
            });
        });
    }, QStringLiteral("cloneDraft"), true);
}

int OrvPaintView::needSave()
{
    DraftEntity* draft = openDraftEntity();
    if (!isReady() || !draft)
        return 0;
    // What the view shows can only be kept as a new draft, unless it was
    // kept so and nothing was done since.
    if (repairUnsaved)
        return keptAsCopyAt.load() == lastActionNumber() ? 0 : kNeedSaveAsCopy;
    if (draft->isNewDraft && hasSourceFile(*draft))
        return 1;
    int need = 0;
    if (draft->draftModifiedAt.load() > draft->draftSavedAt.load())
        need += 1;
    // Edits since the last full save, and the auto-save ran after them.
    const int64_t changed = lastModifiedAt.load();
    if (changed > fullSaveAtMs.load() && lastProtoSaveAt.load() > changed)
        need += 1;
    const int32_t last = context->actionManager ? context->actionManager->getLastActionNumber() : 0;
    if (last != lastSavedActionNumber.load()) {
        int64_t strokes = 0;
        if (const auto& count = draftLoadServices().countDrawLines)
            strokes = count(*draft);
        need += int(std::max<int64_t>(1, strokes - strokeCountAtOpen.load()));
    }
    qCInfo(lcOrvView).noquote() << "needSave" << need << "draftModifiedAt=" << draft->draftModifiedAt.load()
                                << "draftSavedAt=" << draft->draftSavedAt.load() << "lastModifiedAt=" << changed
                                << "fullSaveAt=" << fullSaveAtMs.load() << "protoSaveAt=" << lastProtoSaveAt.load()
                                << "lastAction=" << last << "savedAction=" << lastSavedActionNumber.load();
    return need;
}

// --- Discarding and closing ---

void OrvPaintView::discard()
{
    if (isCurrentAndNotClosing() && draftReady)
        mDiscardOnClose = true;
}

void OrvPaintView::close()
{
    const uint32_t thread = currentThreadId();
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] close.request" << ("engine=" + pointerText(this))
                                << ("context=" + pointerText(context)) << ("thread=" + QString::number(thread));
    qCInfo(lcOrvView).noquote() << "OrvPaintView::close begin---------------------" << "mInited=" << draftReady.load()
                                << "mSaving=" << mSaving.load() << "mExporting=" << mExporting.load()
                                << "mClosing=" << closing.load();
    if (!isCurrentAndNotClosing() || !context || !context->ioThread)
        return;
    if (!draftReady && !isReplayMode(openDraftEntity())) {
        cancelCurrentProgress();
        return;
    }
    OrvPaintCallback* h = host();
    if (mSaving || mExporting || copiesPending > 0) {
        if (h)
            postEvent([h] { h->onCloseOver(false, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前状态不可以关闭草稿"))); });
        return;
    }
    if (h)
        h->showWaiting(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在关闭草稿")));
    // From here on no job, posted or delayed function of this view runs.
    markClosing();
    if (context->autoSaveManager)
        context->autoSaveManager->stop();
    PaintEngine::getInstance()->savePotFillAlpha();
    context->ioThread->post([this] { closeOnIoThread(); });
}

void OrvPaintView::closeOnIoThread()
{
    const QString engineText = "engine=" + pointerText(this);
    const QString contextText = "context=" + pointerText(context);
    const QString threadText = "thread=" + QString::number(currentThreadId());
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] close.io.begin" << engineText << contextText << threadText;
    // Nothing queued behind the close may touch the draft's files any more.
    context->ioThread->stopAcceptNewAndClear();
    qCInfo(lcOrvView).noquote() << "OrvPaintView::close io thread task count" << context->ioThread->pendingCount();
    if (draftLinks.storeBrushUsage)
        draftLinks.storeBrushUsage();

    DraftEntity* draft = openDraftEntity();
    SaveDraftLayersDataUtil* util = context->layersDataUtil;
    // A repair whose result was not written over the draft gives the draft
    // back the history it set aside.
    if (draft && repairUnsaved && orv::undo::bringDraftUndoFolderBack(draft->getId()))
        qCInfo(lcOrvView).noquote() << "OrvPaintView::close the draft's undo history is back";
    // Nor does it hold changes of its own: a stamp left newer would have
    // its next view save over it, as a repair does first.
    if (draft && repairUnsaved)
        draft->draftModifiedAt.exchange(modifiedBeforeRepair);
    if (draft && draftLoaded && !isReplayMode(draft)) {
        if (!mDiscardOnClose) {
            if (util)
                util->removeRestorePoint(true);
            const int32_t last = context->actionManager ? context->actionManager->getLastActionNumber() : 0;
            const bool restorePointLeft = util && util->isRestorePointIntact();
            if (draft->isNewDraft && !hasSourceFile(*draft) && last == mOpenActionNumber && !restorePointLeft) {
                recycleUnusedDraft(draft);
                orv::undo::deleteDraftUndoRedoDir(draft);
            }
        } else if (util && util->isRestorePointIntact()) {
            if (!util->restoreFromRestorePoint())
                qCWarning(lcOrvView).noquote() << "OrvPaintView::close restore point could not be put back";
            orv::undo::deleteDraftUndoRedoDir(draft);
            util->removeRestorePoint(true);
        } else if (draft->isNewDraft) {
            draft->isNewDraft = false;
            recycleUnusedDraft(draft);
            orv::undo::deleteDraftUndoRedoDir(draft);
        }
        if (!canUndoRedoWhenReopen)
            orv::undo::deleteDraftUndoRedoDir(draft);
        draft->isNewDraft = false;
    }
    // Closed: the draft's files are final and its exports no longer wait
    // for this view, whose IO thread takes nothing any more.
    if (draft)
        draft->detachPaintContext(context);

    qCInfo(lcOrvView).noquote() << "OrvPaintView::close over";
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] close.callback.begin";
    // The host may destroy the view as soon as it is told: nothing of this
    // view is touched after the post.
    if (OrvPaintCallback* h = host())
        h->postEvent([h] { h->onCloseOver(true, QString()); });
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace] close.callback.end" << engineText;
}

// --- Queries and settings of the view state ---

QList<QString> OrvPaintView::getFileListExceptPhotoForShare(bool bUseAutoSave)
{
    if (!isReady() || !context->layersDataUtil)
        return {};
    return context->layersDataUtil->getFileListExceptPhotoForShare(bUseAutoSave);
}

void OrvPaintView::getReferencedFiles(QList<QString>* photoFiles, QList<QString>* otherFiles)
{
    if (!isReady() || !context->layersDataUtil || !photoFiles || !otherFiles)
        return;
    context->layersDataUtil->collectReferencedFiles(context->params->canvasKey, *photoFiles, *otherFiles);
}

bool OrvPaintView::isPixelCanvas()
{
    DraftEntity* draft = openDraftEntity();
    if (!isCurrentAndNotClosing() || !draft)
        return false;
    return draftIsPixelCanvas(*draft);
}

void OrvPaintView::setColorSpace(QString colorSpace)
{
    if (!readyFor("setColorSpace"))
        return;
    setColorSpaceReal(colorSpace);
}

QString OrvPaintView::getColorSpace()
{
    DraftEntity* draft = openDraftEntity();
    if (!isReady() || !draft)
        return {};
    return draft->getColorSpace();
}

void OrvPaintView::getCanvasTransform(float* zoom, float* rotation, float* hPage, float* hPos, float* vPage,
                                      float* vPos)
{
    if (!isReady() || !context->viewTransform)
        return;
    const ViewTransform::ScrollValues s = context->viewTransform->getScrollValues(kScrollMargin, kScrollMargin);
    for (auto [out, value] : {std::pair{zoom, s.scale}, std::pair{rotation, s.rotation}, std::pair{hPage, s.hSize},
                              std::pair{hPos, s.hPosition}, std::pair{vPage, s.vSize}, std::pair{vPos, s.vPosition}}) {
        if (out)
            *out = value;
    }
}

void OrvPaintView::setScrollValue(float x, float y)
{
    if (!isReady())
        return;
    queueEventUnique([this, x, y] {
        if (!context->viewTransform)
            return;
        context->viewTransform->setScrollValue(x, y, kScrollMargin, kScrollMargin);
        renderCanvas();
        notifyScrollValueChanged(true, 0);
    }, QStringLiteral("OrvPaintView::setScrollValue"), false);
}

// --- Ending a tool operation ---

void OrvPaintView::endSpecialState()
{
    if (!context || !context->params)
        return;
    const int key = context->params->canvasKey;
    RenderAssist* assist = getRenderAssist(key);
    const int state = assist ? assist->mode : RenderAssist::ModeNormal;
    // The liquefy and shape tools install their own endings.
    auto endThrough = [&](const std::function<void(int)>& end) {
        if (!end) {
            // The tool is not there to end its state; the tool stays as well.
            qCInfo(lcOrvView).noquote() << "endSpecialState: no ending for state" << state;
            return false;
        }
        end(key);
        return true;
    };
    switch (state) {
    case RenderAssist::ModeLayerSelection:
        endLayerSelectionState();
        break;
    case RenderAssist::ModeLiquefy:
        if (!endThrough(specialStateEnds.liquefy))
            return;
        break;
    case RenderAssist::ModeShapeEditing:
        if (!endThrough(specialStateEnds.shapeEdit))
            return;
        break;
    case RenderAssist::ModeLayerFilter:
    case RenderAssist::ModeBrushFilter:
        endFilterMode(key, true, true);
        break;
    case RenderAssist::ModeGradientEditing:
        if (specialStateEnds.gradientFill)
            specialStateEnds.gradientFill(key);
        else
            qCInfo(lcOrvView).noquote() << "endSpecialState: no gradient fill to submit with";
        return;
    default:
        endDeformSync(true, true);
        return;
    }
    resetToolId(TOOL_ID_Brush);
    postToolChanged();
    resetMouseCursor(false);
}
