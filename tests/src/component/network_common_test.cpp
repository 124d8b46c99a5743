#include "network_fixture.h"

#include "controller/BaseController.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "log/Log.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>

#include <cstdlib>

namespace {

using orv::test::ApiRequest;
using orv::test::NetworkRecorder;
using orv::test::NetworkTestBase;

class NetworkCommonParams : public NetworkTestBase {
protected:
    void SetUp() override
    {
        NetworkTestBase::SetUp();
        m_previousBase = AppInfo::instance()->baseUrl();
        AppInfo::instance()->setBaseUrl(server().baseUrl());
    }
    void TearDown() override
    {
        if (UserHelper::instance()->isLogin())
            UserHelper::instance()->logout();
        AppInfo::instance()->setBaseUrl(m_previousBase);
    }
    // Sends a call the way the controllers do and returns what arrived.
    ApiRequest sendCall(const QString& path)
    {
        NetworkParams* p = client.postForm(BaseController::apiUrl(path));
        p->addQuery(QStringLiteral("userId"), 5)->add(QStringLiteral("field"), QStringLiteral("v"));
        BaseController::commonParams(p);
        NetworkRecorder rec;
        runToEnd(p, rec);
        const QList<ApiRequest> sent = server().requests(path);
        EXPECT_EQ(sent.size(), 1);
        return sent.isEmpty() ? ApiRequest() : sent.last();
    }

private:
    QString m_previousBase;
};

TEST_F(NetworkCommonParams, ApiUrlIsTheBaseAddressFollowedByThePath)
{
    EXPECT_EQ(BaseController::apiUrl(QStringLiteral("/api/update/checkUpdate")),
              server().baseUrl() + QStringLiteral("/api/update/checkUpdate"));
}

TEST_F(NetworkCommonParams, ThirteenItemsInKeyOrderForSignedOutAndSignedInUsers)
{
    struct Case {
        const char* name;
        QString record; // empty: signed out
        QString id;
        QString token;
    };
    const Case cases[] = {
        {"signed out", QString(), QStringLiteral("-1"), QString()},
        {"signed in", QStringLiteral(R"({"id":1024,"tokeninfo":{"token":"tok en&=+%"}})"), QStringLiteral("1024"),
         QStringLiteral("tok en&=+%")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().clearRequests());
        if (c.record.isEmpty()) {
            if (UserHelper::instance()->isLogin())
                UserHelper::instance()->logout();
        } else {
            UserHelper::instance()->login(c.record);
            ASSERT_TRUE(UserHelper::instance()->isLogin());
        }
        const QString path = QStringLiteral("/api/common/%1").arg(c.record.isEmpty() ? "out" : "in");
        const ApiRequest r = sendCall(path);
        const QList<QPair<QString, QString>> items = r.queryItems();
        QStringList keys;
        for (const auto& item : items)
            keys << item.first;
        QStringList sorted = keys;
        sorted.sort();
        EXPECT_EQ(keys, sorted) << r.query.toStdString();
        EXPECT_EQ(keys, (QStringList{"_appId", "appVer", "channel", "cur_user_id", "deviceId", "device_brand",
                                     "device_model", "os_version", "platform", "token", "userId", "version_code",
                                     "version_name"}));
        // The call's own userId (5) gives way to the common one.
        EXPECT_EQ(r.queryValue("userId"), c.id);
        EXPECT_EQ(r.queryValue("cur_user_id"), c.id);
        EXPECT_EQ(r.queryValue("token"), c.token);
        if (c.token.isEmpty())
            EXPECT_TRUE(r.query.contains(QStringLiteral("token=&")) || r.query.endsWith(QStringLiteral("token=")))
                << r.query.toStdString();
        EXPECT_EQ(r.queryValue("appVer"), "3.4.6");
        EXPECT_EQ(r.queryValue("version_name"), "3.4.6");
        EXPECT_EQ(r.queryValue("version_code"), "462");
        EXPECT_EQ(r.queryValue("_appId"), "4");
        EXPECT_EQ(r.queryValue("platform"), "Windows");
        EXPECT_EQ(r.queryValue("channel"), AppInfo::getChannel());
        EXPECT_EQ(r.queryValue("deviceId"), QString::fromUtf8(QSysInfo::machineUniqueId()));
        EXPECT_EQ(r.queryValue("os_version"), QSysInfo::productVersion());
        // The body is the call's own.
        EXPECT_EQ(r.formItems(), (QList<QPair<QString, QString>>{{"field", "v"}}));
    }
}

TEST_F(NetworkCommonParams, TheTokenIsNotAddedForAnotherHost)
{
    UserHelper::instance()->login(QStringLiteral(R"({"id":9,"tokeninfo":{"token":"only-for-the-api"}})"));
    struct Case {
        QString url;
        QString token;
    };
    const Case cases[] = {
        {BaseController::apiUrl(QStringLiteral("/api/x")), QStringLiteral("only-for-the-api")},
        {QStringLiteral("https://cdn.example/file.zip"), QString()},
        {QStringLiteral("http://127.0.0.2:%1/api/x").arg(server().port()), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        NetworkParams* p = client.get(c.url);
        BaseController::commonParams(p);
        EXPECT_EQ(p->_queryMap.value(QStringLiteral("token")).toString(), c.token);
        EXPECT_EQ(p->_queryMap.value(QStringLiteral("userId")).toInt(), 9);
    }
}

// --- secrets in the log file ------------------------------------------------
// A child process writes the real log file while it sends requests that carry
// every kind of secret; the parent reads every file the child left.

const char* const kSecretMarker = "SECRETVALUE";

TEST(NetworkLogChild, DISABLED_Run)
{
    const QByteArray home = qgetenv("ORV_NET_LOG_HOME");
    const QString base = qEnvironmentVariable("ORV_NET_LOG_BASE");
    ASSERT_FALSE(home.isEmpty());
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/data");
    QByteArray program = QCoreApplication::arguments().at(0).toUtf8();
    char* argv[] = {program.data(), nullptr};
    SettingsHelper::instance()->init(1, argv);
    Log::setup(1, argv, QStringLiteral("orvina"), 4);
    AppInfo::instance()->setBaseUrl(base);
    const QString s = QString::fromLatin1(kSecretMarker);
    UserHelper::instance()->login(QStringLiteral(R"({"id":77,"tokeninfo":{"token":"tok-%1"}})").arg(s));

    QTemporaryDir cache;
    Network client;
    client.setCacheDir(cache.path());
    client.setOpenLog(true);
    auto run = [](NetworkParams* p) {
        NetworkRecorder rec;
        p->go(rec.callable.get());
        EXPECT_TRUE(rec.waitFinished());
    };
    // A login form, a JSON body, a failing call whose error quotes the
    // address, a text body, a download.
    NetworkParams* login = client.postForm(BaseController::apiUrl(QStringLiteral("/api/log/login")));
    login->add(QStringLiteral("password"), QStringLiteral("pw-") + s)
        ->add(QStringLiteral("code"), QStringLiteral("code-") + s)
        ->add(QStringLiteral("phone"), QStringLiteral("13800001111"))
        ->addHeader(QStringLiteral("X-Api-Key"), QStringLiteral("key-") + s);
    BaseController::commonParams(login);
    run(login);
    NetworkParams* json = client.postJson(BaseController::apiUrl(QStringLiteral("/api/log/reply")));
    json->add(QStringLiteral("accessKeySecret"), QStringLiteral("aks-") + s)->openLog(true);
    BaseController::commonParams(json);
    run(json);
    NetworkParams* missing = client.get(BaseController::apiUrl(QStringLiteral("/api/log/missing")))->setRetry(1);
    BaseController::commonParams(missing);
    run(missing);
    NetworkParams* text = client.postBody(BaseController::apiUrl(QStringLiteral("/api/log/text")));
    text->setBody(QStringLiteral(R"({"user":{"password":"pw2-%1"},"list":[{"token":"t2-%1"}]})").arg(s));
    run(text);
    NetworkParams* file = client.get(BaseController::apiUrl(QStringLiteral("/api/log/file")))
                              ->toDownload(cache.filePath(QStringLiteral("f.bin")), true);
    BaseController::commonParams(file);
    run(file);
    qWarning("network log child done");
    Log::shutdown();
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(NetworkLog, NoSecretReachesTheLogFile)
{
    orv::test::ApiServer server;
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    const QString s = QString::fromLatin1(kSecretMarker);
    ASSERT_TRUE(server.script({{"path", "/api/log/reply"},
                               {"json", QJsonObject{{"status", 1},
                                                    {"data", QJsonObject{{"tokeninfo", QJsonObject{{"token", "r-" + s}}},
                                                                         {"nick", "n"}}}}}}));
    ASSERT_TRUE(server.script({{"path", "/api/log/login"}, {"json", QJsonObject{{"status", 1}}}}));
    ASSERT_TRUE(server.script({{"path", "/api/log/text"}, {"json", QJsonObject{{"status", 1}}}}));
    ASSERT_TRUE(server.serveFile(QStringLiteral("/api/log/file"), QByteArray(1000, 'f')));

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_NET_LOG_HOME"), home.path());
    env.insert(QStringLiteral("ORV_NET_LOG_BASE"), server.baseUrl());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NetworkLogChild.DISABLED_Run"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // The secrets did travel.
    bool sentToken = false;
    for (const ApiRequest& r : server.requests())
        sentToken = sentToken || r.query.contains(QStringLiteral("tok-") + s);
    EXPECT_TRUE(sentToken);

    int logFiles = 0;
    bool sawStart = false;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        if (path.endsWith(QStringLiteral(".log"))) {
            ++logFiles;
            sawStart = sawStart || data.contains("Request Start");
        }
        // Only the reply cache (not a log) may hold the server's answer.
        if (path.contains(QStringLiteral("/storage/network/")))
            continue;
        EXPECT_FALSE(data.contains(kSecretMarker)) << path.toStdString();
    }
    EXPECT_GE(logFiles, 1);
    EXPECT_TRUE(sawStart) << "the request log was not written";
    EXPECT_FALSE(output.contains(kSecretMarker)) << output.toStdString();
}

} // namespace
