#pragma once

// Pieces of the HTTP client shared by ordinary requests and downloads.

#include "component/Network.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

class Network;
class NetworkParams;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace orv::net {

// Longest result text a log line shows.
constexpr int kLogTextLimit = 2000;

// Percent-encoding of form and query keys and values.
QByteArray formEncode(const QString& text);
QString valueText(const QVariant& value);
// "k=v&k=v&list[]=a&list[]=b", keys in order, every key and value encoded.
QByteArray encodedPairs(const QMap<QString, QVariant>& items, const QMap<QString, QVariantList>& lists);
// The url text with the query items (and, when asked, the query lists)
// appended to the query it already has.
QUrl requestUrl(const NetworkParams* params, bool withLists);
void applyHeaders(QNetworkRequest& request, const NetworkParams* params, const QString& userAgent);
void prepareManager(QNetworkAccessManager& manager, const Network* client, const NetworkParams* params);
// Encodes the body by kind and sends; null with *error when nothing could be
// sent.
QNetworkReply* sendRequest(QNetworkAccessManager& manager, QNetworkRequest& request, const NetworkParams* params,
                           QString* error);

// Log helpers: secrets never reach a log line.
QString maskedText(const QString& text);
QString maskedErrorText(QString text, const QUrl& url);
void logRequestStart(const Network* client, const QNetworkRequest& request, const NetworkParams* params,
                     const QUrl& url);
void logRequestEnd(const Network* client, const NetworkParams* params, const QUrl& url, const QString& result);

// The bounds of one reply, watched on its run's thread: a deadline for the
// whole reply and a speed floor over a window (bytes sent and received
// together). When one is passed the reply is aborted and the verdict says
// which; the run reports it as a failed try.
class TransferPace {
public:
    enum class Verdict { None, Deadline, TooSlow };
    struct Limits {
        int deadlineMs = 0; // 0: none
        qint64 minBytesPerSecond = 0;
        int windowMs = 0; // 0: no floor
    };
    TransferPace(QNetworkReply* reply, Limits limits);
    ~TransferPace();
    TransferPace(const TransferPace&) = delete;
    TransferPace& operator=(const TransferPace&) = delete;

    Verdict verdict() const { return m_verdict; }
    // The failure's text for the caller ("" while no bound was passed).
    QString message() const;

private:
    void trip(Verdict verdict);
    QNetworkReply* m_reply;
    Limits m_limits;
    Verdict m_verdict = Verdict::None;
    qint64 m_received = 0;
    qint64 m_sent = 0;
    qint64 m_movedAtTick = 0;
    std::unique_ptr<QObject> m_timers;
};

// One request's run on a pool thread, made first in the run. When the
// application quits, and when its object begins to go, the reply the run
// waits for is aborted on the run's thread; the object's end then waits
// until every run is over. Once the object is gone no thread gets events
// any more: a reply still waited for would never end (and the object's end
// waits for the pool's threads without a deadline), and what the network
// threads put off to their event loops would never be freed.
class RunWatch {
public:
    RunWatch();
    ~RunWatch();
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;
    // The application object has begun to go, or is gone: a run sends
    // nothing new.
    static bool appEnding();

private:
    friend class ReplyWatch;
    void watch(QNetworkReply* reply, std::function<void()> abort);
    void unwatch();
};

// The reply a run waits for, followed while this lives: made on the run's
// thread after the reply and gone before it. Made while the application
// object goes, it aborts the reply at once.
class ReplyWatch {
public:
    ReplyWatch(RunWatch& run, QNetworkReply* reply, std::function<void()> abort);
    ~ReplyWatch();
    ReplyWatch(const ReplyWatch&) = delete;
    ReplyWatch& operator=(const ReplyWatch&) = delete;

private:
    RunWatch& m_run;
};

// A run's way to its callable. The callable lives on another thread and may
// be deleted there at any moment, so the run never touches it: each signal
// goes over as a queued call on the callable's thread, which looks first
// whether the callable is still there. The calls keep the run's order.
class ReceiverLink {
public:
    // Made on the thread that hands the request over, while the callable
    // (which may be null) is certainly alive.
    explicit ReceiverLink(NetworkCallable* receiver);
    ~ReceiverLink();
    ReceiverLink(const ReceiverLink&) = delete;
    ReceiverLink& operator=(const ReceiverLink&) = delete;

    // False once the callable is gone; a late true only costs a call that
    // finds nobody.
    bool wanted() const { return !m_gone->load(); }

    // Emits the callable's signal with these values on the callable's thread.
    template <typename... Params, typename... Args>
    void send(void (NetworkCallable::*signal)(Params...), Args&&... args) const
    {
        post([signal, values = std::make_tuple(std::decay_t<Params>(std::forward<Args>(args))...)](
                 NetworkCallable* c) { std::apply([c, signal](const auto&... v) { (c->*signal)(v...); }, values); });
    }

private:
    void post(std::function<void(NetworkCallable*)> emitter) const;

    class Anchor;
    Anchor* m_anchor = nullptr;
    std::shared_ptr<std::atomic<bool>> m_gone;
};

} // namespace orv::net
