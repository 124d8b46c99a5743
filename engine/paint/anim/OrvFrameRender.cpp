#include "OrvFrameRender.h"

#include "AnimController.h"
#include "FrameContentList.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "Track.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

Q_LOGGING_CATEGORY(lcOrvFrameRender, "orv.anim.render")

namespace {

const QString kRenderBitmapError = QStringLiteral("getTrackFrameBitmap error");
const QString kRenderListGoneError = QStringLiteral("getTrackFrameBitmap frameContentList error");
const QString kRenderListReleasedError = QStringLiteral("getTrackFrameBitmap frameContentList released");

// One asynchronous request's answer. A job the view drops unrun, or one
// that finds the renderer gone, still answers: with the error, as the job
// holding it ends.
class BitmapAnswer {
public:
    explicit BitmapAnswer(FrameRenderCallback callback)
        : m_callback(std::move(callback))
    {
    }
    ~BitmapAnswer() { error(kRenderBitmapError); }
    void bitmap(const QImage& image)
    {
        if (!take())
            return;
        if (m_callback.onBitmap)
            m_callback.onBitmap(image);
    }
    void error(const QString& text)
    {
        if (!take())
            return;
        if (m_callback.onError)
            m_callback.onError(text);
    }

private:
    bool take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool first = !m_answered;
        m_answered = true;
        return first;
    }

    FrameRenderCallback m_callback;
    std::mutex m_mutex;
    bool m_answered = false;
};

// The drawable's layer item, when it is an OrvDrawable with one.
LayerOrGroupItem* renderItemOf(FrameDrawable* drawable)
{
    auto* orv = dynamic_cast<OrvDrawable*>(drawable);
    return orv ? orv->getLayerOrGroup() : nullptr;
}

// A list's group may fail to be found or made: the frame then has nothing.
FrameDrawable* renderDrawableOf(FrameContentList* list, int localIndex, bool hint, bool force)
{
    try {
        return list->getDrawable(localIndex, hint, force);
    } catch (const std::exception& e) {
        qCWarning(lcOrvFrameRender) << "no drawable for list" << list->id << e.what();
        return nullptr;
    }
}

FrameDrawable* renderDrawableAt(Track* track, int frame, bool useTemporary, bool hint)
{
    try {
        return track->getDrawableAt(frame, useTemporary, hint);
    } catch (const std::exception& e) {
        qCWarning(lcOrvFrameRender) << "no drawable at frame" << frame << "of track" << track->id << e.what();
        return nullptr;
    }
}

} // namespace

OrvFrameRender::OrvFrameRender(PaintContext* context, AnimController* controller)
    : context(context)
    , controller(controller)
{
}

OrvFrameRender::~OrvFrameRender()
{
    aliveToken.reset();
    LayerManager* manager = context ? context->layerManager : nullptr;
    if (manager) {
        // The layer manager must not read this list once it is gone; a
        // newer registration of the key is left alone.
        for (auto it = manager->frameRootLists.begin(); it != manager->frameRootLists.end(); ++it) {
            if (it.value() == &frameItems)
                it.value() = nullptr;
        }
    }
    LayerOrGroupItem* group = nullptr;
    if (context && context->isFrameContentListAlive(onionList))
        group = onionList->rootGroup;
    if (context)
        context->deleteFrameContentListSafely(onionList);
    if (manager) {
        // The group goes with its subtree, the onion layer in it.
        if (context->isLayerOrGroupValid(group))
            manager->deleteItem(group);
        if (context->isLayerOrGroupValid(onionLayer))
            manager->deleteItem(onionLayer);
    }
    onionLayer = nullptr;
    onionList = nullptr;
    frameItems.clear();
    entries.clear();
    onionCache.clear();
    onionStamps.clear();
}

OrvGLView* OrvFrameRender::glView() const
{
    return context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
}

int OrvFrameRender::canvasKey() const
{
    return context ? context->canvasKey() : 0;
}

bool OrvFrameRender::post(const std::function<void()>& job, const QString& name)
{
    PaintViewLink* view = context ? context->view : nullptr;
    if (!view)
        return false;
    view->queueEvent(job, name, true);
    return true;
}

// --- Frame composition ---

qint64 OrvFrameRender::renderFrame(QList<Track*>& tracks, int frame, bool withOnion)
{
    if (!context)
        return 0;
    const bool playing = controller && controller->playing;
    const bool onion = withOnion && controller && !playing && !controller->dragPlaying;
    if (onion)
        buildOnion(frame);
    Track* active = controller ? controller->activeTrack : nullptr;
    const int activeFrame = controller ? controller->activeFrameIndex : -1;

    entries.clear();
    for (int i = int(tracks.size()) - 1; i >= 0; --i) {
        Track* track = tracks.at(i);
        if (!context->isTrackAlive(track) || !track->isEnable)
            continue;
        if (onion && track == active && context->isFrameContentListAlive(onionList))
            entries.append({renderDrawableOf(onionList, 0, playing, false), track->alpha});
        const bool activePosition = track == active && frame == activeFrame;
        entries.append({renderDrawableAt(track, frame, activePosition, playing), track->alpha});
    }

    const QList<LayerOrGroupItem*> shownBefore = frameItems;
    const QList<float> opacitiesBefore = frameOpacities;
    frameItems.clear();
    frameOpacities.clear();
    for (const Entry& entry : std::as_const(entries)) {
        if (!entry.drawable || !context->isFrameDrawableAlive(entry.drawable))
            continue;
        LayerOrGroupItem* item = renderItemOf(entry.drawable);
        if (!item)
            continue;
        item->setVisible(true);
        item->setOpacity(entry.opacity);
        frameItems.append(item);
        frameOpacities.append(entry.opacity);
    }

    // The render pass asks for its frame on every pass: a frame that is
    // composed as before needs no whole-canvas redraw.
    const bool changed = onionRebuilt || frameItems != shownBefore || frameOpacities != opacitiesBefore;
    onionRebuilt = false;
    OrvGLView* view = glView();
    return view && changed ? qint64(view->renderCanvas(nullptr, canvasKey())) : 0;
}

void OrvFrameRender::collectFrameAux(QList<Track*>& tracks, int frame)
{
    for (Track* track : std::as_const(tracks)) {
        if (context && context->isTrackAlive(track))
            track->getAuxiliaryAt(frame);
    }
}

void OrvFrameRender::setActiveFrameContentList(FrameContentList* list)
{
    if (!context)
        return;
    auto* layers = context->isFrameContentListAlive(list) ? dynamic_cast<LayersFrameContentList*>(list) : nullptr;
    LayerOrGroupItem* group = nullptr;
    if (layers) {
        try {
            if (layers->ensureLayerGroup())
                group = layers->rootGroup;
        } catch (const std::exception&) {
            group = nullptr;
        }
    }
    if (group && !context->isLayerOrGroupValid(group))
        group = nullptr;
    if (LayerManager* manager = context->layerManager) {
        // Nothing to draw into: edits must not land in the frame shown before.
        if (group)
            manager->setFrameRoot(canvasKey(), group, true);
        else
            manager->clearFrameRoot(canvasKey());
    }
    // The canvas shows the new frame before the next render pass composes
    // it with its onion frames; off the render thread (a draft being
    // opened) the view's first activation does it.
    if (controller && !controller->destroying && context->isGLThread()) {
        QList<Track*> tracks = controller->tracks;
        renderFrame(tracks, controller->activeFrameIndex, false);
    }
}

// --- Onion skin ---

void OrvFrameRender::resetOnionCache()
{
    onionCache.clear();
    onionCacheBefore = 0;
    onionStamps.clear();
}

void OrvFrameRender::updateOnion(bool resetCache)
{
    if (!resetCache)
        return;
    // Without a view there is no render thread to defer to.
    if (!context || !context->view || context->isGLThread()) {
        resetOnionCache();
        return;
    }
    std::weak_ptr<int> alive = aliveToken;
    post([this, alive] {
        if (alive.lock())
            resetOnionCache();
    }, QStringLiteral("OrvFrameRender::updateOnion"));
}

void OrvFrameRender::clearOnionCache()
{
    resetOnionCache();
}

bool OrvFrameRender::onionObjectsReady()
{
    if (!context || !context->layerManager)
        return false;
    if (!context->isLayerOrGroupValid(onionLayer)) {
        onionLayer = context->createFrameLayerItem(false, true, QString());
        if (!onionLayer)
            return false;
        onionLayer->setName(QString());
    }
    if (!context->isFrameContentListAlive(onionList)) {
        onionList = nullptr;
        QList<LayerOrGroupItem*> items{onionLayer};
        try {
            onionList = context->createLayersFrameContentList(&items, 1, QString(), QString(), true, false);
        } catch (const std::exception& e) {
            qCWarning(lcOrvFrameRender) << "no onion list" << e.what();
            onionList = nullptr;
        }
        if (onionList)
            onionList->adoptItems = nullptr; // the local list ends here
    }
    Layer* layer = onionLayer->layer;
    return onionList && layer && layer->getCanvas(false);
}

void OrvFrameRender::buildOnion(int frame)
{
    if (!controller || !onionObjectsReady())
        return;
    Track* active = controller->activeTrack;
    const bool activeAlive = context->isTrackAlive(active);
    OnionFrameContentLists answer;
    if (activeAlive)
        answer = active->getOnionFrameContentLists(frame, controller->onionSkinBeforeCount,
                                                   controller->onionSkinAfterCount, controller->onionSkinLoop);

    const bool cacheBlank = onionCache.isEmpty() && onionCacheBefore == 0;
    const bool answerBlank = answer.lists.isEmpty() && answer.beforeCount == 0;
    if (!cacheBlank && !answerBlank && onionCacheBefore == answer.beforeCount
        && onionCache.size() == answer.lists.size()) {
        bool same = true;
        for (int i = 0; same && i < onionCache.size(); ++i) {
            FrameContentList* cached = onionCache.at(i);
            FrameContentList* now = answer.lists.at(i);
            // The same object too: a list rebuilt under the same id may
            // carry a stamp another object of that id had.
            same = cached == now && context->isFrameContentListAlive(now) && cached->id == now->id && onionStamps.contains(now->id)
                && onionStamps.value(now->id) == qint64(now->revision.load());
        }
        if (same)
            return;
    }
    onionCache = answer.lists;
    onionCacheBefore = answer.beforeCount;
    onionStamps.clear();

    const bool activeUsable = activeAlive && active->isEnable;
    QList<LayerOrGroupItem*> items;
    QList<bool> beforeSide;
    for (int i = 0; i < answer.lists.size(); ++i) {
        FrameContentList* list = answer.lists.at(i);
        if (!context->isFrameContentListAlive(list))
            continue;
        onionStamps.insert(list->id, qint64(list->revision.load()));
        LayerOrGroupItem* item = nullptr;
        if (activeUsable) {
            item = renderItemOf(renderDrawableOf(list, -1, false, false));
            if (item)
                item->setVisible(true);
        }
        if (!item || !context->isLayerOrGroupValid(item))
            continue;
        items.append(item);
        beforeSide.append(i < answer.beforeCount);
    }

    // The distance counts composited neighbours on each side, so a list
    // without a usable item neither uses up a step nor moves the split
    // between the two tints: the nearest composited neighbour on each side
    // gets the full start alpha.
    const int before = int(std::count(beforeSide.cbegin(), beforeSide.cend(), true));
    QList<float> kept;
    for (int k = 0; k < items.size(); ++k) {
        LayerOrGroupItem* item = items.at(k);
        const float a = item->getAlpha();
        kept.append(a);
        const int d = k < before ? k + 1 - before : k - before;
        const float weight
            = (controller->onionSkinAlphaStart - float(std::abs(d)) * controller->onionSkinAlphaAdd) * a;
        item->setOpacity(std::max(0.0f, weight));
    }

    if (OrvGLView* view = glView()) {
        view->compositeItemsIntoLayer(onionLayer->layer, items, true, before);
        onionCompositions.fetch_add(1);
        onionRebuilt = true;
    }
    for (int k = 0; k < items.size(); ++k)
        items.at(k)->setOpacity(kept.at(k));
}

// --- Frame images ---

QImage OrvFrameRender::renderItemImage(LayerOrGroupItem* item, int, int)
{
    OrvGLView* view = glView();
    if (!view || !context->isLayerOrGroupValid(item))
        return {};
    // A frame's picture keeps its drawing where it lies on the canvas: frames
    // that move a shape must not look alike.
    return view->genItemBitmap(item, true);
}

QImage OrvFrameRender::getTrackFrameBitmap(Track* track, int frame, int width, int height)
{
    if (!context || !context->isTrackAlive(track))
        return {};
    const bool activePosition
        = controller && track == controller->activeTrack && frame == controller->activeFrameIndex;
    FrameDrawable* drawable = renderDrawableAt(track, frame, activePosition, false);
    if (!drawable || !context->isFrameDrawableAlive(drawable))
        return {};
    return drawable->getImage(width, height, this);
}

void OrvFrameRender::getTrackFrameBitmapAsync(Track* track, int frame, int width, int height,
                                              FrameRenderCallback callback)
{
    auto answer = std::make_shared<BitmapAnswer>(std::move(callback));
    std::weak_ptr<int> alive = aliveToken;
    post([this, alive, answer, track, frame, width, height] {
        if (!alive.lock())
            return; // answered with the error as the job ends
        const QImage image = getTrackFrameBitmap(track, frame, width, height);
        if (image.isNull())
            answer->error(kRenderBitmapError);
        else
            answer->bitmap(image);
    }, QStringLiteral("OrvFrameRender::getTrackFrameBitmapAsync"));
}

void OrvFrameRender::getFrameContentBitmapAsync(FrameContentList* list, int index, int width, int height,
                                                FrameRenderCallback callback)
{
    if (!context || !context->isFrameContentListAlive(list)) {
        if (callback.onError)
            callback.onError(kRenderListGoneError);
        return;
    }
    auto answer = std::make_shared<BitmapAnswer>(std::move(callback));
    std::weak_ptr<int> alive = aliveToken;
    post([this, alive, answer, list, index, width, height] {
        if (!alive.lock())
            return;
        if (!context->isFrameContentListAlive(list)) {
            answer->error(kRenderListReleasedError);
            return;
        }
        FrameDrawable* drawable = renderDrawableOf(list, index, false, true);
        const QImage image = drawable && context->isFrameDrawableAlive(drawable)
            ? drawable->getImage(width, height, this)
            : QImage();
        if (image.isNull())
            answer->error(kRenderBitmapError);
        else
            answer->bitmap(image);
    }, QStringLiteral("OrvFrameRender::getFrameContentBitmapAsync"));
}

void OrvFrameRender::renderDrawables(FrameDrawable* target, QList<FrameDrawable*>& drawables)
{
    std::weak_ptr<int> alive = aliveToken;
    const QList<FrameDrawable*> sources = drawables;
    post([this, alive, target, sources] {
        if (!alive.lock() || !context || !context->isFrameDrawableAlive(target))
            return;
        auto* orvTarget = dynamic_cast<OrvDrawable*>(target);
        if (!orvTarget)
            return;
        LayerOrGroupItem* targetItem = orvTarget->getLayerOrGroup();
        if (targetItem && !context->isLayerOrGroupValid(targetItem))
            targetItem = nullptr;
        if (sources.isEmpty()) {
            if (targetItem)
                targetItem->setVisible(false);
            return;
        }
        if (targetItem) {
            targetItem->setVisible(true);
            targetItem->setOpacity(0.3f);
        }
        QList<LayerOrGroupItem*> items;
        for (FrameDrawable* source : sources) {
            if (!context->isFrameDrawableAlive(source))
                continue;
            LayerOrGroupItem* item = renderItemOf(source);
            if (!item || !context->isLayerOrGroupValid(item))
                continue;
            item->setVisible(true);
            items.append(item);
        }
        LayerOrGroupItem* first = targetItem && !targetItem->children.isEmpty() ? targetItem->children.first() : nullptr;
        Layer* destination = first && context->isLayerOrGroupValid(first) ? first->layer : nullptr;
        if (OrvGLView* view = glView(); view && destination)
            view->compositeItemsIntoLayer(destination, items, false, 0);
    }, QStringLiteral("OrvFrameRender::renderDrawables"));
}
