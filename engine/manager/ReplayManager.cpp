#include "ReplayManager.h"

#include "OrvGLView.h"
#include "PaintContext.h"
#include "common/PdataFile.h"
#include "DraftEntity.h"

#include <google/protobuf/any.pb.h>

ReplayManager::ReplayManager(PaintContext* context) : mContext(context)
{
    initializeOpenGLFunctions();
    mTaperListener.init(context);
}

ReplayManager::~ReplayManager()
{
    mAlive->store(false);
    closePdataReader();
    delete mRebuiltData;
}

void ReplayManager::setWorkId(const QString& workId, bool local)
{
    mWorkId = workId;
    mCollectUserTextures = !workId.isEmpty() && local;
}

void ReplayManager::setCanvasWidth(float width) { mCanvasWidth = mInitCanvasWidth = width; }
void ReplayManager::setCanvasHeight(float height) { mCanvasHeight = mInitCanvasHeight = height; }

void ReplayManager::startReplay(bool, bool) {}
void ReplayManager::doStartReplay(bool, bool) {}
void ReplayManager::resumeReplay(bool) {}
void ReplayManager::pauseReplay() {}
void ReplayManager::restartReplay() {}
void ReplayManager::resetReplay() {}
void ReplayManager::resetCanvasForReplay() {}
void ReplayManager::setReplayMode(bool follow) { mReplayMode = follow ? 1 : 0; }
void ReplayManager::setReplaySpeed(int d) { applyPacing(d); }
void ReplayManager::setSpeedPreset(bool) {}
ReplayManager::Pacing ReplayManager::pacingFor(int) { return {}; }
void ReplayManager::applyPacing(int) {}
void ReplayManager::scheduleNext() {}
void ReplayManager::playNextAction() {}
ReplayManager::Any* ReplayManager::nextReplayAction() { return nullptr; }
int ReplayManager::prepareReplaySource() { return mTotalCount; }
bool ReplayManager::shouldSkipAction(Any*) { return false; }
void ReplayManager::readNextPdataRecord() {}
void ReplayManager::closePdataReader() {}
void ReplayManager::replayComplete() {}
void ReplayManager::reportProgress() {}
bool ReplayManager::retryActionLater(Any*, const QString&) { return false; }
void ReplayManager::tryPauseAndAlert(const QString&) {}
Layer* ReplayManager::checkLayerExist(int, const QString&, bool) { return nullptr; }
LayerOrGroupItem* ReplayManager::checkLayerOrGroupItemExist(int, const QString&, bool) { return nullptr; }
bool ReplayManager::isLiquefyLayerId(const QString& id) { return id == QLatin1String("liqlayer"); }
bool ReplayManager::isFilterLayerId(const QString& id) { return id == QLatin1String("fillayer"); }
bool ReplayManager::isSelectionTarget(const QString& id) const
{
    return id == QLatin1String("sellayer") || mSelectionMove || mSelectionMoveV2 || mSelectionDeform;
}
int ReplayManager::getKeyLineType(OrvGLView*, int) { return 0; }
void ReplayManager::setKeyLineType(OrvGLView*, int, int) {}
bool ReplayManager::isAnimationDraft(OrvGLView*) { return false; }
bool ReplayManager::isOpenedForReplay() const { return false; }
bool ReplayManager::isRepairing() const { return false; }
OrvGLView* ReplayManager::view() const { return nullptr; }
DraftEntity* ReplayManager::draft() const { return mContext ? mContext->draft : nullptr; }
void ReplayManager::postRunnable(int, std::function<void()>*) {}
void ReplayManager::runOrQueue(const std::function<void()>&, const QString&, int, bool) {}
bool ReplayManager::canStep() const { return false; }
