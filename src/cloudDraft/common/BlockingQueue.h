#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <memory>

namespace orv::app {

// The bounded queue between the producers of folder and draft edits and the
// replayer that sends them to the server. Elements are shared: the replayer
// keeps the edit it peeked alive while clear drops the queue's own hold.
class BlockingQueue : public QObject {
    Q_OBJECT

public:
    using Element = std::shared_ptr<QObject>;

    static constexpr int kCapacity = 100;
    // The longest a producer waits for room. A producer on the GUI thread
    // must not freeze the screens while the replayer is stuck (offline).
    static constexpr int kPutWaitMs = 2000;

    explicit BlockingQueue(QObject* parent = nullptr);
    ~BlockingQueue() override;

    // Appends the element once the queue holds fewer than kCapacity; waits
    // for room until the deadline. False, and nothing queued, when no room
    // came in time.
    bool put(Element element, QDeadlineTimer deadline = QDeadlineTimer(kPutWaitMs));
    // The first element, or null when empty. Never blocks.
    Element peekFirst() const;
    // Removes and returns the first element, or null when empty.
    Element takeFirst();
    // Removes the element only while it is still the first one: after a
    // clear the replayer must not drop a newer edit it never sent.
    bool takeFirstIf(const Element& expected);
    // Drops every element and releases every waiting producer.
    void clear();
    int size() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_notEmpty;
    QWaitCondition m_notFull;
    QList<Element> m_elements;
};

} // namespace orv::app
