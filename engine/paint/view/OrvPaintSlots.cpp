// The view interface's own bodies: every operation a view does not offer
// refuses with a log line naming it and answers the empty value of its type,
// as a view without an open draft answers.
#include "OrvPaint.h"

#include "OrvPaintView.h"
#include "OrvViewLog.h"

#include <QCursor>

OrvPaint::OrvPaint() = default;

OrvPaint::~OrvPaint() = default;

void OrvPaint::refuseSlot(const char* name)
{
    qCWarning(lcOrvView).noquote() << QStringLiteral("OrvPaint::%1 refused: not available in this view")
                                          .arg(QLatin1String(name));
}

void OrvPaint::setQuickItem(QQuickItem*)
{
    refuseSlot("setQuickItem");
}

bool OrvPaint::openDraft(OrvDraft*)
{
    refuseSlot("openDraft");
    return {};
}

void OrvPaint::cancelCurrentProgress()
{
    refuseSlot("cancelCurrentProgress");
}

void OrvPaint::cloneDraft(QString)
{
    refuseSlot("cloneDraft");
}

QList<QString> OrvPaint::getFileListExceptPhotoForShare(bool)
{
    refuseSlot("getFileListExceptPhotoForShare");
    return {};
}

QCursor* OrvPaint::pickColorCursor()
{
    refuseSlot("pickColorCursor");
    return {};
}

int OrvPaint::needSave()
{
    refuseSlot("needSave");
    return {};
}

void OrvPaint::save()
{
    refuseSlot("save");
}

void OrvPaint::discard()
{
    refuseSlot("discard");
}

void OrvPaint::close()
{
    refuseSlot("close");
}

void OrvPaint::getReferencedFiles(QList<QString>*, QList<QString>*)
{
    refuseSlot("getReferencedFiles");
}

void OrvPaint::onNodeCreated() {}

void OrvPaint::resizeGL(int, int)
{
    refuseSlot("resizeGL");
}

void OrvPaint::handleAllocatedEvent(OrvEvent*)
{
    refuseSlot("handleAllocatedEvent");
}

void OrvPaint::onNodeUpdated() {}

bool OrvPaint::isPixelCanvas()
{
    refuseSlot("isPixelCanvas");
    return {};
}

void OrvPaint::setColorSpace(QString)
{
    refuseSlot("setColorSpace");
}

QString OrvPaint::getColorSpace()
{
    refuseSlot("getColorSpace");
    return {};
}

void OrvPaint::getCanvasTransform(float*, float*, float*, float*, float*, float*)
{
    refuseSlot("getCanvasTransform");
}

void OrvPaint::setScrollValue(float, float)
{
    refuseSlot("setScrollValue");
}

bool OrvPaint::isLayerOrGroupValid(IOrvLayerOrGroup*)
{
    refuseSlot("isLayerOrGroupValid");
    return {};
}

void OrvPaint::getRootLayerGroup(std::function<void(IOrvLayerOrGroup*, IOrvLayerOrGroup*)>)
{
    refuseSlot("getRootLayerGroup");
}

void OrvPaint::getActiveLayer(std::function<void(IOrvLayerOrGroup*)>)
{
    refuseSlot("getActiveLayer");
}

void OrvPaint::setActiveLayer(IOrvLayerOrGroup*, bool, bool, std::function<void()>, bool)
{
    refuseSlot("setActiveLayer");
}

void OrvPaint::refreshLayerOrGroup(IOrvLayerOrGroup*, IOrvLayerOrGroup*)
{
    refuseSlot("refreshLayerOrGroup");
}

void OrvPaint::createLayer()
{
    refuseSlot("createLayer");
}

void OrvPaint::createGroup()
{
    refuseSlot("createGroup");
}

void OrvPaint::copyLayer(IOrvLayerOrGroup*)
{
    refuseSlot("copyLayer");
}

void OrvPaint::removeLayers(const QList<IOrvLayerOrGroup*>&)
{
    refuseSlot("removeLayers");
}

void OrvPaint::moveLayer(const QList<IOrvLayerOrGroup*>&, IOrvLayerOrGroup*, int)
{
    refuseSlot("moveLayer");
}

void OrvPaint::mergeLayerDown(IOrvLayerOrGroup*)
{
    refuseSlot("mergeLayerDown");
}

void OrvPaint::mergeLayers(const QList<IOrvLayerOrGroup*>&)
{
    refuseSlot("mergeLayers");
}

void OrvPaint::releaseLayerGroup(IOrvLayerOrGroup*)
{
    refuseSlot("releaseLayerGroup");
}

void OrvPaint::flipLayer(IOrvLayerOrGroup*, bool)
{
    refuseSlot("flipLayer");
}

void OrvPaint::clearLayerContent(IOrvLayerOrGroup*)
{
    refuseSlot("clearLayerContent");
}

void OrvPaint::mergeAllToNewLayer()
{
    refuseSlot("mergeAllToNewLayer");
}

void OrvPaint::moveItemsToNewGroup(const QList<IOrvLayerOrGroup*>&)
{
    refuseSlot("moveItemsToNewGroup");
}

void OrvPaint::setLayerClipMask(IOrvLayerOrGroup*)
{
    refuseSlot("setLayerClipMask");
}

void OrvPaint::setLayerVisible(IOrvLayerOrGroup*, bool)
{
    refuseSlot("setLayerVisible");
}

void OrvPaint::setLayerName(IOrvLayerOrGroup*, QString)
{
    refuseSlot("setLayerName");
}

void OrvPaint::setLayerLock(IOrvLayerOrGroup*, bool)
{
    refuseSlot("setLayerLock");
}

void OrvPaint::lockLayerAlpha(IOrvLayerOrGroup*, bool, bool)
{
    refuseSlot("lockLayerAlpha");
}

void OrvPaint::setLayerAlpha(IOrvLayerOrGroup*, float, bool)
{
    refuseSlot("setLayerAlpha");
}

void OrvPaint::setLayerBlendMode(IOrvLayerOrGroup*, Layer_BlendMode, bool, bool)
{
    refuseSlot("setLayerBlendMode");
}

void OrvPaint::getReferLayer(std::function<void(IOrvLayerOrGroup*)>)
{
    refuseSlot("getReferLayer");
}

void OrvPaint::changeReferLayer(IOrvLayerOrGroup*)
{
    refuseSlot("changeReferLayer");
}

void OrvPaint::changeLayerTagColor(IOrvLayerOrGroup*, int)
{
    refuseSlot("changeLayerTagColor");
}

void OrvPaint::setLayerVisibleInAllFrames(IOrvLayerOrGroup*)
{
    refuseSlot("setLayerVisibleInAllFrames");
}

bool OrvPaint::getBgVisible()
{
    refuseSlot("getBgVisible");
    return {};
}

void OrvPaint::setBgVisible(bool)
{
    refuseSlot("setBgVisible");
}

unsigned int OrvPaint::getBgColor()
{
    refuseSlot("getBgColor");
    return {};
}

void OrvPaint::setBgColor(unsigned int, bool)
{
    refuseSlot("setBgColor");
}

void OrvPaint::getBgPaper(std::function<void(BackGroundParams*)>)
{
    refuseSlot("getBgPaper");
}

void OrvPaint::setBgPaper(BackGroundParams*)
{
    refuseSlot("setBgPaper");
}

void OrvPaint::endBgPaper(bool)
{
    refuseSlot("endBgPaper");
}

void OrvPaint::addLayerMask(IOrvLayerOrGroup*)
{
    refuseSlot("addLayerMask");
}

void OrvPaint::deleteLayerMask(IOrvLayerOrGroup*)
{
    refuseSlot("deleteLayerMask");
}

void OrvPaint::setLayerMaskOpened(IOrvLayerOrGroup*, bool)
{
    refuseSlot("setLayerMaskOpened");
}

void OrvPaint::clearLayerMask(IOrvLayerOrGroup*)
{
    refuseSlot("clearLayerMask");
}

void OrvPaint::reverseLayerMask(IOrvLayerOrGroup*)
{
    refuseSlot("reverseLayerMask");
}

void OrvPaint::applyLayerMaskToLayer(IOrvLayerOrGroup*)
{
    refuseSlot("applyLayerMaskToLayer");
}

void OrvPaint::getLayerThumbImage(IOrvLayerOrGroup*, bool, std::function<void(IOrvLayerOrGroup*, const QImage&, bool)>)
{
    refuseSlot("getLayerThumbImage");
}

void OrvPaint::canUndoRedo()
{
    refuseSlot("canUndoRedo");
}

void OrvPaint::undo()
{
    refuseSlot("undo");
}

void OrvPaint::redo()
{
    refuseSlot("redo");
}

void OrvPaint::setLineSmooth(float)
{
    refuseSlot("setLineSmooth");
}

void OrvPaint::setTheme(int)
{
    refuseSlot("setTheme");
}

void OrvPaint::setCurrentToolId(TOOL_ID)
{
    refuseSlot("setCurrentToolId");
}

TOOL_ID OrvPaint::getCurrentToolId()
{
    refuseSlot("getCurrentToolId");
    return TOOL_ID_Brush;
}

void OrvPaint::backwardTool()
{
    refuseSlot("backwardTool");
}

void OrvPaint::setShortcutTool(ShortcutToolId)
{
    refuseSlot("setShortcutTool");
}

void OrvPaint::switchToolWithEraser()
{
    refuseSlot("switchToolWithEraser");
}

void OrvPaint::switchBrushWithEraser()
{
    refuseSlot("switchBrushWithEraser");
}

QPointF OrvPaint::getLastTouchEndPos()
{
    refuseSlot("getLastTouchEndPos");
    return {};
}

void OrvPaint::beginFilter(IOrvLayerOrGroup*)
{
    refuseSlot("beginFilter");
}

void OrvPaint::setFilter(FilterParams*)
{
    refuseSlot("setFilter");
}

void OrvPaint::endFilter(bool, bool)
{
    refuseSlot("endFilter");
}

void OrvPaint::closeFilter()
{
    refuseSlot("closeFilter");
}

void OrvPaint::setPaintPotParams(int, bool, bool, int, int)
{
    refuseSlot("setPaintPotParams");
}

void OrvPaint::fillAtPosition(int, int, std::function<void()>)
{
    refuseSlot("fillAtPosition");
}

void OrvPaint::setLiquidParams(LiquidType, float, float, bool, bool)
{
    refuseSlot("setLiquidParams");
}

void OrvPaint::liquidRebuild(int, bool)
{
    refuseSlot("liquidRebuild");
}

void OrvPaint::liquidReset()
{
    refuseSlot("liquidReset");
}

void OrvPaint::endLiquid(bool)
{
    refuseSlot("endLiquid");
}

void OrvPaint::setLeafType(bool)
{
    refuseSlot("setLeafType");
}

void OrvPaint::getMirrorInfo(int*, int*, int*)
{
    refuseSlot("getMirrorInfo");
}

void OrvPaint::beginMirror()
{
    refuseSlot("beginMirror");
}

void OrvPaint::setMirrorParams(MirrorType, int)
{
    refuseSlot("setMirrorParams");
}

void OrvPaint::resetMirror()
{
    refuseSlot("resetMirror");
}

void OrvPaint::endMirror(bool)
{
    refuseSlot("endMirror");
}

void OrvPaint::recognizeShapeNow()
{
    refuseSlot("recognizeShapeNow");
}

void OrvPaint::setShapeParams(ShapeType, int)
{
    refuseSlot("setShapeParams");
}

void OrvPaint::setShapeStandard(bool)
{
    refuseSlot("setShapeStandard");
}

void OrvPaint::beginAssistLine(AssistLineParams*)
{
    refuseSlot("beginAssistLine");
}

void OrvPaint::setAssistLineParams(AssistLineParams*)
{
    refuseSlot("setAssistLineParams");
}

void OrvPaint::getAssistLineParams(AssistLineParams*)
{
    refuseSlot("getAssistLineParams");
}

void OrvPaint::resetAssistLineRotation()
{
    refuseSlot("resetAssistLineRotation");
}

void OrvPaint::endAssistLine(bool)
{
    refuseSlot("endAssistLine");
}

void OrvPaint::beginSelectArea()
{
    refuseSlot("beginSelectArea");
}

void OrvPaint::setSelectAreaParams(SelectType, bool)
{
    refuseSlot("setSelectAreaParams");
}

void OrvPaint::setSelectMagicParams(float, float, int, bool, bool)
{
    refuseSlot("setSelectMagicParams");
}

void OrvPaint::setSelectStandard(bool)
{
    refuseSlot("setSelectStandard");
}

void OrvPaint::selectReverse()
{
    refuseSlot("selectReverse");
}

void OrvPaint::endSelectArea(bool, bool)
{
    refuseSlot("endSelectArea");
}

void OrvPaint::createSelectAreaFromLayer(IOrvLayerOrGroup*)
{
    refuseSlot("createSelectAreaFromLayer");
}

void OrvPaint::beginDeform()
{
    refuseSlot("beginDeform");
}

void OrvPaint::setDeformParams(DeformType, bool, DeformationSampleType)
{
    refuseSlot("setDeformParams");
}

void OrvPaint::deformFlip(bool)
{
    refuseSlot("deformFlip");
}

void OrvPaint::deformReset()
{
    refuseSlot("deformReset");
}

void OrvPaint::endDeform(bool)
{
    refuseSlot("endDeform");
}

void OrvPaint::transDeform(float, float) {}

void OrvPaint::setGradientFillParams(GradientFillType, SamplerType, float, float, bool)
{
    refuseSlot("setGradientFillParams");
}

void OrvPaint::setGradientFillCtrl(int, unsigned int, float)
{
    refuseSlot("setGradientFillCtrl");
}

void OrvPaint::removeGradientFillCtrl(int)
{
    refuseSlot("removeGradientFillCtrl");
}

void OrvPaint::beginChangeCanvas()
{
    refuseSlot("beginChangeCanvas");
}

void OrvPaint::setChangeCanvasParams(int, int, bool, bool)
{
    refuseSlot("setChangeCanvasParams");
}

void OrvPaint::resetChangeCanvas()
{
    refuseSlot("resetChangeCanvas");
}

void OrvPaint::endChangeCanvas(bool)
{
    refuseSlot("endChangeCanvas");
}

void OrvPaint::setScaleType(bool, bool)
{
    refuseSlot("setScaleType");
}

void OrvPaint::beginScale(bool)
{
    refuseSlot("beginScale");
}

void OrvPaint::endScale()
{
    refuseSlot("endScale");
}

void OrvPaint::rotCanvas(bool, bool, bool, float)
{
    refuseSlot("rotCanvas");
}

void OrvPaint::uprightCanvas(bool, bool, bool, bool)
{
    refuseSlot("uprightCanvas");
}

void OrvPaint::exportAs(const ExportParams&)
{
    refuseSlot("exportAs");
}

bool OrvPaint::exportPublishCoverImageBlocking(QString, bool)
{
    refuseSlot("exportPublishCoverImageBlocking");
    return {};
}

void OrvPaint::exportPublishCoverImage(QString, bool, std::function<void(QString, bool)>)
{
    refuseSlot("exportPublishCoverImage");
}

void OrvPaint::saveCanvas2Image(int, int, bool, std::function<void(int, int, bool, QString)>)
{
    refuseSlot("saveCanvas2Image");
}

void OrvPaint::importImage(QImage&, bool, std::function<void(bool)>)
{
    refuseSlot("importImage");
}

void OrvPaint::flipCanvas(bool)
{
    refuseSlot("flipCanvas");
}

void OrvPaint::setPreviewBrushCursor(bool, bool)
{
    refuseSlot("setPreviewBrushCursor");
}

bool OrvPaint::isMakeVideoOpened() { return false; }

void OrvPaint::setMakeVideoOpened(bool) {}

int OrvPaint::getFrameRate()
{
    refuseSlot("getFrameRate");
    return {};
}

void OrvPaint::setFrameRate(int)
{
    refuseSlot("setFrameRate");
}

void OrvPaint::setLegacyFrameEventCallback(OrvLegacyFrameEventCallback*)
{
    refuseSlot("setLegacyFrameEventCallback");
}

void OrvPaint::getFrames(std::function<void(const QList<IOrvFrame*>&)>)
{
    refuseSlot("getFrames");
}

int OrvPaint::getSelectedFrameId()
{
    refuseSlot("getSelectedFrameId");
    return {};
}

void OrvPaint::changeActiveFrame(IOrvFrame*)
{
    refuseSlot("changeActiveFrame");
}

int OrvPaint::getCoverFrameIndex()
{
    refuseSlot("getCoverFrameIndex");
    return {};
}

void OrvPaint::setCoverFrameIndex(int)
{
    refuseSlot("setCoverFrameIndex");
}

void OrvPaint::addNewFrame()
{
    refuseSlot("addNewFrame");
}

void OrvPaint::addNewFrameFromCurrentLayers()
{
    refuseSlot("addNewFrameFromCurrentLayers");
}

void OrvPaint::moveFrame(int, int)
{
    refuseSlot("moveFrame");
}

void OrvPaint::deleteFrame(int)
{
    refuseSlot("deleteFrame");
}

QList<IOrvAudioTrackSlice*> OrvPaint::getAudioTrackSlices()
{
    refuseSlot("getAudioTrackSlices");
    return {};
}

QList<IOrvAudioTrackSlice*> OrvPaint::getNewAudioTrackSlices()
{
    refuseSlot("getNewAudioTrackSlices");
    return {};
}

void OrvPaint::addAudioSlice(double, QString)
{
    refuseSlot("addAudioSlice");
}

void OrvPaint::deleteAudioSlice(IOrvAudioTrackSlice*)
{
    refuseSlot("deleteAudioSlice");
}

void OrvPaint::separateAudioTrackSlice(IOrvAudioTrackSlice*, double)
{
    refuseSlot("separateAudioTrackSlice");
}

void OrvPaint::copyAudioTrackSlice(IOrvAudioTrackSlice*, double)
{
    refuseSlot("copyAudioTrackSlice");
}

void OrvPaint::renameAudioTrackSlice(IOrvAudioTrackSlice*, QString)
{
    refuseSlot("renameAudioTrackSlice");
}

void OrvPaint::moveAudioTrackSlice(IOrvAudioTrackSlice*, int, double)
{
    refuseSlot("moveAudioTrackSlice");
}

void OrvPaint::changeAudioSize(IOrvAudioTrackSlice*, double, double, double, bool, bool)
{
    refuseSlot("changeAudioSize");
}

void OrvPaint::startRecordAudio()
{
    refuseSlot("startRecordAudio");
}

void OrvPaint::stopRecordAudio()
{
    refuseSlot("stopRecordAudio");
}

void OrvPaint::addAudioSliceFromFile(double, double, QString)
{
    refuseSlot("addAudioSliceFromFile");
}

void OrvPaint::setAudioRecordCallback(OrvAudioRecordCallback*)
{
    refuseSlot("setAudioRecordCallback");
}

void OrvPaint::setAudioSliceListener(OrvAudioImportCallback*)
{
    refuseSlot("setAudioSliceListener");
}

bool OrvPaint::isPlayingGif()
{
    refuseSlot("isPlayingGif");
    return {};
}

void OrvPaint::startPlayGif(double, double, double, bool)
{
    refuseSlot("startPlayGif");
}

void OrvPaint::stopPlayGif()
{
    refuseSlot("stopPlayGif");
}

void OrvPaint::setTouguangtaiState(bool)
{
    refuseSlot("setTouguangtaiState");
}

void OrvPaint::setTouguangtaiOpacity(float)
{
    refuseSlot("setTouguangtaiOpacity");
}

bool OrvPaint::getTouguangtaiState()
{
    refuseSlot("getTouguangtaiState");
    return {};
}

float OrvPaint::getTouguangtaiOpacity()
{
    refuseSlot("getTouguangtaiOpacity");
    return {};
}

bool OrvPaint::openDraftForReplay(OrvDraft*, bool, QString, bool, bool)
{
    refuseSlot("openDraftForReplay");
    return {};
}

void OrvPaint::setReplayListener(OrvReplayListener*)
{
    refuseSlot("setReplayListener");
}

bool OrvPaint::isReplaying()
{
    refuseSlot("isReplaying");
    return {};
}

void OrvPaint::startReplay()
{
    refuseSlot("startReplay");
}

void OrvPaint::pauseReplay()
{
    refuseSlot("pauseReplay");
}

void OrvPaint::setReplayMode(bool)
{
    refuseSlot("setReplayMode");
}

void OrvPaint::setReplaySpeed(int)
{
    refuseSlot("setReplaySpeed");
}

void OrvPaint::seekReplay(double share, bool resume)
{
    if (auto* view = dynamic_cast<OrvPaintView*>(this))
        view->seekReplay(share, resume);
    else
        refuseSlot("seekReplay");
}

void OrvPaint::exportReplay(QString, bool, float, bool, bool, OrvReplayListener*)
{
    refuseSlot("exportReplay");
}

void OrvPaint::cancelExportReplay()
{
    refuseSlot("cancelExportReplay");
}

void OrvPaint::fixOrvDraft()
{
    refuseSlot("fixOrvDraft");
}

void OrvPaint::deleteLastNAction(int)
{
    refuseSlot("deleteLastNAction");
}

void OrvPaint::deleteAllActionsAfterCurrentPlay()
{
    refuseSlot("deleteAllActionsAfterCurrentPlay");
}

void OrvPaint::exportDraftFromReplay()
{
    refuseSlot("exportDraftFromReplay");
}

bool OrvPaint::isAnimDraft()
{
    refuseSlot("isAnimDraft");
    return {};
}

int OrvPaint::animGetFrameRate()
{
    refuseSlot("animGetFrameRate");
    return {};
}

float OrvPaint::animGetTotalSec()
{
    refuseSlot("animGetTotalSec");
    return {};
}

void OrvPaint::animSetAnim(int, float)
{
    refuseSlot("animSetAnim");
}

void OrvPaint::animUpdateSetting()
{
    refuseSlot("animUpdateSetting");
}

void OrvPaint::animGetTrackList(std::function<void(const QList<QString>&, bool)>)
{
    refuseSlot("animGetTrackList");
}

QString OrvPaint::animGetTrackName(QString)
{
    refuseSlot("animGetTrackName");
    return {};
}

void OrvPaint::animSetTrackName(QString, QString)
{
    refuseSlot("animSetTrackName");
}

bool OrvPaint::animGetTrackEnable(QString)
{
    refuseSlot("animGetTrackEnable");
    return {};
}

void OrvPaint::animSetTrackEnable(QString, bool)
{
    refuseSlot("animSetTrackEnable");
}

int OrvPaint::animGetTrackTagColor(QString)
{
    refuseSlot("animGetTrackTagColor");
    return {};
}

void OrvPaint::animSetTrackTagColor(QString, int)
{
    refuseSlot("animSetTrackTagColor");
}

float OrvPaint::animGetTrackCAlpha(QString)
{
    refuseSlot("animGetTrackCAlpha");
    return {};
}

void OrvPaint::animSetTrackCAlpha(QString, float, bool)
{
    refuseSlot("animSetTrackCAlpha");
}

void OrvPaint::animAddTrack()
{
    refuseSlot("animAddTrack");
}

void OrvPaint::animDeleteTrack(QString)
{
    refuseSlot("animDeleteTrack");
}

void OrvPaint::animCutTrack(QString)
{
    refuseSlot("animCutTrack");
}

void OrvPaint::animCopyTrack(QString)
{
    refuseSlot("animCopyTrack");
}

void OrvPaint::animCopyAndPasteTrack(QString)
{
    refuseSlot("animCopyAndPasteTrack");
}

bool OrvPaint::animCanPaste()
{
    refuseSlot("animCanPaste");
    return {};
}

void OrvPaint::animPasteTrackOrFrame(QString, int)
{
    refuseSlot("animPasteTrackOrFrame");
}

void OrvPaint::animMoveTrack(QString, int, int, bool)
{
    refuseSlot("animMoveTrack");
}

void OrvPaint::animGetActiveFrame(std::function<void(const OrvAnimFrame&)>)
{
    refuseSlot("animGetActiveFrame");
}

void OrvPaint::animSetActiveFrame(QString, int)
{
    refuseSlot("animSetActiveFrame");
}

void OrvPaint::animDeleteTrackPos(QString, int)
{
    refuseSlot("animDeleteTrackPos");
}

QList<OrvAnimFrame> OrvPaint::animGetTrackFrames(QString)
{
    refuseSlot("animGetTrackFrames");
    return {};
}

void OrvPaint::animAddFrame()
{
    refuseSlot("animAddFrame");
}

void OrvPaint::animAddSoundFrame(QString)
{
    refuseSlot("animAddSoundFrame");
}

void OrvPaint::animDeleteFrame(QList<OrvAnimFrame>&)
{
    refuseSlot("animDeleteFrame");
}

void OrvPaint::animMoveFrame(QString, int, QString, int)
{
    refuseSlot("animMoveFrame");
}

void OrvPaint::animCopyAndPasteFrame(QList<OrvAnimFrame>&, QString, int)
{
    refuseSlot("animCopyAndPasteFrame");
}

void OrvPaint::animCutFrame(QList<OrvAnimFrame>&)
{
    refuseSlot("animCutFrame");
}

void OrvPaint::animCopyFrame(QList<OrvAnimFrame>&)
{
    refuseSlot("animCopyFrame");
}

void OrvPaint::animAddFramePos(QString, int, int)
{
    refuseSlot("animAddFramePos");
}

void OrvPaint::animDeleteFramePos(QString, int)
{
    refuseSlot("animDeleteFramePos");
}

void OrvPaint::animChangeFrame(QString, int, int, int, bool)
{
    refuseSlot("animChangeFrame");
}

void OrvPaint::animSeparateSoundFrame(QString, int, int)
{
    refuseSlot("animSeparateSoundFrame");
}

float OrvPaint::animGetSoundFrameVolume(QString, int)
{
    refuseSlot("animGetSoundFrameVolume");
    return {};
}

void OrvPaint::animSetSoundFrameVolume(QString, int, float)
{
    refuseSlot("animSetSoundFrameVolume");
}

QString OrvPaint::animGetSoundFrameName(QString, int)
{
    refuseSlot("animGetSoundFrameName");
    return {};
}

void OrvPaint::animSetSoundFrameName(QString, int, QString)
{
    refuseSlot("animSetSoundFrameName");
}

void OrvPaint::animGetFrameThumb(QString, int, int, int)
{
    refuseSlot("animGetFrameThumb");
}

IOrvAudioTrackSlice* OrvPaint::animGetSoundFrameAudioSlice(QString, int)
{
    refuseSlot("animGetSoundFrameAudioSlice");
    return {};
}

bool OrvPaint::animEnablePlayInterval()
{
    refuseSlot("animEnablePlayInterval");
    return {};
}

void OrvPaint::animSetEnablePlayInterval(bool)
{
    refuseSlot("animSetEnablePlayInterval");
}

int OrvPaint::animPlayIntervalStartFrameIndex()
{
    refuseSlot("animPlayIntervalStartFrameIndex");
    return {};
}

void OrvPaint::animSetPlayIntervalStartFrameIndex(int)
{
    refuseSlot("animSetPlayIntervalStartFrameIndex");
}

int OrvPaint::animPlayIntervalEndFrameIndex()
{
    refuseSlot("animPlayIntervalEndFrameIndex");
    return {};
}

void OrvPaint::animSetPlayIntervalEndFrameIndex(int)
{
    refuseSlot("animSetPlayIntervalEndFrameIndex");
}

void OrvPaint::animStartPlay(float, float)
{
    refuseSlot("animStartPlay");
}

void OrvPaint::animStopPlay()
{
    refuseSlot("animStopPlay");
}

void OrvPaint::animSetDragPlaying(bool)
{
    refuseSlot("animSetDragPlaying");
}

QList<QString> OrvPaint::testGLThread(std::function<void()>, std::function<void()>)
{
    refuseSlot("testGLThread");
    return {};
}

void OrvPaint::setViewTheme(unsigned int, unsigned int, bool, int)
{
    refuseSlot("setViewTheme");
}
