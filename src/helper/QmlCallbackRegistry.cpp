#include "helper/QmlCallbackRegistry.h"

#include <QJSEngine>
#include <QThread>

QmlCallbackRegistry::Request::Request(std::shared_ptr<State> state, quint64 id)
    : m_state(std::move(state))
    , m_id(id)
{
}

QmlCallbackRegistry::Request::~Request()
{
    QmlCallbackRegistry::dispatch(std::move(m_state), m_id, Invoker(), true);
}

QmlCallbackRegistry::QmlCallbackRegistry(QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->registry = this;
}

QmlCallbackRegistry::~QmlCallbackRegistry()
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->registry = nullptr;
    }
    disconnect(m_engineConnection);
    m_engine.clear();
    m_pending.clear();
    m_state.reset();
}

std::shared_ptr<QmlCallbackRegistry::Request> QmlCallbackRegistry::add(QJSValue callback)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!callback.isCallable())
        return {};
    QObject* owner = parent();
    watchEngine(owner ? qjsEngine(owner) : nullptr);
    const quint64 id = ++m_lastId;
    m_pending.insert(id, std::move(callback));
    return std::make_shared<Request>(m_state, id);
}

void QmlCallbackRegistry::watchEngine(QJSEngine* engine)
{
    // A destroyed engine reads as null through the QPointer.
    if (engine == m_engine.data())
        return;
    m_pending.clear();
    disconnect(m_engineConnection);
    m_engineConnection = {};
    m_engine = engine;
    if (engine)
        m_engineConnection = connect(engine, &QObject::destroyed, this, [this] { m_pending.clear(); });
}

void QmlCallbackRegistry::resolve(std::shared_ptr<Request> request, Invoker invoker)
{
    if (!request)
        return;
    dispatch(request->state(), request->id(), std::move(invoker), false);
}

void QmlCallbackRegistry::dispatch(std::shared_ptr<State> state, quint64 id, Invoker invoker, bool discard)
{
    if (!state)
        return;
    QMutexLocker lock(&state->mutex);
    QmlCallbackRegistry* registry = state->registry;
    if (!registry)
        return;
    if (QThread::currentThread() == registry->thread()) {
        // Unlocked first, so a callback may add or resolve again.
        lock.unlock();
        registry->deliver(id, invoker, discard);
        return;
    }
    // Holding the mutex keeps the registry alive until the call is queued;
    // Qt drops the call if the registry dies before it runs.
    QMetaObject::invokeMethod(
        registry,
        [registry, id, invoker = std::move(invoker), discard] { registry->deliver(id, invoker, discard); },
        Qt::QueuedConnection);
}

void QmlCallbackRegistry::deliver(quint64 id, const Invoker& invoker, bool discard)
{
    if (discard) {
        m_pending.remove(id);
        return;
    }
    // Taken out before the call: each callback runs at most once.
    const QJSValue callback = m_pending.take(id);
    if (!callback.isCallable())
        return;
    if (invoker)
        invoker(callback);
    else
        callback.call();
}
