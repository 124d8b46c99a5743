// The market and publish panel's server calls, as the loopback server sees
// them: method, path, query items in order, and the reply handed on.

#include "controller/ProductController.h"
#include "controller/PublishController.h"

#include "product_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

namespace orv::test::product {
namespace {

using orv::app::ProductController;
using orv::app::PublishController;

// Records what one call's callable receives, from any thread.
class ProductCallRecorder {
public:
    ProductCallRecorder()
    {
        QObject::connect(
            &callable, &NetworkCallable::success, &callable,
            [this](const QString& r) {
                QMutexLocker lock(&mutex);
                events << QStringLiteral("success");
                result = r;
            },
            Qt::DirectConnection);
        QObject::connect(
            &callable, &NetworkCallable::error, &callable,
            [this](int status, const QString&, const QString&) {
                QMutexLocker lock(&mutex);
                events << QStringLiteral("error:%1").arg(status);
            },
            Qt::DirectConnection);
        QObject::connect(
            &callable, &NetworkCallable::finish, &callable,
            [this] {
                QMutexLocker lock(&mutex);
                events << QStringLiteral("finish");
            },
            Qt::DirectConnection);
    }
    bool waitFinished()
    {
        return waitUntil([this] {
            QMutexLocker lock(&mutex);
            return events.contains(QStringLiteral("finish"));
        });
    }
    QStringList seen()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
    QJsonObject data()
    {
        QMutexLocker lock(&mutex);
        return QJsonDocument::fromJson(result.toUtf8()).object().value(QStringLiteral("data")).toObject();
    }

    NetworkCallable callable;
    QMutex mutex;
    QStringList events;
    QString result;
};

using ProductQuery = QList<QPair<QString, QString>>;

struct ProductCallCase {
    const char* name;
    std::function<void(ProductController&, PublishController&, NetworkCallable*)> call;
    QString path;
    QString echoName; // the route's name in its echo
    ProductQuery own; // the call's own query items, decoded
};

class ProductCalls : public ProductTestBase {
protected:
    // The request of a path once the server has it.
    ApiRequest only(const QString& path)
    {
        EXPECT_TRUE(server->waitForRequests(path, 1));
        const QList<ApiRequest> list = server->requests(path);
        EXPECT_EQ(list.size(), 1);
        return list.isEmpty() ? ApiRequest() : list.first();
    }

    // Own items plus the common ones, in ascending key order; the own values
    // as given and the user's id and token.
    void expectQuery(const ApiRequest& r, const ProductQuery& own)
    {
        QStringList keys = commonKeys();
        for (const auto& item : own)
            if (!keys.contains(item.first))
                keys << item.first;
        std::sort(keys.begin(), keys.end());
        QStringList sent;
        for (const auto& item : r.queryItems())
            sent << item.first;
        EXPECT_EQ(sent, keys) << r.query.toStdString();
        for (const auto& item : own)
            EXPECT_EQ(r.queryValue(item.first), item.second) << item.first.toStdString();
        EXPECT_EQ(r.queryValue(QStringLiteral("userId")), QStringLiteral("1024"));
        EXPECT_EQ(r.queryValue(QStringLiteral("cur_user_id")), QStringLiteral("1024"));
        EXPECT_EQ(r.queryValue(QStringLiteral("token")), kToken);
    }
};

TEST_F(ProductCalls, EachCallSendsItsPathAndOrderedQueryAndHandsTheReplyOn)
{
    const std::vector<ProductCallCase> cases = {
        {"search",
         [](ProductController& p, PublishController&, NetworkCallable* c) { p.search(kTrickyText, 2, 3, 7, c); },
         QStringLiteral("/api/product/search"), QStringLiteral("search"),
         {{QStringLiteral("keyword"), kTrickyText},
          {QStringLiteral("orderType"), QStringLiteral("2")},
          {QStringLiteral("pageNo"), QStringLiteral("3")},
          {QStringLiteral("tagId"), QStringLiteral("7")}}},
        {"foundList", [](ProductController& p, PublishController&, NetworkCallable* c) { p.foundList(c); },
         QStringLiteral("/api/discover/getList"), QStringLiteral("discover"),
         {{QStringLiteral("productSize"), QStringLiteral("32")}}},
        {"getFactions", [](ProductController&, PublishController& p, NetworkCallable* c) { p.getFactions(c); },
         QStringLiteral("/api/publish/getFactions"), QStringLiteral("factions"), {}},
        {"serachFaction",
         [](ProductController&, PublishController& p, NetworkCallable* c) { p.serachFaction(kTrickyText, 4, c); },
         QStringLiteral("/api/faction/search"), QStringLiteral("factionSearch"),
         {{QStringLiteral("pageNo"), QStringLiteral("4")}, {QStringLiteral("keyword"), kTrickyText}}},
        {"serachIdea",
         [](ProductController&, PublishController& p, NetworkCallable* c) { p.serachIdea(kTrickyText, 5, c); },
         QStringLiteral("/api/idea/getList"), QStringLiteral("ideas"),
         {{QStringLiteral("orderType"), QStringLiteral("3")},
          {QStringLiteral("pageNo"), QStringLiteral("5")},
          {QStringLiteral("keyword"), kTrickyText}}},
        {"getIdeaList",
         [](ProductController&, PublishController& p, NetworkCallable* c) { p.getIdeaList(1, kTrickyText, 6, c); },
         QStringLiteral("/api/idea/getList"), QStringLiteral("ideas"),
         {{QStringLiteral("orderType"), QStringLiteral("1")},
          {QStringLiteral("pageNo"), QStringLiteral("6")},
          {QStringLiteral("keyword"), kTrickyText}}},
        {"getCates", [](ProductController&, PublishController& p, NetworkCallable* c) { p.getCates(c); },
         QStringLiteral("/api/faction/getCates"), QStringLiteral("cates"), {}},
        {"getByCateId",
         [](ProductController&, PublishController& p, NetworkCallable* c) { p.getByCateId(12, 2, c); },
         QStringLiteral("/api/faction/getByCateId"), QStringLiteral("byCate"),
         {{QStringLiteral("orderType"), QStringLiteral("0")},
          {QStringLiteral("pageNo"), QStringLiteral("2")},
          {QStringLiteral("cateId"), QStringLiteral("12")}}},
        {"getRecommendTypes",
         [](ProductController&, PublishController& p, NetworkCallable* c) { p.getRecommendTypes(c); },
         QStringLiteral("/api/work/getRecommendTypes"), QStringLiteral("recommendTypes"), {}},
        {"getAlbumList", [](ProductController&, PublishController& p, NetworkCallable* c) { p.getAlbumList(3, c); },
         QStringLiteral("/api/album/getListV2"), QStringLiteral("albums"),
         {{QStringLiteral("userId"), QStringLiteral("1024")},
          {QStringLiteral("parentId"), QStringLiteral("0")},
          {QStringLiteral("pageNo"), QStringLiteral("3")},
          {QStringLiteral("pageSize"), QStringLiteral("20")},
          {QStringLiteral("type"), QStringLiteral("3")}}},
    };
    ProductController product;
    PublishController publish;
    for (const ProductCallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->clearRequests());
        ProductCallRecorder recorder;
        c.call(product, publish, &recorder.callable);
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(recorder.seen(), (QStringList{QStringLiteral("success"), QStringLiteral("finish")}));
        const ApiRequest r = only(c.path);
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        EXPECT_TRUE(r.body.isEmpty());
        expectQuery(r, c.own);
        // The server read the same values back, and its reply reached the
        // callable whole.
        const QJsonObject data = recorder.data();
        EXPECT_EQ(data.value(QStringLiteral("call")).toString(), c.echoName);
        QStringList echoed;
        for (const QJsonValue& pair : data.value(QStringLiteral("query")).toArray())
            if (pair.toArray().at(0).toString() == QStringLiteral("keyword"))
                echoed << pair.toArray().at(1).toString();
        for (const auto& item : c.own) {
            if (item.first == QStringLiteral("keyword")) {
                EXPECT_EQ(echoed, QStringList{kTrickyText});
            }
        }
        // The rows of the page asked for; the first page's first is "条目 & 1".
        const QJsonArray rows = data.value(QStringLiteral("list")).toArray();
        const QString page = r.queryValue(QStringLiteral("pageNo"));
        EXPECT_TRUE(data.value(QStringLiteral("list")).isArray());
        if (page.isEmpty() || page == QStringLiteral("1"))
            EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("条目 & 1"));
    }
}

TEST_F(ProductCalls, SearchWithoutArgumentsSendsTheDefaults)
{
    ProductController product;
    product.search();
    const ApiRequest r = only(QStringLiteral("/api/product/search"));
    expectQuery(r, {{QStringLiteral("keyword"), QString()},
                    {QStringLiteral("orderType"), QStringLiteral("0")},
                    {QStringLiteral("pageNo"), QStringLiteral("1")},
                    {QStringLiteral("tagId"), QStringLiteral("0")}});
}

TEST_F(ProductCalls, SignedOutCallsCarryNoUser)
{
    UserHelper::instance()->setIsLogin(false);
    ProductController product;
    product.foundList();
    const ApiRequest r = only(QStringLiteral("/api/discover/getList"));
    EXPECT_EQ(r.queryValue(QStringLiteral("userId")), QStringLiteral("-1"));
    EXPECT_EQ(r.queryValue(QStringLiteral("cur_user_id")), QStringLiteral("-1"));
    EXPECT_TRUE(r.query.contains(QStringLiteral("token=&")) || r.query.endsWith(QStringLiteral("token=")))
        << r.query.toStdString();
}

// The look-ups hand every outcome to the screen's callable as it came: a
// failing envelope is a reply the screen reads ("msg"), an HTTP failure an
// error with its status.
TEST_F(ProductCalls, EnvelopeFailuresAndHttpFailuresReachTheCallable)
{
    ProductController product;
    {
        ASSERT_TRUE(server->script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/product/search")},
                                               {QStringLiteral("times"), 1},
                                               {QStringLiteral("json"),
                                                QJsonObject{{QStringLiteral("status"), 0},
                                                            {QStringLiteral("msg"), QStringLiteral("关键词无效")},
                                                            {QStringLiteral("data"), QJsonValue()}}}}));
        ProductCallRecorder recorder;
        product.search(QStringLiteral("x"), 0, 1, 0, &recorder.callable);
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(recorder.seen(), (QStringList{QStringLiteral("success"), QStringLiteral("finish")}));
        QMutexLocker lock(&recorder.mutex);
        const QJsonObject reply = QJsonDocument::fromJson(recorder.result.toUtf8()).object();
        EXPECT_EQ(reply.value(QStringLiteral("status")).toInt(), 0);
        EXPECT_EQ(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("关键词无效"));
    }
    {
        ASSERT_TRUE(server->script(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/discover/getList")},
                                               {QStringLiteral("status"), 503},
                                               {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 0}}}}));
        ProductCallRecorder recorder;
        product.foundList(&recorder.callable);
        ASSERT_TRUE(recorder.waitFinished());
        EXPECT_EQ(recorder.seen(), (QStringList{QStringLiteral("error:503"), QStringLiteral("finish")}));
    }
}

} // namespace
} // namespace orv::test::product
