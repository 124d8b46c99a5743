#include "OssStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using orv::test::ApiServer;
using orv::test::OssLoopback;

// The loopback servers start without asking the name service anything: with
// every lookup held, as by a resolver that does not answer, both come up.
TEST(OssStoreHarness, TheLoopbackServersStartWhileNameLookupsHang)
{
    QTemporaryDir hook;
    ASSERT_TRUE(hook.isValid());
    QFile custom(hook.filePath(QStringLiteral("sitecustomize.py")));
    ASSERT_TRUE(custom.open(QIODevice::WriteOnly));
    custom.write("import socket, time\n"
                 "def _held(*args, **kwargs):\n"
                 "    time.sleep(600)\n"
                 "socket.gethostbyaddr = _held\n"
                 "socket.gethostbyname_ex = _held\n");
    custom.close();
    const QByteArray kept = qgetenv("PYTHONPATH");
    const bool hadPath = qEnvironmentVariableIsSet("PYTHONPATH");
    qputenv("PYTHONPATH", QFile::encodeName(hook.path()));
    struct Restore {
        QByteArray value;
        bool had;
        ~Restore() { had ? qputenv("PYTHONPATH", value) : qunsetenv("PYTHONPATH"); }
    } restore{kept, hadPath};

    ApiServer::Options options;
    options.readyDeadlineMs = 15000;
    ApiServer api(options);
    QString error;
    ASSERT_TRUE(api.start(&error)) << error.toStdString();
    orv::test::OssStore store;
    ASSERT_TRUE(store.start(&error)) << error.toStdString();
}

// The harness itself: the STS route hands out what the store accepts, in
// both reply forms, and the store keeps and reports objects.
TEST(OssStoreHarness, StsRouteAndStoreAgreeOnTheCredentials)
{
    ApiServer api;
    QString error;
    ASSERT_TRUE(api.start(&error)) << error.toStdString();
    OssLoopback loop;
    ASSERT_TRUE(loop.start(api, &error)) << error.toStdString();

    const auto fetch = [&] {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(api.url(QStringLiteral("/api/sts/getUserAccessId")))));
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return o;
    };
    QJsonObject first = fetch();
    EXPECT_EQ(first.value(QStringLiteral("status")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("AccessKeyId")).toString(), loop.credentials().accessKeyId);
    EXPECT_EQ(first.value(QStringLiteral("SecurityToken")).toString(), loop.credentials().securityToken);

    ASSERT_TRUE(orv::test::serveStsCredentials(api, {loop.credentials()}, QStringLiteral("StatusCode")));
    QJsonObject second = fetch();
    EXPECT_EQ(second.value(QStringLiteral("StatusCode")).toInt(), 200);
    EXPECT_FALSE(second.contains(QStringLiteral("status")));
    EXPECT_EQ(orv::test::stsRequestCount(api), 2);

    ASSERT_TRUE(loop.store().putObject(QStringLiteral("clouddraft"), QStringLiteral("a/b c"), "hello",
                                       QStringLiteral("type=1")));
    const orv::test::OssStoredObject o = loop.store().object(QStringLiteral("clouddraft"), QStringLiteral("a/b c"));
    EXPECT_TRUE(o.exists);
    EXPECT_EQ(o.size, 5);
    EXPECT_EQ(o.tagging, QStringLiteral("type=1"));
    EXPECT_EQ(o.sha256, QStringLiteral("2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824"));
    EXPECT_FALSE(loop.store().object(QStringLiteral("clouddraft"), QStringLiteral("missing")).exists);
}

} // namespace
