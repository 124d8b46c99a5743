#pragma once

// Pieces of the HTTP client shared by ordinary requests and downloads.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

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

// Keeps a reply that a pool thread waits for within reach of the end of the
// application: when it quits, and when its object begins to go, abort runs
// on the reply's thread. Once the object is gone no thread gets events any
// more, so a reply still waited for then would never end, and the object's
// end waits for the pool's threads without a deadline. Made on the reply's
// thread after the reply, and gone before it; made while the object goes,
// it aborts the reply at once.
class ReplyWatch {
public:
    ReplyWatch(QNetworkReply* reply, std::function<void()> abort);
    ~ReplyWatch();
    ReplyWatch(const ReplyWatch&) = delete;
    ReplyWatch& operator=(const ReplyWatch&) = delete;
};

} // namespace orv::net
