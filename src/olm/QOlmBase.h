#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QJSValue>
#include <QObject>
#include <QQmlListProperty>

namespace orv::app::qolm {

// The QML face of the object list model: signals, invokable methods and
// properties declared once for every item type. The template QOlm<T> fills
// in each operation for its item type.
class QOlmBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int length READ count NOTIFY countChanged)
    Q_PROPERTY(int size READ count NOTIFY countChanged)
    Q_PROPERTY(QQmlListProperty<QObject> defaultChildren READ defaultChildren)
    Q_CLASSINFO("DefaultProperty", "defaultChildren")

public:
    explicit QOlmBase(QObject* parent = nullptr);

    QQmlListProperty<QObject> defaultChildren();

    Q_INVOKABLE virtual int count() const = 0;
    Q_INVOKABLE int size() const { return count(); }
    Q_INVOKABLE int length() const { return count(); }
    Q_INVOKABLE bool empty() const { return count() == 0; }
    Q_INVOKABLE virtual QObject* get(const QJSValue& index) const = 0;
    Q_INVOKABLE virtual int indexOf(const QJSValue& object) const = 0;
    Q_INVOKABLE virtual bool contains(const QJSValue& object) const = 0;
    Q_INVOKABLE virtual int roleForName(const QByteArray& name) const = 0;

    // Each takes an item or a JavaScript array of them; remove also takes a
    // row number.
    Q_INVOKABLE virtual void append(const QJSValue& object) = 0;
    Q_INVOKABLE virtual void prepend(const QJSValue& item) = 0;
    Q_INVOKABLE virtual void insert(int index, const QJSValue& item) = 0;
    Q_INVOKABLE virtual void remove(const QJSValue& value) = 0;
    Q_INVOKABLE virtual void clear() = 0;
    Q_INVOKABLE virtual void move(int index, int to) = 0;
    Q_INVOKABLE virtual void moveDown(int index) = 0;
    Q_INVOKABLE virtual void moveUp(int index) = 0;
    Q_INVOKABLE void moveNext(int index) { moveDown(index); }
    Q_INVOKABLE void movePrevious(int index) { moveUp(index); }

    // What QML's list of declared children does to the model.
    virtual void appendDefaultChild(QObject* object) = 0;
    virtual int defaultChildCount() const = 0;
    virtual QObject* defaultChildAt(int index) const = 0;
    virtual void clearDefaultChildren() = 0;
    virtual void replaceDefaultChild(int index, QObject* object) = 0;
    virtual void removeLastDefaultChild() = 0;

signals:
    void countChanged(int count);
    void objectInserted(QObject* object, int index);
    void objectRemoved(QObject* object, int index);
    void objectMoved(QObject* object, int from, int to);

protected slots:
    // Connected to every notify signal of every item.
    virtual void onItemPropertyChanged() = 0;

private:
    static void childAppend(QQmlListProperty<QObject>* list, QObject* object);
    static qsizetype childCount(QQmlListProperty<QObject>* list);
    static QObject* childAt(QQmlListProperty<QObject>* list, qsizetype index);
    static void childClear(QQmlListProperty<QObject>* list);
    static void childReplace(QQmlListProperty<QObject>* list, qsizetype index, QObject* object);
    static void childRemoveLast(QQmlListProperty<QObject>* list);
};

} // namespace orv::app::qolm
