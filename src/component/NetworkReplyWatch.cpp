#include "component/NetworkInternal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QWaitCondition>

namespace orv::net {

namespace {

// How long the start of the application object's end waits for the aborted
// replies' threads to let them go.
constexpr int kWatchEndWaitMs = 10000;

struct WatchedReply {
    QNetworkReply* reply = nullptr;
    std::function<void()> abort;
};

struct ReplyWatches {
    QMutex mutex;
    QWaitCondition emptied;
    QHash<const ReplyWatch*, WatchedReply> replies;
    // The application object whose quit and end are followed; a new one
    // (at any address) is followed once this one is gone.
    QPointer<QCoreApplication> hookedApp;
    bool ending = false;
};

ReplyWatches& replyWatches()
{
    static ReplyWatches watches;
    return watches;
}

// Queued to each reply's own thread; call with the lock held, which keeps
// every reply alive.
void abortWatchedLocked(ReplyWatches& w)
{
    for (const WatchedReply& watched : std::as_const(w.replies))
        QMetaObject::invokeMethod(watched.reply, watched.abort, Qt::QueuedConnection);
}

void watchesOnQuit()
{
    ReplyWatches& w = replyWatches();
    QMutexLocker lock(&w.mutex);
    abortWatchedLocked(w);
}

// A post routine: the application object runs it first thing in its end,
// while events still reach every thread, and waits for nothing after it but
// the pool's threads.
void watchesOnAppEnd()
{
    ReplyWatches& w = replyWatches();
    QMutexLocker lock(&w.mutex);
    w.ending = true;
    abortWatchedLocked(w);
    const QDeadlineTimer deadline(kWatchEndWaitMs);
    while (!w.replies.isEmpty()) {
        if (!w.emptied.wait(&w.mutex, deadline))
            break;
    }
    if (!w.replies.isEmpty())
        qWarning("Network: %d replies still waited for as the application ends", int(w.replies.size()));
}

// Follows the current application object; call with the lock held.
void hookAppLocked(ReplyWatches& w)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app == w.hookedApp)
        return;
    w.hookedApp = app;
    w.ending = false;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &watchesOnQuit);
    qAddPostRoutine(&watchesOnAppEnd);
}

} // namespace

ReplyWatch::ReplyWatch(QNetworkReply* reply, std::function<void()> abort)
{
    ReplyWatches& w = replyWatches();
    bool ending = false;
    {
        QMutexLocker lock(&w.mutex);
        hookAppLocked(w);
        ending = w.ending;
        if (!ending)
            w.replies.insert(this, WatchedReply{reply, abort});
    }
    if (ending && abort)
        abort();
}

ReplyWatch::~ReplyWatch()
{
    ReplyWatches& w = replyWatches();
    QMutexLocker lock(&w.mutex);
    if (w.replies.remove(this) && w.replies.isEmpty())
        w.emptied.wakeAll();
}

} // namespace orv::net
