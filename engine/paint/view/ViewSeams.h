#pragma once

// Every hook through which another subsystem reaches the canvas view or the
// engine services it uses, with the subsystem that installs it. A hook whose
// owner exists is installed on the production path (the view's construction
// or its canvas set-up, the engine library's load, the program's start); the
// others stay empty, and the code behind them answers as if that subsystem
// had nothing to offer, until the owner is built and installs them. Clocks
// and probes that tests inject, and the view's own pending work, are
// function members too but not hooks: kNotSeams names them. Every function
// member of the view's classes, of the engine structures other subsystems
// fill (layer and action managers, engine services, the pen preview's
// links), of the canvas item's hooks, and every pointer of the paint context
// is one or the other; a test reads the declarations to hold the lists to
// that. Members of the program's canvas item are named "orv::app::...".

#include <string_view>

class OrvGLView;

namespace orv::seams {

struct Seam {
    std::string_view name;
    std::string_view owner;     // the subsystem that installs it
    std::string_view installer; // where it is installed; empty while not wired
    bool wired;
};

// Installed by the shared engine library as it is loaded (EngineModules.cpp);
// the library's own test checks them, since view tests link the parts alone.
inline constexpr std::string_view kLibraryLoad = "engine library load";
// Installed on the render thread by every opening of a draft, before its
// canvas is made; the seam test opens a draft to check them.
inline constexpr std::string_view kDraftOpener = "OrvGLView::installDraftHooks";
// Installed on the engine view interface as it opens a draft; the engine
// interface's screen test opens one to check them.
inline constexpr std::string_view kPaintViewOpenDraft = "OrvPaintView::openDraft";
// Installed by the program's singletons as the program starts; the
// program's registration test checks them.
inline constexpr std::string_view kProgramStart = "orv::app::registerQmlTypes";

inline constexpr Seam kSeams[] = {
    // Installed now.
    {"PaintContext::actionManager", "canvas view", "OrvGLView::createUndoMachinery", true},
    {"PaintContext::autoSaveManager", "canvas view (the draft opener names its undo folder)",
     "OrvGLView::createUndoMachinery", true},
    {"ActionFragment::setOwnerSource", "canvas view", "OrvGLView::createUndoMachinery", true},
    {"OrvAudioTrackSlice::setOwnerSource", "canvas view", "OrvGLView::createUndoMachinery", true},
    {"OrvAudioTrackSlice::setWaveSource", "canvas view (its wave cache)", "OrvGLView::createUndoMachinery", true},
    {"ActionManager::onUndoRedoChanged", "canvas view", "OrvGLView::createUndoMachinery", true},
    {"LayerManager::canvasState", "canvas view", "OrvGLView::OrvGLView", true},
    {"LayerManager::notifyUpdateLayerList", "canvas view", "OrvGLView::OrvGLView", true},
    // Re-selects the active item and redraws a light-table canvas, whose
    // dimming follows the active layer.
    {"LayerManager::activeChangedCallback", "canvas view", "OrvGLView::OrvGLView", true},
    {"PaintContext::view", "canvas view", "OrvGLView::OrvGLView", true},
    {"PaintContext::callback", "canvas view (the host's callback)", "OrvGLView::OrvGLView", true},
    {"PaintContext::layerManager", "canvas view", "OrvGLView::OrvGLView", true},
    {"PaintContext::layersDataUtil", "canvas view", "OrvGLView::OrvGLView", true},
    {"PaintContext::ioThread", "paint context (its own threads)", "PaintContext::PaintContext", true},
    {"PaintContext::asyncThread", "paint context (its own threads)", "PaintContext::PaintContext", true},
    {"OrvGLView::paintInterface", "engine view interface", "OrvGLView::OrvGLView", true},
    {"OrvGLView::maxLayerCount", "canvas set-up (OrvEngine::calcMaxLayerCount)", "OrvGLView::setCanvasTargetsSize",
     true},

    // Draft storage and its draft opener.
    {"AutoSaveManager::setUndoDataDir", "draft storage (draft opener)", kDraftOpener, true},
    {"PaintContext::draft", "draft storage (the opened draft)", kPaintViewOpenDraft, true},
    {"ActionManager::takeReplayMarker", "draft storage (DrawInfo replay marker) with the replay", "", false},
    {"OrvGLView::draftKind", "draft storage (draft opener)", kDraftOpener, true},
    {"OrvGLView::onModified", "draft storage (dirty mark)", kDraftOpener, true},
    {"OrvGLView::draftReplayState", "draft storage (DrawInfo)", kDraftOpener, true},
    {"OrvGLView::onWigglyDrawCleared", "draft storage (ExportDraftInfo)", kDraftOpener, true},
    {"OrvGLView::openDraftData", "draft storage", kDraftOpener, true},
    {"OrvGLView::openDraftInfo", "draft storage", kDraftOpener, true},
    {"OrvGLView::draftSettings", "draft storage (draft opener)", kDraftOpener, true},
    {"OrvGLView::draftPaintTime", "draft storage", kDraftOpener, true},
    {"FileHelper::setRecordPathResolver", "draft storage (\"orvrefer://\" paths)", kDraftOpener, true},
    {"engineServices().keyValueStore", "draft storage (engine database)", kLibraryLoad, true},
    {"engineServices().readyDraftTexturesDir", "draft storage", kDraftOpener, true},

    // Animation, audio and animation export.
    {"OrvGLView::onionLayerUnits", "animation (AnimController)", "OrvGLView::initAnimController", true},
    {"drawInfoServices().createAnimController", "animation (AnimController)", kLibraryLoad, true},
    {"drawInfoServices().animControllerFromData", "animation (AnimController)", kLibraryLoad, true},
    {"drawInfoServices().fillAnimData", "animation (AnimController)", kLibraryLoad, true},
    {"drawInfoServices().viewHasAnimController", "animation (AnimController)", kLibraryLoad, true},
    {"OrvGLView::installLegacyFrameModel", "animation (legacy frames)", "OrvGLView::createLegacyFrameModel", true},
    {"OrvGLView::gifFramesProvider", "animation (legacy frames)", "OrvGLView::createLegacyFrameModel", true},
    {"OrvGLView::frameListHook", "animation (legacy frames)", "", false},
    {"OrvGLView::frameEditInProgress", "animation", "", false},
    {"OrvGLView::quietFrameEdit", "animation", "", false},
    {"OrvGLView::visibleLayerInfoCollector", "animation (legacy frames)", "OrvGLView::createLegacyFrameModel", true},
    {"OrvGLView::discardAnimPasteOf", "animation", "OrvGLView::initAnimController", true},
    {"OrvGLView::legacyFramesOfItemsChanged", "animation (legacy frames)", "OrvGLView::createLegacyFrameModel", true},
    {"OrvGLView::timelineFramesChanged", "animation", "OrvGLView::initAnimController", true},

    // Replay.
    {"OrvGLView::replayPlaying", "replay manager", "ReplayManager::setState", true},
    {"OrvGLView::recoveredDraftReport", "engine view interface (the host's opening notice after a rebuild)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::repairedDraftReport", "engine view interface (the host's opening notice after a repair)",
     "OrvPaintView::OrvPaintView", true},

    // Engine view interface (the host's side of the view).
    {"OrvGLView::onLayerTreeChanged", "engine view interface", "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::resizeLinks.storeCanvasSize", "engine view interface (draft info record)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::resizeLinks.onChangeCanvas", "engine view interface", "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::resizeLinks.dp2px", "engine view interface", "OrvPaintView::OrvPaintView", true},
    // The host hears of every stroke's brush and colour through
    // onDrawLineEnd already; what remains is the brush-use record.
    {"OrvGLView::colorUsedListener", "brush library (use records) with the engine view interface", "", false},
    {"OrvGLView::brushUsedListener", "brush library (BrushPreloadManager::recordBrushUse)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvPaintView::draftLinks.storeBrushUsage", "brush library (BrushPreloadManager::saveUsage)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::pickColorHost", "engine view interface (the host's colour picking)", "OrvPaintView::OrvPaintView",
     true},
    {"OrvGLView::placeRestoreTool", "engine view interface (tool switch)", "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::placeSelectTransformTool", "engine view interface (tool switch)", "OrvPaintView::OrvPaintView",
     true},
    {"OrvPaintView::toolModeLinks.beginDeformSelection", "selection transform", "OrvPaintView::OrvPaintView", true},
    {"OrvPaintView::draftLinks.autoSaveRestorable", "draft loader (damaged records or layers)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvPaintView::draftLinks.recoveryCheck", "draft repair (the process rebuilds the draft)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvPaintView::draftLinks.pauseReplay", "replay manager", "OrvPaintView::OrvPaintView", true},
    // Tools whose open edit a save under another name, a repair or an
    // export commits first.
    {"OrvPaintView::specialStateEnds.liquefy", "liquefy tool", "OrvPaintView::OrvPaintView", true},
    {"OrvPaintView::specialStateEnds.shapeEdit", "shape tool", "OrvPaintView::OrvPaintView", true},
    {"OrvPaintView::specialStateEnds.gradientFill", "gradient fill tool", "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::saveLinks.shapeEditing", "shape tool", "OrvGLView::initShapeModule", true},
    {"OrvGLView::paintPotSettings.draftReferenceLayer", "draft storage (reference layer)", "OrvGLView::OrvGLView",
     true},
    {"OrvGLView::resizeLinks.saveCanvasSizeChange", "draft storage (auto-save)", "OrvGLView::installAutoSaveHooks",
     true},
    {"OrvGLView::saveLinks.hasReplay", "replay manager", "OrvGLView::OrvGLView", true},
    {"OrvGLView::saveLinks.replaySetFastMode", "replay manager", "OrvGLView::OrvGLView", true},
    {"OrvGLView::saveLinks.replayState", "replay manager", "OrvGLView::OrvGLView", true},
    {"OrvGLView::saveLinks.replayResetPosition", "replay manager", "", false},
    {"OrvGLView::saveLinks.audioSlice", "animation (audio slices)", kDraftOpener, true},
    {"OrvGLView::pauseOnionSkin", "animation (onion skin)", "OrvGLView::initAnimController", true},
    {"OrvGLView::tmpAnimFrameCheck", "animation", "OrvGLView::initAnimController", true},
    {"PaintContext::animDataManager", "animation (animation-data manager)", "", false},
    // Null on a draft without animation, where nothing installs it.
    {"PaintContext::animAudioActions", "animation (audio edits)", "OrvGLView::initAnimController", true},
    {"PaintContext::gifMakeData", "animation (legacy frames)", "OrvGLView::createLegacyFrameModel", true},
    // Null on a draft without animation, where nothing installs it.
    {"PaintContext::timeline", "animation (AnimController)", "OrvGLView::initAnimController", true},
    // Mirror and perspective guide tools.
    {"OrvGLView::resizeLinks.moveGuides", "mirror and perspective guide tools", "OrvGLView::createMirrorModule", true},
    {"OrvGLView::saveLinks.mirrorInfo", "mirror guide (draft settings)", "OrvGLView::createMirrorModule", true},

    // Brush library.
    {"OrvGLView::toolBrushLookup", "brush library with the engine view interface", "OrvPaintView::OrvPaintView",
     true},
    {"OrvGLView::shaderPreload", "brush library (preload manager)", kLibraryLoad, true},
    {"OrvGLView::aaBrushHider", "brush library (brush manager)", "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::selectionBrushSource", "brush library (brush manager's selection brush)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvGLView::selectionAdditiveSink", "brush library (brush manager's selection brush)",
     "OrvPaintView::OrvPaintView", true},
    {"OrvBrushPreview::links().lastSetBrush", "brush library", "OrvPaintView::OrvPaintView", true},
    {"OrvBrushPreview::links().managerStrokeBrush", "brush library (brush manager)", "OrvPaintView::OrvPaintView",
     true},
    {"engineServices().brushLibrary", "brush library", kLibraryLoad, true},
    {"engineServices().brushManager", "brush library (brush manager)", kLibraryLoad, true},
    {"engineServices().brushManagerInitState", "brush library (brush manager)", kLibraryLoad, true},
    {"engineServices().makeBrushPreloadManager", "brush library", kLibraryLoad, true},
    {"engineServices().flushDelayedWrites", "brush library", kLibraryLoad, true},

    // Colour management and image algorithms.
    {"engineServices().colorSpaceManager", "colour management", kLibraryLoad, true},
    {"engineServices().updateSurfaceProfile", "colour management", kLibraryLoad, true},
    {"engineServices().rebuildColorTransforms", "colour management", kLibraryLoad, true},
    {"engineServices().extractImageColors", "image algorithms (palette extraction)", kLibraryLoad, true},

    // The program's canvas item: calls into the program's singletons and
    // items.
    {"orv::app::OrvPaintView::laterHooks().draftOfModel", "draft store singleton (DraftManager)", kProgramStart,
     true},
    {"orv::app::OrvPaintView::laterHooks().layerModel", "layer singleton (DraftLayerManager)", kProgramStart, true},
    {"orv::app::OrvPaintView::laterHooks().lastBrushId", "brush singleton (BrushManager)",
     "orv::app::BrushManager::instance", true},
    {"orv::app::OrvPaintView::laterHooks().updateBrushThumb", "brush singleton (BrushManager)",
     "orv::app::BrushManager::instance", true},
    {"orv::app::OrvPaintView::laterHooks().resetCurrentBrushAlpha", "brush singleton (BrushManager)",
     "orv::app::BrushManager::instance", true},
    {"orv::app::OrvPaintView::laterHooks().animTrackManager", "timeline controller (AnimTrackManager)",
     kProgramStart, true},
    {"orv::app::OrvPaintView::laterHooks().editDraftChanged", "cloud draft sync (CloudDraftImplManager)",
     "orv::app::CloudDraftImplManager::instance", true},
    {"orv::app::OrvPaintView::currentReferImagesItem()", "reference-image board",
     "orv::app::OrvReferImagesView::OrvReferImagesView", true},
    {"orv::app::OrvPaintView::currentCanvasThumbItem()", "canvas thumbnail",
     "orv::app::OrvCanvasThumbView::OrvCanvasThumbView", true},
};

// Function members of the view's classes that are no hooks: nothing outside
// the view installs them.
struct NotSeam {
    std::string_view name;
    std::string_view why;
};
inline constexpr NotSeam kNotSeams[] = {
    {"PaintContext::temporaryFrameContentList", "the context's own drawing list of an empty frame position"},
    {"PaintContext::WaitWork::run", "work a caller of runOnGLThreadAndWait passes for its own wait"},
    {"OrvGLView::deviceFactsProvider", "a probe tests inject; measured when empty"},
    {"OrvGLView::reserveMemory", "a probe tests inject; the memory blocks' own by default"},
    {"OrvGLView::clockMs", "a clock tests inject; the system's when empty"},
    {"OrvGLView::jobClockMs", "a clock tests inject; the system's when empty"},
    {"OrvGLView::saveClockMs", "a clock tests inject; the system's when empty"},
    {"OrvGLView::saveSteadyClockNs", "a clock tests inject; the system's when empty"},
    {"OrvGLView::delayedRender", "the view's own pending repaint"},
    {"OrvGLView::delayedRender2", "the view's own pending repaint"},
    {"OrvGLView::pendingPreFrame", "the view's own work for the next frame"},
    {"OrvGLView::StoredCanvas::make", "the opening's own making of a canvas in the step that fills it"},
    {"ActionManager::onLiquefyChanged",
     "optional, nothing needs it: the view's undo-state notice follows each push and pop of the liquefy lists"},
    {"ActionManager::onFilterDrawChanged",
     "optional, nothing needs it: the view's undo-state notice follows each push and pop of the filter-draw lists"},
    {"OrvBrushPreview::links().nowMs", "a clock tests inject; the system's when empty"},
    {"orv::app::OrvPaintView::m_confirmCallback", "the item's own pending answer to a confirm question"},
    {"orv::app::OrvPaintView::m_inputClockNs", "a clock tests inject; the steady clock when empty"},
};

// A declared function member is named by a seam: the seam names it, or the
// structure of hooks it belongs to ("OrvGLView::toolBrushLookup" names
// "OrvGLView::toolBrushLookup.byId").
bool namesMember(std::string_view seam, std::string_view member);

// Whether a wired seam is installed on this view and in the engine; false
// for a seam that is not wired or not known. Render thread.
bool isInstalled(const OrvGLView& view, std::string_view name);

// Whether a seam the engine library installs as it is loaded is installed;
// false for any other seam.
bool isInstalledByLibraryLoad(std::string_view name);

} // namespace orv::seams
