#include "network_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

TEST(NetworkModel, BuildersChainAndKeepTheLastValueOfAKey)
{
    Network client;
    NetworkParams* p = client.postForm(QStringLiteral("http://127.0.0.1:1/x"));
    EXPECT_EQ(p->add(QStringLiteral("k"), 1)->add(QStringLiteral("k"), 2), p);
    EXPECT_EQ(p->_paramMap.value(QStringLiteral("k")).toInt(), 2);
    p->addQueryList(QStringLiteral("ids"), {});
    EXPECT_FALSE(p->_queryListMap.contains(QStringLiteral("ids")));
    p->addQueryList(QStringLiteral("ids"), {7})->addQueryList(QStringLiteral("ids"), {8, 9});
    EXPECT_EQ(p->_queryListMap.value(QStringLiteral("ids")), (QVariantList{7, 8, 9}));
    p->toDownload(QStringLiteral("/tmp/x"));
    ASSERT_NE(p->_downloadParam, nullptr);
    EXPECT_FALSE(p->_downloadParam->append);
    EXPECT_EQ(p->parent(), &client);

    NetworkParams bare;
    EXPECT_EQ(bare._method, NetworkParams::METHOD_GET);
    EXPECT_EQ(bare._type, NetworkParams::BODY_TYPE_BODY);
    EXPECT_TRUE(bare._url.isEmpty());
}

TEST(NetworkModel, VerbsSetMethodAndBodyKind)
{
    Network client;
    using P = NetworkParams;
    struct Case {
        NetworkParams* params;
        P::Method method;
        P::BodyType type;
        const char* name;
    };
    const QString u = QStringLiteral("http://h/p");
    const Case cases[] = {
        {client.get(u), P::METHOD_GET, P::BODY_TYPE_NONE, "GET"},
        {client.head(u), P::METHOD_HEAD, P::BODY_TYPE_NONE, "HEAD"},
        {client.postBody(u), P::METHOD_POST, P::BODY_TYPE_BODY, "POST"},
        {client.putForm(u), P::METHOD_PUT, P::BODY_TYPE_FORM, "PUT"},
        {client.patchJson(u), P::METHOD_PATCH, P::BODY_TYPE_JSON, "PATCH"},
        {client.deleteJsonArray(u), P::METHOD_DELETE, P::BODY_TYPE_JSONARRAY, "DELETE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.params->_method, c.method);
        EXPECT_EQ(c.params->_type, c.type);
        EXPECT_EQ(c.params->methodName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.params->_url, u);
    }
}

TEST(NetworkModel, CacheKeyIsTheShaOfTheRequestWithoutItsLists)
{
    Network client;
    NetworkParams* a = client.get(QStringLiteral("http://h/p"))->addQuery(QStringLiteral("q"), 1);
    NetworkParams* b = client.get(QStringLiteral("http://h/p"))->addQuery(QStringLiteral("q"), 1);
    a->addQueryList(QStringLiteral("ids"), {1});
    b->addQueryList(QStringLiteral("ids"), {2});
    EXPECT_EQ(a->cacheKey(), b->cacheKey());
    EXPECT_EQ(a->cacheKey().size(), 64);
    b->addQuery(QStringLiteral("q"), 2);
    EXPECT_NE(a->cacheKey(), b->cacheKey());
    NetworkParams* d = client.get(QStringLiteral("http://h/p"))->addQuery(QStringLiteral("q"), 1);
    d->toDownload(QStringLiteral("/tmp/f"));
    EXPECT_NE(a->cacheKey(), d->cacheKey());
}

TEST(NetworkModel, PropertiesNotifyOnlyOnChange)
{
    Network client;
    QSignalSpy timeouts(&client, &Network::timeoutChanged);
    QSignalSpy retries(&client, &Network::retryChanged);
    EXPECT_EQ(client.timeout(), 5000);
    EXPECT_EQ(client.retry(), 3);
    EXPECT_FALSE(client.openLog());
    EXPECT_TRUE(client.cacheDir().endsWith(QStringLiteral("network")));
    client.setTimeout(5000);
    client.setRetry(3);
    EXPECT_EQ(timeouts.count(), 0);
    EXPECT_EQ(retries.count(), 0);
    client.setTimeout(100);
    client.setRetry(1);
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_EQ(retries.count(), 1);
}

TEST(NetworkModel, LogTextMasksSecretValues)
{
    const QMap<QString, QVariant> map{{"token", "t1"},    {"password", "p1"}, {"code", "c1"},
                                      {"appKey", "k1"},   {"secret", "s1"},   {"accessKeySecret", "a1"},
                                      {"nick", "visible"}};
    const QString text = Network::maskedForLog(map);
    for (const char* hidden : {"t1", "p1", "c1", "k1", "s1", "a1"})
        EXPECT_FALSE(text.contains(QLatin1String(hidden))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nick=visible")));
    EXPECT_TRUE(text.contains(QStringLiteral("token=***")));
    for (const char* secret : {"smsCode", "verify_code", "Authorization", "accessKeyId", "newPassword", "pwd"})
        EXPECT_TRUE(Network::isSecretKey(QLatin1String(secret))) << secret;
    for (const char* open : {"version_code", "zoneCode", "phone", "userId", "nick", "channel"})
        EXPECT_FALSE(Network::isSecretKey(QLatin1String(open))) << open;
    const QString url = Network::maskedUrl(QStringLiteral("http://h/p?a=1&token=abc&code=9&b=2"));
    EXPECT_EQ(url, QStringLiteral("http://h/p?a=1&token=***&code=***&b=2"));
}

} // namespace
