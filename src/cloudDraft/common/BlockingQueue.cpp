#include "cloudDraft/common/BlockingQueue.h"

#include <QMutexLocker>

namespace orv::app {

BlockingQueue::BlockingQueue(QObject* parent) : QObject(parent) {}

BlockingQueue::~BlockingQueue() { clear(); }

bool BlockingQueue::put(Element element, QDeadlineTimer deadline)
{
    if (!element)
        return false;
    QMutexLocker lock(&m_mutex);
    while (m_elements.size() >= kCapacity) {
        if (!m_notFull.wait(&m_mutex, deadline) && m_elements.size() >= kCapacity)
            return false;
    }
    m_elements.append(std::move(element));
    m_notEmpty.wakeOne();
    return true;
}

BlockingQueue::Element BlockingQueue::peekFirst() const
{
    QMutexLocker lock(&m_mutex);
    return m_elements.isEmpty() ? Element() : m_elements.first();
}

BlockingQueue::Element BlockingQueue::takeFirst()
{
    QMutexLocker lock(&m_mutex);
    if (m_elements.isEmpty())
        return {};
    Element first = m_elements.takeFirst();
    m_notFull.wakeOne();
    return first;
}

bool BlockingQueue::takeFirstIf(const Element& expected)
{
    QMutexLocker lock(&m_mutex);
    if (!expected || m_elements.isEmpty() || m_elements.first() != expected)
        return false;
    m_elements.removeFirst();
    m_notFull.wakeOne();
    return true;
}

void BlockingQueue::clear()
{
    QList<Element> dropped;
    {
        QMutexLocker lock(&m_mutex);
        dropped.swap(m_elements);
        m_notFull.wakeAll();
    }
    // The last holder deletes an element, outside the lock.
}

int BlockingQueue::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_elements.size());
}

} // namespace orv::app
