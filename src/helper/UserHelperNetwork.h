#pragma once

#include "helper/UserHelperServices.h"

#include <QNetworkAccessManager>

#include <functional>

// The session's API requests over HTTP: a JSON body POSTed to the API
// address plus the path, with the common query items. Lives on the GUI
// thread.
class UserHelperHttpRequests final : public UserHelperRequests {
public:
    // baseUrl: the API origin without a trailing slash; commonQuery: the
    // common query items of the moment. Both are read per request.
    UserHelperHttpRequests(std::function<QString()> baseUrl, std::function<QUrlQuery()> commonQuery);

    void postJson(const QString& path, const QJsonObject& body,
                  std::function<void(const UserHelperReply&)> done) override;

private:
    std::function<QString()> m_baseUrl;
    std::function<QUrlQuery()> m_commonQuery;
    QNetworkAccessManager m_network;
};
