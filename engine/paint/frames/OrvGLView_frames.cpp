// Legacy frame list edits: adding, deleting, moving and selecting frames,
// the visibility maps they carry, and the frame list edits reaching the
// layer tree.
#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kClipTop = 1;
constexpr int kClipMiddle = 2;

void putEntry(GifFrameData& frame, const QString& id, bool visible, float opacity)
{
    VisLayerInfo info;
    info.set_visible(visible);
    info.set_opacity(opacity);
    (*frame.mutable_allvislayersinfo())[id.toStdString()] = info;
}

// The layer visible at its opacity, and each ancestor group below the root.
GifFrameData frameShowingLayer(LayerOrGroupItem* item, bool withAncestors)
{
    GifFrameData frame;
    frame.set_id(-1);
    frame.set_bgvisible(true);
    putEntry(frame, item->getId(), true, item->getAlpha());
    for (LayerOrGroupItem* up = withAncestors ? item->parent : nullptr; up && !up->isRoot(); up = up->parent)
        putEntry(frame, up->getId(), true, up->getAlpha());
    return frame;
}

// With a list, a chain when each action continues from the one before it.
bool isChain(int srcFrameId, const QList<AddFrameAction*>& actions)
{
    int previous = srcFrameId;
    for (const AddFrameAction* action : actions) {
        if (!action || action->frameid() < 0 || action->srcframeid() != previous)
            return false;
        previous = action->frameid();
    }
    return true;
}

} // namespace

void OrvGLView::installLegacyFrameModel(std::shared_ptr<LegacyFrameModel> model)
{
    legacyFrames = std::move(model);
    if (!legacyFrames) {
        visibleLayerInfoCollector = nullptr;
        return;
    }
    // Stores the items' current visibility into the frame.
    visibleLayerInfoCollector = [this](int frameId) {
        if (frameId <= 0 || !legacyFrames || !context || !context->layerManager || !context->params)
            return;
        GifFrameData entry;
        entry.set_id(frameId);
        for (LayerOrGroupItem* item : context->layerManager->getItems(context->params->canvasKey, true)) {
            const bool visible = item->isVisible();
            const float opacity = item->getAlpha();
            if (visible || opacity != 1.0f)
                putEntry(entry, item->getId(), visible, opacity);
        }
        if (legacyFrames->setFrameVisibleLayers(frameId, entry))
            notifyFrameListChanged(frameId);
    };
}

int OrvGLView::addNewFrame(int canvasKey, int srcFrameId, int frameId, const QMap<QString, VisLayerInfo>& visible,
                           bool bgVisible, bool record)
{
    if (!legacyFrames)
        return -1;
    GifFrameData entry;
    entry.set_id(frameId);
    entry.set_bgvisible(bgVisible);
    for (auto it = visible.cbegin(); it != visible.cend(); ++it)
        (*entry.mutable_allvislayersinfo())[it.key().toStdString()] = it.value();
    const LegacyFrameModel::Added added = legacyFrames->addNewFrame(srcFrameId, entry);
    if (added.frameId < 0)
        return -1;
    legacyFrames->setSelFrameId(added.frameId);
    GifFrameData frame;
    if (legacyFrames->frameById(added.frameId, frame))
        applyFrameVisibility(frame, true);
    if (frameListHook)
        frameListHook(true);
    const bool inserted = added.index >= 0;
    // The first frame of a draft is no undo step: it cannot be taken away.
    if (record && inserted) {
        if (ActionRecorders* r = recorders())
            r->addAddFrameAction(canvasKey, added.frameId, added.srcFrameId, bgVisible, legacyFrames->frameCount() > 1);
        markModified();
    }
    if (inserted && added.frame) {
        const OrvLegacyFrameChange change{0, added.frameId, -1, added.index, added.thumbRevision, added.frame};
        notifyLegacyFrameChanges({change}, added.revision > 0 ? added.revision - 1 : 0, added.revision);
    }
    return inserted ? added.frameId : -1;
}

namespace {

// The frames of an add-from-layers, in order.
struct FrameEntries {
    QList<GifFrameData> entries;
    QList<int> sources; // the recorded source of each entry (list form)
    bool chain = true;
};

FrameEntries entriesFromActions(int srcFrameId, const QList<AddFrameAction*>& actions)
{
    FrameEntries out;
    out.chain = isChain(srcFrameId, actions);
    for (const AddFrameAction* action : actions) {
        if (!action)
            continue;
        GifFrameData frame;
        frame.set_id(action->frameid());
        frame.set_bgvisible(action->bgvisible());
        *frame.mutable_allvislayersinfo() = action->vislayersinfo();
        out.entries.append(frame);
        out.sources.append(action->srcframeid());
    }
    return out;
}

} // namespace

// The frames that were inserted, in order.
static QList<OrvGLView::LegacyFrameModel::Added> addFrameEntries(OrvGLView& view, int srcFrameId,
                                                                 const FrameEntries& frames)
{
    OrvGLView::LegacyFrameModel& model = *view.legacyFrames;
    const uint64_t base = model.revision();
    QList<OrvGLView::LegacyFrameModel::Added> added;
    if (frames.chain) {
        added = model.addNewFramesAfter(srcFrameId, frames.entries);
    } else {
        for (int i = 0; i < frames.entries.size(); ++i)
            added.append(model.addNewFrame(frames.sources.value(i, -1), frames.entries[i]));
    }
    QList<OrvLegacyFrameChange> changes;
    QList<OrvGLView::LegacyFrameModel::Added> inserted;
    for (const auto& a : added) {
        if (a.index >= 0)
            inserted.append(a);
        if (a.index >= 0 && a.frame)
            changes.append({0, a.frameId, -1, a.index, a.thumbRevision, a.frame});
    }
    if (!changes.isEmpty())
        view.notifyLegacyFrameChanges(changes, base, model.revision());
    return inserted;
}

// The record of frames made from layers: the given list, else one action per
// inserted frame. Made actions are owned by the caller.
static QList<AddFrameAction*> frameActionsOf(const QList<AddFrameAction*>* given,
                                             const QList<OrvGLView::LegacyFrameModel::Added>& inserted,
                                             std::vector<std::unique_ptr<AddFrameAction>>& owned)
{
    if (given)
        return *given;
    QList<AddFrameAction*> out;
    for (const auto& a : inserted) {
        owned.push_back(std::make_unique<AddFrameAction>());
        owned.back()->set_frameid(a.frameId);
        owned.back()->set_srcframeid(a.srcFrameId);
        owned.back()->set_bgvisible(true);
        out.append(owned.back().get());
    }
    return out;
}

void OrvGLView::addNewFrameFromCurrentLayers(int canvasKey, int srcFrameId, const QList<AddFrameAction*>* actions,
                                             bool record, bool isNewAction)
{
    if (!legacyFrames || !context || !context->layerManager)
        return;
    FrameEntries frames;
    if (actions) {
        frames = entriesFromActions(srcFrameId, *actions);
    } else {
        for (LayerOrGroupItem* item : context->layerManager->getItems(canvasKey, false)) {
            const int clip = item->getClipMask();
            if (clip != kClipTop && clip != kClipMiddle)
                frames.entries.append(frameShowingLayer(item, true));
        }
    }
    const auto inserted = addFrameEntries(*this, srcFrameId, frames);
    if (record && !inserted.isEmpty()) {
        std::vector<std::unique_ptr<AddFrameAction>> owned;
        const QList<AddFrameAction*> made = frameActionsOf(actions, inserted, owned);
        if (ActionRecorders* r = recorders())
            r->addLayerToFrameActionV2(canvasKey, &made, srcFrameId, isNewAction);
        markModified();
    }
}

void OrvGLView::addFramesFromLayersV1(int canvasKey, int srcFrameId, const QList<AddFrameAction*>* actions,
                                      bool record)
{
    if (!legacyFrames || !context || !context->layerManager)
        return;
    FrameEntries frames;
    if (actions) {
        frames = entriesFromActions(srcFrameId, *actions);
    } else {
        for (LayerOrGroupItem* item : context->layerManager->getItems(canvasKey, false))
            frames.entries.append(frameShowingLayer(item, false));
    }
    const auto inserted = addFrameEntries(*this, srcFrameId, frames);
    if (record && !inserted.isEmpty()) {
        std::vector<std::unique_ptr<AddFrameAction>> owned;
        const QList<AddFrameAction*> made = frameActionsOf(actions, inserted, owned);
        if (ActionRecorders* r = recorders())
            r->addLayerToFrameAction(canvasKey, &made, srcFrameId);
        markModified();
    }
}

void OrvGLView::deleteFrame(int canvasKey, int frameId, int bgVisible, bool record)
{
    if (!legacyFrames)
        return;
    const LegacyFrameModel::Deleted deleted = legacyFrames->deleteFrame(frameId);
    GifFrameData selected;
    if (deleted.selectedFrameId != 0 && legacyFrames->frameById(deleted.selectedFrameId, selected))
        applyFrameVisibility(selected, true);
    if (deleted.index >= 0) {
        const OrvLegacyFrameChange change{1, frameId, deleted.index, -1, 0, nullptr};
        notifyLegacyFrameChanges({change}, deleted.revision > 0 ? deleted.revision - 1 : 0, deleted.revision);
    }
    if (frameListHook)
        frameListHook(true);
    if (record && deleted.removed) {
        QMap<QString, VisLayerInfo> visible;
        for (const auto& [id, info] : deleted.removed->allvislayersinfo())
            visible.insert(QString::fromStdString(id), info);
        // Undo puts the frame back after the one that preceded it.
        const int anchor = deleted.precedingFrameId >= 0 ? deleted.precedingFrameId : deleted.selectedFrameId;
        if (ActionRecorders* r = recorders())
            r->addDeleteFrameAction(canvasKey, visible, anchor, frameId, bgVisible != 0);
        markModified();
    }
}

void OrvGLView::moveFrame(int canvasKey, int fromIndex, int toIndex, bool alreadyMoved, bool record)
{
    if (fromIndex == toIndex || !legacyFrames)
        return;
    const int count = legacyFrames->frameCount();
    if (!alreadyMoved) {
        if (fromIndex < 0 || fromIndex >= count || toIndex < 0 || toIndex >= count)
            return;
        legacyFrames->moveFrame(fromIndex, toIndex);
    }
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addReorderFrameAction(canvasKey, fromIndex, toIndex);
        markModified();
    }
    GifFrameData moved;
    const int id = legacyFrames->frameAt(toIndex, moved) ? moved.id() : -1;
    const uint64_t revision = legacyFrames->revision();
    const OrvLegacyFrameChange change{2, id, fromIndex, toIndex, 0, nullptr};
    notifyLegacyFrameChanges({change}, revision > 0 ? revision - 1 : 0, revision);
}

std::shared_ptr<GifFrameData> OrvGLView::selectLegacyFrame(int frameId)
{
    auto frame = std::make_shared<GifFrameData>();
    if (!legacyFrames || !legacyFrames->frameById(frameId, *frame))
        return nullptr;
    // An open liquefy edit belongs to the frame being left: committed there.
    if (context && context->params)
        liquefyEnd(nullptr, context->params->canvasKey, PaintEngine::getInstance()->uid, false, true, true);
    legacyFrames->setSelFrameId(frameId);
    applyFrameVisibility(*frame, true);
    legacyFrames->selectedFrameChanged(frameId);
    return frame;
}

void OrvGLView::applyFrameVisibility(const GifFrameData& frame, bool notify)
{
    if (!context || !context->layerManager || !context->params)
        return;
    const auto& map = frame.allvislayersinfo();
    for (LayerOrGroupItem* item : context->layerManager->getItems(context->params->canvasKey, true)) {
        const auto it = map.find(item->getId().toStdString());
        if (it != map.end()) {
            item->setVisible(it->second.visible());
            item->setOpacity(it->second.opacity());
        } else {
            item->setVisible(false);
            item->setOpacity(1.0f);
        }
    }
    if (notify) {
        notifyUpdateLayerList(false, false);
        renderCanvas(nullptr, -1);
    }
}

namespace {

// Sets the layer's entry of one frame. A missing entry already means
// hidden, so it is added (visible, opacity 1) only when showing.
bool setLayerInFrame(GifFrameData& frame, const std::string& layerId, bool visible)
{
    auto& map = *frame.mutable_allvislayersinfo();
    const auto it = map.find(layerId);
    if (it != map.end()) {
        if (it->second.visible() == visible)
            return false;
        it->second.set_visible(visible);
        return true;
    }
    if (!visible)
        return false;
    VisLayerInfo info;
    info.set_opacity(1.0f);
    info.set_visible(true);
    map[layerId] = info;
    return true;
}

} // namespace

void OrvGLView::setLayerVisibleInAllFrames(int canvasKey, const QString& layerId, bool visible, bool record)
{
    if (!legacyFrames)
        return;
    const std::string id = layerId.toStdString();
    QList<int> changed;
    for (int i = 0, n = legacyFrames->frameCount(); i < n; ++i) {
        GifFrameData frame;
        if (!legacyFrames->frameAt(i, frame) || !setLayerInFrame(frame, id, visible))
            continue;
        legacyFrames->setFrameVisibleLayers(frame.id(), frame);
        changed.append(frame.id());
    }
    renderCanvas(nullptr, -1);
    GifFrameData selected;
    if (legacyFrames->frameById(legacyFrames->selFrameId(), selected))
        applyFrameVisibility(selected, true);
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addLayerVisibleInAllFramesAction(canvasKey, layerId, changed, visible);
        markModified();
    }
    markLegacyFramesChanged(changed);
}

void OrvGLView::rebuildLegacyFrames(int canvasKey, const QString& layerId, const QList<int>& frameIds, bool visible,
                                    bool record)
{
    if (!legacyFrames)
        return;
    const std::string id = layerId.toStdString();
    for (int frameId : frameIds) {
        GifFrameData frame;
        if (legacyFrames->frameById(frameId, frame) && setLayerInFrame(frame, id, visible))
            legacyFrames->setFrameVisibleLayers(frameId, frame);
    }
    GifFrameData selected;
    if (legacyFrames->frameById(legacyFrames->selFrameId(), selected))
        applyFrameVisibility(selected, true);
    if (record) {
        if (ActionRecorders* r = recorders())
            r->addLayerVisibleInAllFramesAction(canvasKey, layerId, frameIds, visible);
        markModified();
    }
    markLegacyFramesChanged(frameIds);
}

void OrvGLView::refreshFrameBackground()
{
    if (!legacyFrames)
        return;
    const bool hidden = draftSettings && draftSettings->bgIsHide;
    if (legacyFrames->setSelectedFrameBackground(!hidden))
        notifyFrameListChanged(legacyFrames->selFrameId());
}

bool OrvGLView::differsFromSelectedFrame(int frameId)
{
    return frameId != (legacyFrames ? legacyFrames->selFrameId() : 0);
}
