#include "AnimController.h"

#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvFrameRender.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "Track.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcOrvAnim, "orv.anim")

const QString AnimController::kCutCacheTrackId = QStringLiteral("cut_cache_track");

namespace {

// lo below min(lo, hi), hi above max(lo, hi): a length shorter than one
// frame (hi -1) turns every index above 0 into -1.
int clampFrame(int v, int lo, int hi)
{
    if (v < std::min(lo, hi))
        return lo;
    if (v > std::max(lo, hi))
        return hi;
    return v;
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

AnimController::AnimController(PaintContext* context)
    : paintContext(context)
{
    frameRender = new OrvFrameRender(context, this);
}

AnimController::~AnimController()
{
    destroying = true;
    // Nothing may reach this timeline through the context any more.
    if (paintContext && paintContext->timeline == static_cast<TimelineLink*>(this))
        paintContext->timeline = nullptr;
    delete frameRender;
    frameRender = nullptr;
    const QList<Track*> owned = tracks;
    tracks.clear();
    activeTrack = nullptr;
    defaultTrack = nullptr;
    qDeleteAll(owned);
    if (paintContext)
        paintContext->clearTemporaryFrameContentList();
    freeCutContent();
    freeStrays();
    const QList<FrameContentList*> repair = repairFrameContentLists.values();
    repairFrameContentLists.clear();
    for (FrameContentList* list : repair) {
        if (paintContext)
            paintContext->deleteFrameContentListSafely(list);
    }
    clipboardCopyLists.clear();
    clipboardCopyTrack = nullptr;
    if (paintContext)
        paintContext->layersRoots.clear();
    tracksById.clear();
    frameContentListsById.clear();
}

// A list's frame group with every item under it; the group is no one
// else's once a list off the timeline is ended with its content.
void AnimController::freeLayerItemsOf(FrameContentList* list)
{
    auto* layers = listAlive(list) ? dynamic_cast<LayersFrameContentList*>(list) : nullptr;
    LayerManager* manager = paintContext ? paintContext->layerManager : nullptr;
    if (!layers || !manager || !LayerItemRegistry::isLayerOrGroupValid(paintContext, layers->rootGroup))
        return;
    LayerOrGroupItem* group = layers->rootGroup;
    LayerManager::ItemList items = manager->getItemsFromItem(group);
    if (!items.contains(group))
        items.prepend(group);
    manager->deleteItem(items);
}

// The cut content is the clipboard's own: its layer items are freed with it.
void AnimController::freeCutContent()
{
    QList<FrameContentList*> lists = clipboardCutLists;
    if (trackAlive(clipboardCutTrack))
        lists += clipboardCutTrack->getFrameContentLists();
    for (FrameContentList* list : std::as_const(lists))
        freeLayerItemsOf(list);
    if (trackAlive(clipboardCutTrack))
        delete clipboardCutTrack;
    clipboardCutTrack = nullptr;
    // A list's end takes it out of the slot: walk a copy.
    const QList<FrameContentList*> cut = clipboardCutLists;
    clipboardCutLists.clear();
    for (FrameContentList* list : cut) {
        if (paintContext && listAlive(list) && !trackAlive(list->track))
            paintContext->deleteFrameContentListSafely(list);
    }
}

bool AnimController::trackAlive(Track* track) const
{
    return track && paintContext && paintContext->isTrackAlive(track);
}

bool AnimController::listAlive(FrameContentList* list) const
{
    return list && paintContext && paintContext->isFrameContentListAlive(list);
}

// --- Records ---

void AnimController::applyRecord(const AnimData& data, bool buildTracks)
{
    coverPos = data.coverpos();
    width = data.width();
    height = data.height();
    if (data.totaltimesec() > 0)
        totalTimeSec = data.totaltimesec();
    if (data.framerate() > 0)
        frameRate = data.framerate();
    setActiveTrackAndFrame(nullptr, data.activeframeindex(), false, false);
    firstTrackId = qs(data.firsttrackid());
    layerAndRootIdMap = readLayerAndRootIdMap(data);
    playIntervalStartTime = data.playintervalstarttime();
    playIntervalEndTime = data.playintervalendtime();
    enablePlayInterval = data.enableplayinterval();
    if (!buildTracks)
        return;
    for (const AnimTrackData& record : data.tracklist()) {
        Track* track = Track::fromData(paintContext, record, true);
        if (!trackAlive(track)) {
            qCWarning(lcOrvAnim) << "timeline record: track" << qs(record.id()) << "could not be made; left out";
            continue;
        }
        tracks.append(track);
        registerTrack(track);
        const QString activeList = qs(record.activeframecontentlistid());
        if (!activeList.isEmpty() && !track->getFrameContentListById(activeList))
            qCWarning(lcOrvAnim) << "timeline record: track" << track->id << "names an unknown active list"
                                 << activeList << "- ignored";
    }
    if (data.has_cutcachetrack()) {
        Track* holder = Track::fromData(paintContext, data.cutcachetrack(), true);
        if (trackAlive(holder) && holder->id == kCutCacheTrackId) {
            // The holder only carried the cut lists: they leave it and it goes.
            const QList<FrameContentList*> lists = holder->getFrameContentLists();
            for (FrameContentList* list : lists) {
                holder->removeFrameContentList(list);
                clipboardCutLists.append(list);
                registerFrameContentList(list);
            }
            delete holder;
        } else if (trackAlive(holder)) {
            clipboardCutTrack = holder;
            registerTrack(holder);
        }
    }
}

std::unique_ptr<AnimController> AnimController::fromAnimData(PaintContext* context, const AnimData& data)
{
    auto controller = std::make_unique<AnimController>(context);
    controller->applyRecord(data, true);
    const QString activeId = qs(data.activetrackid());
    Track* active = controller->getTrack(activeId);
    if (!activeId.isEmpty() && !active)
        qCWarning(lcOrvAnim) << "timeline record names an unknown active track" << activeId << "- none is active";
    controller->setActiveTrackAndFrame(active, data.activeframeindex(), false, false);
    return controller;
}

std::unique_ptr<AnimController> AnimController::fromAnimDataForRepair(PaintContext* context, const AnimData& data)
{
    auto controller = std::make_unique<AnimController>(context);
    controller->applyRecord(data, false);
    controller->activeFrameIndex = data.activeframeindex();
    for (const AnimTrackData& record : data.tracklist()) {
        for (const AnimFrameContentListNodeData& node : record.framecontentlistnodes()) {
            FrameContentList* list = context ? context->frameContentListFromData(node.framecontentlistdata()) : nullptr;
            if (!controller->listAlive(list))
                continue;
            FrameContentList*& slot = controller->repairFrameContentLists[list->id];
            if (slot && slot != list)
                context->deleteFrameContentListSafely(slot);
            slot = list;
        }
    }
    return controller;
}

void AnimController::toAnimData(AnimData& data)
{
    data.set_ver(0);
    data.set_coverpos(coverPos);
    data.set_width(width);
    data.set_height(height);
    data.set_framerate(frameRate);
    data.set_totaltimesec(totalTimeSec);
    data.set_firsttrackid(firstTrackId.toStdString());
    data.clear_tracklist();
    for (Track* track : std::as_const(tracks)) {
        if (trackAlive(track))
            track->toData(data.add_tracklist());
    }
    data.clear_cutcachetrack();
    if (trackAlive(clipboardCutTrack)) {
        clipboardCutTrack->toData(data.mutable_cutcachetrack());
    } else {
        // Cut lists are stored as the chain of a holder track, back to back
        // from frame 0; no holder object is made for it.
        QList<FrameContentList*> lists;
        for (FrameContentList* list : std::as_const(clipboardCutLists)) {
            if (listAlive(list))
                lists.append(list);
        }
        if (!lists.isEmpty()) {
            AnimTrackData* holder = data.mutable_cutcachetrack();
            holder->set_id(kCutCacheTrackId.toStdString());
            holder->set_key(paintContext ? paintContext->canvasKey() : 0);
            holder->set_userid(PaintEngine::currentUserId());
            holder->set_tracknumber(1);
            holder->set_isenable(true);
            holder->set_alpha(1.0f);
            for (FrameContentList* list : lists) {
                AnimFrameContentListNodeData* node = holder->add_framecontentlistnodes();
                node->set_distancebefore(0);
                list->toData(node->mutable_framecontentlistdata());
                // The holder is the lists' track in the stored form.
                node->mutable_framecontentlistdata()->set_trackid(kCutCacheTrackId.toStdString());
            }
        }
    }
    data.set_activetrackid(trackAlive(activeTrack) ? activeTrack->id.toStdString() : std::string());
    data.set_activeframeindex(activeFrameIndex);
    data.set_playintervalstarttime(playIntervalStartTime);
    data.set_playintervalendtime(playIntervalEndTime);
    data.set_enableplayinterval(enablePlayInterval);
    auto* map = data.mutable_layerandrootidmap();
    map->clear();
    for (auto it = layerAndRootIdMap.cbegin(); it != layerAndRootIdMap.cend(); ++it)
        (*map)[it.key().toStdString()] = it.value().toStdString();
}

QMap<QString, QString> AnimController::readLayerAndRootIdMap(const AnimData& data)
{
    QMap<QString, QString> map;
    for (const auto& [layer, root] : data.layerandrootidmap())
        map.insert(qs(layer), qs(root));
    return map;
}

void AnimController::syncRepairSoundLists()
{
    if (repairFrameContentLists.isEmpty())
        return;
    for (FrameContentList* live : allFrameContentLists()) {
        auto* sound = listAlive(live) ? dynamic_cast<SoundFrameContentList*>(live) : nullptr;
        if (!sound)
            continue;
        auto* repair = dynamic_cast<SoundFrameContentList*>(repairFrameContentLists.value(sound->id));
        if (!listAlive(repair))
            continue;
        repair->audioStartTime = sound->audioStartTime;
        repair->size = sound->size;
    }
}

// --- Tracks ---

Track* AnimController::getTrack(const QString& id) const
{
    for (Track* track : tracks) {
        if (trackAlive(track) && track->id == id)
            return track;
    }
    return id.isEmpty() ? nullptr : defaultTrack;
}

Track* AnimController::trackAt(int index) const
{
    return index >= 0 && index < tracks.size() ? tracks.at(index) : nullptr;
}

int AnimController::indexOfTrack(Track* track) const
{
    if (!trackAlive(track))
        return 0;
    return std::max(0, int(tracks.indexOf(track)));
}

int AnimController::activeTrackIndex() const
{
    return indexOfTrack(activeTrack);
}

Track* AnimController::trackBefore(Track* track) const
{
    const int index = int(tracks.indexOf(track));
    return index > 0 ? tracks.at(index - 1) : nullptr;
}

Track* AnimController::trackRegistered(const QString& id) const
{
    return tracksById.value(id, nullptr);
}

Track* AnimController::listedTrack(const QString& id) const
{
    for (Track* track : tracks) {
        if (trackAlive(track) && track->id == id)
            return track;
    }
    return nullptr;
}

int AnimController::nextTrackNumber() const
{
    int highest = 0;
    for (Track* track : tracks) {
        if (trackAlive(track))
            highest = std::max(highest, track->trackNumber);
    }
    return highest + 1;
}

QString AnimController::getActiveTrackId() const
{
    return trackAlive(activeTrack) ? activeTrack->id : QString();
}

QImage AnimController::trackFrameImage(const QString& trackId, int frameIndex, int w, int h)
{
    Track* track = getTrack(trackId);
    if (!frameRender || !trackAlive(track))
        return {};
    return frameRender->getTrackFrameBitmap(track, frameIndex, w, h);
}

Track* AnimController::getOrCreateTrack(const QString& id)
{
    // Only a track of this very id: the default track that getTrack falls
    // back to would leave a track asked for again under its id unmade.
    if (!id.isEmpty()) {
        if (Track* listed = listedTrack(id))
            return listed;
        Track* known = trackRegistered(id);
        if (trackAlive(known) && known->id == id)
            return known;
    }
    auto* track = new NormalTrack(paintContext, QString());
    if (!id.isEmpty())
        track->id = id;
    track->trackNumber = nextTrackNumber();
    registerTrack(track);
    return track;
}

void AnimController::insertTrackAfter(Track* track, const QString& afterId)
{
    if (!trackAlive(track))
        return;
    int index = 0;
    if (!afterId.isEmpty()) {
        for (int i = int(tracks.size()) - 1; i >= 0; --i) {
            if (trackAlive(tracks.at(i)) && tracks.at(i)->id == afterId) {
                index = i + 1;
                break;
            }
        }
    }
    tracks.removeOne(track);
    tracks.insert(std::clamp(index, 0, int(tracks.size())), track);
}

LayersFrameContentList* AnimController::getOrCreateLayersFrameContentList(const QString& listId,
                                                                          QList<LayerOrGroupItem*>* layerSource,
                                                                          const QString& rootGroupId,
                                                                          const QString& firstLayerId, int size)
{
    if (FrameContentList* found = findFrameContentListInTracks(listId))
        return dynamic_cast<LayersFrameContentList*>(found);
    if (!paintContext)
        return nullptr;
    LayersFrameContentList* list = paintContext->createLayersFrameContentList(
        layerSource, size <= 0 ? layersFrameCreateSize : size, rootGroupId, firstLayerId, false, false);
    if (!listAlive(list))
        return nullptr;
    if (!listId.isEmpty())
        list->id = listId;
    registerFrameContentList(list);
    return list;
}

FrameContentListInsertResult AnimController::insertFrameContentListAt(Track* track, int frameIndex,
                                                                     FrameContentList* list)
{
    if (!trackAlive(track))
        return {};
    return insertResultOf(track->insertFrameContentList(frameIndex, list));
}

// --- Content lists ---

FrameContentList* AnimController::findFrameContentList(const QString& trackId, const QString& listId) const
{
    Track* track = getTrack(trackId);
    if (trackAlive(track)) {
        if (FrameContentList* list = track->getFrameContentListById(listId))
            return list;
    }
    if (listId.isEmpty())
        return nullptr;
    for (FrameContentList* list : allFrameContentLists()) {
        if (listAlive(list) && list->id == listId)
            return list;
    }
    return nullptr;
}

FrameContentList* AnimController::findFrameContentListInTracks(const QString& listId) const
{
    if (listId.isEmpty())
        return nullptr;
    for (Track* track : tracks) {
        if (!trackAlive(track))
            continue;
        for (FrameContentList* list : track->getFrameContentLists()) {
            if (listAlive(list) && list->id == listId)
                return list;
        }
    }
    return nullptr;
}

FrameContentList* AnimController::frameContentListAt(const QString& trackId, int frameIndex) const
{
    Track* track = getTrack(trackId);
    return trackAlive(track) ? track->getFrameContentListAt(frameIndex) : nullptr;
}

FrameContentList* AnimController::frameContentListRegistered(const QString& listId) const
{
    return frameContentListsById.value(listId, nullptr);
}

AnimController::Range AnimController::getFrameContentListRange(FrameContentList* list) const
{
    if (!listAlive(list) || !trackAlive(list->track))
        return {-1, -1};
    return list->track->getFrameContentListRange(list);
}

AnimController::Range AnimController::activeFrameContentListRange() const
{
    if (!trackAlive(activeTrack))
        return {-1, -1};
    return activeTrack->getActiveFrameContentListRange();
}

LayersFrameContentList* AnimController::getLayersFrameContentList(const QString& layerId) const
{
    LayerManager* manager = paintContext ? paintContext->layerManager : nullptr;
    if (!manager || layerId.isEmpty())
        return nullptr;
    for (Track* track : tracks) {
        if (!trackAlive(track))
            continue;
        for (FrameContentList* list : track->getFrameContentLists()) {
            auto* layers = listAlive(list) ? dynamic_cast<LayersFrameContentList*>(list) : nullptr;
            if (!layers || !LayerItemRegistry::isLayerOrGroupValid(paintContext, layers->rootGroup))
                continue;
            bool found = false;
            manager->preorderTraversal(layers->rootGroup, [&](LayerOrGroupItem* item) {
                found = item->getId() == layerId;
                return !found;
            }, true);
            if (found)
                return layers;
        }
    }
    return nullptr;
}

QList<FrameContentList*> AnimController::allFrameContentLists() const
{
    QList<FrameContentList*> all;
    for (Track* track : tracks) {
        if (trackAlive(track))
            all += track->getFrameContentLists();
    }
    if (trackAlive(clipboardCutTrack))
        all += clipboardCutTrack->getFrameContentLists();
    all += clipboardCutLists;
    return all;
}

QList<LayerOrGroupItem*> AnimController::allRootGroups() const
{
    QList<LayerOrGroupItem*> roots;
    for (FrameContentList* list : allFrameContentLists()) {
        auto* layers = listAlive(list) ? dynamic_cast<LayersFrameContentList*>(list) : nullptr;
        if (layers && layers->rootGroup && LayerItemRegistry::isLayerOrGroupValid(paintContext, layers->rootGroup))
            roots.append(layers->rootGroup);
    }
    return roots;
}

// --- Layer and root ids ---

void AnimController::setLayerRootId(const QString& layerId, const QString& rootId)
{
    if (!layerId.isEmpty() && !rootId.isEmpty())
        layerAndRootIdMap.insert(layerId, rootId);
}

QString AnimController::activeLayerIdOfRoot(const QString& rootId) const
{
    if (rootId.isEmpty() || !paintContext)
        return {};
    LayersFrameContentList* list = paintContext->layersRoots.value(rootId, nullptr);
    return listAlive(list) ? list->activeLayerId : QString();
}

void AnimController::onLayerActivated(const QString& layerId)
{
    const QString rootId = layerAndRootIdMap.value(layerId);
    if (rootId.isEmpty() || !paintContext)
        return;
    LayersFrameContentList* list = paintContext->layersRoots.value(rootId, nullptr);
    if (listAlive(list))
        list->activeLayerId = layerId;
}

// --- Active track and frame ---

int AnimController::lastFrameOfLength() const
{
    return int(float(frameRate) * totalTimeSec) - 1;
}

void AnimController::setActiveTrackAndFrame(Track* track, int frameIndex, bool forceFull, bool commitTemporary)
{
    if (destroying)
        return;
    const int frame = clampFrame(frameIndex, 0, lastFrameOfLength());
    const bool full = forceFull || track != activeTrack;
    activeFrameIndex = frame;
    activeTrack = trackAlive(track) ? track : nullptr;
    FrameContentList* list = nullptr;
    if (activeTrack) {
        // An empty position's drawing list may fail to get its group: the
        // frame is then shown without one.
        try {
            list = activeTrack->setActiveFrame(frame, playing, commitTemporary);
        } catch (const std::exception& e) {
            qCWarning(lcOrvAnim) << "no content for frame" << frame << "of track" << activeTrack->id << e.what();
            list = nullptr;
        }
    }
    if (frameRender) {
        frameRender->setActiveFrameContentList(list);
        frameRender->updateOnion(full);
    }
    if (activeFrameChanged)
        activeFrameChanged();
}

bool AnimController::setActiveFrameIfChanged(Track* track, int frameIndex)
{
    if (!trackAlive(track))
        track = activeTrack;
    if (!trackAlive(track))
        return false;
    if (track == activeTrack && frameIndex == activeFrameIndex)
        return false;
    setActiveTrackAndFrame(track, frameIndex, true, false);
    return true;
}

void AnimController::refreshActive()
{
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, true, false);
}

void AnimController::refreshActiveContent()
{
    const auto activeList = [this]() -> FrameContentList* {
        return trackAlive(activeTrack) ? activeTrack->getActiveFrameContentList() : nullptr;
    };
    FrameContentList* list = activeList();
    if (!listAlive(list)) {
        setActiveTrackAndFrame(activeTrack, activeFrameIndex, false, false);
        list = activeList();
    }
    if (listAlive(list)) {
        activeContentRefreshPending = false;
        list->touch();
        return;
    }
    activeContentRefreshPending = paintContext && paintContext->hasTemporaryFrameContentList();
}

void AnimController::markAllFramesDirty()
{
    for (FrameContentList* list : allFrameContentLists()) {
        if (listAlive(list))
            list->touch();
    }
    if (paintContext)
        paintContext->clearTemporaryFrameContentList();
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, true, false);
}

// --- Timing and playback ---

void AnimController::setFrameRateAndLength(float seconds, int rate)
{
    if (seconds > 0)
        totalTimeSec = seconds;
    if (rate > 0)
        frameRate = rate;
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, false, false);
}

float AnimController::updatePlayDuration()
{
    maxTrackLastFrame = -1;
    for (Track* track : std::as_const(tracks)) {
        if (trackAlive(track))
            maxTrackLastFrame = std::max(maxTrackLastFrame, track->getLastFrameIndex());
    }
    return std::min(float(maxTrackLastFrame + 1) / float(frameRate), totalTimeSec);
}

void AnimController::setPlaying(bool on)
{
    if (playing == on)
        return;
    playing = on;
    if (frameRender)
        frameRender->updateOnion(false);
}

void AnimController::setHideOnionSkin(bool on)
{
    if (hideOnionSkin == on)
        return;
    hideOnionSkin = on;
    if (frameRender)
        frameRender->updateOnion(false);
}

void AnimController::setEnablePlayInterval(bool on)
{
    enablePlayInterval = on;
    if (on && playIntervalStartTime == -1 && playIntervalEndTime == -1) {
        playIntervalStartTime = 0;
        playIntervalEndTime = lastFrameOfLength();
    }
}

void AnimController::renderFrameAt(int frameIndex, bool withOnion, bool forceActiveVisible)
{
    renderFrame(frameIndex < 0 ? activeFrameIndex : frameIndex, withOnion, forceActiveVisible);
}

void AnimController::renderFrame(int frameIndex, bool withOnion, bool forceActiveVisible)
{
    if (!frameRender)
        return;
    QList<Track*> shown = tracks;
    Track* forced = forceActiveVisible && trackAlive(activeTrack) ? activeTrack : nullptr;
    bool wasEnabled = true;
    if (forced) {
        shown.append(forced);
        wasEnabled = forced->isEnable;
        forced->isEnable = true;
    }
    frameRender->renderFrame(shown, frameIndex, withOnion);
    frameRender->collectFrameAux(shown, frameIndex);
    if (forced && trackAlive(forced))
        forced->isEnable = wasEnabled;
}

int AnimController::playbackFrame() const
{
    if (!playing)
        return activeFrameIndex;
    const int t = int(float(frameRate) * playTimeSec);
    if (enablePlayInterval)
        return std::min(t, playIntervalEndTime);
    return std::min(t, std::min(maxTrackLastFrame, int(float(frameRate) * totalTimeSec - 1.0f)));
}

void AnimController::renderPlaybackFrame(bool suppressOnion)
{
    renderFrame(playbackFrame(), !suppressOnion && onionSkinEnable, false);
    if (activeContentRefreshPending)
        refreshActiveContent();
}

// --- Settings ---

void AnimController::setOnionSkin(bool enable, int beforeCount, int afterCount, uint32_t beforeColor,
                                  uint32_t afterColor, float alphaStart, float alphaAdd, bool loop)
{
    onionSkinEnable = enable;
    onionSkinBeforeCount = beforeCount;
    onionSkinAfterCount = afterCount;
    onionSkinBeforeColor = beforeColor;
    onionSkinAfterColor = afterColor;
    onionSkinAlphaStart = alphaStart;
    onionSkinAlphaAdd = alphaAdd;
    onionSkinLoop = loop;
    if (frameRender)
        frameRender->updateOnion(true);
}

void AnimController::setLayersFrameCreateSize(int size)
{
    if (size != layersFrameCreateSize)
        layersFrameCreateSize = std::max(size, 1);
}

float AnimController::animationLayerAllowance()
{
    if (frameRender)
        frameRender->updateOnion(true);
    return 2.0f;
}

// --- Registries ---

void AnimController::registerTrack(Track* track)
{
    if (trackAlive(track))
        tracksById.insert(track->id, track);
}

void AnimController::registerFrameContentList(FrameContentList* list)
{
    if (listAlive(list))
        frameContentListsById.insert(list->id, list);
}

void AnimController::unregisterTrack(Track* track)
{
    if (!trackAlive(track))
        return;
    // Only the entry that names this object: a newer track of the same id
    // keeps its own.
    auto it = tracksById.find(track->id);
    if (it != tracksById.end() && it.value() == track)
        tracksById.erase(it);
    if (activeTrack == track)
        activeTrack = nullptr;
    if (defaultTrack == track)
        defaultTrack = nullptr;
    tracks.removeAll(track);
    if (clipboardCutTrack == track)
        clipboardCutTrack = nullptr;
    if (clipboardCopyTrack == track)
        clipboardCopyTrack = nullptr;
    strayTracks.removeIf([track](const auto& entry) { return entry.first == track; });
}

void AnimController::unregisterFrameContentList(FrameContentList* list)
{
    if (!listAlive(list))
        return;
    auto it = frameContentListsById.find(list->id);
    if (it != frameContentListsById.end() && it.value() == list)
        frameContentListsById.erase(it);
    clipboardCutLists.removeAll(list);
    clipboardCopyLists.removeAll(list);
    strayLists.removeIf([list](const auto& entry) { return entry.first == list; });
}

OrvAudioTrackSlice* AnimController::lookupAudioSlice(const QString& uid)
{
    return audioSliceLookup ? audioSliceLookup(uid) : nullptr;
}

IOrvAudioTrackSlice* AnimController::cloneAudioSlice(IOrvAudioTrackSlice* source)
{
    return audioSliceCloner ? audioSliceCloner(source) : nullptr;
}

bool AnimController::removeAudioSlice(IOrvAudioTrackSlice* slice, bool record)
{
    return audioSliceRemover ? audioSliceRemover(slice, record) : false;
}
