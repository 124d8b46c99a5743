#pragma once

// Pieces of the HTTP client shared by ordinary requests and downloads.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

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

} // namespace orv::net
