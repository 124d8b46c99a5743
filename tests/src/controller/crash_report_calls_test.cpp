// The crash controller's plain server calls: what goes on the wire, the
// enciphered crash content (checked with the openssl command line) and how
// replies and envelope statuses reach the caller.
#include "controller/CrashController.h"

#include "crash_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace orv::test {
namespace {

// The server's view of the "content" text: percent-decoded, Base64-decoded,
// deciphered by openssl with the built-in key and vector.
QByteArray crashCallsDecipher(const QString& percentEncoded)
{
    const QByteArray base64 = QByteArray::fromPercentEncoding(percentEncoded.toLatin1());
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(decoded) << "not Base64: " << base64.toStdString();
    const QByteArray key = QByteArray(kCrashKeyText).left(16).toHex();
    const QByteArray iv = QByteArray(kCrashIvText).toHex();
    return crashRun(QStringLiteral("openssl"),
                    {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"),
                     QString::fromLatin1(key), QStringLiteral("-iv"), QString::fromLatin1(iv)},
                    *decoded);
}

QMap<QString, QString> crashCallsForm(const ApiRequest& request)
{
    QMap<QString, QString> fields;
    for (const auto& item : request.formItems())
        fields.insert(item.first, item.second);
    return fields;
}

class CrashCallsTest : public CrashControllerTest {};

TEST_F(CrashCallsTest, CrashLogIsAFormWithEncipheredStackAndDigest)
{
    struct Case {
        QString stack;
        QString ossUrl;
    };
    const std::vector<Case> cases{
        {QStringLiteral("#0 main at a.cpp:1\n#1 ") + kCrashTricky, QStringLiteral("debug/action/x&y=z +%中.zip")},
        // A dump without a stack text sends the one padding block.
        {QString(), QStringLiteral("debug/action/empty.zip")},
    };
    CrashController controller;
    for (const Case& c : cases) {
        ASSERT_TRUE(server().clearRequests());
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        controller.uploadCrashLog(c.stack, c.ossUrl, &callable);
        const QList<ApiRequest> sent = awaitRequests(QStringLiteral("/api/log/uploadCrashLog"));
        ASSERT_EQ(sent.size(), 1);
        const ApiRequest& r = sent.first();
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_TRUE(r.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        crashExpectCommonItems(r);

        // Fields in key order, each once.
        QStringList keys;
        for (const auto& item : r.formItems())
            keys << item.first;
        EXPECT_EQ(keys, (QStringList{"buildSymbol", "content", "crashVersionCode", "crashVersionName", "ossUrl",
                                     "traceMd5"}));
        const QMap<QString, QString> form = crashCallsForm(r);
        EXPECT_EQ(form.value("buildSymbol"), QStringLiteral("2026-10-18 10:20:24"));
        EXPECT_EQ(form.value("crashVersionCode"), QStringLiteral("462"));
        EXPECT_EQ(form.value("crashVersionName"), QStringLiteral("3.4.6"));
        EXPECT_EQ(form.value("ossUrl"), c.ossUrl);
        EXPECT_EQ(form.value("traceMd5"),
                  QString::fromLatin1(QCryptographicHash::hash(c.stack.toUtf8(), QCryptographicHash::Md5).toHex()));

        const QByteArray contentJson = form.value("content").toUtf8();
        EXPECT_TRUE(contentJson.startsWith("{\"content\":\"")) << contentJson.toStdString();
        const QJsonObject content = QJsonDocument::fromJson(contentJson).object();
        EXPECT_EQ(content.keys(), (QStringList{"content", "versionCode", "versionName", "versionTime"}));
        EXPECT_EQ(content.value("versionCode").toInt(-1), 462);
        EXPECT_TRUE(content.value("versionCode").isDouble());
        EXPECT_EQ(content.value("versionName").toString(), QStringLiteral("3.4.6"));
        EXPECT_EQ(content.value("versionTime").toString(), QStringLiteral("2026-10-18 10:20:24"));
        const QString cipher = content.value("content").toString();
        ASSERT_FALSE(cipher.isEmpty());
        static const QRegularExpression kPercentOnly(QStringLiteral("^([A-Za-z0-9._~-]|%[0-9A-F]{2})+$"));
        EXPECT_TRUE(kPercentOnly.match(cipher).hasMatch()) << cipher.toStdString();
        if (c.stack.isEmpty()) {
            EXPECT_EQ(QByteArray::fromPercentEncoding(cipher.toLatin1()).size(), 24) << "one block in Base64";
        }
        EXPECT_EQ(crashCallsDecipher(cipher), c.stack.toUtf8());

        ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        EXPECT_EQ(outcome->events, (QStringList{"start", "success", "finish"}));
    }
}

TEST_F(CrashCallsTest, BusinessLogsAreJsonArraysAndCollectIsAForm)
{
    CrashController controller;
    controller.uploadBusinessLog(kCrashTricky);
    QVariantMap entry;
    entry.insert(QStringLiteral("action"), QStringLiteral("7"));
    entry.insert(QStringLiteral("extData"), kCrashTricky);
    controller.uploadBusinessLogs(QVariantList{entry, QVariantMap{{QStringLiteral("n"), 2}}});
    const QList<ApiRequest> logs = awaitRequests(QStringLiteral("/api/log/uploadBussinessLog"), 2);
    ASSERT_EQ(logs.size(), 2);
    QList<QJsonArray> bodies;
    for (const ApiRequest& r : logs) {
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json;charset=utf-8"));
        crashExpectCommonItems(r);
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        ASSERT_TRUE(doc.isArray()) << r.body.toStdString();
        bodies << doc.array();
    }
    // The two may arrive in either order.
    const QJsonArray single = bodies[0].size() == 1 ? bodies[0] : bodies[1];
    const QJsonArray list = bodies[0].size() == 1 ? bodies[1] : bodies[0];
    ASSERT_EQ(single.size(), 1);
    const QJsonObject one = single.at(0).toObject();
    EXPECT_EQ(one.value("action"), QJsonValue(QStringLiteral("901")));
    EXPECT_EQ(one.value("type"), QJsonValue(QStringLiteral("9")));
    EXPECT_EQ(one.value("extData"), QJsonValue(kCrashTricky));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toObject().value("extData").toString(), kCrashTricky);
    EXPECT_EQ(list.at(1).toObject().value("n").toInt(), 2);

    controller.uploadLogCollect(kCrashTricky);
    const QList<ApiRequest> collect = awaitRequests(QStringLiteral("/api/log/uploadCrashCollect"));
    ASSERT_EQ(collect.size(), 1);
    EXPECT_EQ(collect[0].method, QStringLiteral("POST"));
    EXPECT_TRUE(collect[0].header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    EXPECT_EQ(collect[0].formItems(), (QList<QPair<QString, QString>>{{QStringLiteral("ossUrl"), kCrashTricky}}));
    crashExpectCommonItems(collect[0]);
}

TEST_F(CrashCallsTest, MessageCountRepliesAndEnvelopeStatusesReachTheCaller)
{
    struct Case {
        int httpStatus;
        int envelopeStatus;
        QString event;
    };
    // The flows and the screens judge the envelope themselves: any 200 is a
    // success with the body; other HTTP statuses are errors.
    const std::vector<Case> cases{{200, 1, "success"}, {200, 77, "success"}, {200, -1, "success"}, {500, 0, "error"}};
    CrashController controller;
    for (const Case& c : cases) {
        ASSERT_TRUE(server().clearRequests());
        QJsonObject item;
        item.insert("msgType", 96);
        item.insert("count", 3);
        QJsonObject envelope;
        envelope.insert("status", c.envelopeStatus);
        envelope.insert("msg", QStringLiteral("消息 & 提示"));
        envelope.insert("data", QJsonArray{item});
        answer(QStringLiteral("/api/message/getNewMsgCountV3"), envelope, c.httpStatus);
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        controller.getNewMsgCount(&callable);
        ASSERT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        EXPECT_EQ(outcome->events, (QStringList{"start", c.event, "finish"}));
        const QList<ApiRequest> sent = server().requests(QStringLiteral("/api/message/getNewMsgCountV3"));
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent[0].method, QStringLiteral("GET"));
        EXPECT_TRUE(sent[0].body.isEmpty());
        crashExpectCommonItems(sent[0]);
        const QJsonObject reply = QJsonDocument::fromJson(outcome->result.toUtf8()).object();
        EXPECT_EQ(reply.value("status").toInt(), c.envelopeStatus);
        if (c.event == "success") {
            const QJsonObject first = reply.value("data").toArray().at(0).toObject();
            EXPECT_EQ(first.value("msgType").toInt(), 96);
            EXPECT_EQ(first.value("count").toInt(), 3);
        } else {
            EXPECT_EQ(outcome->status, c.httpStatus);
        }
    }
}

} // namespace
} // namespace orv::test
