#pragma once

// The cloud draft server calls against the loopback draft server: a data
// root of their own, a signed-in user, and the server's request log and
// store to read back what the controller sent.

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "component/Network.h"
#include "controller/CloudDraftController.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include "ApiServer.h"
#include "DraftServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orv::test::syncapi {

constexpr int kSyncApiWaitMs = 120000;
constexpr int kSyncApiUserId = 7301;
const QString kSyncApiToken = QStringLiteral("tok-draft-51c");

// The query items every call carries besides its own (userId aside).
inline const QStringList& syncApiCommonKeys()
{
    static const QStringList keys{QStringLiteral("cur_user_id"), QStringLiteral("token"),
                                  QStringLiteral("appVer"), QStringLiteral("deviceId"),
                                  QStringLiteral("channel"), QStringLiteral("version_code"),
                                  QStringLiteral("version_name"), QStringLiteral("os_version"),
                                  QStringLiteral("device_brand"), QStringLiteral("device_model"),
                                  QStringLiteral("_appId"), QStringLiteral("platform")};
    return keys;
}

// The outcome of a call as its callable heard it, in order.
class SyncApiRecorder {
public:
    SyncApiRecorder() : callable(new NetworkCallable())
    {
        QObject::connect(callable, &NetworkCallable::start, callable, [this] { events << QStringLiteral("start"); });
        QObject::connect(callable, &NetworkCallable::success, callable, [this](const QString& body) {
            events << QStringLiteral("success");
            this->body = body;
        });
        QObject::connect(callable, &NetworkCallable::error, callable,
                         [this](int status, const QString& text, const QString& body) {
                             events << QStringLiteral("error");
                             this->status = status;
                             errorText = text;
                             this->body = body;
                         });
        QObject::connect(callable, &NetworkCallable::finish, callable, [this] { events << QStringLiteral("finish"); });
    }
    ~SyncApiRecorder() { delete callable; }
    SyncApiRecorder(const SyncApiRecorder&) = delete;
    SyncApiRecorder& operator=(const SyncApiRecorder&) = delete;

    bool waitFinished(int deadlineMs = kSyncApiWaitMs)
    {
        return QTest::qWaitFor([this] { return events.contains(QStringLiteral("finish")); }, deadlineMs);
    }
    // The events without "start", which a failed try may or may not send.
    QStringList outcome() const
    {
        QStringList out = events;
        out.removeAll(QStringLiteral("start"));
        return out;
    }

    NetworkCallable* callable;
    QStringList events;
    QString body;
    int status = 0;
    QString errorText;
};

class SyncApiTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        server = new ApiServer(ApiServer::Options{false, {QStringLiteral("draft")}});
        QString error;
        if (!server->start(&error)) {
            delete server;
            server = nullptr;
            FAIL() << "the loopback server did not start: " << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->reset());
        drafts = std::make_unique<DraftServer>(*server);
        ASSERT_TRUE(drafts->reset());
        ASSERT_TRUE(m_root.isValid());
        m_oldRoot = SettingsHelper::instance()->rootDir();
        m_oldBase = AppInfo::instance()->baseUrl();
        m_oldUser = UserHelper::instance()->user();
        m_oldLogin = UserHelper::instance()->isLogin();
        SettingsHelper::instance()->setRootDir(m_root.path());
        AppInfo::instance()->setBaseUrl(server->baseUrl());
        orv::app::CommonParams::instance()->setUserSession(UserHelper::instance());
        signIn();
        ASSERT_EQ(orv::app::CommonParams::instance()->getUserId(), kSyncApiUserId);
    }
    void TearDown() override
    {
        drafts.reset();
        SettingsHelper::instance()->setRootDir(m_oldRoot);
        AppInfo::instance()->setBaseUrl(m_oldBase);
        UserHelper::instance()->setUser(m_oldUser);
        UserHelper::instance()->setIsLogin(m_oldLogin);
    }

    static void signIn()
    {
        QJsonObject user{{QStringLiteral("id"), double(kSyncApiUserId)},
                         {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), kSyncApiToken}}}};
        UserHelper::instance()->setUser(user);
        UserHelper::instance()->setIsLogin(true);
    }
    static void signOut()
    {
        UserHelper::instance()->setIsLogin(false);
        UserHelper::instance()->setUser(QJsonObject());
    }

    static CloudDraftController* api() { return CloudDraftController::instance(); }

    // Issues a call and waits for it on this (the GUI) thread.
    static CloudDraftReply call(const std::function<void(NetworkCallable*)>& issue, int timeoutMs = kSyncApiWaitMs)
    {
        return cloudDraftRequestAndWait(issue, timeoutMs);
    }

    // The only request of path the server got.
    static ApiRequest onlyRequest(const QString& path)
    {
        const QList<ApiRequest> list = server->requests(path);
        if (list.size() != 1) {
            ADD_FAILURE() << path.toStdString() << ": " << list.size() << " requests";
            return {};
        }
        return list.first();
    }

    // The call's own query items (the common ones left out, userId kept).
    static QList<QPair<QString, QString>> ownQuery(const ApiRequest& request)
    {
        QList<QPair<QString, QString>> out;
        for (const auto& item : request.queryItems())
            if (!syncApiCommonKeys().contains(item.first))
                out.append(item);
        return out;
    }

    // An address where nothing listens.
    static QString refusedBaseUrl()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("http://127.0.0.1:9");
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    static inline ApiServer* server = nullptr;
    std::unique_ptr<DraftServer> drafts;

private:
    QTemporaryDir m_root;
    QString m_oldRoot;
    QString m_oldBase;
    QJsonObject m_oldUser;
    bool m_oldLogin = false;
};

} // namespace orv::test::syncapi
