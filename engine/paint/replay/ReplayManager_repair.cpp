// Cutting a replayed draft's history short and writing back what the replay
// played as the draft's new history. Render thread.
#include "ReplayManager.h"

#include "DraftEntity.h"
#include "OrvLog.h"

#include <QDateTime>

#include <algorithm>
#include <mutex>

int ReplayManager::cutOfLastActions(int n, int total)
{
    return std::max(0, std::min(n, total - kMinKeptActions));
}

int ReplayManager::cutAfterPosition(int position, int total)
{
    return std::max(0, total - std::max(position, kMinKeptActions));
}

void ReplayManager::beginCut(int omitted)
{
    mOmitTail = omitted;
    delete mRebuiltData;
    mRebuiltData = new DrawData();
    if (DraftEntity* d = draft()) {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        mRebuiltData->CopyFrom(d->autoDrawData);
    }
    mRebuiltData->clear_allactions();
    mRebuiltData->clear_redoundoactions();
    mUsedBrushes.clear();
    OrvLog("ReplayManager::beginCut", __LINE__,
           QStringLiteral("the last %1 of %2 actions are cut").arg(omitted).arg(mTotalCount));
}

void ReplayManager::deleteLastNAction(int n)
{
    prepareReplaySource();
    beginCut(cutOfLastActions(n, mTotalCount));
}

void ReplayManager::deleteAllActionsAfterCurrentPlay()
{
    prepareReplaySource();
    beginCut(cutAfterPosition(mCursor, mTotalCount));
}

bool ReplayManager::writeBackReplayedActions()
{
    if (!mRebuiltData)
        return false;
    DraftEntity* d = draft();
    if (d) {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        for (DrawData* record : {&d->drawData, &d->autoDrawData}) {
            record->clear_redoundoactions();
            record->clear_allactions();
        }
        for (const Any& action : mRebuiltData->allactions())
            d->autoDrawData.add_allactions()->CopyFrom(action);
        auto& brushes = *d->autoBrushData.mutable_brushinfos();
        for (auto it = mUsedBrushes.cbegin(); it != mUsedBrushes.cend(); ++it)
            brushes[it.key().toStdString()] = it.value();
    }
    delete mRebuiltData;
    mRebuiltData = nullptr;
    mUsedBrushes.clear();
    mOmitTail = 0;
    // The next play reads the new history alone.
    mPdataRetired = true;
    mPdataCount = -1;
    if (d)
        d->draftModifiedAt.exchange(std::max<int64_t>(QDateTime::currentMSecsSinceEpoch(), d->draftSavedAt.load() + 1));
    return d != nullptr;
}
