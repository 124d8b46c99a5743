#include "component/BrushPackage.h"

#include "component/BrushModel.h"
#include "manager/BrushStoreManager.h"

#include "IOrvBrushPackage.h"

#include <QDebug>

namespace orv::app {

BrushPackage::BrushPackage(QObject* parent) : QObject(parent) {}

void BrushPackage::setPackage(IOrvBrushPackage* package)
{
    m_package = package;
    emit idChanged();
    emit nameChanged();
}

QString BrushPackage::name() const
{
    return m_package ? m_package->name() : QString();
}

void BrushPackage::setName(const QString& name)
{
    if (m_package && !m_package->rename(name))
        qWarning() << "重命名" << false;
    emit nameChanged();
}

QString BrushPackage::id() const
{
    return m_package ? m_package->id() : QString();
}

bool BrushPackage::buildIn() const
{
    return m_package && m_package->isBuildin();
}

QList<BrushModel*> BrushPackage::getBrushList(int brushType) const
{
    QList<BrushModel*> list;
    if (!m_package)
        return list;
    BrushManager* manager = BrushManager::instance();
    for (IOrvBrush* brush : m_package->getBrushes(brushType)) {
        if (BrushModel* model = manager->getBrushModel(brush))
            list << model;
    }
    return list;
}

QString BrushRecentlyPackage::name() const
{
    return QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "最近使用"));
}

} // namespace orv::app
