#include "olm/QOlmBase.h"

namespace orv::app::qolm {

QOlmBase::QOlmBase(QObject* parent) : QAbstractListModel(parent) {}

QQmlListProperty<QObject> QOlmBase::defaultChildren()
{
    return QQmlListProperty<QObject>(this, nullptr, &QOlmBase::childAppend, &QOlmBase::childCount,
                                     &QOlmBase::childAt, &QOlmBase::childClear, &QOlmBase::childReplace,
                                     &QOlmBase::childRemoveLast);
}

void QOlmBase::childAppend(QQmlListProperty<QObject>* list, QObject* object)
{
    static_cast<QOlmBase*>(list->object)->appendDefaultChild(object);
}

qsizetype QOlmBase::childCount(QQmlListProperty<QObject>* list)
{
    return static_cast<QOlmBase*>(list->object)->defaultChildCount();
}

QObject* QOlmBase::childAt(QQmlListProperty<QObject>* list, qsizetype index)
{
    return static_cast<QOlmBase*>(list->object)->defaultChildAt(int(index));
}

void QOlmBase::childClear(QQmlListProperty<QObject>* list) { static_cast<QOlmBase*>(list->object)->clearDefaultChildren(); }

void QOlmBase::childReplace(QQmlListProperty<QObject>* list, qsizetype index, QObject* object)
{
    static_cast<QOlmBase*>(list->object)->replaceDefaultChild(int(index), object);
}

void QOlmBase::childRemoveLast(QQmlListProperty<QObject>* list)
{
    static_cast<QOlmBase*>(list->object)->removeLastDefaultChild();
}

} // namespace orv::app::qolm
