#pragma once

#include <QHash>
#include <QJSValue>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QJSEngine;

// Keeps the JavaScript callbacks that screens hand to asynchronous
// operations. Each callback runs at most once, on the owner's thread, or is
// dropped unrun when its request is abandoned, the owner dies or the QML
// engine dies. Owners hold one registry as a child.
class QmlCallbackRegistry : public QObject {
public:
    // Shared between the registry and its requests; the back pointer is
    // cleared when the registry dies and is read only under the mutex.
    struct State {
        QMutex mutex;
        QmlCallbackRegistry* registry = nullptr;
    };

    // One stored callback. Copies travel freely across threads; when the
    // last one goes unresolved, the callback is discarded.
    class Request {
    public:
        Request(std::shared_ptr<State> state, quint64 id);
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

        const std::shared_ptr<State>& state() const { return m_state; }
        quint64 id() const { return m_id; }

    private:
        std::shared_ptr<State> m_state;
        quint64 m_id;
    };

    using Invoker = std::function<void(const QJSValue&)>;

    explicit QmlCallbackRegistry(QObject* parent);
    ~QmlCallbackRegistry() override;

    // On the registry's thread. Empty when callback is not callable.
    std::shared_ptr<Request> add(QJSValue callback);

    // Any thread. The invoker gets the stored callback and calls it with the
    // arguments it builds; an empty invoker calls it without arguments.
    static void resolve(std::shared_ptr<Request> request, Invoker invoker);

    // Common path of resolve and of a request's destruction.
    static void dispatch(std::shared_ptr<State> state, quint64 id, Invoker invoker, bool discard);

    // Callbacks waiting for their result.
    int pendingCount() const { return int(m_pending.size()); }

private:
    void deliver(quint64 id, const Invoker& invoker, bool discard);
    void watchEngine(QJSEngine* engine);

    std::shared_ptr<State> m_state;
    QHash<quint64, QJSValue> m_pending;
    quint64 m_lastId = 0;
    QPointer<QJSEngine> m_engine;
    QMetaObject::Connection m_engineConnection;
};
