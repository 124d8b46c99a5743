#include "NewAnimAudioActionsManager.h"

NewAnimAudioActionsManager::NewAnimAudioActionsManager(PaintContext* context, QList<OrvAudioTrackSlice*>* slices)
    : context(context)
    , slices(slices)
{
}

QJsonObject NewAnimAudioActionsManager::sliceToJson(OrvAudioTrackSlice*)
{
    return {};
}

void NewAnimAudioActionsManager::sliceFromJson(OrvAudioTrackSlice*, const QJsonObject&) {}

QString NewAnimAudioActionsManager::actionToJson(AnimAudioBaseAction*)
{
    return {};
}

NewAnimAudioActionsManager::AnimAudioBaseAction* NewAnimAudioActionsManager::actionFromJson(int, const QString&)
{
    return nullptr;
}

int NewAnimAudioActionsManager::actionType(AnimAudioBaseAction*)
{
    return 0;
}

void NewAnimAudioActionsManager::recordAction(AnimAudioBaseAction*, const QString&) {}
void NewAnimAudioActionsManager::redoAction(AnimAudioBaseAction*) {}
void NewAnimAudioActionsManager::undoAction(AnimAudioBaseAction*) {}
void NewAnimAudioActionsManager::redoRecord(const BaseAction*) {}
void NewAnimAudioActionsManager::undoRecord(const BaseAction*) {}
void NewAnimAudioActionsManager::removeSlice(OrvAudioTrackSlice*) {}
void NewAnimAudioActionsManager::saveAudioData() {}
