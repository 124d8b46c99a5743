#pragma once

#include "helper/UserHelperServices.h"

#include <QObject>

#include <functional>
#include <memory>

// The session's API requests through the program's HTTP client: a JSON body
// POSTed to the API address plus the path, with the common query items.
// Lives on the GUI thread.
class UserHelperHttpRequests final : public UserHelperRequests {
public:
    // baseUrl: the API origin without a trailing slash; commonQuery: the
    // common query items of the moment. Both are read per request.
    UserHelperHttpRequests(std::function<QString()> baseUrl, std::function<QUrlQuery()> commonQuery);
    ~UserHelperHttpRequests() override;

    void postJson(const QString& path, const QJsonObject& body,
                  std::function<void(const UserHelperReply&)> done) override;

private:
    std::function<QString()> m_baseUrl;
    std::function<QUrlQuery()> m_commonQuery;
    // Answers are delivered through this object: once it is gone (with the
    // requests object) no callback runs.
    std::unique_ptr<QObject> m_guard;
};
