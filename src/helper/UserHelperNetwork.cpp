#include "helper/UserHelperNetwork.h"

#include "component/Network.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

namespace {

constexpr int kTransferTimeoutMs = 30000;

} // namespace

UserHelperHttpRequests::UserHelperHttpRequests(std::function<QString()> baseUrl,
                                               std::function<QUrlQuery()> commonQuery)
    : m_baseUrl(std::move(baseUrl)), m_commonQuery(std::move(commonQuery)), m_guard(std::make_unique<QObject>())
{
}

UserHelperHttpRequests::~UserHelperHttpRequests() = default;

void UserHelperHttpRequests::postJson(const QString& path, const QJsonObject& body,
                                      std::function<void(const UserHelperReply&)> done)
{
    NetworkParams* params = Network::instance()->postJson(m_baseUrl() + path);
    for (auto it = body.begin(); it != body.end(); ++it)
        params->add(it.key(), it.value().toVariant());
    if (m_commonQuery) {
        const auto items = m_commonQuery().queryItems(QUrl::FullyDecoded);
        for (const auto& item : items)
            params->addQuery(item.first, item.second);
    }
    // One try: the session's posts are not repeated behind its back.
    params->setTimeout(kTransferTimeoutMs)->setRetry(1);

    // The callable lives on this (the GUI) thread, so its signals arrive
    // here queued, after postJson has returned.
    auto* callable = new NetworkCallable(m_guard.get());
    auto result = std::make_shared<UserHelperReply>();
    QObject::connect(callable, &NetworkCallable::success, callable, [result](const QString& text) {
        result->ok = true;
        result->status = 200;
        result->body = text.toUtf8();
    });
    QObject::connect(callable, &NetworkCallable::error, callable,
                     [result, path](int status, const QString& errorString, const QString& text) {
                         result->ok = false;
                         result->status = status;
                         result->body = text.toUtf8();
                         // The client's error text carries no token; the path
                         // and status say what failed.
                         result->errorString = QStringLiteral("%1: HTTP %2, %3").arg(path).arg(status).arg(errorString);
                         qWarning().noquote() << "UserHelper request failed:" << result->errorString;
                     });
    QObject::connect(callable, &NetworkCallable::finish, callable,
                     [callable, result, done = std::move(done)] {
                         callable->deleteLater();
                         if (done)
                             done(*result);
                     });
    params->go(callable);
}
