#include "session_fakes.h"

#include "helper/UserHelperNetwork.h"
#include "component/Network.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJSEngine>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

namespace {

using orv::test::compact;
using orv::test::HttpStub;
using orv::test::kSessionDeadlineMs;
using orv::test::recordOf;
using orv::test::sampleUserText;
using orv::test::SessionRecorder;
using orv::test::SettingsSandbox;

const QString kPersonPath = QStringLiteral("/api/user/getPerson");
const QString kBalancePath = QStringLiteral("/api/wallet/getUserBalance");

// Every message of the process, debug lines included, while it lives.
class AllMessages {
public:
    AllMessages() { m_previous = qInstallMessageHandler(&AllMessages::handler); }
    ~AllMessages() { qInstallMessageHandler(m_previous); }
    static QString text()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines.join('\n');
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines << message;
    }
    QtMessageHandler m_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// Passes requests on and counts the answers the session has handled.
class CountingRequests final : public UserHelperRequests {
public:
    explicit CountingRequests(std::shared_ptr<UserHelperRequests> inner) : m_inner(std::move(inner)) {}
    void postJson(const QString& path, const QJsonObject& body,
                  std::function<void(const UserHelperReply&)> done) override
    {
        ++posted;
        m_inner->postJson(path, body, [this, done](const UserHelperReply& reply) {
            done(reply);
            ++handled;
        });
    }
    int posted = 0;
    int handled = 0;

private:
    std::shared_ptr<UserHelperRequests> m_inner;
};

// A session whose requests go over HTTP to a stub on the loopback address.
class SessionRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stub.listening());
        settings = sandbox.start();
        auto http = std::make_shared<UserHelperHttpRequests>(
            [this] { return stub.baseUrl(); },
            [this] { return userHelperCommonQuery(helper->user(), helper->isLogin()); });
        requests = std::make_shared<CountingRequests>(http);
        helper = std::make_unique<UserHelper>(settings.get(), rec.services(requests));
    }

    void signIn(const QString& text = sampleUserText())
    {
        helper->login(text);
        rec.engineUsers.clear();
    }

    QString storedRecord() const { return sandbox.start()->getUser(); }

    bool waitHandled(int n)
    {
        return QTest::qWaitFor([&] { return requests->handled >= n; }, kSessionDeadlineMs);
    }

    bool waitRequests(int n)
    {
        return QTest::qWaitFor([&] { return stub.requests().size() >= n; }, kSessionDeadlineMs);
    }

    HttpStub stub;
    SettingsSandbox sandbox;
    std::unique_ptr<SettingsHelper> settings;
    SessionRecorder rec;
    std::shared_ptr<CountingRequests> requests;
    std::unique_ptr<UserHelper> helper;
};

TEST_F(SessionRefresh, RequestCarriesTheRecordsIdTokenAndHashedPhone)
{
    struct Case {
        const char* name;
        QString record;
        bool needLoginType;
        QString encryptPhone; // empty: not sent
    };
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("13800001111"), QCryptographicHash::Md5).toHex());
    const Case cases[] = {
        {"with phone", sampleUserText(), false, md5},
        {"no phone, login type asked", R"({"id":77,"tokeninfo":{"token":"t-77-abcdefghijkl","loginType":-1}})", true,
         QString()},
        {"empty phone, no login type", R"({"id":78,"phone":"","tokeninfo":{"token":"t-78-abcdefghijkl"}})", false,
         QString()},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.record);
        helper->loadUser();
        ASSERT_TRUE(waitRequests(++sent));
        const HttpStub::Request& r = stub.requests().last();
        const QJsonObject record = recordOf(c.record);
        EXPECT_EQ(r.path, kPersonPath);
        EXPECT_EQ(r.body.value("visitorId").toInteger(), record.value("id").toInteger());
        EXPECT_EQ(r.body.value("token").toString(), record.value("tokeninfo").toObject().value("token").toString());
        EXPECT_TRUE(r.body.value("needLoginType").isBool());
        EXPECT_EQ(r.body.value("needLoginType").toBool(), c.needLoginType);
        EXPECT_EQ(r.body.contains("encryptPhone"), !c.encryptPhone.isEmpty());
        EXPECT_EQ(r.body.value("encryptPhone").toString(), c.encryptPhone);
        // The common query items.
        EXPECT_EQ(r.query.queryItemValue("userId"), QString::number(record.value("id").toInteger()));
        EXPECT_EQ(r.query.queryItemValue("cur_user_id"), QString::number(record.value("id").toInteger()));
        EXPECT_EQ(r.query.queryItemValue("token"), r.body.value("token").toString());
        EXPECT_EQ(r.query.queryItemValue("version_code"), "462");
        EXPECT_EQ(r.query.queryItemValue("version_name"), "3.4.6");
        EXPECT_EQ(r.query.queryItemValue("_appId"), "4");
        EXPECT_EQ(r.query.queryItemValue("platform"), "Windows");
    }
}

TEST_F(SessionRefresh, ReplyUpdatesTheUserKeepsTokenAndPhoneAndTellsOfAChangedPhone)
{
    signIn();
    stub.setReply(kPersonPath, {200, R"({"id":4711,"nick":"Mei2","realName":"Li Mei","phone":"","zone":null,)"
                                     R"("profile":[{"type":20,"val":7}],"tokeninfo":{"token":"server-side-secret-99"},)"
                                     R"("phoneChanged":1,"newPhone":"13900002222"})"});
    QSignalSpy userChanged(helper.get(), &UserHelper::userChanged);
    QSignalSpy phoneChanged(helper.get(), &UserHelper::phoneChanged);
    AllMessages messages;

    helper->loadUser();
    ASSERT_TRUE(QTest::qWaitFor([&] { return userChanged.count() == 1; }, kSessionDeadlineMs));

    const QJsonObject user = helper->user();
    EXPECT_EQ(user.value("nick").toString(), "Mei2");
    EXPECT_EQ(user.value("tokeninfo"), recordOf(sampleUserText()).value("tokeninfo"));
    EXPECT_EQ(user.value("phone").toString(), "13800001111");
    EXPECT_EQ(user.value("zone").toString(), "86");
    EXPECT_EQ(storedRecord(), compact(user));
    ASSERT_EQ(rec.engineUsers.size(), 1);
    EXPECT_EQ(rec.engineUsers[0].uid, 4711);
    EXPECT_EQ(rec.engineUsers[0].level, 7);
    EXPECT_EQ(rec.engineUsers[0].nick, "Mei2");
    ASSERT_EQ(phoneChanged.count(), 1);
    EXPECT_EQ(phoneChanged[0][0].toString(), "13900002222");

    // The reply is logged, its tokens masked.
    const QString log = AllMessages::text();
    EXPECT_TRUE(log.contains("UserHelper::loadUser reply")) << log.toStdString();
    EXPECT_TRUE(log.contains("Mei2"));
    EXPECT_FALSE(log.contains("server-side-secret-99")) << log.toStdString();
    EXPECT_FALSE(log.contains("tok-secret-0123456789")) << log.toStdString();
}

// Failed requests, and replies without a positive id (the server's answer
// to an expired token among them), keep the record as it is.
TEST_F(SessionRefresh, ErrorRepliesAndExpiredTokensKeepTheRecord)
{
    struct Case {
        const char* name;
        HttpStub::Reply reply;
    };
    const Case cases[] = {
        {"server error", {500, R"({"id":4711,"nick":"X"})"}},
        {"not found", {404, "{}"}},
        {"not json", {200, "<html>oops</html>"}},
        {"json array", {200, "[1]"}},
        {"id zero", {200, R"({"id":0,"nick":"X"})"}},
        {"id as text", {200, R"({"id":"abc","nick":"X"})"}},
        {"token expired", {200, R"({"status":401,"msg":"token expired"})"}},
    };
    signIn();
    const QString stored = storedRecord();
    const QJsonObject before = helper->user();
    AllMessages messages;
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub.setReply(kPersonPath, c.reply);
        QSignalSpy userChanged(helper.get(), &UserHelper::userChanged);
        helper->loadUser();
        ASSERT_TRUE(waitHandled(++sent));
        EXPECT_EQ(userChanged.count(), 0);
        EXPECT_EQ(helper->user(), before);
        EXPECT_EQ(storedRecord(), stored);
        EXPECT_TRUE(rec.engineUsers.isEmpty());
    }
    // Failed requests are logged without the address that carries the token.
    const QString log = AllMessages::text();
    EXPECT_TRUE(log.contains("HTTP 500")) << log.toStdString();
    EXPECT_FALSE(log.contains("tok-secret")) << log.toStdString();
}

// At start the session is checked by its refresh from the server: a saved
// record whose token the server refuses (HTTP 401) asks, once, to sign in
// again; the record stays until then, and no answer with another status
// does the same.
TEST_F(SessionRefresh, ASessionTheServerRefusesAsksToSignInAgainOnce)
{
    QObject::connect(Network::instance(), &Network::sessionRejected, helper.get(), &UserHelper::sessionRejected);
    signIn();
    QSignalSpy asked(helper.get(), &UserHelper::signInAgainRequested);
    stub.setReply(kPersonPath, {404, "{}"});
    helper->loadUser();
    ASSERT_TRUE(waitHandled(1));
    stub.setReply(kPersonPath, {401, R"({"status":401,"msg":"token expired"})"});
    for (int i = 0; i < 3; ++i)
        helper->loadUser();
    ASSERT_TRUE(waitHandled(4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper->sessionExpired(); }, kSessionDeadlineMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(helper->isLogin());
    EXPECT_FALSE(storedRecord().isEmpty());
}

TEST_F(SessionRefresh, ReplyAfterLogoutOrChangeOfUserIsDropped)
{
    stub.setReply(kPersonPath, {200, R"({"id":4711,"nick":"Late"})"});

    // Logout while the request is out, then a new sign-in of the same id.
    signIn();
    stub.hold();
    helper->loadUser();
    ASSERT_TRUE(waitRequests(1));
    helper->logout();
    QSignalSpy userChanged(helper.get(), &UserHelper::userChanged);
    signIn(sampleUserText(4711, "another-token-abcdefgh"));
    const QString storedAfterLogin = storedRecord();
    stub.release();
    ASSERT_TRUE(waitHandled(1));
    // Same id, new token: the late reply belongs to the old sign-in.
    EXPECT_NE(helper->user().value("nick").toString(), "Late");
    EXPECT_EQ(storedRecord(), storedAfterLogin);
    EXPECT_TRUE(rec.engineUsers.isEmpty());
    EXPECT_EQ(userChanged.count(), 1); // the login's own

    // Logout with nothing after it: nothing is saved.
    stub.hold();
    helper->loadUser();
    ASSERT_TRUE(waitRequests(2));
    helper->logout();
    stub.release();
    ASSERT_TRUE(waitHandled(2));
    EXPECT_TRUE(helper->user().isEmpty());
    EXPECT_TRUE(storedRecord().isEmpty());
}

TEST_F(SessionRefresh, NothingIsSentWhileSignedOut)
{
    helper->loadUser();
    QJSEngine js;
    js.globalObject().setProperty("calls", js.toScriptValue(0));
    helper->checkIsPhoneBind(js.evaluate("(function() { calls = calls + 1; })"));
    EXPECT_EQ(js.globalObject().property("calls").toInt(), 1);
    EXPECT_EQ(requests->posted, 0);
}

TEST_F(SessionRefresh, PhoneCheckReadsTheWalletsFlag)
{
    struct Case {
        const char* name;
        HttpStub::Reply reply;
        bool bound;
        bool succeeded;
    };
    const Case cases[] = {
        {"bound", {200, R"({"status":1,"wallet":{"isPhoneSeted":true}})"}, true, true},
        {"not bound", {200, R"({"status":1,"wallet":{"isPhoneSeted":false}})"}, false, true},
        {"status as text", {200, R"({"status":"1","wallet":{"isPhoneSeted":true}})"}, true, true},
        {"status 0", {200, R"({"status":0,"wallet":{"isPhoneSeted":true}})"}, false, false},
        {"flag not a boolean", {200, R"({"status":1,"wallet":{"isPhoneSeted":"true"}})"}, false, false},
        {"no wallet", {200, R"({"status":1})"}, false, false},
        {"not json", {200, "nope"}, false, false},
        {"server error", {500, R"({"status":1,"wallet":{"isPhoneSeted":true}})"}, false, false},
    };
    signIn();
    QJSEngine js;
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub.setReply(kBalancePath, c.reply);
        js.globalObject().setProperty("calls", js.newArray());
        helper->checkIsPhoneBind(js.evaluate("(function(bound, ok) { calls.push([bound, ok]); })"));
        ASSERT_TRUE(waitRequests(++sent));
        EXPECT_EQ(stub.requests().last().path, kBalancePath);
        EXPECT_EQ(stub.requests().last().body.value("userId").toInteger(), 4711);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return js.globalObject().property("calls").property("length").toInt() == 1; }, kSessionDeadlineMs));
        const QJSValue call = js.globalObject().property("calls").property(0);
        EXPECT_EQ(call.property(0).toBool(), c.bound);
        EXPECT_EQ(call.property(1).toBool(), c.succeeded);
    }
}

TEST(SessionMasking, TokensAreShortenedAtAnyDepth)
{
    const QJsonObject record = recordOf(R"({"id":1,"token":"abcdefghijklmnop","tokeninfo":{"token":"zyxwvutsrqponmlk",)"
                                        R"("refreshToken":"short","loginType":2},"list":[{"accessToken":"qqqqqqqqqqqqqqqq"}],)"
                                        R"("nick":"token"})");
    const QString masked = compact(userHelperMaskedForLog(record));
    for (const char* secret : {"abcdefghijklmnop", "zyxwvutsrqponmlk", "short", "qqqqqqqqqqqqqqqq"})
        EXPECT_FALSE(masked.contains(QLatin1String(secret))) << masked.toStdString();
    const QJsonObject back = recordOf(masked);
    EXPECT_EQ(back.value("nick").toString(), "token");
    EXPECT_EQ(back.value("id").toInt(), 1);
    EXPECT_EQ(back.value("tokeninfo").toObject().value("loginType").toInt(), 2);
}

} // namespace
