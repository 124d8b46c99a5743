#pragma once

#include "olm/QOlmBase.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>
#include <QString>

#include <climits>
#include <cmath>
#include <utility>

namespace orv::app::qolm {

// A list model over QObject items of type T. Role 256 "qtObject" is the item
// itself, role 257 + i the item's property i (inherited ones counted, so
// objectName is 257); a property that gives no role keeps its number free.
// Role 0 "display" serves the display property when one is named. Items
// without a parent become the model's children and are deleted later when
// they leave the list. Every bad call is a warning, never a throw.
template <typename T>
class QOlm : public QOlmBase {
public:
    explicit QOlm(QObject* parent = nullptr, const QList<QByteArray>& exposedProperties = {},
                  const QByteArray& displayProperty = {})
        : QOlmBase(parent), m_displayProperty(displayProperty), m_itemMetaObject(&T::staticMetaObject)
    {
        const QMetaObject* self = metaObject();
        m_itemChangedSlot = self->method(self->indexOfMethod("onItemPropertyChanged()"));
        if (!m_displayProperty.isEmpty())
            m_roleNameTable.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
        m_roleNameTable.insert(kObjectRole, QByteArrayLiteral("qtObject"));
        for (int i = 0; i < m_itemMetaObject->propertyCount(); ++i) {
            const QMetaProperty property = m_itemMetaObject->property(i);
            const QByteArray name = property.name();
            const int role = kObjectRole + 1 + i;
            if (reservedRoleNames().contains(name)) {
                qWarning() << "Can't have" << name << "as a role name in" << typeLabel().toLocal8Bit().constData()
                           << ", because it's a blacklisted keywork in QML!. Please don't use any of the following "
                              "words when declaring your Q_PROPERTY:(id, index, class, model, modelData)";
                continue;
            }
            if (!exposedProperties.isEmpty() && !exposedProperties.contains(name))
                continue;
            m_roleNameTable.insert(role, name);
            // A notify signal shared by several properties reports the last one.
            if (property.hasNotifySignal())
                m_signalToRole.insert(property.notifySignalIndex(), role);
        }
    }

    // --- Typed operations ---
    int count() const override { return m_storedCount; }
    // The row's item, null without a warning outside the list.
    T* at(int row) const { return row >= 0 && row < m_itemList.size() ? m_itemList.at(row) : nullptr; }
    const QList<T*>& toList() const { return m_itemList; }

    T* get(int row) const
    {
        if (row < 0 || row >= m_itemList.size()) {
            qWarning() << "The index" << row << "is out of bound.";
            return nullptr;
        }
        return m_itemList.at(row);
    }
    int indexOf(T* item) const
    {
        if (!item) {
            qWarning() << "Can't find the index of a nullptr QObject";
            return -1;
        }
        const int row = rowOf(item);
        if (row < 0)
            qWarning() << "The QObject" << static_cast<QObject*>(item) << "isn't in this qolm::QOlm list.";
        return row;
    }
    bool contains(T* item) const { return item && rowOf(item) >= 0; }

    void append(T* item)
    {
        if (!item) {
            qWarning() << "Can't append a null Object";
            return;
        }
        insertOne(int(m_itemList.size()), item);
    }
    void append(const QList<T*>& items) { insertList(int(m_itemList.size()), items, ListOp::Append); }
    void prepend(T* item) { insert(0, item); }
    void prepend(const QList<T*>& items) { insertList(0, items, ListOp::Prepend); }
    void insert(int row, T* item)
    {
        row = clampInsertRow(row);
        if (!item) {
            qWarning() << "Can't insert a null Object";
            return;
        }
        insertOne(row, item);
    }
    // The row is clamped into 0..count() as for one item.
    void insert(int row, const QList<T*>& items) { insertList(row, items, ListOp::Insert); }

    void remove(T* item) { remove(indexOf(item), 1); }
    void remove(const QList<T*>& items)
    {
        for (T* item : items) {
            if (!item) {
                qWarning() << "Fail to remove nullptr object from QOlm<" << m_itemMetaObject->className() << ">";
                continue;
            }
            remove(indexOf(item), 1);
        }
    }
    void remove(int row, int count)
    {
        if (row < 0 || count < 1 || qint64(row) + count - 1 >= m_itemList.size()) {
            qWarning() << "Can't remove an object whose index is out of bound";
            return;
        }
        const QList<T*> copy = m_itemList;
        for (int k = 0; k < count; ++k)
            beforeRemoveHook(copy.at(row + k), row + k);
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        for (int k = 0; k < count; ++k)
            release(m_itemList.takeAt(row));
        syncCount();
        endRemoveRows();
        for (int k = 0; k < count; ++k) {
            afterRemoveHook(copy.at(row + k), row + k);
            emit objectRemoved(copy.at(row + k), row + k);
        }
    }

    void clear() override
    {
        if (m_itemList.isEmpty())
            return;
        for (int row = 0; row < m_itemList.size(); ++row)
            beforeRemoveHook(m_itemList.at(row), row);
        beginRemoveRows(QModelIndex(), 0, int(m_itemList.size()) - 1);
        const QList<T*> removed = std::exchange(m_itemList, {});
        for (T* item : removed)
            release(item);
        syncCount();
        endRemoveRows();
        for (int row = 0; row < removed.size(); ++row) {
            afterRemoveHook(removed.at(row), row);
            emit objectRemoved(removed.at(row), row);
        }
    }

    void move(int from, int to) override
    {
        if (from < 0 || from >= m_storedCount) {
            qWarning() << "'From'" << from << "is out of bound";
            return;
        }
        const int dest = qBound(0, to, m_storedCount - 1);
        if (dest != to)
            qWarning() << "'to'" << to << " in move operation have been clamped to" << dest;
        if (from == dest) {
            qWarning() << "Can't move object from" << from << "to" << dest << "because from == to";
            return;
        }
        T* item = m_itemList.at(from);
        beforeMoveHook(item, from, dest);
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < dest ? dest + 1 : dest);
        m_itemList.move(from, dest);
        endMoveRows();
        afterMoveHook(item, from, dest);
        emit objectMoved(item, from, dest);
    }
    void moveUp(int row) override
    {
        if (row > 0 && row < m_storedCount)
            move(row, row - 1);
        else
            qWarning() << "The index is the first of the list or index is out of bound";
    }
    void moveDown(int row) override
    {
        if (m_storedCount > 0 && row >= 0 && row < m_storedCount - 1)
            move(row, row + 1);
        else
            qWarning() << "The index is the last of the list or index is out of bound";
    }

    // --- JavaScript-value forms ---
    QObject* get(const QJSValue& index) const override { return get(index.toInt()); }
    int indexOf(const QJSValue& object) const override
    {
        T* item = nullptr;
        return scriptItem(object, &item) ? indexOf(item) : -1;
    }
    bool contains(const QJSValue& object) const override
    {
        T* item = nullptr;
        return scriptItem(object, &item) && rowOf(item) >= 0;
    }
    int roleForName(const QByteArray& name) const override
    {
        for (auto it = m_roleNameTable.cbegin(); it != m_roleNameTable.cend(); ++it) {
            if (it.value() == name)
                return it.key();
        }
        return -1;
    }
    void append(const QJSValue& object) override
    {
        QList<T*> items;
        switch (takeApart(object, ListOp::Append, &items)) {
        case Taken::One: append(items.first()); break;
        case Taken::Many: append(items); break;
        case Taken::Nothing: break;
        }
    }
    void prepend(const QJSValue& item) override
    {
        QList<T*> items;
        switch (takeApart(item, ListOp::Prepend, &items)) {
        case Taken::One: prepend(items.first()); break;
        case Taken::Many: prepend(items); break;
        case Taken::Nothing: break;
        }
    }
    void insert(int index, const QJSValue& item) override
    {
        QList<T*> items;
        switch (takeApart(item, ListOp::Insert, &items)) {
        case Taken::One: insert(index, items.first()); break;
        case Taken::Many: insert(index, items); break;
        case Taken::Nothing: break;
        }
    }
    void remove(const QJSValue& value) override
    {
        if (value.isNumber()) {
            // Truncated towards zero: 2.9 is row 2, -0.5 row 0.
            const double row = std::trunc(value.toNumber());
            remove(std::isfinite(row) && row >= INT_MIN && row <= INT_MAX ? int(row) : -1, 1);
            return;
        }
        QList<T*> items;
        switch (takeApart(value, ListOp::Remove, &items)) {
        case Taken::One: remove(items.first()); break;
        case Taken::Many: remove(items); break;
        case Taken::Nothing: break;
        }
    }

    // --- Qt's list model ---
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_itemList.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        T* item = get(index.row());
        const QByteArray name = roleName(role);
        if (!item || name.isEmpty())
            return {};
        if (role == kObjectRole)
            return QVariant::fromValue<QObject*>(item);
        return item->property(name.constData());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        T* item = get(index.row());
        const QByteArray name = roleName(role);
        if (role == kObjectRole || !item || name.isEmpty())
            return false;
        // The item's notify signal brings dataChanged.
        return item->setProperty(name.constData(), value);
    }
    QHash<int, QByteArray> roleNames() const override { return m_roleNameTable; }

    // --- Default children declared in QML ---
    void appendDefaultChild(QObject* object) override
    {
        T* item = asItem(object);
        if (!item) {
            warnDefaultChild(object);
            return;
        }
        if (rowOf(item) < 0)
            m_defaultChildList.append(item);
        append(item);
    }
    int defaultChildCount() const override { return int(m_defaultChildList.size()); }
    QObject* defaultChildAt(int index) const override
    {
        return index >= 0 && index < m_defaultChildList.size() ? m_defaultChildList.at(index) : nullptr;
    }
    void clearDefaultChildren() override { remove(std::exchange(m_defaultChildList, {})); }
    void replaceDefaultChild(int index, QObject* object) override
    {
        T* item = asItem(object);
        if (!item) {
            warnDefaultChild(object);
            return;
        }
        if (index < 0 || index >= m_defaultChildList.size() || m_defaultChildList.at(index) == item)
            return;
        T* old = std::exchange(m_defaultChildList[index], item);
        const int row = indexOf(old);
        remove(row, 1);
        insert(row, item);
    }
    void removeLastDefaultChild() override
    {
        if (m_defaultChildList.isEmpty())
            return;
        remove(QList<T*>{m_defaultChildList.takeLast()});
    }

protected:
    // Called around every structural change; empty here.
    virtual void beforeInsertHook(T* item, int row) { Q_UNUSED(item) Q_UNUSED(row) }
    virtual void afterInsertHook(T* item, int row) { Q_UNUSED(item) Q_UNUSED(row) }
    virtual void beforeMoveHook(T* item, int from, int to) { Q_UNUSED(item) Q_UNUSED(from) Q_UNUSED(to) }
    virtual void afterMoveHook(T* item, int from, int to) { Q_UNUSED(item) Q_UNUSED(from) Q_UNUSED(to) }
    virtual void beforeRemoveHook(T* item, int row) { Q_UNUSED(item) Q_UNUSED(row) }
    virtual void afterRemoveHook(T* item, int row) { Q_UNUSED(item) Q_UNUSED(row) }

    void onItemPropertyChanged() override
    {
        const int row = rowOf(asItem(sender()));
        const int role = m_signalToRole.value(senderSignalIndex(), -1);
        if (row < 0 || role < 0)
            return;
        QList<int> roles{role};
        if (!m_displayProperty.isEmpty() && m_roleNameTable.value(role) == m_displayProperty)
            roles.append(Qt::DisplayRole);
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed, roles);
    }

private:
    static constexpr int kObjectRole = Qt::UserRole;
    enum class ListOp { Append, Prepend, Insert, Remove };
    enum class Taken { Nothing, One, Many };

    static const QSet<QByteArray>& reservedRoleNames()
    {
        static const QSet<QByteArray> names{"id", "index", "class", "model", "modelData"};
        return names;
    }
    static const QString& typeLabel()
    {
        static const QString label =
            QStringLiteral("QOlm<") + QString::fromLatin1(T::staticMetaObject.className()) + QLatin1Char('>');
        return label;
    }

    T* asItem(QObject* object) const { return static_cast<T*>(m_itemMetaObject->cast(object)); }

    int rowOf(const T* item) const
    {
        for (int row = 0; row < m_itemList.size(); ++row) {
            if (m_itemList.at(row) == item)
                return row;
        }
        return -1;
    }

    QByteArray roleName(int role) const
    {
        return role == Qt::DisplayRole ? m_displayProperty : m_roleNameTable.value(role);
    }

    int clampInsertRow(int row) const
    {
        if (row > m_storedCount) {
            qWarning() << "index " << row << " is greater than count " << m_storedCount << ". "
                       << "The item will be inserted at the end of the list";
            return m_storedCount;
        }
        if (row < 0) {
            qWarning() << "index " << row << " is lower than 0. "
                       << "The item will be inserted at the beginning of the list";
            return 0;
        }
        return row;
    }

    // An item listed twice would be deleted by its first removal while its
    // other row still points at it.
    bool alreadyListed(T* item, const QList<T*>& pending = {}) const
    {
        if (rowOf(item) < 0 && !pending.contains(item))
            return false;
        qWarning() << "The QObject" << static_cast<QObject*>(item) << "is already in this qolm::QOlm list.";
        return true;
    }

    void insertOne(int row, T* item)
    {
        if (alreadyListed(item))
            return;
        beforeInsertHook(item, row);
        beginInsertRows(QModelIndex(), row, row);
        m_itemList.insert(row, item);
        connectItem(item);
        syncCount();
        endInsertRows();
        afterInsertHook(item, row);
        emit objectInserted(item, row);
    }

    void insertList(int row, const QList<T*>& given, ListOp op)
    {
        if (given.isEmpty()) {
            qWarning() << (op == ListOp::Append    ? "Can't append an empty list"
                           : op == ListOp::Prepend ? "Can't prepend an empty list"
                                                   : "Can't insert an empty list");
            return;
        }
        QList<T*> items;
        items.reserve(given.size());
        for (T* item : given) {
            // Null entries become rows whose data is empty.
            if (item && alreadyListed(item, items))
                continue;
            items.append(item);
        }
        if (items.isEmpty())
            return;
        row = clampInsertRow(row);
        const int n = int(items.size());
        for (int k = 0; k < n; ++k)
            beforeInsertHook(items.at(k), row + k);
        beginInsertRows(QModelIndex(), row, row + n - 1);
        m_itemList.reserve(m_itemList.size() + n);
        for (int k = 0; k < n; ++k) {
            m_itemList.insert(row + k, items.at(k));
            if (items.at(k))
                connectItem(items.at(k));
        }
        syncCount();
        endInsertRows();
        for (int k = 0; k < n; ++k) {
            afterInsertHook(items.at(k), row + k);
            emit objectInserted(items.at(k), row + k);
        }
    }

    void connectItem(T* item)
    {
        if (!item->parent())
            item->setParent(this);
        const QMetaObject* itemMeta = item->metaObject();
        for (auto it = m_signalToRole.cbegin(); it != m_signalToRole.cend(); ++it)
            connect(item, itemMeta->method(it.key()), this, m_itemChangedSlot, Qt::UniqueConnection);
    }

    // Cuts a removed item from the model both ways; one the model owns is
    // deleted once control returns to the event loop.
    void release(T* item)
    {
        if (!item)
            return;
        m_defaultChildList.removeAll(item);
        disconnect(item, nullptr, this, nullptr);
        disconnect(this, nullptr, item, nullptr);
        if (item->parent() == this)
            item->deleteLater();
    }

    void syncCount()
    {
        if (m_storedCount == m_itemList.size())
            return;
        m_storedCount = int(m_itemList.size());
        emit countChanged(m_storedCount);
    }

    // A single T (One), a non-empty array of them (Many) or nothing, with
    // the warnings for what was refused.
    Taken takeApart(const QJSValue& value, ListOp op, QList<T*>* items) const
    {
        static const char* const valueText[] = {": Fail to append", ": Fail to prepend", ": Fail to insert",
                                                ": Fail to remove"};
        static const char* const elementText[] = {": Fail to append ", ": Fail to prepend ", ": Fail to insert ",
                                                  ": Fail to remove"};
        const int o = int(op);
        if (value.isQObject()) {
            if (T* item = asItem(value.toQObject())) {
                items->append(item);
                return Taken::One;
            }
            qWarning() << typeLabel() << valueText[o] << value.toString() << ", item isn't a"
                       << m_itemMetaObject->className() << "derived class";
            return Taken::Nothing;
        }
        if (value.isArray()) {
            for (int i = 0; i < value.property(QStringLiteral("length")).toInt(); ++i) {
                const QJSValue element = value.property(quint32(i));
                if (!element.isQObject()) {
                    qWarning() << typeLabel() << elementText[o] << element.toString() << ", item isn't QObject";
                } else if (T* item = asItem(element.toQObject())) {
                    items->append(item);
                } else {
                    qWarning() << typeLabel() << elementText[o] << element.toString() << ", item isn't a"
                               << m_itemMetaObject->className() << "derived class";
                }
            }
            return items->isEmpty() ? Taken::Nothing : Taken::Many;
        }
        if (op == ListOp::Remove)
            qWarning() << typeLabel() << valueText[o] << value.toString()
                       << ", item isn't a QObject, an array of QObject or a number";
        else
            qWarning() << typeLabel() << valueText[o] << value.toString()
                       << ", item isn't a QObject, an array of QObject";
        return Taken::Nothing;
    }

    // The single T of indexOf and contains, warning for anything else.
    bool scriptItem(const QJSValue& value, T** item) const
    {
        if (!value.isQObject()) {
            qWarning() << typeLabel() << ": Fail to get indexOf" << value.toString() << ", item isn't a QObject";
            return false;
        }
        *item = asItem(value.toQObject());
        if (!*item)
            qWarning() << typeLabel() << ": Fail to get indexOf" << value.toString() << ", item isn't a"
                       << m_itemMetaObject->className() << "derived class";
        return *item;
    }

    void warnDefaultChild(QObject* object) const
    {
        qWarning() << typeLabel() << ": Fail to append default child " << (object ? object->objectName() : QString())
                   << ", that isn't a" << m_itemMetaObject->className() << "derived class";
    }

    int m_storedCount = 0;
    QByteArray m_displayProperty;
    // T's meta-object by address: casts compare meta-objects by address.
    const QMetaObject* m_itemMetaObject;
    QMetaMethod m_itemChangedSlot;
    QHash<int, QByteArray> m_roleNameTable;
    // Notify signal (method index) -> the role of its property.
    QHash<int, int> m_signalToRole;
    QList<T*> m_itemList;
    QList<T*> m_defaultChildList;
};

} // namespace orv::app::qolm
