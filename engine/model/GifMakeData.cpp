#include "GifMakeData.h"

#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGifFrame.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

// Warning by default: the debug lines cost nothing unless a rule enables them.
Q_LOGGING_CATEGORY(lcOrvLegacyFrameModel, "orv.legacyAnimation.engine", QtWarningMsg)

namespace {

// The lines carry this file's name as the model's own, wherever it is built.
#define ORV_GIF_LOG()                                                                                 \
    if (!lcOrvLegacyFrameModel().isDebugEnabled()) {                                                  \
    } else                                                                                            \
        QMessageLogger("engine/model/GifMakeData", __LINE__, Q_FUNC_INFO,                             \
                       lcOrvLegacyFrameModel().categoryName())                                        \
            .debug()                                                                                  \
            .noquote()                                                                                \
            .nospace()

void fillMap(GifFrameData& record, const QMap<QString, VisLayerInfo>& visLayers)
{
    auto& map = *record.mutable_allvislayersinfo();
    for (auto it = visLayers.cbegin(); it != visLayers.cend(); ++it)
        map[it.key().toStdString()] = it.value();
}

// Every item of the current canvas key that shows, or whose opacity is not
// the default; a hidden item at full opacity is what a missing entry means.
void fillFromCurrentLayers(GifFrameData& record, PaintContext* context)
{
    if (!context || !context->layerManager || !context->params)
        return;
    auto& map = *record.mutable_allvislayersinfo();
    for (LayerOrGroupItem* item : context->layerManager->getItems(context->params->canvasKey, true)) {
        if (!item)
            continue;
        const bool visible = item->isVisible();
        const float opacity = item->getAlpha();
        if (!visible && opacity == 1.0f)
            continue;
        VisLayerInfo info;
        info.set_opacity(opacity);
        info.set_visible(visible);
        map[item->getId().toStdString()] = info;
    }
}

void dropThumb(OrvGifFrame* frame)
{
    frame->thumbImage = QImage();
    frame->thumbRevision = -1;
}

} // namespace

GifMakeData::GifMakeData(PaintContext* owner)
    : context(owner)
{
    allFrameData.set_framerate(10);
}

GifMakeData::~GifMakeData()
{
    qDeleteAll(frames);
    qDeleteAll(retiredFrames);
    frames.clear();
    retiredFrames.clear();
}

GifMakeData::AddNewFrameRet GifMakeData::addNewFrame(int srcFrameId, int frameId, QMap<QString, VisLayerInfo>& visLayers,
                                                     bool bgVisible)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&mutex);
    if (srcFrameId == -1)
        srcFrameId = allFrameData.selframeid();
    AddNewFrameRet ret;
    ret.srcFrameId = srcFrameId;
    ret.frameId = frameId;
    if (frameId >= 0 && indexById.contains(frameId)) {
        ret.frameData = getFrameData(frameId);
        return ret;
    }
    const int src = indexById.value(srcFrameId, -1);
    const int p = srcFrameId > 0 && src >= 0 ? src + 1 : 0;
    if (frameId == -1)
        frameId = nextFrameId++;
    nextFrameId = std::max(nextFrameId, frameId + 1);

    auto* datas = allFrameData.mutable_datas();
    GifFrameData* record = datas->Add();
    record->set_id(frameId);
    record->set_bgvisible(bgVisible);
    for (int i = datas->size() - 1; i > p; --i)
        datas->SwapElements(i, i - 1);
    auto* frame = new OrvGifFrame(context, frameId);
    frames.insert(p, frame);
    framesById.insert(frameId, frame);
    reindexFrames(p, -1);

    if (!visLayers.isEmpty()) {
        fillMap(*record, visLayers);
    } else if (srcFrameId > 0) {
        if (const GifFrameData* source = getFrameData(srcFrameId); source && source != record)
            *record->mutable_allvislayersinfo() = source->allvislayersinfo();
    } else {
        fillFromCurrentLayers(*record, context);
    }

    ++thumbRevisions[frameId];
    ++revisionValue;
    contentGenerations.insert(frameId, revisionValue);
    shareRevision = revisionValue;
    sharedCanvases.clear();

    ret.frameId = frameId;
    ret.position = p;
    ret.revision = revisionValue;
    ret.frameData = record;
    ret.frame = frame;
    ORV_GIF_LOG() << "addNewFrame frameId " << frameId << " position " << p << " frames " << frames.size()
                  << " revision " << revisionValue << " elapsedMs " << timer.elapsed();
    return ret;
}

QList<GifMakeData::AddNewFrameRet> GifMakeData::addNewFramesAfter(int afterFrameId, const QList<NewGifFrameSpec>& specs)
{
    if (specs.isEmpty())
        return {};
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&mutex);
    if (afterFrameId == -1)
        afterFrameId = allFrameData.selframeid();
    const int after = indexById.value(afterFrameId, -1);
    const int q = afterFrameId > 0 && after >= 0 ? after + 1 : 0;

    // Ids first: a clash leaves everything as it was.
    QList<int> ids;
    QSet<int> taken;
    int c = nextFrameId;
    for (const NewGifFrameSpec& spec : specs) {
        int id = spec.frameId;
        if (id == -1) {
            id = c++;
        } else {
            c = std::max(c, id + 1);
        }
        if (indexById.contains(id) || taken.contains(id))
            return {};
        taken.insert(id);
        ids.append(id);
    }

    auto* datas = allFrameData.mutable_datas();
    const int oldSize = datas->size();
    for (int i = 0; i < specs.size(); ++i) {
        const NewGifFrameSpec& spec = specs[i];
        GifFrameData* record = datas->Add();
        record->set_id(ids[i]);
        record->set_bgvisible(spec.bgVisible);
        const int previousId = i == 0 ? afterFrameId : ids[i - 1];
        if (!spec.visLayers.isEmpty()) {
            fillMap(*record, spec.visLayers);
        } else if (previousId > 0) {
            const GifFrameData* source = i == 0 ? getFrameData(previousId) : datas->Mutable(oldSize + i - 1);
            if (source)
                *record->mutable_allvislayersinfo() = source->allvislayersinfo();
        } else {
            fillFromCurrentLayers(*record, context);
        }
    }
    // One block move into place; the records' addresses stay as they are.
    std::rotate(datas->pointer_begin() + q, datas->pointer_begin() + oldSize, datas->pointer_end());
    QList<OrvGifFrame*> made;
    made.reserve(ids.size());
    for (int id : ids)
        made.append(new OrvGifFrame(context, id));
    frames.insert(q, made.size(), nullptr);
    std::copy(made.cbegin(), made.cend(), frames.begin() + q);

    QList<AddNewFrameRet> out;
    for (int i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        framesById.insert(id, made[i]);
        ++thumbRevisions[id];
        ++revisionValue;
        AddNewFrameRet ret;
        ret.frameId = id;
        ret.srcFrameId = i == 0 ? afterFrameId : ids[i - 1];
        ret.position = q + i;
        ret.revision = revisionValue;
        ret.frameData = datas->Mutable(q + i);
        ret.frame = made[i];
        out.append(ret);
    }
    for (int id : ids)
        contentGenerations.insert(id, revisionValue);
    shareRevision = revisionValue;
    sharedCanvases.clear();
    nextFrameId = c;
    reindexFrames(q, -1);
    ORV_GIF_LOG() << "addNewFramesAfter insertPosition " << q << " addedFrames " << out.size() << " frames "
                  << frames.size() << " revision " << revisionValue << " elapsedMs " << timer.elapsed();
    return out;
}

GifMakeData::DeleteFrameRet GifMakeData::deleteFrame(int frameId)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&mutex);
    DeleteFrameRet ret;
    const int p = indexById.value(frameId, -1);
    if (p < 0)
        return ret;
    auto* datas = allFrameData.mutable_datas();
    ret.removedFrameData = std::move(*datas->Mutable(p));
    datas->DeleteSubrange(p, 1);
    OrvGifFrame* frame = frames.takeAt(p);
    evictFrameCanvas(frame);
    frame->retired = true;
    dropThumb(frame);
    retiredFrames.append(frame);

    framesById.remove(frameId);
    indexById.remove(frameId);
    thumbRevisions.remove(frameId);
    contentGenerations.remove(frameId);
    reindexFrames(p, -1);
    ++revisionValue;
    ret.position = p;
    ret.revision = revisionValue;
    ORV_GIF_LOG() << "deleteFrame frameId " << frameId << " position " << p << " frames " << frames.size()
                  << " revision " << revisionValue << " elapsedMs " << timer.elapsed();

    if (frameId == allFrameData.selframeid()) {
        selectAfterRemoval(p, ret.srcFrameId, ret.selectedFrameData);
    }
    return ret;
}

GifMakeData::DeleteFramesRet GifMakeData::deleteFrames(const QList<int>& frameIds)
{
    DeleteFramesRet ret;
    if (frameIds.isEmpty())
        return ret;
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&mutex);
    // A run of neighbours, named from the last frame to the first.
    for (int i = 0; i < frameIds.size(); ++i) {
        const int p = indexById.value(frameIds[i], -1);
        if (p < 0 || (i > 0 && p != ret.positions.last() - 1)) {
            ret.positions.clear();
            return ret;
        }
        ret.positions.append(p);
    }
    const int n = int(frameIds.size());
    const int f = ret.positions.last();
    const int selected = indexById.value(allFrameData.selframeid(), -1);
    const bool selectionInRun = selected >= f && selected < f + n;

    for (int p = f; p < f + n; ++p) {
        OrvGifFrame* frame = frames[p];
        evictFrameCanvas(frame);
        frame->retired = true;
        dropThumb(frame);
        retiredFrames.append(frame);
        framesById.remove(frame->frameId);
        indexById.remove(frame->frameId);
        thumbRevisions.remove(frame->frameId);
        contentGenerations.remove(frame->frameId);
    }
    auto* datas = allFrameData.mutable_datas();
    datas->DeleteSubrange(f, n);
    frames.remove(f, n);
    reindexFrames(f, -1);
    revisionValue += quint64(n);
    ret.revision = revisionValue;

    if (selectionInRun) {
        selectAfterRemoval(f, ret.srcFrameId, ret.selectedFrameData);
    }
    ORV_GIF_LOG() << "deleteFrames firstPosition " << f << " removedFrames " << n << " frames " << frames.size()
                  << " revision " << revisionValue << " elapsedMs " << timer.elapsed();
    return ret;
}

void GifMakeData::moveFrame(int from, int to)
{
    QMutexLocker lock(&mutex);
    const int count = int(frames.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    auto* datas = allFrameData.mutable_datas();
    if (from < to) {
        for (int i = from; i < to; ++i)
            datas->SwapElements(i, i + 1);
    } else {
        for (int i = from; i > to; --i)
            datas->SwapElements(i, i - 1);
    }
    frames.move(from, to);
    reindexFrames(std::min(from, to), std::max(from, to));
    ++revisionValue;
}

void GifMakeData::clear()
{
    {
        QMutexLocker lock(&mutex);
        allFrameData.set_selframeid(0);
        allFrameData.clear_datas();
        for (OrvGifFrame* frame : std::as_const(frames)) {
            evictFrameCanvas(frame);
            frame->retired = true;
            dropThumb(frame);
            retiredFrames.append(frame);
        }
        frames.clear();
        framesById.clear();
        indexById.clear();
        thumbRevisions.clear();
        contentGenerations.clear();
        canvasLru.clear();
        lruNodes.clear();
        sharedCanvases.clear();
        cacheBytes = 0;
        shareRevision = 0;
        nextFrameId = 1;
        ++revisionValue;
    }
    isPlaying = false;
}

void GifMakeData::setFrameData(const GifAllFrameData& data)
{
    QMutexLocker lock(&mutex);
    const QHash<int, int> kept = thumbRevisions;
    allFrameData = data;
    thumbRevisions.clear();
    contentGenerations.clear();
    ++revisionValue;
    for (const GifFrameData& record : allFrameData.datas()) {
        thumbRevisions.insert(record.id(), kept.value(record.id(), 0) + 1);
        contentGenerations.insert(record.id(), revisionValue);
    }
    shareRevision = revisionValue;
    sharedCanvases.clear();
    rebuildFrames();
}

bool GifMakeData::setFrameVisLayers(int frameId, QMap<QString, VisLayerInfo>& visLayers)
{
    QMutexLocker lock(&mutex);
    GifFrameData* record = getFrameData(frameId);
    if (!record)
        return false;
    record->mutable_allvislayersinfo()->clear();
    fillMap(*record, visLayers);
    return true;
}

bool GifMakeData::setSelectedFrameBgVisible(bool visible)
{
    QMutexLocker lock(&mutex);
    GifFrameData* record = getSelectedFrameData();
    if (!record)
        return false;
    record->set_bgvisible(visible);
    return true;
}

GifMakeData::MarkFrameThumbsChangedRet GifMakeData::markFrameThumbsChanged(const QList<int>& frameIds)
{
    QMutexLocker lock(&mutex);
    MarkFrameThumbsChangedRet ret;
    ret.baseRevision = revisionValue;
    ret.revision = revisionValue;
    QSet<int> taken;
    for (int id : frameIds) {
        if (!indexById.contains(id) || taken.contains(id))
            continue;
        taken.insert(id);
        ret.frames.append({id, 0});
    }
    if (ret.frames.isEmpty())
        return ret;
    ++revisionValue;
    ret.revision = revisionValue;
    shareRevision = revisionValue;
    sharedCanvases.clear();
    for (FrameThumbRevision& entry : ret.frames) {
        contentGenerations.insert(entry.frameId, revisionValue);
        entry.thumbRevision = ++thumbRevisions[entry.frameId];
    }
    ORV_GIF_LOG() << "markFrameThumbsChanged baseRevision " << ret.baseRevision << " revision " << ret.revision
                  << " frames " << ret.frames.size();
    return ret;
}

quint64 GifMakeData::markAllFrameThumbsChanged()
{
    QMutexLocker lock(&mutex);
    if (allFrameData.datas_size() == 0)
        return revisionValue;
    ++revisionValue;
    shareRevision = revisionValue;
    sharedCanvases.clear();
    for (const GifFrameData& record : allFrameData.datas()) {
        ++thumbRevisions[record.id()];
        contentGenerations.insert(record.id(), revisionValue);
    }
    return revisionValue;
}

quint64 GifMakeData::revision()
{
    QMutexLocker lock(&mutex);
    return revisionValue;
}

int GifMakeData::getFrameThumbRevision(int frameId)
{
    QMutexLocker lock(&mutex);
    return thumbRevisions.value(frameId, 0);
}

quint64 GifMakeData::getFrameContentGeneration(int frameId)
{
    QMutexLocker lock(&mutex);
    return contentGenerations.value(frameId, 0);
}

QList<OrvGifFrame*> GifMakeData::getFrames()
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&mutex);
    ORV_GIF_LOG() << "getFrames frames " << frames.size() << " retired " << retiredFrames.size() << " elapsedMs "
                  << timer.elapsed();
    return frames;
}

int GifMakeData::frameCount()
{
    QMutexLocker lock(&mutex);
    return allFrameData.datas_size();
}

OrvGifFrame* GifMakeData::getFrame(int frameId)
{
    QMutexLocker lock(&mutex);
    return framesById.value(frameId, nullptr);
}

GifFrameData* GifMakeData::getFrameData(int frameId)
{
    QMutexLocker lock(&mutex);
    const int p = indexById.value(frameId, -1);
    return p >= 0 && p < allFrameData.datas_size() ? allFrameData.mutable_datas(p) : nullptr;
}

GifFrameData* GifMakeData::getFrameDataAt(int position)
{
    QMutexLocker lock(&mutex);
    if (position < 0 || position >= allFrameData.datas_size())
        return nullptr;
    return allFrameData.mutable_datas(position);
}

QList<GifFrameData*> GifMakeData::getAllFrameData()
{
    QMutexLocker lock(&mutex);
    QList<GifFrameData*> out;
    out.reserve(allFrameData.datas_size());
    for (GifFrameData& record : *allFrameData.mutable_datas())
        out.append(&record);
    return out;
}

GifFrameData* GifMakeData::getSelectedFrameData()
{
    QMutexLocker lock(&mutex);
    return getFrameData(allFrameData.selframeid());
}

int GifMakeData::indexOfFrame(int frameId)
{
    QMutexLocker lock(&mutex);
    return indexById.value(frameId, -1);
}

bool GifMakeData::containsFrame(IOrvFrame* frame)
{
    if (!frame)
        return false;
    QMutexLocker lock(&mutex);
    // By address first: a pointer that is not ours is never called into.
    for (auto it = framesById.cbegin(); it != framesById.cend(); ++it) {
        if (static_cast<IOrvFrame*>(it.value()) == frame)
            return true;
    }
    return false;
}

void GifMakeData::selectAfterRemoval(int position, int& srcFrameId, GifFrameData*& selected)
{
    auto* datas = allFrameData.mutable_datas();
    if (position > 0) {
        GifFrameData* before = datas->Mutable(position - 1);
        allFrameData.set_selframeid(before->id());
        srcFrameId = before->id();
        selected = before;
    } else if (datas->size() > 0) {
        GifFrameData* first = datas->Mutable(0);
        allFrameData.set_selframeid(first->id());
        selected = first;
    } else {
        allFrameData.set_selframeid(0);
    }
}

void GifMakeData::reindexFrames(int from, int to)
{
    const int last = int(frames.size()) - 1;
    const int end = to >= 0 && to < last ? to : last;
    for (int i = std::max(from, 0); i <= end; ++i)
        indexById.insert(frames[i]->frameId, i);
}

void GifMakeData::rebuildFrames()
{
    nextFrameId = 1;
    QList<OrvGifFrame*> rebuilt;
    QHash<int, OrvGifFrame*> byId;
    QSet<OrvGifFrame*> reused;
    for (const GifFrameData& record : allFrameData.datas()) {
        const int id = record.id();
        OrvGifFrame* frame = nullptr;
        OrvGifFrame* old = framesById.value(id, nullptr);
        if (old && !reused.contains(old)) {
            frame = old;
            reused.insert(old);
            evictFrameCanvas(frame);
            dropThumb(frame);
        } else {
            frame = new OrvGifFrame(context, id);
        }
        rebuilt.append(frame);
        byId.insert(id, frame);
        nextFrameId = std::max(nextFrameId, id + 1);
    }
    for (OrvGifFrame* old : std::as_const(frames)) {
        if (reused.contains(old))
            continue;
        evictFrameCanvas(old);
        old->retired = true;
        dropThumb(old);
        retiredFrames.append(old);
    }
    frames = rebuilt;
    framesById = byId;
    indexById.clear();
    reindexFrames(0, -1);
}

// --- Frame canvas cache ---

void GifMakeData::touchFrameCanvas(int frameId)
{
    QMutexLocker lock(&mutex);
    OrvGifFrame* frame = framesById.value(frameId, nullptr);
    if (!frame || !frame->canvas)
        return;
    const qint64 bytes = qint64(frame->canvas->getWidth()) * qint64(frame->canvas->getHeight()) * 4;
    cacheBytes += bytes - frame->canvasBytes;
    frame->canvasBytes = bytes;
    if (const auto node = lruNodes.find(frameId); node != lruNodes.end()) {
        canvasLru.erase(node.value());
        lruNodes.erase(node);
    }
    canvasLru.push_back(frameId);
    lruNodes.insert(frameId, std::prev(canvasLru.end()));
    trimFrameCanvasCache(frameId);
}

void GifMakeData::trimFrameCanvasCache(int keepFrameId)
{
    while (cacheBytes > kCanvasBudgetBytes && !canvasLru.empty()) {
        const int id = canvasLru.front();
        if (id == keepFrameId)
            return;
        OrvGifFrame* frame = framesById.value(id, nullptr);
        if (frame && frame->canvas) {
            ORV_GIF_LOG() << "evictFrameCanvas frameId " << id << " cacheBytes " << cacheBytes << " budgetBytes "
                          << kCanvasBudgetBytes;
            evictFrameCanvas(frame);
        } else {
            canvasLru.pop_front();
            lruNodes.remove(id);
        }
    }
}

void GifMakeData::evictFrameCanvas(OrvGifFrame* frame)
{
    if (!frame)
        return;
    if (const auto node = lruNodes.find(frame->frameId); node != lruNodes.end()) {
        canvasLru.erase(node.value());
        lruNodes.erase(node);
    }
    if (!frame->canvas)
        return;
    cacheBytes = std::max<qint64>(0, cacheBytes - frame->canvasBytes);
    frame->canvasBytes = 0;
    delete frame->canvas;
    frame->canvas = nullptr;
    frame->canvasRevision = -1;
}

void GifMakeData::rememberSharedCanvas(quint64 contentGeneration, const QByteArray& key, int frameId,
                                       int canvasRevision)
{
    QMutexLocker lock(&mutex);
    if (contentGeneration == 0 || contentGeneration != shareRevision)
        return;
    OrvGifFrame* frame = framesById.value(frameId, nullptr);
    if (!frame || !frame->canvas || frame->canvasRevision != canvasRevision
        || contentGenerations.value(frameId, 0) != contentGeneration)
        return;
    if (!sharedCanvases.contains(key) && sharedCanvases.size() >= kMaxSharedCanvases)
        sharedCanvases.clear();
    sharedCanvases.insert(key, SharedCanvas{frameId, canvasRevision});
}

int GifMakeData::findSharedCanvas(quint64 contentGeneration, const QByteArray& key, int frameId)
{
    QMutexLocker lock(&mutex);
    if (contentGeneration == 0 || contentGeneration != shareRevision)
        return -1;
    const auto it = sharedCanvases.find(key);
    if (it == sharedCanvases.end())
        return -1;
    const SharedCanvas entry = it.value();
    if (entry.frameId == frameId)
        return -1;
    OrvGifFrame* source = framesById.value(entry.frameId, nullptr);
    if (source && source->canvas && source->canvasRevision == entry.canvasRevision
        && contentGenerations.value(entry.frameId, 0) == contentGeneration) {
        touchFrameCanvas(entry.frameId);
        return entry.frameId;
    }
    sharedCanvases.erase(it);
    return -1;
}

#undef ORV_GIF_LOG
