#include "manager/DraftLayerManager.h"

#include "component/DraftFilterParamModel.h"
#include "manager/AsyncWaiter.h"
#include "manager/GuiThreadObject.h"
#include "manager/PaintCommonManager.h"
#include "paint/OrvPaintView.h"

#include "helper/QmlCallbackRegistry.h"

#include "IOrvLayerOrGroup.h"
#include "OrvPaint.h"

#include <QDebug>
#include <QJSEngine>
#include <QThread>

namespace orv::app {

namespace {

// Engine answers normally arrive on the GUI thread through the canvas item;
// one that does not is carried there before it touches a property.
template <typename Fn>
void onGui(QObject* context, Fn fn)
{
    if (QThread::currentThread() == context->thread())
        fn();
    else
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

} // namespace

DraftLayerManager* DraftLayerManager::instance()
{
    static DraftLayerManager* const manager = [] {
        auto* m = onGuiThread(new DraftLayerManager());
        installCanvasHook();
        return m;
    }();
    return manager;
}

void DraftLayerManager::installCanvasHook()
{
    OrvPaintView::laterHooks().layerModel = [](IOrvLayerOrGroup* item) -> QObject* {
        return DraftLayerManager::instance()->getLayerOrGroupModel(item);
    };
}

DraftLayerManager::DraftLayerManager() : m_callbacks(new QmlCallbackRegistry(this)) {}

std::function<FilterParams*()>& DraftLayerManager::filterParamsSource()
{
    static std::function<FilterParams*()> source = &processFilterParams;
    return source;
}

// ---- Properties ----

void DraftLayerManager::setIsBeginFilter(bool value)
{
    if (m_isBeginFilter == value)
        return;
    m_isBeginFilter = value;
    emit isBeginFilterChanged();
}

void DraftLayerManager::setCurrentReferId(const QString& value)
{
    if (m_currentReferId == value)
        return;
    m_currentReferId = value;
    emit currentReferIdChanged();
}

void DraftLayerManager::setRootItem(DraftLayerOrGroupModel* value)
{
    if (m_rootItem.data() == value)
        return;
    m_rootItem = value;
    emit rootItemChanged();
}

void DraftLayerManager::setActiveItem(DraftLayerOrGroupModel* value)
{
    if (m_activeItem.data() == value)
        return;
    m_activeItem = value;
    emit activeItemChanged();
}

// ---- The model cache ----

DraftLayerOrGroupModel* DraftLayerManager::getLayerOrGroupModel(IOrvLayerOrGroup* item)
{
    if (!item)
        return nullptr;
    OrvPaint* view = currentPaintView();
    if (!view || !view->isLayerOrGroupValid(item))
        return nullptr;
    const QString id = item->getId();
    QPointer<DraftLayerOrGroupModel> cached = m_models.value(id);
    if (cached) {
        // The same node still: refresh and hand out the same object. A model
        // whose link was cut (view gone) is rebuilt like a replaced node.
        if (cached->boundItem() == item && cached->getInternalLayerOrGroup() == item) {
            cached->setLayerOrGroup(item);
            return cached.data();
        }
        // The engine rebuilt the node under the same id; QML may still be
        // evaluating the old model, so it goes later.
        cached->setLayerOrGroup(nullptr);
        cached->deleteLater();
    }
    auto* model = new DraftLayerOrGroupModel(this);
    model->setLayerOrGroup(item);
    m_models.insert(id, model);
    return model;
}

int DraftLayerManager::cachedModelCount() const
{
    int n = 0;
    for (const auto& model : m_models)
        n += model ? 1 : 0;
    return n;
}

void DraftLayerManager::clearAllMap()
{
    // Cut from the engine at once; freed later, since QML may still be
    // evaluating a binding on one of them.
    const auto models = m_models;
    m_models.clear();
    for (const auto& model : models) {
        if (!model)
            continue;
        model->setLayerOrGroup(nullptr);
        model->deleteLater();
    }
}

IOrvLayerOrGroup* DraftLayerManager::itemOf(DraftLayerOrGroupModel* model)
{
    return model ? model->getInternalLayerOrGroup() : nullptr;
}

QList<IOrvLayerOrGroup*> DraftLayerManager::itemsOf(const QList<DraftLayerOrGroupModel*>& models)
{
    QList<IOrvLayerOrGroup*> items;
    items.reserve(models.size());
    for (DraftLayerOrGroupModel* model : models)
        items.append(itemOf(model));
    return items;
}

// ---- Editing ----

void DraftLayerManager::createLayer()
{
    if (OrvPaint* view = currentPaintView())
        view->createLayer();
}

void DraftLayerManager::createGroup()
{
    if (OrvPaint* view = currentPaintView())
        view->createGroup();
}

void DraftLayerManager::copyLayer(DraftLayerOrGroupModel* srcLayer)
{
    OrvPaint* view = currentPaintView();
    if (!view || !srcLayer)
        return;
    view->copyLayer(itemOf(srcLayer));
}

void DraftLayerManager::removeLayer(DraftLayerOrGroupModel* layer)
{
    OrvPaint* view = currentPaintView();
    if (!view || !layer)
        return;
    IOrvLayerOrGroup* item = itemOf(layer);
    qInfo() << "removeLayer " << layer->getId() << static_cast<void*>(item);
    view->removeLayers({item});
}

void DraftLayerManager::removeLayers(const QList<DraftLayerOrGroupModel*>& layers)
{
    if (OrvPaint* view = currentPaintView())
        view->removeLayers(itemsOf(layers));
}

void DraftLayerManager::moveLayer(const QList<DraftLayerOrGroupModel*>& targets, DraftLayerOrGroupModel* parent,
                                  int index)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    if (!parent) {
        qWarning() << "moveLayer parent is NULL";
        return;
    }
    IOrvLayerOrGroup* parentItem = itemOf(parent);
    if (!parentItem) {
        qWarning() << "moveLayer getInternalLayerOrGroup is NULL";
        return;
    }
    const QList<IOrvLayerOrGroup*> items = itemsOf(targets);
    qDebug() << "moveLayer " << items.size() << parent << parentItem->getName() << parentItem->isLayer()
             << " index= " << index;
    view->moveLayer(items, parentItem, index);
}

// The single-model edits share one shape: a view and a live item, or nothing.
#define ORV_WITH_ITEM(model)                                                                                           \
    OrvPaint* view = currentPaintView();                                                                               \
    IOrvLayerOrGroup* item = view ? itemOf(model) : nullptr;                                                           \
    if (!item)                                                                                                         \
        return;

void DraftLayerManager::mergeLayerDown(DraftLayerOrGroupModel* target)
{
    ORV_WITH_ITEM(target)
    view->mergeLayerDown(item);
}

void DraftLayerManager::releaseLayerGroup(DraftLayerOrGroupModel* target)
{
    ORV_WITH_ITEM(target)
    view->releaseLayerGroup(item);
}

void DraftLayerManager::mergeLayers(const QList<DraftLayerOrGroupModel*>& targets)
{
    if (OrvPaint* view = currentPaintView())
        view->mergeLayers(itemsOf(targets));
}

void DraftLayerManager::mergeLayerGroup(DraftLayerOrGroupModel* target)
{
    ORV_WITH_ITEM(target)
    view->mergeLayers({item});
}

void DraftLayerManager::setLayerVisible(DraftLayerOrGroupModel* target, bool visible)
{
    ORV_WITH_ITEM(target)
    view->setLayerVisible(item, visible);
}

void DraftLayerManager::setLayerName(DraftLayerOrGroupModel* target, const QString& name)
{
    ORV_WITH_ITEM(target)
    view->setLayerName(item, name);
    emit target->NameChanged();
}

void DraftLayerManager::setLayerLock(DraftLayerOrGroupModel* target, bool lock)
{
    ORV_WITH_ITEM(target)
    view->setLayerLock(item, lock);
}

void DraftLayerManager::lockLayerAlpha(DraftLayerOrGroupModel* target, bool lock, bool toggle)
{
    ORV_WITH_ITEM(target)
    view->lockLayerAlpha(item, lock, toggle);
    emit target->IsLockAlphaChanged();
}

void DraftLayerManager::setLayerAlpha(DraftLayerOrGroupModel* target, float a, bool save)
{
    ORV_WITH_ITEM(target)
    view->setLayerAlpha(item, a, save);
}

void DraftLayerManager::setLayerBlendMode(DraftLayerOrGroupModel* target, int mode, bool begin, bool submit)
{
    ORV_WITH_ITEM(target)
    view->setLayerBlendMode(item, static_cast<Layer_BlendMode>(mode), begin, submit);
}

void DraftLayerManager::flipLayer(DraftLayerOrGroupModel* target, bool hori)
{
    ORV_WITH_ITEM(target)
    view->flipLayer(item, hori);
}

void DraftLayerManager::clearLayerContent(DraftLayerOrGroupModel* target)
{
    ORV_WITH_ITEM(target)
    view->clearLayerContent(item);
}

void DraftLayerManager::setLayerClipMask(DraftLayerOrGroupModel* target)
{
    ORV_WITH_ITEM(target)
    view->setLayerClipMask(item);
}

#undef ORV_WITH_ITEM

void DraftLayerManager::createSelectAreaFromLayer(DraftLayerOrGroupModel* target)
{
    if (OrvPaint* view = currentPaintView())
        view->createSelectAreaFromLayer(itemOf(target));
}

void DraftLayerManager::moveItemsToNewGroup(const QList<DraftLayerOrGroupModel*>& list)
{
    if (OrvPaint* view = currentPaintView())
        view->moveItemsToNewGroup(itemsOf(list));
}

// ---- Engine getters ----

DraftLayerOrGroupModel* DraftLayerManager::getRootLayerGroup()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return nullptr;
    QPointer<DraftLayerManager> self(this);
    QPointer<DraftLayerOrGroupModel> root =
        AsyncWaiter<DraftLayerOrGroupModel*>::waitFor([view, self](AsyncWaiter<DraftLayerOrGroupModel*>::Done done) {
            view->getRootLayerGroup([self, done](IOrvLayerOrGroup* rootItem, IOrvLayerOrGroup* active) {
                if (!self || !rootItem) {
                    done(nullptr);
                    return;
                }
                onGui(self.data(), [self, done, rootItem, active] {
                    if (!self) {
                        done(nullptr);
                        return;
                    }
                    if (active) {
                        // Said even when the model is the same object: its
                        // item may be another one now.
                        self->m_activeItem = self->getLayerOrGroupModel(active);
                        emit self->activeItemChanged();
                    }
                    done(self->getLayerOrGroupModel(rootItem));
                });
            });
        });
    return root.data();
}

void DraftLayerManager::getRootLayerGroupAsync()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    QPointer<DraftLayerManager> self(this);
    view->getRootLayerGroup([self](IOrvLayerOrGroup* rootItem, IOrvLayerOrGroup* active) {
        if (!self)
            return;
        onGui(self.data(), [self, rootItem, active] {
            if (!self)
                return;
            // No root: the active position has nothing to draw into (a sound
            // is chosen), so the previous frame's layers must not stay
            // editable.
            self->m_rootItem = rootItem ? self->getLayerOrGroupModel(rootItem) : nullptr;
            emit self->rootItemChanged();
            if (active || !rootItem) {
                self->m_activeItem = active ? self->getLayerOrGroupModel(active) : nullptr;
                emit self->activeItemChanged();
            }
            emit self->updateLayerList();
        });
    });
}

DraftLayerOrGroupModel* DraftLayerManager::getActiveLayer()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return nullptr;
    QPointer<DraftLayerManager> self(this);
    QPointer<DraftLayerOrGroupModel> active =
        AsyncWaiter<DraftLayerOrGroupModel*>::waitFor([view, self](AsyncWaiter<DraftLayerOrGroupModel*>::Done done) {
            view->getActiveLayer([self, done](IOrvLayerOrGroup* item) {
                if (!self || !item) {
                    done(nullptr);
                    return;
                }
                onGui(self.data(), [self, done, item] { done(self ? self->getLayerOrGroupModel(item) : nullptr); });
            });
        });
    return active.data();
}

void DraftLayerManager::getActiveLayerAsync(const QJSValue& callback)
{
    if (!callback.isCallable())
        return;
    std::shared_ptr<QmlCallbackRegistry::Request> request = m_callbacks->add(callback);
    if (!request)
        return;
    QPointer<DraftLayerManager> self(this);
    OrvPaint* asked = currentPaintView();
    auto answer = [self, asked, request](IOrvLayerOrGroup* item) {
        QmlCallbackRegistry::resolve(request, [self, asked, item](const QJSValue& fn) {
            QJSEngine* engine = self ? qjsEngine(self.data()) : nullptr;
            if (!engine)
                return;
            // An answer for a view that was replaced names nothing of today's tree.
            DraftLayerOrGroupModel* model = nullptr;
            if (item && currentPaintView() == asked)
                model = self->getLayerOrGroupModel(item);
            QJSValue fnCopy = fn;
            fnCopy.call({model ? engine->toScriptValue(static_cast<QObject*>(model)) : QJSValue(QJSValue::NullValue)});
        });
    };
    if (asked)
        asked->getActiveLayer(answer);
    else
        answer(nullptr);
}

void DraftLayerManager::setActiveLayer(DraftLayerOrGroupModel* layerModel, bool expanded, bool silent)
{
    if (!layerModel)
        return;
    OrvPaint* view = currentPaintView();
    IOrvLayerOrGroup* item = view ? layerModel->getInternalLayerOrGroup() : nullptr;
    if (view && !item)
        return;
    QPointer<DraftLayerOrGroupModel> guard(layerModel);
    if (view) {
        AsyncWaiter<void*>::waitFor([view, item, expanded, silent](AsyncWaiter<void*>::Done done) {
            view->setActiveLayer(item, false, expanded, [done] { done(nullptr); }, silent);
        });
    }
    // The wait served events: the model may be gone.
    if (!guard)
        return;
    if (layerModel->getIsActive()) {
        m_activeItem = layerModel;
        emit activeItemChanged();
    }
    emit layerModel->IsSelectedChanged();
    emit layerSelectedChanged(layerModel);
}

void DraftLayerManager::updateLayerOrGroup(DraftLayerOrGroupModel* target, DraftLayerOrGroupModel* active)
{
    if (OrvPaint* view = currentPaintView())
        view->refreshLayerOrGroup(itemOf(target), itemOf(active));
}

void DraftLayerManager::updateCurrentReferId()
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    QPointer<DraftLayerManager> self(this);
    view->getReferLayer([self](IOrvLayerOrGroup* item) {
        if (!self || !item)
            return;
        onGui(self.data(), [self, item] {
            if (!self)
                return;
            // Checked before the id is read: the answer may come late.
            OrvPaint* now = currentPaintView();
            if (!now || !now->isLayerOrGroupValid(item))
                return;
            self->m_currentReferId = item->getId();
            emit self->currentReferIdChanged();
        });
    });
}

// ---- Filter and background paper ----

void DraftLayerManager::beginFilter(DraftLayerOrGroupModel* target)
{
    if (OrvPaint* view = currentPaintView())
        view->beginFilter(itemOf(target));
}

void DraftLayerManager::setFilter(QObject*)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    m_isBeginFilter = true;
    emit isBeginFilterChanged();
    const auto& source = filterParamsSource();
    view->setFilter(source ? source() : nullptr);
}

void DraftLayerManager::endFilter(bool save, bool executeBackward)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    m_isBeginFilter = false;
    emit isBeginFilterChanged();
    view->endFilter(save, executeBackward);
}

void DraftLayerManager::closeFilter()
{
    if (OrvPaint* view = currentPaintView()) {
        qInfo() << " closeFilter ";
        view->closeFilter();
    }
}

void DraftLayerManager::setBgPaper(BackGroundParams* paper)
{
    if (OrvPaint* view = currentPaintView())
        view->setBgPaper(paper);
}

void DraftLayerManager::endBgPaper(bool submit)
{
    if (OrvPaint* view = currentPaintView())
        view->endBgPaper(submit);
}

} // namespace orv::app
