// The render-thread half of an opening: the canvas allocation at the draft's
// size, the draft's background, and the hooks through which the view reaches
// the open draft.
#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "BackgroundPaper.h"
#include "DraftEntity.h"
#include "DraftOpenTexts.h"
#include "DraftRuntime.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "GLTexture.h"
#include "StrokeSession.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvConstants.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoCacheFolders.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"

#include <mutex>

namespace {

// A work canvas: its storage is made when it is first used.
bool reallocate(OrvCanvas*& canvas, PaintContext* context, int width, int height, int format)
{
    if (!canvas)
        canvas = new OrvCanvas(context);
    return canvas->resizeLater(width, height, format);
}

// The reference folder of the draft open in the current view; "orvrefer://"
// record paths resolve inside it.
std::mutex g_referMutex;
QString g_referFolder;

QString resolveOpenDraftRecordPath(const QString& path)
{
    const bool url = path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("qrc:"), Qt::CaseInsensitive);
    const QString local = url ? orv::paths::urlToLocalPath(path) : path;
    if (!local.startsWith(OrvConst::ReferScheme))
        return local;
    QString folder;
    {
        std::lock_guard<std::mutex> lock(g_referMutex);
        folder = g_referFolder;
    }
    if (folder.isEmpty())
        return orv::paths::resolveReferPath(local);
    // Names come from records made elsewhere: none may leave the folder.
    const QString resolved = orv::paths::pathInsideFolder(folder, local.mid(OrvConst::ReferScheme.size()));
    if (resolved.isEmpty())
        qCWarning(lcOrvView) << "record path refused: it leaves the draft's reference folder" << path;
    return resolved;
}

QString readyDraftTexturesDir()
{
    OrvGLView* view = global_paint_view.load();
    if (!view || !view->isReadyAndInited() || !view->context || !view->context->draft)
        return {};
    return view->context->draft->getTexturesDirPath();
}

} // namespace

OrvGLView::RecordPathResolver OrvGLView::openDraftRecordPathResolver()
{
    return &resolveOpenDraftRecordPath;
}

void OrvGLView::installDraftHooks()
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d)
        return;
    PaintParams* params = context->params;
    DrawData& second = d->autoDrawData;
    const ExportDraftInfo info = d->infoSnapshot();

    draftKind = d->openMode;
    openDraftData = &second;
    openDraftInfo = &d->exportInfo;
    draftRepairing = d->repairing;
    // Each recorded stroke's brush joins the working brush record, which the
    // saves write beside the working document record.
    strokeSessionState().draftBrushes = &d->autoBrushData;
    strokeSessionState().draftBrushesMutex = &d->infoMutex;
    onModified = [d] { d->draftModifiedAt.exchange(orv::drafts::nowMs()); };
    draftReplayState = [d] { return d->openMode == 3 || d->openMode == 4; };
    onWigglyDrawCleared = [d] {
        d->editInfo([](ExportDraftInfo& record) { record.set_wigglydraw(false); });
        std::lock_guard<std::mutex> lock(d->infoMutex);
        d->autoDrawData.set_wigglydraw(false);
    };
    draftPaintTime.add = [d](int64_t ms) {
        d->editInfo([ms](ExportDraftInfo& record) { record.set_painttime(record.painttime() + ms); });
    };
    draftPaintTime.store = [d] { d->saveInfo(); };
    installAudioSaveLink();

    DraftSettings settings;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        const DrawData& cur = d->currentDrawData();
        settings.touguangtaiOn = cur.touguangtaion();
        settings.touguangtaiOpacity = cur.touguangtaiopacity();
        settings.pixelCanvas = second.pixelcanvas();
        settings.createVer = second.createver();
        settings.bgColor = uint32_t(cur.bgcolor());
        settings.bgIsHide = cur.bgishide();
    }
    settings.bgPaper = DraftSettings::Paper::of(d->bgPaper.get());
    draftSettings = settings;
    if (params) {
        params->pixelCanvas = settings.pixelCanvas;
        params->createVer = settings.createVer;
        params->wigglyDraft = wigglyDraft || info.wigglydraw();
    }
    canvasRateType = second.canvasratetype() > 0 ? int32_t(second.canvasratetype()) : 7;

    if (context->autoSaveManager) {
        // A repair that never ended (the program stopped during it) left the
        // draft's history aside; an ordinary opening takes it back.
        if (!d->repairing && orv::undo::bringDraftUndoFolderBack(d->getId()))
            qCInfo(lcOrvView) << "the undo history an unfinished repair set aside is back" << d->getId();
        const QString undoDir = orv::undo::getOrCreateDraftUndoRedoDirPath(d);
        if (undoDir.isEmpty())
            qCWarning(lcOrvView) << "no undo folder for the draft" << d->getId();
        else
            context->autoSaveManager->setUndoDataDir(undoDir);
    }
    {
        std::lock_guard<std::mutex> lock(g_referMutex);
        g_referFolder = orv::paths::pathInsideFolder(orv::paths::referencesDir(), d->getId());
    }
    FileHelper::setRecordPathResolver(&resolveOpenDraftRecordPath);
    engineServices().readyDraftTexturesDir = &readyDraftTexturesDir;
}

bool OrvGLView::setDraftSize_partial_called_by_ioThread(int width, int height, int rateType, int timedStep)
{
    bool sized = false;
    if (!runOpenStep([&] { sized = setDraftSize(width, height, rateType, false, 0); },
                     QStringLiteral("NEW_DRAFT-normal-setDraftSize"), timedStep))
        return false;
    if (!sized) {
        context->errorMessage = orv::open::kCanvasFailed;
        return false;
    }
    return true;
}

bool OrvGLView::setDraftSize(int width, int height, int rateType, bool, int workStep)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!params || width <= 0 || height <= 0) {
        qCWarning(lcOrvView) << "setDraftSize refused" << width << height;
        return false;
    }
    const auto done = [workStep](int step) {
        qCInfo(lcOrvView).noquote() << QStringLiteral("setDraftSize doPartWork=%1 work=%2").arg(workStep).arg(step);
    };
    const bool all = workStep == 0;
    bool ok = true;

    if (all || workStep == 1) {
        canvasWidth = width;
        canvasHeight = height;
        params->canvasWidth = width;
        params->canvasHeight = height;
        canvasRateType = rateType;
        // A fresh placement also resets pan and zoom, as replays need.
        if (context->viewTransform)
            context->viewTransform->init(float(width), float(height), float(glWidth), float(glHeight), 0, 0);
        if (context->layerManager)
            context->layerManager->resetSize(width, height);
        done(1);
    }
    if (all) {
        // The work targets, the composite layer and the layer budget.
        ok = setCanvasTargetsSize(width, height) && ok;
        done(2);
        done(3);
        done(4);
    } else if (workStep == 2) {
        ok = reallocate(params->workFramebuffer1, context, width, height, RGBA8);
        done(2);
    } else if (workStep == 3) {
        ok = reallocate(params->workFramebuffer2, context, width, height, RGBA8);
        done(3);
    } else if (workStep == 4) {
        ok = reallocate(params->workFramebuffer3, context, width, height, RGBA16F);
        if (!params->mainLayer)
            params->mainLayer = Layer::create(context, false);
        ok = params->mainLayer->resize(width, height, RGBA8) && ok;
        done(4);
    }
    if (workStep == 5 && selectionLayer) {
        // Made with the render assist; here only resized.
        ok = selectionLayer->resize(width, height, RGBA8);
        done(5);
    }
    if (all || workStep == 6) {
        // Also makes and sizes the selection layer of the key.
        addRenderAssist(params->canvasKey, QString(), 0);
        if (all)
            done(5);
        ok = selectionLayer && selectionLayer->getWidth() == width && selectionLayer->getHeight() == height && ok;
        done(6);
    }
    if (all || workStep == 7) {
        refreshWholeCanvas();
        done(7);
    }
    return ok;
}

void OrvGLView::setCanvasBackground(int canvasKey, bool lightTable, float lightTableOpacity, bool hidden,
                                    uint32_t bgColor, const BackgroundPaper* paper, bool record)
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d)
        return;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        DrawData& cur = d->currentDrawData();
        cur.set_touguangtaion(lightTable);
        cur.set_touguangtaiopacity(lightTableOpacity);
        cur.set_bgishide(hidden);
        cur.set_bgcolor(int32_t(bgColor));
        // The light table's getter, its slots and the saves use the working
        // record; a new draft's current record is still the older one.
        d->autoDrawData.set_touguangtaion(lightTable);
        d->autoDrawData.set_touguangtaiopacity(lightTableOpacity);
    }
    if (paper != d->bgPaper.get())
        d->setBgPaper(paper);
    if (!draftSettings)
        draftSettings = DraftSettings();
    draftSettings->touguangtaiOn = lightTable;
    draftSettings->touguangtaiOpacity = lightTableOpacity;
    draftSettings->bgIsHide = hidden;
    draftSettings->bgColor = bgColor;
    draftSettings->bgPaper = DraftSettings::Paper::of(d->bgPaper.get());
    renderCanvas(nullptr, canvasKey);
    if (!record)
        return;
    if (ActionRecorders* r = recorders()) {
        BgPaperData paperRecord;
        {
            std::lock_guard<std::mutex> lock(d->infoMutex);
            paperRecord = *d->autoDrawData.mutable_bgpaperdata();
        }
        r->addInitCanvasAction(canvasKey, lightTable, lightTableOpacity, int32_t(bgColor), &paperRecord);
    }
}

void OrvGLView::hideAaBrushForPixelCanvas()
{
    if (const auto& library = engineServices().brushLibrary)
        library();
    if (aaBrushHider)
        aaBrushHider();
}

OrvGLView::DraftSettings::Paper OrvGLView::DraftSettings::Paper::of(const BackgroundPaper* paper)
{
    Paper out;
    if (!paper || paper->index() <= 0)
        return out;
    out.alpha = paper->alphaPercent();
    out.light = paper->lightPercent();
    out.shadow = paper->shadowPercent();
    out.deposition = paper->depositionPercent();
    out.scale = paper->scalePercent();
    out.texturePath1 = paper->texturePath();
    out.texturePath2 = paper->secondTexturePath();
    out.depositionOn = !out.texturePath2.isEmpty();
    out.type = paper->index();
    out.kind = paper->paperType();
    return out;
}
