#include "network_fixture.h"

#include "manager/CommonSettingManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

using orv::test::ApiRequest;
using orv::test::closedLoopbackPort;
using orv::test::NetworkRecorder;
using orv::test::NetworkTestBase;

class NetworkRequests : public NetworkTestBase {
protected:
    QJsonObject answer(const QString& path, QJsonObject a)
    {
        a.insert(QStringLiteral("path"), path);
        return a;
    }
    ApiRequest onlyRequest(const QString& path)
    {
        const QList<ApiRequest> list = server().requests(path);
        EXPECT_EQ(list.size(), 1);
        return list.isEmpty() ? ApiRequest() : list.first();
    }
};

// One table: cache mode x cache file present x server up or down -> the
// signals the caller gets, in order.
TEST_F(NetworkRequests, CacheModesGiveTheTabledSignalSequences)
{
    const QString path = QStringLiteral("/api/cache/table");
    ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 1}, {"data", "fresh"}}}})));
    const QString fresh = QStringLiteral(R"({"status": 1, "data": "fresh"})");
    const QString downUrl = QStringLiteral("http://127.0.0.1:%1/api/cache/table").arg(closedLoopbackPort());

    struct Case {
        int mode;
        bool cached;
        bool up;
        QStringList expected;
        bool sends; // whether the server sees the request
    };
    using NT = NetworkType;
    const QString c = QStringLiteral("cache:old body");
    const QStringList ok{"start", "success", "finish"};
    const QStringList failed{"start", "error:0", "finish"};
    const Case cases[] = {
        {NT::NoCache, false, true, ok, true},
        {NT::NoCache, true, true, ok, true},
        {NT::NoCache, false, false, failed, false},
        {NT::NoCache, true, false, failed, false},
        {NT::RequestFailedReadCache, false, true, ok, true},
        {NT::RequestFailedReadCache, true, true, ok, true},
        {NT::RequestFailedReadCache, false, false, failed, false},
        {NT::RequestFailedReadCache, true, false, {"start", c, "error:0", "finish"}, false},
        {NT::IfNoneCacheRequest, false, true, ok, true},
        {NT::IfNoneCacheRequest, true, true, {"start", c, "finish"}, false},
        {NT::IfNoneCacheRequest, false, false, failed, false},
        {NT::IfNoneCacheRequest, true, false, {"start", c, "finish"}, false},
        {NT::FirstCacheThenRequest, false, true, ok, true},
        {NT::FirstCacheThenRequest, true, true, {"start", c, "success", "finish"}, true},
        {NT::FirstCacheThenRequest, false, false, failed, false},
        {NT::FirstCacheThenRequest, true, false, {"start", c, "error:0", "finish"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << (k.cached ? " cached" : " no cache")
                                        << (k.up ? " up" : " down"));
        ASSERT_TRUE(server().clearRequests());
        // The same key whether the server is up or down: the url differs,
        // so each side gets its own cache entry.
        NetworkParams* p = client.get(k.up ? url(path) : downUrl)->setCacheMode(k.mode)->setRetry(2);
        const QString key = p->cacheKey();
        QFile::remove(client.cachePath(key));
        if (k.cached)
            ASSERT_TRUE(client.saveCache(key, QStringLiteral("old body")));
        NetworkRecorder rec;
        runToEnd(p, rec);
        EXPECT_EQ(rec.sequence(), k.expected);
        EXPECT_EQ(server().requests(path).size(), k.sends ? 1 : 0);
        if (k.expected.contains(QStringLiteral("success"))) {
            EXPECT_EQ(QJsonDocument::fromJson(rec.result().toUtf8()), QJsonDocument::fromJson(fresh.toUtf8()));
            // Every mode but NoCache keeps the fresh reply for next time.
            if (k.mode != NT::NoCache)
                EXPECT_EQ(client.readCache(key), rec.result());
            else
                EXPECT_EQ(client.cacheExists(key), k.cached);
        }
    }
}

TEST_F(NetworkRequests, FormBodyIsPercentEncodedInKeyOrderWithListsLast)
{
    const QString path = QStringLiteral("/api/form");
    const QString tricky = QStringLiteral("a&userId=9 + 100% 中文=");
    NetworkParams* p = client.postForm(url(path))
                           ->add(QStringLiteral("nick"), tricky)
                           ->add(QStringLiteral("b"), 2)
                           ->add(QStringLiteral("a"), 1)
                           ->addParamList(QStringLiteral("ids"), {7, 8});
    NetworkRecorder rec;
    runToEnd(p, rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "error:404", "finish"}));
    const ApiRequest r = onlyRequest(path);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    const QList<QPair<QString, QString>> expected{
        {"a", "1"}, {"b", "2"}, {"nick", tricky}, {"ids[]", "7"}, {"ids[]", "8"}};
    EXPECT_EQ(r.formItems(), expected) << r.body.toStdString();
    // Nothing of the value can pass for a field of its own.
    EXPECT_FALSE(r.body.contains("&userId=")) << r.body.toStdString();
    EXPECT_FALSE(r.body.endsWith('&'));
}

TEST_F(NetworkRequests, QueryItemsAreEncodedSortedAndAppendedToTheUrlsOwnQuery)
{
    const QString path = QStringLiteral("/api/query");
    const QString tricky = QStringLiteral("x&y=z+1 50% 漢字");
    ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 1}}}})));
    NetworkParams* p = client.get(url(path) + QStringLiteral("?pre=0"))
                           ->addQuery(QStringLiteral("q"), tricky)
                           ->addQuery(QStringLiteral("a"), 1024.0)
                           ->addQueryList(QStringLiteral("ids"), {1, 2})
                           ->addQueryList(QStringLiteral("ids"), {3});
    NetworkRecorder rec;
    runToEnd(p, rec);
    const ApiRequest r = onlyRequest(path);
    EXPECT_EQ(r.method, "GET");
    const QList<QPair<QString, QString>> expected{
        {"pre", "0"}, {"a", "1024"}, {"q", tricky}, {"ids[]", "1"}, {"ids[]", "2"}, {"ids[]", "3"}};
    EXPECT_EQ(r.queryItems(), expected) << r.query.toStdString();
}

TEST_F(NetworkRequests, JsonTextAndMultipartBodiesReachTheServerIntact)
{
    QTemporaryDir dir;
    const QString filePath = dir.filePath(QStringLiteral("up \"1\".bin"));
    QFile file(filePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray fileBytes(200 * 1024, 'z');
    file.write(fileBytes);
    file.close();

    struct Case {
        const char* name;
        std::function<NetworkParams*(const QString&)> build;
        QByteArray contentType; // prefix
        std::function<void(const ApiRequest&)> check;
    };
    const QString cjk = QStringLiteral("名前 & = + %");
    const Case cases[] = {
        {"json",
         [&](const QString& u) {
             return client.postJson(u)->add(QStringLiteral("s"), cjk)->add(QStringLiteral("n"), 5)->add(
                 QStringLiteral("b"), true);
         },
         "application/json;charset=utf-8",
         [&](const ApiRequest& r) {
             EXPECT_EQ(QJsonDocument::fromJson(r.body).object(),
                       (QJsonObject{{"s", cjk}, {"n", 5}, {"b", true}}));
         }},
        {"json array from fields",
         [&](const QString& u) { return client.putJsonArray(u)->add(QStringLiteral("k"), cjk); },
         "application/json;charset=utf-8",
         [&](const ApiRequest& r) {
             EXPECT_EQ(r.method, "PUT");
             EXPECT_EQ(QJsonDocument::fromJson(r.body).array(), (QJsonArray{QJsonObject{{"k", cjk}}}));
         }},
        {"json array as given",
         [&](const QString& u) { return client.patchJsonArray(u)->setJsonArray({1, cjk}); },
         "application/json;charset=utf-8",
         [&](const ApiRequest& r) {
             EXPECT_EQ(r.method, "PATCH");
             EXPECT_EQ(QJsonDocument::fromJson(r.body).array(), (QJsonArray{1, cjk}));
         }},
        {"text",
         [&](const QString& u) { return client.deleteBody(u)->setBody(cjk); },
         "text/plain;charset=utf-8",
         [&](const ApiRequest& r) {
             EXPECT_EQ(r.method, "DELETE");
             EXPECT_EQ(r.body, cjk.toUtf8());
         }},
        {"multipart",
         [&](const QString& u) {
             return client.postForm(u)
                 ->add(QStringLiteral("name"), cjk)
                 ->addFile(QStringLiteral("file"), filePath);
         },
         "multipart/form-data",
         [&](const ApiRequest& r) {
             EXPECT_TRUE(r.body.contains("Content-Disposition: form-data; name=\"name\"\r\n\r\n" + cjk.toUtf8()));
             // The quote in the file name cannot end the header value.
             EXPECT_TRUE(r.body.contains("name=\"file\"; filename=\"up %221%22.bin\""))
                 << r.body.left(400).toStdString();
             EXPECT_TRUE(r.body.contains(fileBytes));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().clearRequests());
        const QString path = QStringLiteral("/api/body");
        ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 1}}}})));
        NetworkRecorder rec;
        QList<qlonglong> sent;
        QObject::connect(
            rec.callable.get(), &NetworkCallable::uploadProgress, rec.callable.get(),
            [&](qlonglong s, qlonglong) { sent.append(s); }, Qt::DirectConnection);
        runToEnd(c.build(url(path)), rec);
        EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
        const ApiRequest r = onlyRequest(path);
        EXPECT_TRUE(r.header("Content-Type").startsWith(c.contentType)) << r.header("Content-Type").toStdString();
        c.check(r);
        if (QByteArray(c.name) == "multipart")
            EXPECT_FALSE(sent.isEmpty());
    }
}

TEST_F(NetworkRequests, AMissingUploadFileFailsTheRequestWithoutSendingIt)
{
    const QString path = QStringLiteral("/api/upload");
    NetworkRecorder rec;
    runToEnd(client.postForm(url(path))->addFile(QStringLiteral("file"), QStringLiteral("/nonexistent/x.bin")), rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "error:-1", "finish"}));
    EXPECT_TRUE(rec.error().contains(QStringLiteral("file"))) << rec.error().toStdString();
    EXPECT_TRUE(server().requests(path).isEmpty());
}

TEST_F(NetworkRequests, HeadAnswersWithTheReplyHeadersAsJson)
{
    const QString path = QStringLiteral("/api/head");
    ASSERT_TRUE(server().script(answer(path, {{"headers", QJsonObject{{"X-Probe", "yes"}}}, {"body", "12345"}})));
    NetworkRecorder rec;
    runToEnd(client.head(url(path)), rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
    const QJsonObject headers = QJsonDocument::fromJson(rec.result().toUtf8()).object();
    EXPECT_EQ(headers.value(QStringLiteral("X-Probe")).toString(), QStringLiteral("yes")) << rec.result().toStdString();
    EXPECT_EQ(headers.value(QStringLiteral("Content-Length")).toString(), QStringLiteral("5"));
    EXPECT_EQ(onlyRequest(path).method, "HEAD");
}

// Each way a request can go wrong ends it with one clear error and no crash;
// tries are bounded.
TEST_F(NetworkRequests, FailuresEndWithAClearErrorAfterBoundedTries)
{
    client.setMaxReplyBytes(1024 * 1024);
    struct Case {
        const char* name;
        QJsonObject script; // empty: no script
        int timeout;
        int retry;
        QString expectedStatus;
        QString errorPart;
        int triesSeen;
        bool post = false;
    };
    const Case cases[] = {
        {"204 every try", {{"status", 204}}, 5000, 3, "error:204", "", 3},
        {"500 once", {{"status", 500}, {"json", QJsonObject{{"status", 0}}}}, 5000, 1, "error:500", "", 1},
        {"slow server", {{"delay_ms", 4000}, {"json", QJsonObject{}}}, 400, 1, "error:0", "Timed out", 1},
        {"body past the bound", {{"huge", 4 * 1024 * 1024}}, 5000, 3, "error:-1", "larger than", 1},
        {"unannounced body past the bound", {{"huge", 4 * 1024 * 1024}, {"no_length", true}}, 5000, 3, "error:-1",
         "larger than", 1},
        {"redirect loop", {{"redirect_loop", true}}, 5000, 1, "error:", "Too many redirects", -1},
        {"body cut short", {{"body", QString(5000, 'a')}, {"cut_after", 100}}, 5000, 2, "error:200", "", 2},
        // A POST that reached the server is not sent again.
        {"POST answered 500", {{"status", 500}}, 5000, 3, "error:500", "", 1, true},
        {"POST timed out", {{"delay_ms", 3000}, {"json", QJsonObject{}}}, 400, 3, "error:0", "Timed out", 1, true},
        {"PUT answered 500", {{"status", 500}}, 5000, 3, "error:500", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().reset());
        const QString path = QStringLiteral("/api/fail");
        QJsonObject s = c.script;
        s.insert(QStringLiteral("path"), path);
        ASSERT_TRUE(server().script(s));
        NetworkRecorder rec;
        NetworkParams* p = c.post ? client.postJson(url(path)) : QByteArray(c.name).startsWith("PUT")
                                                                     ? client.putJson(url(path))
                                                                     : client.get(url(path));
        runToEnd(p->setTimeout(c.timeout)->setRetry(c.retry), rec);
        const QStringList seq = rec.sequence();
        ASSERT_EQ(seq.size(), 3) << seq.join(',').toStdString();
        EXPECT_EQ(seq.first(), "start");
        EXPECT_TRUE(seq.at(1).startsWith(c.expectedStatus)) << seq.at(1).toStdString();
        EXPECT_EQ(seq.last(), "finish");
        EXPECT_TRUE(rec.error().contains(c.errorPart)) << rec.error().toStdString();
        if (c.errorPart == QStringLiteral("larger than")) {
            // The client does not try an oversized reply again (that would be
            // c.retry requests). Qt's connection layer may itself resend once
            // when a connection breaks before any reply byte, as it can on a
            // loaded machine.
            EXPECT_LT(server().requests(path).size(), c.retry);
        } else if (c.triesSeen >= 0) {
            EXPECT_EQ(server().requests(path).size(), c.triesSeen);
        }
        else // a loop stops near the redirect bound (Qt may resend a hop on a new connection)
            EXPECT_LE(server().requests(path).size(), 2 * (Network::kDefaultMaxRedirects + 1));
    }
}

// A server that keeps answering, too slowly to finish: the speed floor ends
// the try after its window, the deadline ends one that is just above the
// floor, each with a message that says which; a GET is tried again, a POST
// that reached the server is not.
TEST_F(NetworkRequests, ASlowAnswerEndsAtTheSpeedFloorOrTheDeadline)
{
    // The floor lies well between the two paces (3 and 25 bytes a second): a
    // loaded machine slows the server's pace, which must not make the faster
    // one fall below it.
    client.setTransferBounds(4000, 4000, 8, 1000);
    const QString list = QStringLiteral("{\"status\":1,\"data\":{\"draftList\":[%1]}}").arg(QString(300, 'x'));
    struct Case {
        const char* name;
        int trickleMs;
        bool post;
        QString errorPart;
        int tries;
    };
    const Case cases[] = {
        {"a byte every 300 ms", 300, false, "Too slow", 2},
        {"a byte every 40 ms", 40, false, "Timed out: no complete answer", 2},
        {"a POST at a byte every 300 ms", 300, true, "Too slow", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server().reset());
        const QString path = QStringLiteral("/api/draft/info");
        ASSERT_TRUE(server().script(QJsonObject{{QStringLiteral("path"), path},
                                                {QStringLiteral("body"), list},
                                                {QStringLiteral("trickle_ms"), c.trickleMs}}));
        NetworkRecorder rec;
        NetworkParams* p = c.post ? client.postJson(url(path)) : client.get(url(path));
        runToEnd(p->setTimeout(5000)->setRetry(2), rec);
        const QStringList seq = rec.sequence();
        ASSERT_EQ(seq.size(), 3) << seq.join(',').toStdString();
        EXPECT_TRUE(seq.at(1).startsWith(QStringLiteral("error:"))) << seq.at(1).toStdString();
        EXPECT_TRUE(rec.error().contains(c.errorPart)) << rec.error().toStdString();
        EXPECT_EQ(server().requests(path).size(), c.tries);
    }
    // A quick answer is not touched by either bound.
    ASSERT_TRUE(server().reset());
    ASSERT_TRUE(server().script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/ok")},
                                            {QStringLiteral("body"), list}}));
    NetworkRecorder ok;
    runToEnd(client.get(url(QStringLiteral("/api/ok")))->setRetry(1), ok);
    EXPECT_TRUE(ok.sequence().at(1).startsWith(QStringLiteral("success"))) << ok.sequence().join(',').toStdString();
}

TEST_F(NetworkRequests, RefusedConnectionAndZeroTriesEndCleanly)
{
    NetworkRecorder refused;
    runToEnd(client.get(QStringLiteral("http://127.0.0.1:%1/api/x").arg(closedLoopbackPort()))->setRetry(2), refused);
    EXPECT_EQ(refused.sequence(), (QStringList{"start", "error:0", "finish"}));
    EXPECT_TRUE(refused.error().contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << refused.error().toStdString();

    const QString path = QStringLiteral("/api/none");
    for (int tries : {0, -5}) {
        NetworkRecorder none;
        runToEnd(client.get(url(path))->setRetry(tries), none);
        EXPECT_EQ(none.sequence(), (QStringList{"start", "finish"}));
    }
    EXPECT_TRUE(server().requests(path).isEmpty());
}

TEST_F(NetworkRequests, RedirectsWithinTheBoundAreFollowed)
{
    ASSERT_TRUE(server().script(answer(QStringLiteral("/api/hop1"), {{"redirect", "/api/hop2"}})));
    ASSERT_TRUE(server().script(answer(QStringLiteral("/api/hop2"), {{"redirect", "/api/final"}})));
    ASSERT_TRUE(server().script(answer(QStringLiteral("/api/final"), {{"json", QJsonObject{{"status", 1}}}})));
    NetworkRecorder rec;
    runToEnd(client.get(url(QStringLiteral("/api/hop1"))), rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
    EXPECT_EQ(server().requests(QStringLiteral("/api/final")).size(), 1);
}

TEST_F(NetworkRequests, MalformedJsonIsStillASuccessForTheClient)
{
    const QString path = QStringLiteral("/api/malformed");
    ASSERT_TRUE(server().script(answer(path, {{"malformed", true}})));
    NetworkRecorder rec;
    runToEnd(client.get(url(path)), rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
    EXPECT_EQ(rec.result(), QStringLiteral(R"({"status":1,"data":)"));
}

TEST_F(NetworkRequests, EnvelopeStatus77RaisesTheAccountRiskNotice)
{
    auto* settings = orv::app::CommonSettingManager::instance();
    QSignalSpy notices(settings, &orv::app::CommonSettingManager::showAccountRiskTipsAlert);
    const QString path = QStringLiteral("/api/risk");
    ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 77}, {"msg", "risk"}}}})));
    NetworkRecorder rec;
    runToEnd(client.get(url(path)), rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices.count() == 1; }, 30000));

    ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 1}}}})));
    NetworkRecorder plain;
    runToEnd(client.get(url(path)), plain);
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(NetworkRequests, DestroyingTheBoundObjectEndsTheRequestWithFinishAlone)
{
    const QString path = QStringLiteral("/api/slow");
    // The server would answer long after the deadline below.
    ASSERT_TRUE(server().script(answer(path, {{"delay_ms", 120000}, {"json", QJsonObject{}}})));
    auto* window = new QObject;
    NetworkRecorder rec;
    client.get(url(path))->setTimeout(300000)->bind(window)->go(rec.callable.get());
    ASSERT_TRUE(server().waitForRequests(path, 1));
    delete window;
    ASSERT_TRUE(rec.waitFinished(60000)) << "the request was not cut short";
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "finish"}));
}

// A receiver may delete its callable in any handler, on its own thread; what
// the run still has to send then reaches nobody.
TEST_F(NetworkRequests, ACallableDeletedInItsSuccessHandlerHearsNothingMore)
{
    const QString path = QStringLiteral("/api/gone");
    ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 1}}}})));
    for (int round = 0; round < 20; ++round) {
        auto* callable = new NetworkCallable;
        QPointer<NetworkCallable> watched(callable);
        int heard = 0;
        QObject::connect(callable, &NetworkCallable::success, callable, [&heard, callable] {
            ++heard;
            delete callable;
        });
        QObject::connect(callable, &NetworkCallable::finish, [&heard] { ++heard; });
        client.get(url(path))->go(callable);
        ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 60000)) << "round " << round;
        EXPECT_EQ(heard, 1);
    }
    NetworkRecorder rec;
    runToEnd(client.get(url(path)), rec);
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
}

// A request that ends while this thread sends no events, followed by a pass
// that sends only deferred deletions (as QTest's waits make), still reaches
// its callable whole.
TEST_F(NetworkRequests, AnOutcomeQueuedWhileTheThreadWasBusySurvivesADeferredDeletePass)
{
    const QString path = QStringLiteral("/api/busy");
    ASSERT_TRUE(server().script(answer(path, {{"json", QJsonObject{{"status", 1}}}})));
    NetworkRecorder rec;
    client.get(url(path))->go(rec.callable.get());
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(rec.waitFinished()) << rec.sequence().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "success", "finish"}));
}

TEST_F(NetworkRequests, GoWithoutACallableStillSendsTheRequest)
{
    const QString path = QStringLiteral("/api/fire");
    client.postJson(url(path))->add(QStringLiteral("k"), 1)->go(nullptr);
    EXPECT_TRUE(server().waitForRequests(path, 1));
}

TEST(NetworkTls, ASelfSignedCertificateFailsTheRequest)
{
    orv::test::ApiServer::Options options;
    options.tls = true;
    orv::test::ApiServer tls(options);
    QString why;
    ASSERT_TRUE(tls.start(&why)) << why.toStdString();
    ASSERT_TRUE(tls.baseUrl().startsWith(QStringLiteral("https://")));
    QTemporaryDir cache;
    Network client;
    client.setCacheDir(cache.path());
    NetworkRecorder rec;
    client.get(tls.url(QStringLiteral("/api/tls")))->setRetry(1)->go(rec.callable.get());
    ASSERT_TRUE(rec.waitFinished());
    EXPECT_EQ(rec.sequence(), (QStringList{"start", "error:0", "finish"}));
    EXPECT_TRUE(rec.error().contains(QStringLiteral("SSL"), Qt::CaseInsensitive) ||
                rec.error().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << rec.error().toStdString();
}

} // namespace
