// The course controller's calls on the wire, signed in and signed out.
#include "controller/CourseController.h"

#include "crash_fixture.h"

namespace orv::test {
namespace {

class CrashCourseTest : public CrashControllerTest {
protected:
    ApiRequest sendAndGet(const std::function<void(CourseController&, NetworkCallable*)>& call, const QString& path,
                          std::shared_ptr<CrashOutcome>* outcomeOut = nullptr)
    {
        EXPECT_TRUE(server().clearRequests());
        CourseController controller;
        NetworkCallable callable;
        const auto outcome = crashRecord(&callable);
        call(controller, &callable);
        EXPECT_TRUE(crashWaitFor([&] { return outcome->finished(); }));
        if (outcomeOut)
            *outcomeOut = outcome;
        const QList<ApiRequest> sent = server().requests(path);
        EXPECT_EQ(sent.size(), 1);
        return sent.value(0);
    }

    static QStringList keysOf(const ApiRequest& r)
    {
        QStringList keys;
        for (const auto& item : r.queryItems())
            keys << item.first;
        return keys;
    }
};

TEST_F(CrashCourseTest, IndexSendsOneUserIdThatOfTheSession)
{
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (!signedIn)
            signOut();
        const ApiRequest r = sendAndGet([](auto& c, auto* r) { c.index(1, r); }, QStringLiteral("/api/course/index"));
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        EXPECT_EQ(keysOf(r).count(QStringLiteral("userId")), 1);
        EXPECT_EQ(r.queryValue(QStringLiteral("userId")), signedIn ? QStringLiteral("4321") : QStringLiteral("-1"));
        EXPECT_EQ(r.queryValue(QStringLiteral("pageNo")), QStringLiteral("1"));
        EXPECT_EQ(r.queryValue(QStringLiteral("token")), signedIn ? kCrashToken : QString());
    }
}

TEST_F(CrashCourseTest, CategoryPageKeepsItsOwnQueryFirst)
{
    const ApiRequest r =
        sendAndGet([](auto& c, auto* r) { c.getByCateId(2, 7, r); }, QStringLiteral("/api/course/getByCateId"));
    EXPECT_EQ(r.method, QStringLiteral("GET"));
    const auto items = r.queryItems();
    const QList<QPair<QString, QString>> own{{"userId", ""},          {"pageNo", "2"},          {"orderType", "2"},
                                             {"courseLevel[]", "1"}, {"courseLevel[]", "2"}, {"cateId", "7"}};
    ASSERT_GT(items.size(), own.size());
    EXPECT_EQ(items.mid(0, own.size()), own);
    // The common items follow, the user's id and token among them.
    const auto common = items.mid(own.size());
    EXPECT_TRUE(common.contains(qMakePair(QStringLiteral("userId"), QStringLiteral("4321"))));
    EXPECT_TRUE(common.contains(qMakePair(QStringLiteral("cur_user_id"), QStringLiteral("4321"))));
    EXPECT_TRUE(common.contains(qMakePair(QStringLiteral("token"), kCrashToken)));
    EXPECT_EQ(keysOf(r).count(QStringLiteral("userId")), 2);
}

TEST_F(CrashCourseTest, DetailCarriesTheSessionInPathAndCommonItems)
{
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (!signedIn)
            signOut();
        const ApiRequest r =
            sendAndGet([](auto& c, auto* r) { c.detail(88, r); }, QStringLiteral("/api/course/detail"));
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        const auto items = r.queryItems();
        ASSERT_GE(items.size(), 3);
        const QString id = signedIn ? QStringLiteral("4321") : QStringLiteral("-1");
        const QString token = signedIn ? kCrashToken : QString();
        EXPECT_EQ(items.mid(0, 3),
                  (QList<QPair<QString, QString>>{{"userId", id}, {"courseId", "88"}, {"token", token}}));
        int userIds = 0;
        int tokens = 0;
        for (const auto& item : items) {
            if (item.first == QStringLiteral("userId")) {
                ++userIds;
                EXPECT_EQ(item.second, id);
            }
            if (item.first == QStringLiteral("token")) {
                ++tokens;
                EXPECT_EQ(item.second, token);
            }
        }
        EXPECT_EQ(userIds, 2);
        EXPECT_EQ(tokens, 2);
    }
}

TEST_F(CrashCourseTest, MarksAreJsonBodies)
{
    struct Case {
        const char* what;
        std::function<void(CourseController&, NetworkCallable*)> call;
        QString method;
        QString path;
        QJsonObject body;
    };
    const std::vector<Case> cases{
        {"collect", [](auto& c, auto* r) { c.collect(12, r); }, "POST", "/api/course/collect", {{"courseId", 12}}},
        {"uncollect", [](auto& c, auto* r) { c.uncollect(13, r); }, "PUT", "/api/course/uncollect", {{"courseId", 13}}},
        {"praise", [](auto& c, auto* r) { c.praise(14, r); }, "POST", "/api/praise/praise",
         {{"targetType", 3}, {"targetValue", 14}}},
        {"unpraise", [](auto& c, auto* r) { c.unpraise(15, r); }, "POST", "/api/praise/unPraise",
         {{"targetType", 3}, {"targetValue", 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<CrashOutcome> outcome;
        const ApiRequest r = sendAndGet(c.call, c.path, &outcome);
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json;charset=utf-8"));
        const QJsonDocument body = QJsonDocument::fromJson(r.body);
        EXPECT_EQ(body.object(), c.body) << r.body.toStdString();
        // Numbers, not texts.
        for (const QString& key : c.body.keys())
            EXPECT_TRUE(body.object().value(key).isDouble());
        crashExpectCommonItems(r);
        EXPECT_EQ(outcome->events, (QStringList{"start", "success", "finish"}));
    }
}

TEST_F(CrashCourseTest, DetailRepliesAndCaptchaStatusReachTheWindow)
{
    QJsonObject course{{"id", 88}, {"name", kCrashTricky}, {"isPraised", 1}, {"isCollect", 0},
                       {"user", QJsonObject{{"nick", QStringLiteral("老师")}}}};
    for (const QJsonObject& envelope :
         {QJsonObject{{"status", 1}, {"data", course}}, QJsonObject{{"status", 77}, {"msg", QStringLiteral("验证")}}}) {
        answer(QStringLiteral("/api/course/detail"), envelope);
        std::shared_ptr<CrashOutcome> outcome;
        sendAndGet([](auto& c, auto* r) { c.detail(88, r); }, QStringLiteral("/api/course/detail"), &outcome);
        EXPECT_EQ(outcome->events, (QStringList{"start", "success", "finish"}));
        EXPECT_EQ(QJsonDocument::fromJson(outcome->result.toUtf8()).object(), envelope);
    }
}

} // namespace
} // namespace orv::test
