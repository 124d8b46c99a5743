#include "helper/UserHelperNetwork.h"

#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

constexpr int kTransferTimeoutMs = 30000;

} // namespace

UserHelperHttpRequests::UserHelperHttpRequests(std::function<QString()> baseUrl,
                                               std::function<QUrlQuery()> commonQuery)
    : m_baseUrl(std::move(baseUrl)), m_commonQuery(std::move(commonQuery))
{
}

void UserHelperHttpRequests::postJson(const QString& path, const QJsonObject& body,
                                      std::function<void(const UserHelperReply&)> done)
{
    QUrl url(m_baseUrl() + path);
    if (m_commonQuery)
        url.setQuery(m_commonQuery());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, path, done = std::move(done)] {
        reply->deleteLater();
        UserHelperReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.ok = reply->error() == QNetworkReply::NoError && result.status == 200;
        if (!result.ok) {
            // Qt's own error text holds the whole address, token included:
            // only the path and the error's name leave here.
            const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
            result.errorString = QStringLiteral("%1: HTTP %2, %3")
                                     .arg(path)
                                     .arg(result.status)
                                     .arg(QString::fromLatin1(name ? name : "UnknownError"));
            qWarning().noquote() << "UserHelper request failed:" << result.errorString;
        }
        if (done)
            done(result);
    });
}
