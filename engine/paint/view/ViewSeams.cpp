#include "ViewSeams.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "OrvAudioTrackSlice.h"
#include "OrvEngine.h"
#include "OrvBrushPreview.h"
#include "OrvGLView.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "DraftEntity.h"
#include "DrawInfo.h"
#include "common/FileHelper.h"

#include <algorithm>

namespace orv::seams {

bool namesMember(std::string_view seam, std::string_view member)
{
    if (member == seam)
        return true;
    return member.size() > seam.size() && member.substr(0, seam.size()) == seam && member[seam.size()] == '.';
}

namespace {

// The hooks the engine view interface installs on itself.
bool paintViewHookInstalled(const OrvPaintView& v, std::string_view name)
{
    if (name == "OrvPaintView::draftLinks.storeBrushUsage")
        return bool(v.draftLinks.storeBrushUsage);
    if (name == "OrvPaintView::draftLinks.autoSaveRestorable")
        return bool(v.draftLinks.autoSaveRestorable);
    if (name == "OrvPaintView::draftLinks.recoveryCheck")
        return bool(v.draftLinks.recoveryCheck);
    if (name == "OrvPaintView::draftLinks.pauseReplay")
        return bool(v.draftLinks.pauseReplay);
    if (name == "OrvPaintView::toolModeLinks.beginDeformSelection")
        return bool(v.toolModeLinks.beginDeformSelection);
    if (name == "OrvPaintView::specialStateEnds.liquefy")
        return bool(v.specialStateEnds.liquefy);
    if (name == "OrvPaintView::specialStateEnds.shapeEdit")
        return bool(v.specialStateEnds.shapeEdit);
    if (name == "OrvPaintView::specialStateEnds.gradientFill")
        return bool(v.specialStateEnds.gradientFill);
    return false;
}

} // namespace

bool isInstalledByLibraryLoad(std::string_view name)
{
    const EngineServices& s = engineServices();
    if (name == "engineServices().brushLibrary")
        return bool(s.brushLibrary);
    if (name == "engineServices().brushManager")
        return bool(s.brushManager);
    if (name == "engineServices().brushManagerInitState")
        return bool(s.brushManagerInitState);
    if (name == "engineServices().colorSpaceManager")
        return bool(s.colorSpaceManager);
    if (name == "engineServices().makeBrushPreloadManager")
        return bool(s.makeBrushPreloadManager);
    if (name == "engineServices().keyValueStore")
        return bool(s.keyValueStore);
    if (name == "engineServices().updateSurfaceProfile")
        return bool(s.updateSurfaceProfile);
    if (name == "engineServices().rebuildColorTransforms")
        return bool(s.rebuildColorTransforms);
    if (name == "engineServices().extractImageColors")
        return bool(s.extractImageColors);
    if (name == "engineServices().flushDelayedWrites")
        return bool(s.flushDelayedWrites);
    const DrawInfoServices& draftRecords = drawInfoServices();
    if (name == "drawInfoServices().createAnimController")
        return bool(draftRecords.createAnimController);
    if (name == "drawInfoServices().animControllerFromData")
        return bool(draftRecords.animControllerFromData);
    if (name == "drawInfoServices().fillAnimData")
        return bool(draftRecords.fillAnimData);
    if (name == "drawInfoServices().viewHasAnimController")
        return bool(draftRecords.viewHasAnimController);
    if (name == "OrvGLView::shaderPreload")
        return bool(OrvGLView::shaderPreload.prepare) && bool(OrvGLView::shaderPreload.compile);
    return false;
}

bool isInstalled(const OrvGLView& view, std::string_view name)
{
    const PaintContext* c = view.context;
    if (!c)
        return false;
    if (name == "PaintContext::view")
        return c->view == static_cast<const PaintViewLink*>(&view);
    if (name == "PaintContext::callback")
        return c->callback != nullptr;
    if (name == "PaintContext::layerManager")
        return c->layerManager != nullptr;
    if (name == "PaintContext::layersDataUtil")
        return c->layersDataUtil != nullptr;
    if (name == "PaintContext::ioThread")
        return c->ioThread != nullptr;
    if (name == "PaintContext::asyncThread")
        return c->asyncThread != nullptr;
    if (name == "PaintContext::draft")
        return c->draft != nullptr;
    if (name == "PaintContext::timeline")
        return c->timeline != nullptr || !c->draft || !c->draft->isAnimDraft;
    if (name == "PaintContext::animAudioActions")
        return c->animAudioActions != nullptr || !c->draft || !c->draft->isAnimDraft;
    // The timeline's hooks exist only on an animation draft.
    if (name == "OrvGLView::discardAnimPasteOf")
        return bool(view.discardAnimPasteOf) || !c->draft || !c->draft->isAnimDraft;
    if (name == "OrvGLView::timelineFramesChanged")
        return bool(view.timelineFramesChanged) || !c->draft || !c->draft->isAnimDraft;
    if (name == "OrvGLView::tmpAnimFrameCheck")
        return bool(view.tmpAnimFrameCheck) || !c->draft || !c->draft->isAnimDraft;
    if (name == "OrvGLView::pauseOnionSkin")
        return bool(view.pauseOnionSkin) || !c->draft || !c->draft->isAnimDraft;
    if (name == "OrvGLView::onionLayerUnits")
        return bool(view.onionLayerUnits) || !c->draft || !c->draft->isAnimDraft;
    if (name == "LayerManager::activeChangedCallback")
        return c->layerManager && bool(c->layerManager->activeChangedCallback);
    if (name == "PaintContext::gifMakeData")
        return c->gifMakeData != nullptr;
    if (name == "OrvGLView::installLegacyFrameModel")
        return view.legacyFrames != nullptr;
    if (name == "OrvGLView::gifFramesProvider")
        return bool(view.gifFramesProvider);
    if (name == "OrvGLView::visibleLayerInfoCollector")
        return bool(view.visibleLayerInfoCollector);
    if (name == "OrvGLView::legacyFramesOfItemsChanged")
        return bool(view.legacyFramesOfItemsChanged);
    if (name.substr(0, 14) == "OrvPaintView::") {
        const auto* paintView = dynamic_cast<const OrvPaintView*>(&view);
        return paintView && paintViewHookInstalled(*paintView, name);
    }
    if (name == "PaintContext::actionManager")
        return c->actionManager != nullptr;
    if (name == "PaintContext::autoSaveManager")
        return c->autoSaveManager != nullptr;
    if (name == "ActionFragment::setOwnerSource") {
        const ActionFragment::OwnerSource source = ActionFragment::ownerSource();
        return source && source() == c;
    }
    if (name == "OrvAudioTrackSlice::setOwnerSource") {
        const OrvAudioTrackSlice::OwnerSource source = OrvAudioTrackSlice::ownerSource();
        return source && source() == c;
    }
    if (name == "OrvAudioTrackSlice::setWaveSource")
        return OrvAudioTrackSlice::waveSource() != nullptr;
    if (name == "ActionManager::onUndoRedoChanged")
        return c->actionManager && bool(c->actionManager->onUndoRedoChanged);
    if (name == "LayerManager::canvasState")
        return c->layerManager && bool(c->layerManager->canvasState);
    if (name == "LayerManager::notifyUpdateLayerList")
        return c->layerManager && bool(c->layerManager->notifyUpdateLayerList);
    if (name == "OrvGLView::onLayerTreeChanged")
        return bool(view.onLayerTreeChanged);
    if (name == "OrvGLView::resizeLinks.storeCanvasSize")
        return bool(view.resizeLinks.storeCanvasSize);
    if (name == "OrvGLView::resizeLinks.onChangeCanvas")
        return bool(view.resizeLinks.onChangeCanvas);
    if (name == "OrvGLView::resizeLinks.dp2px")
        return bool(view.resizeLinks.dp2px);
    if (name == "OrvGLView::paintInterface")
        return view.paintInterface == static_cast<const OrvPaint*>(&view);
    if (name == "OrvGLView::maxLayerCount") {
        // Set by the canvas set-up; before it there is no canvas to budget.
        if (view.canvasWidth <= 0 || view.canvasHeight <= 0)
            return false;
        const int expected
            = OrvEngine::calcMaxLayerCount(std::clamp(view.canvasWidth, view.minCanvasSize, view.maxCanvasSize),
                                           std::clamp(view.canvasHeight, view.minCanvasSize, view.maxCanvasSize));
        return OrvGLView::maxLayerCount.load() == expected;
    }
    if (name == "AutoSaveManager::setUndoDataDir")
        return c->autoSaveManager && !c->autoSaveManager->undoDataDir().isEmpty();
    if (name == "OrvGLView::draftKind")
        return view.draftKind != 0;
    if (name == "OrvGLView::onModified")
        return bool(view.onModified);
    if (name == "OrvGLView::draftReplayState")
        return bool(view.draftReplayState);
    if (name == "OrvGLView::onWigglyDrawCleared")
        return bool(view.onWigglyDrawCleared);
    if (name == "OrvGLView::openDraftData")
        return view.openDraftData != nullptr;
    if (name == "OrvGLView::openDraftInfo")
        return view.openDraftInfo != nullptr;
    if (name == "OrvGLView::draftSettings")
        return view.draftSettings.has_value();
    if (name == "OrvGLView::draftPaintTime")
        return bool(view.draftPaintTime.add) && bool(view.draftPaintTime.store);
    if (name == "FileHelper::setRecordPathResolver")
        return FileHelper::recordPathResolver() == OrvGLView::openDraftRecordPathResolver();
    if (name == "OrvGLView::brushUsedListener")
        return bool(view.brushUsedListener);
    if (name == "OrvGLView::resizeLinks.moveGuides")
        return bool(view.resizeLinks.moveGuides);
    if (name == "OrvGLView::resizeLinks.saveCanvasSizeChange")
        return bool(view.resizeLinks.saveCanvasSizeChange);
    if (name == "OrvGLView::saveLinks.hasReplay")
        return bool(view.saveLinks.hasReplay);
    if (name == "OrvGLView::saveLinks.replaySetFastMode")
        return bool(view.saveLinks.replaySetFastMode);
    if (name == "OrvGLView::saveLinks.replayState")
        return bool(view.saveLinks.replayState);
    // A flag the manager keeps, there with every view.
    if (name == "OrvGLView::replayPlaying")
        return true;
    if (name == "OrvGLView::recoveredDraftReport")
        return bool(view.recoveredDraftReport);
    if (name == "OrvGLView::repairedDraftReport")
        return bool(view.repairedDraftReport);
    if (name == "OrvGLView::saveLinks.shapeEditing")
        return bool(view.saveLinks.shapeEditing);
    if (name == "OrvGLView::saveLinks.mirrorInfo")
        return bool(view.saveLinks.mirrorInfo);
    if (name == "OrvGLView::saveLinks.audioSlice")
        return bool(view.saveLinks.audioSlice);
    if (name == "OrvGLView::paintPotSettings.draftReferenceLayer")
        return bool(view.paintPotSettings.draftReferenceLayer);
    if (name == "OrvGLView::pickColorHost") {
        const auto& h = view.pickColorHost;
        return h.showSnapshot && h.hideSnapshot && h.colorChanged && h.fromCurrentLayer && h.resetBrushOpacity
            && h.mapThumbToCanvas;
    }
    if (name == "OrvGLView::placeRestoreTool")
        return bool(view.placeRestoreTool);
    if (name == "OrvGLView::placeSelectTransformTool")
        return bool(view.placeSelectTransformTool);
    if (name == "OrvGLView::selectionAdditiveSink")
        return bool(view.selectionAdditiveSink);
    if (name == "OrvGLView::toolBrushLookup")
        return bool(view.toolBrushLookup.currentId) && bool(view.toolBrushLookup.byId);
    if (name == "OrvGLView::aaBrushHider")
        return bool(view.aaBrushHider);
    if (name == "OrvGLView::selectionBrushSource")
        return bool(view.selectionBrushSource);
    if (name == "OrvBrushPreview::links().lastSetBrush")
        return bool(OrvBrushPreview::links().lastSetBrush);
    if (name == "OrvBrushPreview::links().managerStrokeBrush")
        return bool(OrvBrushPreview::links().managerStrokeBrush);
    if (name == "engineServices().readyDraftTexturesDir")
        return bool(engineServices().readyDraftTexturesDir);
    return false;
}

} // namespace orv::seams
