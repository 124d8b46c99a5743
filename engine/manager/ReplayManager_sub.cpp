#include "ReplayManager.h"

#include "LayerAction.pb.h"

void TaperPathListener::init(PaintContext* ctx)
{
    context = ctx;
    copyRects = QList<OrvRect>(kMirrorCopies);
}
void TaperPathListener::onSegment(const OrvRect*, const Brush*, bool, bool, bool, OrvCanvas*, const Brush*) {}
void TaperPathListener::reset() {}

ReplayManager::Any* ReplayManager::nextFilterSubAction() { return nullptr; }
ReplayManager::Any* ReplayManager::nextLiquefySubAction() { return nullptr; }
ReplayManager::Any* ReplayManager::nextSelectionSubAction() { return nullptr; }
void ReplayManager::filterStep() {}
void ReplayManager::liquefyStep() {}
void ReplayManager::selectionStep() {}
void ReplayManager::changeLayerOpacityStep() {}
void ReplayManager::scaleAndTransAnim(float, float, float, float, float, float, float, float, float, float, int, int) {}
google::protobuf::Message* ReplayManager::scaleRecordedAction(Any*) { return nullptr; }
void ReplayManager::scalePaintPotAction(PaintPotAction*, float) {}
CanvasSizeChangeRet ReplayManager::CanvasSizeChange(const ChangeCanvasSize&, float) { return {}; }
void ReplayManager::renderFilterStroke(Brush*, int, bool, const OrvRect*) {}
