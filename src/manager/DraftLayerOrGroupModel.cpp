#include "manager/DraftLayerOrGroupModel.h"

#include "manager/DraftLayerManager.h"
#include "manager/PaintCommonManager.h"

#include "IOrvLayerOrGroup.h"
#include "OrvPaint.h"

namespace orv::app {

DraftLayerOrGroupModel::DraftLayerOrGroupModel(QObject* parent) : QObject(parent) {}

IOrvLayerOrGroup* DraftLayerOrGroupModel::getInternalLayerOrGroup()
{
    if (!m_item)
        return nullptr;
    // The engine keeps a removed node as an empty shell only while its view
    // lives; a pointer into another view's tree is never followed.
    PaintCommonManager* common = PaintCommonManager::instance();
    OrvPaint* view = common->getPaint();
    if (!view || view != m_view || common->viewGeneration() != m_generation || !view->isLayerOrGroupValid(m_item)) {
        m_item = nullptr;
        m_view = nullptr;
        return nullptr;
    }
    return m_item;
}

void DraftLayerOrGroupModel::setLayerOrGroup(IOrvLayerOrGroup* item)
{
    PaintCommonManager* common = PaintCommonManager::instance();
    m_item = item;
    m_view = item ? common->getPaint() : nullptr;
    m_generation = common->viewGeneration();
    if (item)
        m_id = item->getId();
    emit layerOrGroupChanged();
    emit NameChanged();
    emit IsVisibleChanged();
    emit IsLockChanged();
    emit IsLockAlphaChanged();
    emit AlphaChanged();
    emit IsActiveChanged();
    emit IsSelectedChanged();
}

QString DraftLayerOrGroupModel::getName()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item ? item->getName() : QString();
}

bool DraftLayerOrGroupModel::getIsLayer()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item && item->isLayer();
}

bool DraftLayerOrGroupModel::getIsVisible()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item && item->isVisible();
}

bool DraftLayerOrGroupModel::getIsLock()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item && item->isLock();
}

bool DraftLayerOrGroupModel::getIsLockAlpha()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item && item->isLockAlpha();
}

float DraftLayerOrGroupModel::getAlpha()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item ? item->getAlpha() : 0.0f;
}

bool DraftLayerOrGroupModel::getIsActive()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item && item->getIsActive();
}

bool DraftLayerOrGroupModel::getIsSelected()
{
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    return item && item->getIsSelected();
}

QList<QObject*> DraftLayerOrGroupModel::getSubLayerOrGroup()
{
    QList<QObject*> children;
    IOrvLayerOrGroup* item = getInternalLayerOrGroup();
    if (!item)
        return children;
    DraftLayerManager* manager = DraftLayerManager::instance();
    for (IOrvLayerOrGroup* child : item->getSubLayerOrGroup()) {
        if (DraftLayerOrGroupModel* model = manager->getLayerOrGroupModel(child))
            children.append(model);
    }
    return children;
}

} // namespace orv::app
