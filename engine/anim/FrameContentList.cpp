#include "FrameContentList.h"

#include "AnimData.pb.h"
#include "FrameRender.h"
#include "OrvFrameRender.h"
#include "Layer.h"
#include "LayerOrGroupItem.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PaintEngine.h"
#include "TimelineLink.h"
#include "Track.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace {
// Every stamp issued or raised so far in this process.
std::atomic<int64_t> g_highestRevision{0};

void noteRevision(int64_t value)
{
    int64_t seen = g_highestRevision.load();
    while (seen < value && !g_highestRevision.compare_exchange_weak(seen, value)) {
    }
}

QString newListId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

// --- FrameDrawable / OrvDrawable ---

FrameDrawable::FrameDrawable(PaintContext* context)
    : context(context)
{
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        context->liveFrameDrawables.insert(this);
    }
}

FrameDrawable::~FrameDrawable()
{
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        context->liveFrameDrawables.erase(this);
    }
}

OrvDrawable::OrvDrawable(PaintContext* context, LayerOrGroupProvider* provider, QImage* picture)
    : FrameDrawable(context)
    , provider(provider)
    , picture(picture)
{
}

OrvDrawable::~OrvDrawable()
{
    qDeleteAll(values);
    values.clear();
}

LayerOrGroupItem* OrvDrawable::getLayerOrGroup()
{
    return provider ? provider->getLayerOrGroup() : nullptr;
}

QImage OrvDrawable::getImage(int width, int height, FrameRender* render)
{
    if (picture && !picture->isNull())
        return picture->copy();
    auto* renderer = dynamic_cast<OrvFrameRender*>(render);
    if (renderer && provider)
        return renderer->renderItemImage(provider->getLayerOrGroup(), width, height);
    return QImage();
}

void OrvDrawable::drawInto(FrameRender* render, QList<FrameDrawable*>& sources)
{
    if (render)
        render->renderDrawables(this, sources);
}

bool OrvDrawable::hasContent()
{
    LayerOrGroupItem* group = getLayerOrGroup();
    if (!group)
        return false;
    if (group->children.size() != 1)
        return true;
    LayerOrGroupItem* only = group->children.first();
    if (!context->isLayerOrGroupValid(only) || !only->isLayer() || !only->layer)
        return true;
    const OrvRect rect = only->layer->getEditingContentRect();
    return rect.left < rect.right && rect.top < rect.bottom;
}

// --- FrameContentList ---

int64_t FrameContentList::newRevision()
{
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    int64_t seen = g_highestRevision.load();
    int64_t next = 0;
    do {
        next = std::max(now, seen + 1);
    } while (!g_highestRevision.compare_exchange_weak(seen, next));
    return next;
}

FrameContentList::FrameContentList(PaintContext* context, const QString& id)
    : context(context)
    , id(id.isEmpty() ? newListId() : id)
    , revision(newRevision())
{
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        context->liveFrameContentLists.insert(this);
    }
}

FrameContentList::~FrameContentList()
{
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        if (drawable && context->liveFrameDrawables.count(drawable))
            delete drawable;
    }
    drawable = nullptr;
    auxiliary = nullptr; // no kind creates one
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        context->liveFrameContentLists.erase(this);
    }
    effects.clear();
}

void FrameContentList::prepareDrawable(int, bool, bool) {}

void FrameContentList::prepareAuxiliary(int, int) {}

bool FrameContentList::canExpand(bool, int)
{
    return true;
}

int FrameContentList::reservedQuery()
{
    return 0;
}

void FrameContentList::toData(AnimFrameContentListData* record)
{
    if (!record)
        return;
    record->set_id(id.toStdString());
    record->set_trackid(context && context->isTrackAlive(track) ? track->id.toStdString() : std::string());
    record->set_key(context ? context->canvasKey() : 0);
    record->set_userid(PaintEngine::currentUserId());
    record->set_size(size);
    record->set_activeindex(activeIndex);
    record->set_isenable(isEnable);
}

FrameDrawable* FrameContentList::getDrawable(int localIndex, bool hint, bool force)
{
    prepareDrawable(localIndex, hint, force);
    // Effect sources have no form yet; nothing adds one.
    return isEnable || force ? drawable : nullptr;
}

void* FrameContentList::getAuxiliary(int localIndex, int frameIndex)
{
    prepareAuxiliary(localIndex, frameIndex);
    return auxiliary;
}

void FrameContentList::expand(bool atEnd, int count)
{
    if (!canExpand(atEnd, count))
        return;
    size += count;
    if (atEnd)
        activeIndex = std::min(activeIndex, size);
    else
        activeIndex = std::max(0, activeIndex + count);
}

void FrameContentList::touch()
{
    noteRevision(++revision);
}

// --- SoundFrameContentList ---

SoundFrameContentList::SoundFrameContentList(PaintContext* context, OrvAudioTrackSlice* slice)
    : FrameContentList(context, QString())
{
    setAudioTrackSlice(slice);
}

SoundFrameContentList::~SoundFrameContentList()
{
    if (audioTrackSlice)
        audioTrackSlice->unbind(this);
}

void SoundFrameContentList::setAudioTrackSlice(OrvAudioTrackSlice* slice)
{
    if (audioTrackSlice && audioTrackSlice != slice)
        audioTrackSlice->unbind(this);
    if (slice) {
        PaintContext* ctx = context;
        const auto fps = [ctx] {
            const int rate = ctx && ctx->timeline ? ctx->timeline->timelineFrameRate() : 1;
            return double(rate > 0 ? rate : 1);
        };
        const auto alive = [this, ctx] { return ctx && ctx->isFrameContentListAlive(this); };
        slice->bindTo(
            this,
            [this, ctx, alive, fps]() -> double {
                if (!alive())
                    return 0;
                if (!ctx->isTrackAlive(track))
                    return 0;
                return track->getFrameContentListRange(this).first / fps();
            },
            [this, alive]() -> double { return alive() ? audioStartTime : 0; },
            [this, alive, fps]() -> double { return alive() ? size / fps() : 0; });
    }
    audioTrackSlice = slice;
}

FrameContentList* SoundFrameContentList::copy(bool)
{
    OrvAudioTrackSlice* copied = nullptr;
    if (audioTrackSlice) {
        if (context && context->timeline)
            copied = dynamic_cast<OrvAudioTrackSlice*>(context->timeline->cloneAudioSlice(audioTrackSlice));
        // Copying a bound slice needs the view's slice-copy function.
        if (!copied)
            return nullptr;
    }
    auto* result = new SoundFrameContentList(context, copied);
    if (audioTrackSlice) {
        result->size = size;
        result->audioStartTime = audioStartTime;
        result->isEnable = isEnable;
    }
    return result;
}

void SoundFrameContentList::removeContent(bool record)
{
    if (audioTrackSlice && context && context->timeline)
        context->timeline->removeAudioSlice(audioTrackSlice, record);
}

void SoundFrameContentList::toData(AnimFrameContentListData* record)
{
    FrameContentList::toData(record);
    if (!record)
        return;
    record->set_audiosliceid((audioTrackSlice ? audioTrackSlice->getUid() : audioSliceId).toStdString());
    record->set_audiostarttime(audioStartTime);
}

// --- FakeFrameContentList ---

FakeFrameContentList::FakeFrameContentList(PaintContext* context, const QString& id)
    : FrameContentList(context, id)
{
}

FrameContentList* FakeFrameContentList::copy(bool)
{
    return nullptr;
}

void FakeFrameContentList::removeContent(bool) {}
