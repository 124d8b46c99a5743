#include "component/NetworkInternal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QWaitCondition>

namespace orv::net {

namespace {

// How long the start of the application object's end waits for the runs.
constexpr int kWatchEndWaitMs = 10000;

struct WatchedReply {
    QNetworkReply* reply = nullptr;
    std::function<void()> abort;
};

struct RunWatches {
    QMutex mutex;
    QWaitCondition emptied;
    QHash<const RunWatch*, WatchedReply> runs;
    // The application object whose quit and end are followed; a new one
    // (at any address) is followed once this one is gone.
    QPointer<QCoreApplication> hookedApp;
    bool ending = false;
};

RunWatches& runWatches()
{
    static RunWatches watches;
    return watches;
}

// Queued to each waited reply's own thread; call with the lock held, which
// keeps every reply alive.
void abortWatchedLocked(RunWatches& w)
{
    for (const WatchedReply& watched : std::as_const(w.runs)) {
        if (watched.reply)
            QMetaObject::invokeMethod(watched.reply, watched.abort, Qt::QueuedConnection);
    }
}

void watchesOnQuit()
{
    RunWatches& w = runWatches();
    QMutexLocker lock(&w.mutex);
    abortWatchedLocked(w);
}

// A post routine: the application object runs it first thing in its end,
// while events still reach every thread.
void watchesOnAppEnd()
{
    RunWatches& w = runWatches();
    QMutexLocker lock(&w.mutex);
    w.ending = true;
    abortWatchedLocked(w);
    const QDeadlineTimer deadline(kWatchEndWaitMs);
    while (!w.runs.isEmpty()) {
        if (!w.emptied.wait(&w.mutex, deadline))
            break;
    }
    if (!w.runs.isEmpty())
        qWarning("Network: %d requests still running as the application ends", int(w.runs.size()));
}

// Follows the current application object; call with the lock held.
void hookAppLocked(RunWatches& w)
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

RunWatch::RunWatch()
{
    RunWatches& w = runWatches();
    QMutexLocker lock(&w.mutex);
    hookAppLocked(w);
    w.runs.insert(this, WatchedReply{});
}

RunWatch::~RunWatch()
{
    RunWatches& w = runWatches();
    QMutexLocker lock(&w.mutex);
    if (w.runs.remove(this) && w.runs.isEmpty())
        w.emptied.wakeAll();
}

bool RunWatch::appEnding()
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return true;
    RunWatches& w = runWatches();
    QMutexLocker lock(&w.mutex);
    return w.ending;
}

void RunWatch::watch(QNetworkReply* reply, std::function<void()> abort)
{
    RunWatches& w = runWatches();
    bool ending = false;
    {
        QMutexLocker lock(&w.mutex);
        ending = w.ending;
        if (!ending)
            w.runs.insert(this, WatchedReply{reply, abort});
    }
    if (ending && abort)
        abort();
}

void RunWatch::unwatch()
{
    RunWatches& w = runWatches();
    QMutexLocker lock(&w.mutex);
    const auto found = w.runs.find(this);
    if (found != w.runs.end())
        *found = WatchedReply{};
}

TransferPace::TransferPace(QNetworkReply* reply, Limits limits)
    : m_reply(reply), m_limits(limits), m_timers(std::make_unique<QObject>())
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, m_timers.get(),
                     [this](qint64 received, qint64) { m_received = qMax(m_received, received); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, m_timers.get(),
                     [this](qint64 sent, qint64) { m_sent = qMax(m_sent, sent); });
    if (m_limits.deadlineMs > 0) {
        auto* deadline = new QTimer(m_timers.get());
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, m_timers.get(), [this] { trip(Verdict::Deadline); });
        deadline->start(m_limits.deadlineMs);
    }
    if (m_limits.windowMs > 0 && m_limits.minBytesPerSecond > 0) {
        auto* window = new QTimer(m_timers.get());
        QObject::connect(window, &QTimer::timeout, m_timers.get(), [this] {
            const qint64 moved = m_received + m_sent;
            if (moved - m_movedAtTick < m_limits.minBytesPerSecond * m_limits.windowMs / 1000)
                trip(Verdict::TooSlow);
            m_movedAtTick = moved;
        });
        window->start(m_limits.windowMs);
    }
}

TransferPace::~TransferPace() = default;

void TransferPace::trip(Verdict verdict)
{
    if (m_verdict != Verdict::None || m_reply->isFinished())
        return;
    m_verdict = verdict;
    m_timers.reset(new QObject);
    m_reply->abort();
}

QString TransferPace::message() const
{
    switch (m_verdict) {
    case Verdict::Deadline:
        return QStringLiteral("Timed out: no complete answer within %1 s").arg(m_limits.deadlineMs / 1000.0);
    case Verdict::TooSlow:
        return QStringLiteral("Too slow: fewer than %1 bytes a second over %2 s")
            .arg(m_limits.minBytesPerSecond)
            .arg(m_limits.windowMs / 1000.0);
    case Verdict::None:
        break;
    }
    return {};
}

ReplyWatch::ReplyWatch(RunWatch& run, QNetworkReply* reply, std::function<void()> abort)
    : m_run(run)
{
    m_run.watch(reply, std::move(abort));
}

ReplyWatch::~ReplyWatch() { m_run.unwatch(); }

// Lives on the callable's thread, so the queued calls run there.
class ReceiverLink::Anchor : public QObject {
public:
    QPointer<NetworkCallable> receiver;
};

ReceiverLink::ReceiverLink(NetworkCallable* receiver)
    : m_gone(std::make_shared<std::atomic<bool>>(receiver == nullptr))
{
    if (!receiver)
        return;
    m_anchor = new Anchor;
    m_anchor->receiver = receiver;
    m_anchor->moveToThread(receiver->thread());
    QObject::connect(receiver, &QObject::destroyed, m_anchor, [gone = m_gone] { gone->store(true); },
                     Qt::DirectConnection);
}

ReceiverLink::~ReceiverLink()
{
    if (!m_anchor)
        return;
    // Queued behind the calls sent, and only then a deletion: a deleteLater
    // posted from here could be carried out first, by a pass that sends only
    // deferred deletions, and take the calls still queued with it.
    Anchor* anchor = m_anchor;
    QMetaObject::invokeMethod(anchor, [anchor] { anchor->deleteLater(); }, Qt::QueuedConnection);
}

void ReceiverLink::post(std::function<void(NetworkCallable*)> emitter) const
{
    if (!m_anchor || !wanted())
        return;
    Anchor* anchor = m_anchor;
    QMetaObject::invokeMethod(
        anchor,
        [anchor, emitter = std::move(emitter)] {
            if (anchor->receiver)
                emitter(anchor->receiver.data());
        },
        Qt::QueuedConnection);
}

} // namespace orv::net
