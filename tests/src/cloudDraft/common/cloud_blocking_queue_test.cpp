// The edit queue between the producers of edits and their replayer.
#include "cloudDraft/common/BlockingQueue.h"
#include "cloudDraft/common/CommonCallback.h"
#include "main/QmlRegistration.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

using namespace orv::app;

namespace {

constexpr int kCvQueueDeadlineMs = 30000;

BlockingQueue::Element cvNewEdit(int tag = 0)
{
    auto e = std::make_shared<QObject>();
    e->setProperty("tag", tag);
    return e;
}

// Waits, without sleeping, until the condition holds or the deadline passes.
template <typename F> bool cvWaitUntil(F condition, int ms = kCvQueueDeadlineMs)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

TEST(CloudBlockingQueue, EmptyQueueAnswersNullAtOnce)
{
    BlockingQueue queue;
    EXPECT_EQ(queue.peekFirst(), nullptr);
    EXPECT_EQ(queue.takeFirst(), nullptr);
    EXPECT_EQ(queue.size(), 0);
    EXPECT_FALSE(queue.put(nullptr));
}

TEST(CloudBlockingQueue, KeepsArrivalOrderAndHandsTheTakenElementOver)
{
    BlockingQueue queue;
    auto a = cvNewEdit(1), b = cvNewEdit(2);
    ASSERT_TRUE(queue.put(a));
    ASSERT_TRUE(queue.put(b));
    EXPECT_EQ(queue.peekFirst(), a);
    EXPECT_EQ(queue.size(), 2);
    EXPECT_EQ(queue.takeFirst(), a);
    EXPECT_EQ(queue.takeFirst(), b);
    EXPECT_EQ(queue.size(), 0);
}

TEST(CloudBlockingQueue, HoldsAHundredThenWaitsForRoomWithinItsBound)
{
    BlockingQueue queue;
    for (int i = 0; i < BlockingQueue::kCapacity - 1; ++i)
        ASSERT_TRUE(queue.put(cvNewEdit(i), QDeadlineTimer(0)));
    EXPECT_TRUE(queue.put(cvNewEdit(99), QDeadlineTimer(0))) << "the hundredth fits at once";
    EXPECT_EQ(queue.size(), 100);
    // Full: a bounded wait gives up and queues nothing.
    EXPECT_FALSE(queue.put(cvNewEdit(100), QDeadlineTimer(20)));
    EXPECT_EQ(queue.size(), 100);
}

TEST(CloudBlockingQueue, ABlockedProducerGoesOnOnceAnElementIsTaken)
{
    BlockingQueue queue;
    for (int i = 0; i < BlockingQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.put(cvNewEdit(i), QDeadlineTimer(0)));
    std::atomic<int> outcome{-1};
    std::unique_ptr<QThread> producer(QThread::create(
        [&] { outcome = queue.put(cvNewEdit(100), QDeadlineTimer(QDeadlineTimer::Forever)) ? 1 : 0; }));
    producer->start();
    // It cannot have appended: there is no room until the take below.
    EXPECT_EQ(outcome.load(), -1);
    ASSERT_NE(queue.takeFirst(), nullptr);
    ASSERT_TRUE(producer->wait(QDeadlineTimer(kCvQueueDeadlineMs)));
    EXPECT_EQ(outcome.load(), 1);
    EXPECT_EQ(queue.size(), 100);
}

TEST(CloudBlockingQueue, ClearReleasesBlockedProducersWhichThenAppend)
{
    BlockingQueue queue;
    std::weak_ptr<QObject> dropped;
    for (int i = 0; i < BlockingQueue::kCapacity; ++i) {
        auto e = cvNewEdit(i);
        if (i == 0)
            dropped = e;
        ASSERT_TRUE(queue.put(std::move(e), QDeadlineTimer(0)));
    }
    std::atomic<int> appended{0};
    QList<QThread*> producers;
    for (int p = 0; p < 2; ++p) {
        producers.append(QThread::create([&] {
            if (queue.put(cvNewEdit(200), QDeadlineTimer(QDeadlineTimer::Forever)))
                ++appended;
        }));
        producers.last()->start();
    }
    queue.clear();
    EXPECT_TRUE(dropped.expired()) << "clear frees the waiting edits";
    for (QThread* p : producers) {
        EXPECT_TRUE(p->wait(QDeadlineTimer(kCvQueueDeadlineMs)));
        delete p;
    }
    EXPECT_EQ(appended.load(), 2);
    EXPECT_EQ(queue.size(), 2);
}

TEST(CloudBlockingQueue, ThePeekedEditOutlivesAClearAndANewerEditIsNotTakenForIt)
{
    BlockingQueue queue;
    auto first = cvNewEdit(1);
    std::weak_ptr<QObject> watch = first;
    ASSERT_TRUE(queue.put(std::move(first)));
    BlockingQueue::Element peeked = queue.peekFirst();
    queue.clear();
    ASSERT_FALSE(watch.expired()) << "the replayer still works on it";
    EXPECT_EQ(peeked->property("tag").toInt(), 1);

    auto newer = cvNewEdit(2);
    ASSERT_TRUE(queue.put(newer));
    EXPECT_FALSE(queue.takeFirstIf(peeked)) << "the newer edit has not been sent";
    EXPECT_EQ(queue.peekFirst(), newer);
    peeked.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(queue.takeFirstIf(newer));
    EXPECT_EQ(queue.size(), 0);
}

// Producers and a replayer on threads while the GUI side clears: every edit
// is either replayed or dropped by a clear, and none is touched after it is
// freed (the sanitizer build checks the last part).
TEST(CloudBlockingQueue, ClearDuringReplayFromManyThreads)
{
    BlockingQueue queue;
    constexpr int kProducers = 3;
    constexpr int kEach = 2000;
    std::atomic<int> produced{0};
    std::atomic<int> replayed{0};
    std::atomic<bool> stop{false};

    QList<QThread*> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.append(QThread::create([&, p] {
            for (int i = 0; i < kEach; ++i)
                if (queue.put(cvNewEdit(p * kEach + i), QDeadlineTimer(QDeadlineTimer::Forever)))
                    ++produced;
        }));
    }
    threads.append(QThread::create([&] {
        while (!stop.load()) {
            BlockingQueue::Element edit = queue.peekFirst();
            if (!edit) {
                QThread::yieldCurrentThread();
                continue;
            }
            // Replaying reads and writes the edit outside the queue's lock.
            edit->setProperty("sent", edit->property("tag").toInt() + 1);
            if (queue.takeFirstIf(edit))
                ++replayed;
        }
    }));
    for (QThread* t : threads)
        t->start();

    int clears = 0;
    while (produced.load() < kProducers * kEach) {
        queue.clear();
        ++clears;
        QThread::yieldCurrentThread();
    }
    ASSERT_TRUE(cvWaitUntil([&] { return queue.size() == 0; }));
    stop = true;
    for (QThread* t : threads) {
        EXPECT_TRUE(t->wait(QDeadlineTimer(kCvQueueDeadlineMs)));
        delete t;
    }
    EXPECT_GT(clears, 0);
    EXPECT_LE(replayed.load(), kProducers * kEach);
}

TEST(CloudCommonCallback, SignalsInOrder)
{
    const QMetaObject& meta = CommonCallback::staticMetaObject;
    QStringList signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signatures.append(QString::fromLatin1(meta.method(i).methodSignature()));
    EXPECT_EQ(signatures, (QStringList{QStringLiteral("success(bool)"), QStringLiteral("error(int,QString)"),
                                       QStringLiteral("taskCreated()")}));
    CommonCallback callback;
    QSignalSpy errors(&callback, &CommonCallback::error);
    emit callback.error(-1, QStringLiteral("sync is off"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), -1);
}

TEST(CloudCommonCallback, AScreenMakesOneAndHearsItsSignals)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import orvina 1.0
        QtObject {
            id: root
            property int code: 0
            property string text: ""
            property bool done: false
            property CommonCallback callback: CommonCallback {
                onError: (code, error) => { root.code = code; root.text = error }
                onSuccess: (success) => { root.done = success }
            }
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    auto* callback = qvariant_cast<CommonCallback*>(root->property("callback"));
    ASSERT_NE(callback, nullptr);
    emit callback->error(3, QStringLiteral("task failed"));
    emit callback->success(true);
    EXPECT_EQ(root->property("code").toInt(), 3);
    EXPECT_EQ(root->property("text").toString(), QStringLiteral("task failed"));
    EXPECT_TRUE(root->property("done").toBool());
}

} // namespace
