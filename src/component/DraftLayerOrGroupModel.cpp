#include "component/DraftLayerOrGroupModel.h"

#include "manager/AsyncWaiter.h"
#include "manager/DraftLayerManager.h"
#include "manager/PaintCommonManager.h"

#include "IOrvLayerOrGroup.h"
#include "OrvPaint.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

namespace orv::app {

DraftLayerOrGroupModel::DraftLayerOrGroupModel(QObject* parent) : QObject(parent) {}

// ---- Binding and the liveness check ----

IOrvLayerOrGroup* DraftLayerOrGroupModel::getInternalLayerOrGroup()
{
    if (!m_item)
        return nullptr;
    // A pointer into another view's tree is never followed: the engine keeps
    // a removed node as an empty shell only while its own view lives.
    PaintCommonManager* common = PaintCommonManager::instance();
    OrvPaint* view = common ? common->getPaint() : nullptr;
    if (!view || view != m_view || common->viewGeneration() != m_generation) {
        m_item = nullptr;
        m_view = nullptr;
        return nullptr;
    }
    return view->isLayerOrGroupValid(m_item) ? m_item : nullptr;
}

OrvPaint* DraftLayerOrGroupModel::liveView(IOrvLayerOrGroup** item)
{
    *item = getInternalLayerOrGroup();
    return *item ? m_view : nullptr;
}

void DraftLayerOrGroupModel::setLayerOrGroup(IOrvLayerOrGroup* item)
{
    PaintCommonManager* common = PaintCommonManager::instance();
    m_item = item;
    m_view = item ? common->getPaint() : nullptr;
    m_generation = common->viewGeneration();
    if (item && m_view && m_view->isLayerOrGroupValid(item))
        m_id = item->getId();
    emit hasMaskChanged();
    emit maskOpenedChanged();
    emit maskActiveChanged();
}

// ---- Tree ----

void DraftLayerOrGroupModel::setParent(DraftLayerOrGroupModel* parentModel)
{
    m_parent = parentModel;
    emit parentChanged();
}

QList<DraftLayerOrGroupModel*> DraftLayerOrGroupModel::getSubLayerOrGroup()
{
    QList<DraftLayerOrGroupModel*> children;
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    if (!item)
        return children;
    DraftLayerManager* manager = DraftLayerManager::instance();
    for (IOrvLayerOrGroup* child : item->getSubLayerOrGroup()) {
        DraftLayerOrGroupModel* model = manager->getLayerOrGroupModel(child);
        if (!model) {
            qWarning() << "DraftLayerOrGroupModel::getSubLayerOrGroup skip invalid item" << static_cast<void*>(child);
            continue;
        }
        model->setParent(this);
        children.append(model);
    }
    return children;
}

int DraftLayerOrGroupModel::getSubIndex()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    if (!item)
        return 0;
    IOrvLayerOrGroup* parentItem = item->getParent();
    if (!parentItem) {
        DraftLayerOrGroupModel* root = DraftLayerManager::instance()->rootItem();
        parentItem = root ? root->getInternalLayerOrGroup() : nullptr;
        if (!parentItem)
            return -1;
    }
    const QString id = item->getId();
    const QList<IOrvLayerOrGroup*> siblings = parentItem->getSubLayerOrGroup();
    for (int i = 0; i < siblings.size(); ++i) {
        if (siblings.at(i) && siblings.at(i)->getId() == id)
            return i;
    }
    return -1;
}

int DraftLayerOrGroupModel::getSubSize()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item ? int(item->getSubLayerOrGroup().size()) : 0;
}

int DraftLayerOrGroupModel::getLevel()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    int level = 0;
    for (IOrvLayerOrGroup* up = item ? item->getParent() : nullptr; up; up = up->getParent())
        ++level;
    return level;
}

void DraftLayerOrGroupModel::notifyLevelChanged() { emit levelChanged(); }

// ---- Reads ----

// Every read has the same shape: the live item's answer, or the default.
#define ORV_READ(expr, fallback)                                                                                       \
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();                                                                \
    return item ? (expr) : (fallback);

bool DraftLayerOrGroupModel::getIsLayer() { ORV_READ(item->isLayer(), false) }
bool DraftLayerOrGroupModel::getIsGroup() { ORV_READ(item->isGroup(), false) }
bool DraftLayerOrGroupModel::getIsValid() { return getInternalLayerOrGroup() != nullptr; }
QString DraftLayerOrGroupModel::getId() { ORV_READ(item->getId(), QString()) }
QString DraftLayerOrGroupModel::getName() { ORV_READ(item->getName(), QString()) }
bool DraftLayerOrGroupModel::getIsVisible() { ORV_READ(item->isVisibleInTree(), false) }
bool DraftLayerOrGroupModel::getIsLock() { ORV_READ(item->isLockInTree(), false) }
bool DraftLayerOrGroupModel::getIsLockAlpha() { ORV_READ(item->isLockAlpha(), false) }
float DraftLayerOrGroupModel::getAlpha() { ORV_READ(item->getAlpha(), 0.0f) }
int DraftLayerOrGroupModel::getTagColor() { ORV_READ(item->getTagColor(), 0) }
QString DraftLayerOrGroupModel::getParentId() { ORV_READ(item->getParentId(), QString()) }
bool DraftLayerOrGroupModel::getIsExpanded() { ORV_READ(item->getIsExpanded(), false) }
bool DraftLayerOrGroupModel::getIsSelected() { ORV_READ(item->getIsSelected(), false) }
bool DraftLayerOrGroupModel::getIsDragging() { ORV_READ(item->getIsDragging(), false) }
bool DraftLayerOrGroupModel::getIsActive() { ORV_READ(item->getIsActive(), false) }
bool DraftLayerOrGroupModel::getIsMaskActive() { ORV_READ(item->getIsMaskActive(), false) }
bool DraftLayerOrGroupModel::getHasMask() { ORV_READ(item->getHasMask(), false) }
bool DraftLayerOrGroupModel::getIsMaskOpened() { ORV_READ(item->getIsMaskOpened(), false) }
int DraftLayerOrGroupModel::getBlendType() { ORV_READ(item->isLayer() || item->isGroup() ? item->getBlendType() : 0, 0) }
int DraftLayerOrGroupModel::getClipMask() { ORV_READ(item->getClipMask(), 0) }
int DraftLayerOrGroupModel::getClipMaskGroupId() { ORV_READ(item->getClipMaskGroupId(), 0) }

#undef ORV_READ

bool DraftLayerOrGroupModel::isShowMask()
{
    const int clip = getClipMask();
    return clip == 1 || clip == 2;
}

void DraftLayerOrGroupModel::setThumb(const QImage& image)
{
    if (m_thumb == image)
        return;
    m_thumb = image;
    emit thumbChanged();
}

void DraftLayerOrGroupModel::setMaskThumb(const QImage& image)
{
    if (m_maskThumb == image)
        return;
    m_maskThumb = image;
    emit maskThumbChanged();
}

// ---- Writes to the item itself ----

void DraftLayerOrGroupModel::setIsExpanded(bool value)
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    if (!item || item->getIsExpanded() == value)
        return;
    item->setIsExpanded(value);
    emit IsExpandedChanged();
}

void DraftLayerOrGroupModel::setIsSelected(bool value)
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    if (!item || item->getIsSelected() == value)
        return;
    item->setIsSelected(value);
    emit IsSelectedChanged();
}

void DraftLayerOrGroupModel::setIsDragging(bool value)
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    if (!item || item->getIsDragging() == value)
        return;
    item->setIsDragging(value);
    emit IsDraggingChanged();
}

// ---- Operations posted to the view ----

#define ORV_WITH_LIVE_VIEW                                                                                             \
    IOrvLayerOrGroup* item = nullptr;                                                                                  \
    OrvPaint* view = liveView(&item);                                                                                  \
    if (!view)                                                                                                         \
        return;

void DraftLayerOrGroupModel::setHasMask(bool value)
{
    ORV_WITH_LIVE_VIEW
    if (value)
        view->addLayerMask(item);
    else
        view->deleteLayerMask(item);
}

void DraftLayerOrGroupModel::setIsMaskOpened(bool value)
{
    ORV_WITH_LIVE_VIEW
    view->setLayerMaskOpened(item, value);
}

void DraftLayerOrGroupModel::clearLayerMask()
{
    ORV_WITH_LIVE_VIEW
    view->clearLayerMask(item);
}

void DraftLayerOrGroupModel::reverseLayerMask()
{
    ORV_WITH_LIVE_VIEW
    view->reverseLayerMask(item);
}

void DraftLayerOrGroupModel::applyLayerMaskToLayer()
{
    ORV_WITH_LIVE_VIEW
    view->applyLayerMaskToLayer(item);
}

void DraftLayerOrGroupModel::setLayerVisibleInAllFrames()
{
    ORV_WITH_LIVE_VIEW
    view->setLayerVisibleInAllFrames(item);
}

void DraftLayerOrGroupModel::setTagColor(int index)
{
    ORV_WITH_LIVE_VIEW
    view->changeLayerTagColor(item, index);
    emit tagColorChanged();
}

void DraftLayerOrGroupModel::setRefer()
{
    ORV_WITH_LIVE_VIEW
    DraftLayerManager* manager = DraftLayerManager::instance();
    const QString id = item->getId();
    // Said even when the id stays: the screens re-read the reference mark.
    if (manager->currentReferId() == id)
        emit manager->currentReferIdChanged();
    else
        manager->setCurrentReferId(id);
    view->changeReferLayer(item);
    emit manager->layerReferChanged();
}

void DraftLayerOrGroupModel::setIsMaskActive(bool)
{
    ORV_WITH_LIVE_VIEW
    QPointer<DraftLayerOrGroupModel> self(this);
    // Bounded: a view that never answers (or goes) ends the wait.
    AsyncWaiter<bool>::waitFor([view, item](AsyncWaiter<bool>::Done done) {
        view->setActiveLayer(item, true, false, [done] { done(true); }, true);
    });
    // The wait served events: the model may be gone.
    if (self)
        emit maskActiveChanged();
}

#undef ORV_WITH_LIVE_VIEW

void DraftLayerOrGroupModel::unRefer()
{
    DraftLayerManager* manager = DraftLayerManager::instance();
    if (manager->currentReferId().isEmpty())
        emit manager->currentReferIdChanged();
    else
        manager->setCurrentReferId(QString());
    if (OrvPaint* view = currentPaintView())
        view->changeReferLayer(nullptr);
    emit manager->layerReferChanged();
}

void DraftLayerOrGroupModel::refreshLayerThumb() { requestThumb(false); }

void DraftLayerOrGroupModel::refreshLayerMaskThumb() { requestThumb(true); }

void DraftLayerOrGroupModel::requestThumb(bool mask)
{
    IOrvLayerOrGroup* item = nullptr;
    OrvPaint* view = liveView(&item);
    if (!view)
        return;
    // The answer comes on an engine thread, possibly after the model is
    // gone: it is carried to the GUI thread, and only there is the guard
    // read, so a late answer touches nothing.
    QPointer<DraftLayerOrGroupModel> self(this);
    view->getLayerThumbImage(item, mask, [self](IOrvLayerOrGroup*, const QImage& image, bool isMask) {
        // A null answer is a capture that failed (the view busy or closing),
        // not a picture: the row keeps the last one it had. An empty layer
        // still comes back as a real, transparent picture.
        if (image.isNull())
            return;
        auto store = [self, image, isMask] {
            if (!self)
                return;
            if (isMask) {
                self->m_maskThumb = image;
                emit self->maskThumbChanged();
            } else {
                self->m_thumb = image;
                emit self->thumbChanged();
            }
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        if (QThread::currentThread() == app->thread())
            store();
        else
            QMetaObject::invokeMethod(app, std::move(store), Qt::QueuedConnection);
    });
}

// ---- Background row ----

QColor DraftLayerBackgrounModel::getBgColor()
{
    OrvPaint* view = currentPaintView();
    return view ? QColor::fromRgba(view->getBgColor()) : QColor();
}

void DraftLayerBackgrounModel::setBgColor(const QColor& color) { sendBgColor(color, false); }

void DraftLayerBackgrounModel::submitBgColor(const QColor& color) { sendBgColor(color, true); }

void DraftLayerBackgrounModel::sendBgColor(const QColor& color, bool submit)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    view->setBgColor(color.rgba(), submit);
    emit bgColorChanged();
}

bool DraftLayerBackgrounModel::getVisible()
{
    OrvPaint* view = currentPaintView();
    return view && view->getBgVisible();
}

void DraftLayerBackgrounModel::setVisible(bool visible)
{
    OrvPaint* view = currentPaintView();
    if (!view)
        return;
    view->setBgVisible(visible);
    emit visibleChanged();
}

} // namespace orv::app
