// Opening a draft into the view: the entry on the IO thread, new blank and
// PSD drafts, reading a stored draft's records and the replay opening.
#include "OrvGLView.h"

#include "BackgroundPaper.h"
#include "CanvasSizeChangeRet.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftOpenTimes.h"
#include "DraftOpenTexts.h"
#include "EnginePaths.h"
#include "LayerManager.h"
#include "OrvEngine.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "PsdHelper.h"
#include "OrvPaintCallback.h"
#include "common/LoggerManager.h"
#include "common/OrvLog.h"
#include "common/OrvMemBlocks.h"
#include "common/PdataHistory.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"
#include "draftlayers/DraftSaveBackup.h"
#include "draftlayers/LayerFilePrefetch.h"
#include "draftlayers/SaveDraftLayersDataUtil.h"

#include <QDir>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr int kReservedBlockCount = 2;
constexpr int kPixelCanvasMinSide = 16;

std::mutex g_reserveMutex;
int64_t g_reservedBlockSize = 0;

// The pre-build is decided once per process: it waits for the brush preload
// manager, which installs its half at start-up.
void preInitShaderWhenReady(OrvGLView& view)
{
    if (OrvGLView::shaderPreload.prepare)
        view.preInitShader();
}

// The first save of a new draft: until it went through nothing of the
// draft is on disk, so a failure must not pass unseen.
void saveNewDraftOrTell(OrvGLView& view)
{
    if (view.saveDraft_called_by_iothread(false, true, false))
        return;
    const QString error = view.context->errorMessage;
    qCWarning(lcOrvView) << "the new draft could not be saved" << error;
    view.showAlert(error.isEmpty() ? QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "保存失败")) : error);
}

} // namespace

std::function<bool(int64_t size, int count)> OrvGLView::reserveMemory = &OrvMemBlocks::preallocate;

bool OrvGLView::reserveCanvasMemory(int width, int height)
{
    const int64_t size = int64_t(width) * int64_t(height) * 4;
    std::lock_guard<std::mutex> lock(g_reserveMutex);
    // The free blocks an earlier opening reserved are given back first, so
    // reopening does not grow the pool by two canvases each time.
    if (g_reservedBlockSize > 0)
        OrvMemBlocks::freeBlocks(g_reservedBlockSize);
    g_reservedBlockSize = size;
    return reserveMemory && reserveMemory(size, kReservedBlockCount);
}

bool OrvGLView::runOpenStep(const std::function<void()>& fn, const QString& name, int timedStep)
{
    DraftOpenTimes* times = openTimes.get();
    if (timedStep < 0 && timedStep != DraftOpenTimes::NoStep)
        timedStep = DraftOpenTimes::RenderJobs;
    const int64_t start = TaskThread::steadyNowNs();
    int64_t ran = 0;
    const bool done = context->runOnGLThreadAndWait([&fn, &ran] {
        const int64_t began = TaskThread::steadyNowNs();
        fn();
        ran = TaskThread::steadyNowNs() - began;
    }, name, true);
    if (done) {
        if (timedStep != DraftOpenTimes::NoStep)
            times->add(timedStep, ran);
        times->add(DraftOpenTimes::RenderWait, TaskThread::steadyNowNs() - start - ran);
    }
    if (done)
        return true;
    qCWarning(lcOrvView) << "opening step did not run on the render thread" << name;
    context->errorMessage = orv::open::kStepNotRun;
    return false;
}

void OrvGLView::initDraft_called_by_iothread()
{
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d) {
        qCWarning(lcOrvView) << "initDraft_called_by_iothread without a draft";
        return;
    }
    if (!d->paintContext)
        d->paintContext = c;
    c->errorMessage.clear();
    openTimes->begin();
    // Layers shown early belong to an opening that ended; after a failure or
    // a cancel the view shows the workspace again.
    const auto hideUnloaded = qScopeGuard([this] {
        if (!draftLoaded && layersShown.exchange(false))
            updateView();
    });
    // A failed opening takes the layers it made with it: the view opened
    // again would show them beside the next draft's and never free them.
    const auto dropFailedTree = qScopeGuard([this, c] {
        if (draftLoaded || c->errorMessage.isEmpty() || !c->layerManager)
            return;
        LayerManager* manager = c->layerManager;
        if (!c->runOnGLThreadAndWait([manager] { manager->clear(true); },
                                     QStringLiteral("initDraft_called_by_iothread-failed"), true))
            qCWarning(lcOrvView) << "the layers of a failed opening stay until the view closes";
    });

    // A device short of memory fails here, with a message, rather than in
    // the middle of the restore.
    const struct {
        int64_t size;
        const QString& text;
    } probes[] = {{204800, orv::open::kNoMemory1}, {1048576, orv::open::kNoMemory2},
                  {10485760, orv::open::kNoMemory3}};
    for (const auto& probe : probes) {
        OrvMemBlocks::freeBlocks(probe.size);
        if (!reserveMemory || !reserveMemory(probe.size, 1)) {
            c->errorMessage = probe.text;
            return;
        }
    }

    const ExportDraftInfo info = d->infoSnapshot();
    wigglyDraft = info.wigglydraw();
    const QString draftId = d->getId();
    LoggerManager::getInstance()->open(QDir(orv::paths::cacheDir()).filePath(QStringLiteral("draftLog/") + draftId));
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("draft: %1 openMode=%2").arg(draftId).arg(d->openMode));

    if (!runOpenStep([this] { installDraftHooks(); }, QStringLiteral("initDraft_called_by_iothread-hooks")))
        return;

    switch (d->openMode) {
    case 1: {
        preInitShaderWhenReady(*this);
        QString word;
        bool logEntry = true;
        if (!d->createFromPsdPath.isEmpty()) {
            word = QStringLiteral("psd");
            logEntry = openPsdDraft_called_by_iothread(d->createFromPsdPath);
        } else if (!d->createFromGifPath.isEmpty()) {
            word = QStringLiteral("gif");
            initByGif(d->createFromGifPath);
        } else if (d->createFromImagePath.isEmpty()) {
            word = QStringLiteral("normal");
            logEntry = openBlankCanvas_called_by_iothread();
        } else {
            word = QStringLiteral("img");
            initByImage(d->createFromImagePath);
        }
        if (word == QLatin1String("gif") || word == QLatin1String("img")) {
            c->showProgress(95);
            if (draftLoaded)
                saveNewDraftOrTell(*this);
            c->showProgress(100);
        }
        // Written here, on the IO thread, rather than posted behind this job:
        // once the opening returns its caller may let the draft go, and a job
        // still queued would write through a freed draft.
        if (logEntry) {
            d->addDraftLog(QStringLiteral("NEW_DRAFT"), QStringLiteral("[type=%1][draftId=%2]").arg(word, draftId));
            d->saveDraftLog();
        }
        break;
    }
    case 2: {
        const int w = d->getCanvasWidth();
        const int h = d->getCanvasHeight();
        if (w >= 1 && h >= 1 && !reserveCanvasMemory(w, h)) {
            c->errorMessage = orv::open::kNoMemory3;
            return;
        }
        DraftSaveBackup::recoverInterrupted(d->folderPath);
        if (!d->recoverTmpFiles())
            qCWarning(lcOrvView) << "pending part files of the draft left as they were" << d->folderPath;
        openStoredDraft_called_by_iothread(1);
        break;
    }
    case 3:
        loadDraft_called_by_iothread(false);
        break;
    case 4:
        DraftSaveBackup::recoverInterrupted(d->folderPath);
        if (!d->recoverTmpFiles())
            qCWarning(lcOrvView) << "pending part files of the draft left as they were" << d->folderPath;
        loadDraft_called_by_iothread(false);
        break;
    default:
        break;
    }
}

bool OrvGLView::openPsdDraft_called_by_iothread(const QString& psdPath)
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    PsdHelper psd(c, psdPath);
    psd.setLightTableOpacity(m_callback ? m_callback->touguangtaiOpacity() : 0.0f);
    if (!psd.read()) {
        // An empty message: the user stopped the import.
        if (!psd.message().isEmpty())
            c->errorMessage = psd.message();
        return true;
    }
    if (c->cancelLoad)
        return false;
    // The files are whole: only now is the draft stored.
    if (!DraftManager::getInstance()->adoptCreatedDraft(d)) {
        c->errorMessage = orv::open::kDraftNotStored;
        return true;
    }
    c->showProgress(70);
    if (!reserveCanvasMemory(d->getCanvasWidth(), d->getCanvasHeight())) {
        c->errorMessage = orv::open::kNoMemory3;
        return true;
    }
    // The import wrote the draft's files; it opens like any stored draft.
    openStoredDraft_called_by_iothread(1);
    if (c->errorMessage.isEmpty() && !psd.notice().isEmpty())
        showAlert(psd.notice());
    return true;
}

bool OrvGLView::openBlankCanvas_called_by_iothread()
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    const int w = d->getCanvasWidth();
    const int h = d->getCanvasHeight();
    if (w >= 1 && h >= 1 && !reserveCanvasMemory(w, h)) {
        c->errorMessage = orv::open::kNoMemory3;
        return false;
    }
    if (!setDraftSize_partial_called_by_ioThread(w, h, orv::resize::kRateSelfDefine))
        return true;
    bool made = false;
    const bool ran = runOpenStep([this, d, &made] {
        const DrawData& second = d->autoDrawData;
        if (second.pixelcanvas())
            hideAaBrushForPixelCanvas();
        setCanvasBackground(context->params->canvasKey, false, orv::open::kHostLightTableOpacity, false,
                            uint32_t(second.bgcolor()), d->bgPaper.get(), true);
        const int key = context->params->canvasKey;
        const int user = PaintEngine::existingInstance() ? PaintEngine::existingInstance()->uid : 0;
        made = true;
        if (wigglyDraft) {
            {
                std::lock_guard<std::mutex> lock(d->infoMutex);
                d->autoDrawData.set_wigglydraw(true);
            }
            for (int i = 0; i < 3; ++i)
                made = addLayer(key, user, 0, QString(), false, kTreeEditVersion, false, false) != nullptr && made;
            // One legacy frame per layer: the call adds a frame for every layer there is.
            addNewFrameFromCurrentLayers(key, 0, nullptr, false, false);
        } else if (!d->isAnimDraft) {
            made = addLayer(key, user, 0, QString(), false, kTreeEditVersion, false, false) != nullptr;
        }
        if (d->isAnimDraft) {
            made = d->createAnimController(canvasWidth, canvasHeight, d->animFrameRate, d->animTimeSec) != nullptr;
            initAnimController();
            made = made && addDefaultTrack();
        }
        context->layerManager->finishRestoreLayerOrGroupItems();
    }, QStringLiteral("NEW_DRAFT-normal-initCanvasParams"));
    if (!ran)
        return true;
    if (!made) {
        c->errorMessage = orv::open::kCanvasFailed;
        return true;
    }
    draftLoaded.exchange(true);
    saveNewDraftOrTell(*this);
    return true;
}

void OrvGLView::openStoredDraft_called_by_iothread(int mode)
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    const bool repairing = d->repairing || mode == -1;

    bool loaded = false;
    {
        DraftOpenTimes::Scope timed(openTimes.get(), DraftOpenTimes::Records);
        loaded = d->load(d->openMode == 3);
    }
    if (!loaded) {
        dataCorrupted.exchange(true);
        c->errorMessage = orv::open::kDataCorrupted;
        return;
    }
    // The hooks took the records as they were before the load.
    if (!runOpenStep([this] { installDraftHooks(); }, QStringLiteral("openStoredDraft_called_by_iothread-records")))
        return;
    const bool pixelCanvas = d->autoDrawData.pixelcanvas();
    minCanvasSize = pixelCanvas ? kPixelCanvasMinSide : OrvEngine::getMinCanvasWidth();
    maxCanvasSize = pixelCanvas ? kPixelCanvasMaxSide : OrvEngine::getMaxCanvasHeight();
    if (c->cancelLoad)
        return;
    if (!repairing)
        c->showProgress(20);

    // The slices first: the timeline's sound frames find theirs by uid.
    if (!runOpenStep([this] { prepareAudioTrackSlices(); }, QStringLiteral("prepareAudioTrackSlices")))
        return;
    preInitShaderWhenReady(*this);

    DrawData& cur = d->currentDrawData();
    DrawData& second = d->autoDrawData;

    // Frame rate of the legacy frames; with one, the stored frame list comes back.
    GifAllFrameData storedFrames;
    bool framesFound = false;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        GifAllFrameData* frames = cur.mutable_gifallframedata();
        int rate = 0;
        if (second.has_gifallframedata() && second.gifallframedata().framerate() > 0)
            rate = second.gifallframedata().framerate();
        else if (frames->framerate() > 0)
            rate = frames->framerate();
        else if (frames->frameintervaltime() > 0)
            rate = std::clamp(int(std::lround(1.0 / double(frames->frameintervaltime()))), 1, 24);
        if (rate > 0) {
            frames->set_framerate(rate);
            storedFrames = *frames;
            framesFound = true;
        }
    }
    // A repair rebuilds the frames from the recorded actions.
    if ((framesFound || repairing)
        && !runOpenStep(
            [this, &storedFrames, framesFound, repairing] {
                restoreLegacyFrames(framesFound ? &storedFrames : nullptr, repairing);
            },
            QStringLiteral("openStoredDraft_called_by_iothread-legacyFrames")))
        return;

    if (cur.has_bgpaperdata())
        d->setBgPaper(backgroundPaperFromData(cur.bgpaperdata()));
    restoreMirrorFromDraft(cur.has_mirrorinfo() ? cur : second);

    // Canvas size and the statistics of older drafts.
    int width = 0;
    int height = 0;
    int rateType = 0;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        ExportDraftInfo& info = d->exportInfo;
        if (second.initcanvaswidth() != 0) {
            width = cur.canvaswidth();
            height = cur.canvasheight();
            rateType = repairing ? int(cur.initratetype()) : int(cur.canvasratetype());
        } else {
            rateType = info.ratetype();
            width = info.canvaswidth();
            height = info.canvasheight();
            if (width < 0 || height < 0) {
                width = canvasWidth;
                height = canvasHeight;
                info.set_canvaswidth(width);
                info.set_canvasheight(height);
            }
            second.set_canvaswidth(width);
            second.set_canvasheight(height);
            const int32_t layers = cur.layercount();
            const int64_t memory = int64_t(width) * int64_t(height) * int64_t(layers) * 4;
            const int32_t side = std::max(width, height);
            if (info.initcanvaswidth() == 0)
                info.set_initcanvaswidth(width);
            if (info.initcanvasheight() == 0)
                info.set_initcanvasheight(height);
            if (info.ratetype() <= 0)
                info.set_ratetype(orv::resize::kRateSelfDefine);
            if (info.initratetype() <= 0)
                info.set_initratetype(rateType);
            info.set_maxlayercount(std::max(info.maxlayercount(), layers));
            info.set_layercount(layers);
            info.set_maxmem(std::max(info.maxmem(), memory));
            info.set_finalmem(memory);
            info.set_maxcanvassize(std::max(info.maxcanvassize(), side));

            second.set_maxlayercount(std::max(second.maxlayercount(), layers));
            second.set_maxmem(std::max(second.maxmem(), memory));
            second.set_finalmem(memory);
            if (second.initcanvaswidth() == 0)
                second.set_initcanvaswidth(width);
            if (second.initcanvasheight() == 0)
                second.set_initcanvasheight(height);
            if (second.canvasratetype() == DrawData::Unknown)
                second.set_canvasratetype(DrawData::SELF_DEFINE);
            if (second.initratetype() == DrawData::Unknown)
                second.set_initratetype(second.canvasratetype());
            second.set_maxcanvassize(std::max(second.maxcanvassize(), side));
        }
    }

    if (width > maxCanvasSize || height > maxCanvasSize) {
        showAlert(orv::open::kSizeUnsupported);
        // The host decides from the load-error text; an empty one would
        // report a draft that never opened as opened.
        c->errorMessage = orv::open::kSizeUnsupported;
        return;
    }
    if (width == 0 || height == 0 || repairing) {
        const ExportDraftInfo info = d->infoSnapshot();
        if (info.initcanvaswidth() > 0 && info.initcanvasheight() > 0) {
            width = info.initcanvaswidth();
            height = info.initcanvasheight();
        } else {
            width = second.initcanvaswidth();
            height = second.initcanvasheight();
        }
    }
    if (rateType == 0)
        rateType = second.initratetype();

    if (!second.hassetpiccount() && c->layersDataUtil) {
        QStringList photos0;
        QStringList photos1;
        const int key = c->params ? c->params->canvasKey : 0;
        c->layersDataUtil->collectReferencedFiles(key, photos0, photos1);
        std::lock_guard<std::mutex> lock(d->infoMutex);
        second.set_piccount(int32_t(photos0.size() + photos1.size()));
        second.set_hassetpiccount(true);
    }

    if (pixelCanvas && !runOpenStep([this] { hideAaBrushForPixelCanvas(); }, QStringLiteral("hideAaBrushForPixelCanvas")))
        return;
    if (!repairing)
        c->showProgress(25);

    // The layer files are read from here on, while the canvas is sized.
    std::unique_ptr<LayerFilePrefetch> prefetch;
    if (!repairing && !draftRepairing) {
        mergeFlatLayerList();
        prefetch = startLayerPrefetch();
        layerPrefetch = prefetch.get();
    }
    const auto forgetPrefetch = qScopeGuard([this] { layerPrefetch = nullptr; });

    const bool sized = setDraftSize_partial_called_by_ioThread(width, height, rateType, DraftOpenTimes::Targets);
    if (!sized)
        return;
    if (c->cancelLoad)
        return;
    if (!repairing)
        c->showProgress(30);

    // The perspective guides come back from the draft's personal record.
    if (!runOpenStep([this] { restoreAssistLines(); }, QStringLiteral("openStoredDraft_called_by_iothread-persp")))
        return;
    recoverDraft_called_by_iothread();
    OrvLog(__FUNCTION__, __LINE__, QStringLiteral("loadOver"));
    qCInfo(lcOrvView).noquote() << "draft open times" << openTimes->summary();
}

void OrvGLView::loadDraft_called_by_iothread(bool fromReplay)
{
    PaintContext* c = context;
    DraftEntity* d = c->draft;
    if (!d->load(d->openMode == 3)) {
        loadFlag.exchange(false);
        return;
    }
    if (!runOpenStep([this] { installDraftHooks(); }, QStringLiteral("loadDraft_called_by_iothread-records")))
        return;
    const bool pixelCanvas = d->autoDrawData.pixelcanvas();
    minCanvasSize = pixelCanvas ? kPixelCanvasMinSide : OrvEngine::getMinCanvasWidth();
    maxCanvasSize = pixelCanvas ? kPixelCanvasMaxSide : OrvEngine::getMaxCanvasHeight();
    setColorSpaceReal(QString::fromStdString(d->autoDrawData.colorspace()));
    loadFlag.exchange(true);
    if (!fromReplay || draftLoaded) {
        preInitShaderWhenReady(*this);
        // The replay sets the canvas up itself, from the draft's first size.
        queueEvent([this] { beginReplayAfterLoad(); }, QStringLiteral("OrvGLView::loadDraft_called_by_iothread"),
                   true);
    }
}
