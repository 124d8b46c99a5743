#pragma once

#include "olm/QOlmBase.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMetaProperty>

#include <algorithm>
#include <utility>

namespace orv::app::qolm {

// A list model over QObject items of type T, one role per property of T
// (named like the property), "qtObject" for the item itself and "display"
// when a display property is named. Items without a parent become the
// model's children and are deleted later when they leave the list.
template <typename T>
class QOlm : public QOlmBase {
public:
    explicit QOlm(QObject* parent = nullptr, const QByteArray& displayRole = {}) : QOlmBase(parent)
    {
        buildRoles(displayRole);
    }

    // --- C++ side ---
    T* at(int index) const { return index >= 0 && index < m_objects.size() ? m_objects.at(index) : nullptr; }
    T* get(int index) const
    {
        if (index < 0 || index >= m_objects.size()) {
            qWarning() << "The index" << index << "is out of bound.";
            return nullptr;
        }
        return m_objects.at(index);
    }
    const QList<T*>& toList() const { return m_objects; }
    int indexOf(T* object) const { return int(m_objects.indexOf(object)); }
    bool contains(T* object) const { return m_objects.contains(object); }

    void append(T* object) { insert(count(), QList<T*>{object}); }
    void append(const QList<T*>& objects) { insert(count(), objects); }
    void prepend(T* object) { insert(0, QList<T*>{object}); }
    void insert(int index, T* object) { insert(index, QList<T*>{object}); }
    // An index outside 0..count() is clamped to it.
    void insert(int index, const QList<T*>& objects)
    {
        QList<T*> accepted;
        for (T* object : objects) {
            if (!object) {
                qWarning() << "Can't insert a null item";
                continue;
            }
            if (m_objects.contains(object) || accepted.contains(object)) {
                qWarning() << "The item" << object << "is already in the list";
                continue;
            }
            accepted.append(object);
        }
        if (accepted.isEmpty()) {
            qWarning() << "Can't append an empty list";
            return;
        }
        index = std::clamp(index, 0, count());
        const int before = count();
        beginInsertRows(QModelIndex(), index, index + int(accepted.size()) - 1);
        for (int i = 0; i < accepted.size(); ++i) {
            T* object = accepted.at(i);
            if (!object->parent())
                object->setParent(this);
            connectItem(object);
            m_objects.insert(index + i, object);
        }
        endInsertRows();
        if (count() != before)
            emit countChanged(count());
        for (int i = 0; i < accepted.size(); ++i)
            emit objectInserted(accepted.at(i), index + i);
    }
    void remove(T* object)
    {
        const int index = indexOf(object);
        if (index >= 0)
            remove(index, 1);
    }
    void remove(int index, int count = 1)
    {
        if (index < 0 || count < 1 || index + count > this->count()) {
            qWarning() << "Can't remove" << count << "items at" << index << "of" << this->count();
            return;
        }
        beginRemoveRows(QModelIndex(), index, index + count - 1);
        const QList<T*> removed = m_objects.mid(index, count);
        m_objects.remove(index, count);
        endRemoveRows();
        releaseAll(removed, index);
    }

    // --- QML side ---
    int count() const override { return int(m_objects.size()); }
    QObject* get(const QJSValue& index) const override
    {
        if (!index.isNumber()) {
            qWarning() << "The index" << index.toString() << "is out of bound.";
            return nullptr;
        }
        return get(index.toInt());
    }
    int indexOf(const QJSValue& object) const override { return indexOf(qobject_cast<T*>(object.toQObject())); }
    bool contains(const QJSValue& object) const override { return indexOf(object) >= 0; }
    int roleForName(const QByteArray& name) const override { return m_roleNames.key(name, -1); }
    void append(const QJSValue& object) override { insert(count(), itemsOf(object)); }
    void prepend(const QJSValue& item) override { insert(0, itemsOf(item)); }
    void insert(int index, const QJSValue& item) override { insert(index, itemsOf(item)); }
    void remove(const QJSValue& value) override
    {
        if (value.isNumber()) {
            remove(value.toInt(), 1);
            return;
        }
        for (T* object : itemsOf(value))
            remove(object);
    }
    void clear() override
    {
        if (m_objects.isEmpty())
            return;
        beginRemoveRows(QModelIndex(), 0, count() - 1);
        const QList<T*> removed = std::exchange(m_objects, {});
        endRemoveRows();
        releaseAll(removed, 0);
    }
    void move(int index, int to) override
    {
        if (index < 0 || index >= count() || to < 0 || to >= count()) {
            qWarning() << "Can't move the item at" << index << "to" << to << "of" << count();
            return;
        }
        if (index == to)
            return;
        beginMoveRows(QModelIndex(), index, index, QModelIndex(), to > index ? to + 1 : to);
        m_objects.move(index, to);
        endMoveRows();
        emit objectMoved(m_objects.at(to), index, to);
    }
    void moveDown(int index) override
    {
        if (index >= 0 && index + 1 < count())
            move(index, index + 1);
    }
    void moveUp(int index) override
    {
        if (index > 0 && index < count())
            move(index, index - 1);
    }

    // --- Model ---
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : count();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.parent().isValid() || index.column() != 0 || index.row() >= count())
            return {};
        T* item = m_objects.at(index.row());
        if (role == kObjectRole)
            return QVariant::fromValue<QObject*>(item);
        const int property = m_roleProperty.value(role, -1);
        if (property < 0)
            return {};
        return T::staticMetaObject.property(property).read(item);
    }
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

protected:
    void onItemPropertyChanged() override
    {
        auto* item = qobject_cast<T*>(sender());
        const int row = indexOf(item);
        const QList<int> roles = m_signalRoles.value(senderSignalIndex());
        if (row < 0 || roles.isEmpty())
            return;
        const QModelIndex changed = QAbstractListModel::index(row);
        emit dataChanged(changed, changed, roles);
    }

    void listAppend(QObject* object) override
    {
        if (auto* item = qobject_cast<T*>(object))
            append(item);
        else
            qWarning() << "Can't append" << object << "to a list of" << T::staticMetaObject.className();
    }
    qsizetype listCount() const override { return m_objects.size(); }
    QObject* listAt(qsizetype index) const override { return at(int(index)); }
    void listClear() override { clear(); }
    void listReplace(qsizetype index, QObject* object) override
    {
        auto* item = qobject_cast<T*>(object);
        if (!item || index < 0 || index >= m_objects.size()) {
            qWarning() << "Can't replace the item at" << index << "with" << object;
            return;
        }
        remove(int(index), 1);
        insert(int(index), item);
    }
    void listRemoveLast() override
    {
        if (!m_objects.isEmpty())
            remove(count() - 1, 1);
    }

private:
    static constexpr int kObjectRole = Qt::UserRole;

    void buildRoles(const QByteArray& displayRole)
    {
        static const QList<QByteArray> reserved = {"id", "index", "class", "model", "modelData"};
        const QMetaObject& meta = T::staticMetaObject;
        m_roleNames.insert(kObjectRole, QByteArrayLiteral("qtObject"));
        for (int i = 0; i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            const QByteArray name = property.name();
            if (reserved.contains(name)) {
                qWarning() << "The property" << name << "of" << meta.className()
                           << "gives no role: the name is reserved in QML";
                continue;
            }
            const int role = kObjectRole + 1 + i;
            addRole(role, name, property);
            if (!displayRole.isEmpty() && name == displayRole)
                addRole(Qt::DisplayRole, QByteArrayLiteral("display"), property);
        }
        if (!displayRole.isEmpty() && !m_roleNames.contains(Qt::DisplayRole))
            qWarning() << "No property" << displayRole << "in" << meta.className() << "for the display role";
    }

    void addRole(int role, const QByteArray& name, const QMetaProperty& property)
    {
        m_roleNames.insert(role, name);
        m_roleProperty.insert(role, property.propertyIndex());
        if (property.hasNotifySignal())
            m_signalRoles[property.notifySignalIndex()].append(role);
    }

    void connectItem(T* item)
    {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onItemPropertyChanged()"));
        for (auto it = m_signalRoles.cbegin(); it != m_signalRoles.cend(); ++it)
            connect(item, T::staticMetaObject.method(it.key()), this, slot);
    }

    // Cuts the removed items from the model both ways, deletes later those
    // the model owns, then reports the new count and each removal.
    void releaseAll(const QList<T*>& removed, int firstIndex)
    {
        for (T* item : removed) {
            disconnect(item, nullptr, this, nullptr);
            disconnect(this, nullptr, item, nullptr);
            if (item->parent() == this)
                item->deleteLater();
        }
        emit countChanged(count());
        for (int i = 0; i < removed.size(); ++i)
            emit objectRemoved(removed.at(i), firstIndex + i);
    }

    // An item, a list of items or a JavaScript array of them; anything else
    // gives nothing.
    static QList<T*> itemsOf(const QJSValue& value)
    {
        QList<T*> items;
        auto take = [&items](const QJSValue& v) {
            if (auto* item = qobject_cast<T*>(v.toQObject()))
                items.append(item);
            else
                qWarning() << "Not an item of type" << T::staticMetaObject.className() << ":" << v.toString();
        };
        if (value.isArray()) {
            const int length = value.property(QStringLiteral("length")).toInt();
            for (int i = 0; i < length; ++i)
                take(value.property(quint32(i)));
        } else {
            take(value);
        }
        return items;
    }

    QList<T*> m_objects;
    QHash<int, QByteArray> m_roleNames;
    QHash<int, int> m_roleProperty;
    // Notify signal (method index) -> the roles it announces.
    QHash<int, QList<int>> m_signalRoles;
};

} // namespace orv::app::qolm
