// Legacy frame list changes reaching the main program: incremental change
// sets through the version-2 callback, or the older list-changed and
// thumbnail-changed calls when only that one is installed.
#include "OrvGLView.h"

#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"

namespace {

// The frame shows the item when its map lists the item and every ancestor
// group below the root as visible; an item left out is hidden.
bool frameShows(const GifFrameData& frame, LayerOrGroupItem* item)
{
    const auto& map = frame.allvislayersinfo();
    for (LayerOrGroupItem* node = item; node && !node->isRoot(); node = node->parent) {
        const auto it = map.find(node->getId().toStdString());
        if (it == map.end() || !it->second.visible())
            return false;
    }
    return true;
}

} // namespace

void OrvGLView::setLegacyFrameEventCallbackV2(const OrvLegacyFrameEventCallbackV2* callback)
{
    std::lock_guard<std::mutex> lock(frameEventMutex);
    frameEventsV2 = callback ? std::make_shared<const OrvLegacyFrameEventCallbackV2>(*callback) : nullptr;
    ++frameEventsV2Generation;
}

void OrvGLView::setLegacyFrameEventCallback(const OrvLegacyFrameEventCallback* callback)
{
    std::lock_guard<std::mutex> lock(frameEventMutex);
    frameEvents = callback ? std::make_shared<const OrvLegacyFrameEventCallback>(*callback) : nullptr;
    ++frameEventsToken;
}

void OrvGLView::markLegacyFramesChanged(LayerOrGroupItem* item)
{
    if (!legacyFrames || !item || !item->isValid())
        return;
    QList<int> ids;
    for (int i = 0, n = legacyFrames->frameCount(); i < n; ++i) {
        GifFrameData frame;
        if (legacyFrames->frameAt(i, frame) && frameShows(frame, item))
            ids.append(frame.id());
    }
    markLegacyFramesChanged(ids);
}

void OrvGLView::markLegacyFramesChanged(const QList<int>& frameIds)
{
    if (!legacyFrames || frameIds.isEmpty())
        return;
    const LegacyFrameModel::ThumbMarks marks = legacyFrames->markFrameThumbsChanged(frameIds);
    QList<OrvLegacyFrameChange> changes;
    for (const auto& thumb : marks.thumbs)
        changes.append({3, thumb.first, -1, -1, int64_t(thumb.second), nullptr});
    if (!changes.isEmpty())
        notifyLegacyFrameChanges(changes, marks.before, marks.after);
}

void OrvGLView::markLegacyFramesChanged(int key, const ClipMaskInfos& records)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!legacyFrames || !layers)
        return;
    // One report per frame, however many of the items it shows.
    QList<int> ids;
    for (const ClipMaskAction_ClipMaskLayerInfo& record : records) {
        LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(record.layerid()), false);
        if (!item || !item->isValid())
            continue;
        for (int i = 0, n = legacyFrames->frameCount(); i < n; ++i) {
            GifFrameData frame;
            if (legacyFrames->frameAt(i, frame) && frameShows(frame, item) && !ids.contains(frame.id()))
                ids.append(frame.id());
        }
    }
    markLegacyFramesChanged(ids);
}

void OrvGLView::markAllLegacyFramesChanged()
{
    if (!legacyFrames)
        return;
    const uint64_t before = legacyFrames->revision();
    const uint64_t after = legacyFrames->bumpAllThumbs();
    if (after != before)
        notifyLegacyFrameChanges({OrvLegacyFrameChange{3, -1, -1, -1, 0, nullptr}}, before, after);
}

void OrvGLView::notifyFrameListChanged(int frameId)
{
    if (replayPlaying)
        return;
    // A frame of the list gets its thumbnail renewed; any other change (the
    // view now always has a list, often without that frame) tells the older
    // listener that the list changed.
    GifFrameData listed;
    if (legacyFrames && frameId >= 0 && legacyFrames->frameById(frameId, listed)) {
        markLegacyFramesChanged(QList<int>{frameId});
        return;
    }
    if (!isReady())
        return;
    std::shared_ptr<const OrvLegacyFrameEventCallback> older;
    uint64_t token = 0;
    {
        std::lock_guard<std::mutex> lock(frameEventMutex);
        older = frameEvents;
        token = frameEventsToken;
    }
    if (!older)
        return;
    delay(0, [this, older, token] {
        {
            std::lock_guard<std::mutex> lock(frameEventMutex);
            if (frameEvents != older || frameEventsToken != token)
                return;
        }
        if (older->onFrameDataSetChanged)
            older->onFrameDataSetChanged(true);
    });
}

void OrvGLView::notifyLegacyFrameChanges(const QList<OrvLegacyFrameChange>& changes, uint64_t baseRevision,
                                         uint64_t revision)
{
    if (replayPlaying)
        return;
    auto set = std::make_shared<OrvLegacyFrameChangeSet>();
    set->version = 2;
    set->baseRevision = baseRevision;
    set->revision = revision;
    set->selectedFrameId = legacyFrames ? legacyFrames->selFrameId() : 0;
    set->coverFrameIndex = legacyFrames ? legacyFrames->coverPos() : -1;
    set->snapshot = false;
    set->changes = changes;
    if (!isReady())
        return;
    std::shared_ptr<const OrvLegacyFrameEventCallbackV2> v2;
    std::shared_ptr<const OrvLegacyFrameEventCallback> older;
    uint64_t generation = 0;
    uint64_t token = 0;
    {
        std::lock_guard<std::mutex> lock(frameEventMutex);
        v2 = frameEventsV2;
        generation = frameEventsV2Generation;
        older = frameEvents;
        token = frameEventsToken;
    }
    // delay() drops the job once the view is gone or no longer current.
    delay(0, [this, v2, generation, older, token, set] {
        bool v2Current = false;
        bool olderCurrent = false;
        {
            std::lock_guard<std::mutex> lock(frameEventMutex);
            if (frameEventsV2Generation != generation || frameEventsToken != token)
                return;
            v2Current = v2 && frameEventsV2 == v2;
            olderCurrent = older && frameEvents == older;
        }
        if (v2) {
            if (v2Current && v2->version == 2 && v2->onChangeSet)
                v2->onChangeSet(paintInterface, *set);
            return;
        }
        if (!olderCurrent)
            return;
        const bool oneThumb = set->changes.size() == 1 && set->changes.first().type == 3
            && set->changes.first().frameId >= 0;
        if (oneThumb) {
            if (older->onOneFrameDataChanged)
                older->onOneFrameDataChanged(set->changes.first().frameId);
        } else if (older->onFrameDataSetChanged) {
            older->onFrameDataSetChanged(true);
        }
    });
}
