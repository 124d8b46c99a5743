#include "helper/QmlCallbackRegistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QTest>
#include <QThread>

#include <future>
#include <memory>
#include <thread>

namespace {

using Request = std::shared_ptr<QmlCallbackRegistry::Request>;

// An owner exposed to a JavaScript engine, with a registry as its child and
// a script function that records its calls in the global array "calls".
class QmlCallbackTest : public ::testing::Test {
protected:
    void SetUp() override { makeEngine(std::make_unique<QJSEngine>()); }

    void makeEngine(std::unique_ptr<QJSEngine> engine)
    {
        m_engine = std::move(engine);
        m_owner = std::make_unique<QObject>();
        QJSEngine::setObjectOwnership(m_owner.get(), QJSEngine::CppOwnership);
        m_engine->globalObject().setProperty(QStringLiteral("owner"), m_engine->newQObject(m_owner.get()));
        m_engine->evaluate(QStringLiteral("var calls = [];"));
        m_registry = new QmlCallbackRegistry(m_owner.get());
    }

    QJSValue recorder()
    {
        return m_engine->evaluate(
            QStringLiteral("(function (x) { calls.push(x === undefined ? 'none' : x); })"));
    }

    int callCount() const
    {
        return m_engine->globalObject().property(QStringLiteral("calls")).property(QStringLiteral("length")).toInt();
    }

    QJSValue call(int i) const
    {
        return m_engine->globalObject().property(QStringLiteral("calls")).property(quint32(i));
    }

    // Calls the callback with one number and notes the thread it ran on.
    QmlCallbackRegistry::Invoker numberInvoker(int value, std::shared_ptr<std::atomic<QThread*>> ranOn = {})
    {
        return [value, ranOn](const QJSValue& cb) {
            if (ranOn)
                ranOn->store(QThread::currentThread());
            cb.call({QJSValue(value)});
        };
    }

    std::unique_ptr<QJSEngine> m_engine;
    std::unique_ptr<QObject> m_owner;
    QmlCallbackRegistry* m_registry = nullptr;
};

TEST_F(QmlCallbackTest, RefusesValuesThatAreNotFunctions)
{
    const QJSValue values[] = {
        QJSValue(42),
        QJSValue(QStringLiteral("function () {}")),
        m_engine->evaluate(QStringLiteral("({ call: 1 })")),
        QJSValue(),
        QJSValue(QJSValue::NullValue),
    };
    for (const QJSValue& v : values) {
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> watch = token;
        const Request request = m_registry->add(v);
        EXPECT_EQ(request, nullptr) << v.toString().toStdString();
        bool invoked = false;
        QmlCallbackRegistry::resolve(request, [&invoked, t = std::move(token)](const QJSValue&) { invoked = true; });
        EXPECT_FALSE(invoked);
        EXPECT_TRUE(watch.expired()) << "the invoker of an empty request is destroyed";
    }
    EXPECT_EQ(m_registry->pendingCount(), 0);
}

TEST_F(QmlCallbackTest, ResolvedFromWorkerRunsOnceOnOwnerThread)
{
    Request request = m_registry->add(recorder());
    ASSERT_TRUE(request);
    auto ranOn = std::make_shared<std::atomic<QThread*>>(nullptr);

    std::thread worker([&, r = request]() {
        QmlCallbackRegistry::resolve(r, numberInvoker(7, ranOn));
        QmlCallbackRegistry::resolve(r, numberInvoker(8, ranOn));
    });
    worker.join();
    // Delivery waits for the owner's thread.
    EXPECT_EQ(callCount(), 0);

    // A later callback resolved from another worker marks the end of what
    // the first worker posted.
    Request marker = m_registry->add(recorder());
    std::thread([&, m = marker]() { QmlCallbackRegistry::resolve(m, numberInvoker(99)); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return callCount() == 2; }, 30000));
    QCoreApplication::processEvents();

    EXPECT_EQ(callCount(), 2);
    EXPECT_EQ(call(0).toInt(), 7);
    EXPECT_EQ(call(1).toInt(), 99);
    EXPECT_EQ(ranOn->load(), QCoreApplication::instance()->thread());

    // Resolved again on the owner's thread: still nothing.
    QmlCallbackRegistry::resolve(request, numberInvoker(9));
    EXPECT_EQ(callCount(), 2);
    EXPECT_EQ(m_registry->pendingCount(), 0);
}

TEST_F(QmlCallbackTest, EmptyInvokerCallsWithoutArguments)
{
    const Request request = m_registry->add(recorder());
    QmlCallbackRegistry::resolve(request, {});
    // Same thread: delivered before resolve returns.
    ASSERT_EQ(callCount(), 1);
    EXPECT_EQ(call(0).toString(), QStringLiteral("none"));
}

TEST_F(QmlCallbackTest, DroppedRequestDiscardsOnlyItsCallback)
{
    Request dropped = m_registry->add(recorder());
    Request kept = m_registry->add(recorder());
    Request droppedOnWorker = m_registry->add(recorder());
    ASSERT_EQ(m_registry->pendingCount(), 3);

    dropped.reset();
    EXPECT_EQ(m_registry->pendingCount(), 2);
    std::thread([r = std::move(droppedOnWorker)]() mutable { r.reset(); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_registry->pendingCount() == 1; }, 30000));

    QmlCallbackRegistry::resolve(kept, numberInvoker(3));
    ASSERT_EQ(callCount(), 1);
    EXPECT_EQ(call(0).toInt(), 3);
}

TEST_F(QmlCallbackTest, CallbackMayAddAndResolveAgain)
{
    const QJSValue cb = recorder();
    const Request first = m_registry->add(cb);
    QmlCallbackRegistry::resolve(first, [&](const QJSValue& stored) {
        stored.call({QJSValue(1)});
        const Request second = m_registry->add(cb);
        QmlCallbackRegistry::resolve(second, numberInvoker(2));
    });
    ASSERT_EQ(callCount(), 2);
    EXPECT_EQ(call(1).toInt(), 2);
}

TEST_F(QmlCallbackTest, OwnerDeletedBeforeWorkerResolves)
{
    Request request = m_registry->add(recorder());
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::promise<void> ownerGone;
    std::atomic<bool> invoked{false};

    std::thread worker([&, r = std::move(request), t = std::move(token), gone = ownerGone.get_future()]() mutable {
        gone.wait();
        QmlCallbackRegistry::resolve(std::move(r), [&invoked, t = std::move(t)](const QJSValue& cb) {
            invoked = true;
            cb.call();
        });
    });
    m_owner.reset();
    ownerGone.set_value();
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_FALSE(invoked.load());
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(callCount(), 0);
}

TEST_F(QmlCallbackTest, OwnerDeletedWhileDeliveryIsQueued)
{
    Request request = m_registry->add(recorder());
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::atomic<bool> invoked{false};
    std::thread([&, r = std::move(request), t = std::move(token)]() mutable {
        QmlCallbackRegistry::resolve(std::move(r), [&invoked, t = std::move(t)](const QJSValue&) { invoked = true; });
    }).join();

    m_owner.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(invoked.load());
    EXPECT_TRUE(watch.expired()) << "the dropped delivery releases its invoker";
}

TEST_F(QmlCallbackTest, EngineDeletedFirstDropsItsCallbacks)
{
    makeEngine(std::make_unique<QQmlEngine>());
    const Request early = m_registry->add(recorder());
    Request late = m_registry->add(recorder());
    ASSERT_EQ(m_registry->pendingCount(), 2);

    m_engine.reset();
    EXPECT_EQ(m_registry->pendingCount(), 0);

    std::atomic<int> invoked{0};
    QmlCallbackRegistry::resolve(early, [&](const QJSValue&) { ++invoked; });
    std::thread([&, r = std::move(late)]() mutable {
        QmlCallbackRegistry::resolve(std::move(r), [&](const QJSValue&) { ++invoked; });
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(invoked.load(), 0);

    // The owner outlives the engine and dies cleanly with its registry.
    m_owner.reset();
}

TEST_F(QmlCallbackTest, IdsAreNotReused)
{
    const Request a = m_registry->add(recorder());
    const Request b = m_registry->add(recorder());
    QmlCallbackRegistry::resolve(a, {});
    const Request c = m_registry->add(recorder());
    EXPECT_EQ(a->id(), 1u);
    EXPECT_EQ(b->id(), 2u);
    EXPECT_EQ(c->id(), 3u);
}

} // namespace
