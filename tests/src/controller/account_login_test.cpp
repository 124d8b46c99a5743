// The login controller's calls as the server receives them, the three calls
// whose outcome passes through a callable of the controller's own, and the
// secrets that must never reach the log.
#include "account_support.h"
#include "controller/CommonController.h"
#include "controller/LoginController.h"
#include "manager/CommonSettingManager.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <pthread.h>
#include <sched.h>

#include <memory>

namespace orv::test::account {
namespace {

constexpr char kLoginGoodCode[] = "123456";
// The routes' password; its digest is what the server compares.
const QString kLoginPassword = QStringLiteral("pässwörd 密码&=+%");
const QString kLoginZone = QStringLiteral("+86");

QString loginMd5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

class AccountLogin : public ServerFixture {};

TEST_F(AccountLogin, PasswordsGoAsTheMd5OfTheirUtf8Bytes)
{
    EXPECT_EQ(LoginController::hashPassword(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(LoginController::hashPassword("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // "密" is three bytes in UTF-8; its digest is that of those bytes.
    EXPECT_EQ(LoginController::hashPassword(QStringLiteral("密")),
              QString::fromLatin1(QCryptographicHash::hash("\xe5\xaf\x86", QCryptographicHash::Md5).toHex()));
    for (const QString& p : {QString(), QStringLiteral("x"), QString(500, 'y'), kLoginPassword}) {
        const QString h = LoginController::hashPassword(p);
        EXPECT_EQ(h.size(), 32);
        EXPECT_EQ(h, h.toLower());
    }
}

TEST_F(AccountLogin, EveryCallSendsItsFields)
{
    LoginController c;
    const QString phone = QStringLiteral("13800000000");
    const QString nick = awkward("nick");
    const QString rid = awkward("rid");
    const QString code = QString::fromLatin1(kLoginGoodCode);
    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    const QString json = QStringLiteral("application/json;charset=utf-8");
    const QString weird = awkward("zone");

    const CallRow rows[] = {
        {"smsCode", [&](NetworkCallable* k) { c.smsCode(weird, phone, k); }, "POST", "/api/login/smsCode",
         {{"cur_user_id", "-1"}, {"userId", "-1"}, {"token", ""}}, json, {},
         QJsonObject{{"phone", phone}, {"zone", weird}}},
        {"smsCode at risk", [&](NetworkCallable* k) { c.smsCode(kLoginZone, "13800000077", k); }, "POST",
         "/api/login/smsCode", {}, json, {}, QJsonObject{{"phone", "13800000077"}, {"zone", kLoginZone}}, 77},
        {"checkSmsCode", [&](NetworkCallable* k) { c.checkSmsCode(phone, code, weird, k); }, "GET",
         "/api/login/checkSmsCode", {{"phone", phone}, {"code", code}, {"zone", weird}}, {}, {}, {}},
        {"checkSmsCode wrong", [&](NetworkCallable* k) { c.checkSmsCode(phone, "000000", kLoginZone, k); }, "GET",
         "/api/login/checkSmsCode", {{"phone", phone}, {"code", "000000"}, {"zone", kLoginZone}}, {}, {}, {}, 0},
        {"submitRid", [&](NetworkCallable* k) { c.submitRid(rid, k); }, "POST", "/api/safe/submitRid", {}, json, {},
         QJsonObject{{"rid", rid}}},
        {"checkCodeAndLogin without appId",
         [&](NetworkCallable* k) { c.checkCodeAndLogin(weird, phone, code, -1, k); }, "POST",
         "/api/login/checkCodeAndLogin", {}, form, {{"code", code}, {"phone", phone}, {"zone", weird}}, {}},
        {"checkCodeAndLogin appId 0", [&](NetworkCallable* k) { c.checkCodeAndLogin(kLoginZone, phone, code, 0, k); },
         "POST", "/api/login/checkCodeAndLogin", {}, form,
         {{"appId", "0"}, {"code", code}, {"phone", phone}, {"zone", kLoginZone}}, {}},
        {"phoneLogin appId 2", [&](NetworkCallable* k) { c.phoneLogin(phone, kLoginPassword, 2, k); }, "POST",
         "/api/user/phoneLogin", {}, form, {{"appId", "2"}, {"password", loginMd5(kLoginPassword)}, {"phone", phone}},
         {}},
        {"phoneLogin wrong password", [&](NetworkCallable* k) { c.phoneLogin(phone, QString(), -1, k); }, "POST",
         "/api/user/phoneLogin", {}, form, {{"password", loginMd5(QString())}, {"phone", phone}}, {}, 0},
        {"wxCallback", [&](NetworkCallable* k) { c.wxCallback(awkward("wx"), k); }, "POST", "/api/login/wxCallback", {},
         form, {{"code", awkward("wx")}}, {}},
        {"cancelUnregister", [&](NetworkCallable* k) { c.cancelUnregister(42, k); }, "GET",
         "/api/login/cancelUnregist", {{"userId", "42"}, {"cur_user_id", "-1"}}, {}, {}, {}},
        {"regist", [&](NetworkCallable* k) { c.regist(nick, phone, weird, kLoginPassword, code, k); }, "POST",
         "/api/login/checkCodeAndRegistWithPwd", {}, form,
         {{"code", code}, {"nick", nick}, {"password", loginMd5(kLoginPassword)}, {"phone", phone}, {"zone", weird}},
         {}},
        {"resetPassword", [&](NetworkCallable* k) { c.resetPassword(77, phone, code, kLoginPassword, weird, k); },
         "POST", "/api/login/resetPassword", {}, form,
         {{"code", code},
          {"password", loginMd5(kLoginPassword)},
          {"phone", phone},
          {"userId", "77"},
          {"zone", weird}},
         {}},
        {"bindPhone signed out", [&](NetworkCallable* k) { c.bindPhone(phone, weird, code, "13900000000", code, k); },
         "POST", "/api/safe/bindNewPhone", {}, form,
         {{"newCode", code}, {"newPhone", phone}, {"newZone", weird}, {"oldCode", code}, {"oldPhone", "13900000000"}},
         {}, 2},
    };
    for (const CallRow& row : rows)
        checkRow(row);
}

TEST_F(AccountLogin, SignedInCallsCarryTheSession)
{
    signIn();
    LoginController c;
    const QString code = QString::fromLatin1(kLoginGoodCode);
    const CallRow rows[] = {
        {"bindPhone", [&](NetworkCallable* k) { c.bindPhone("13800000001", "+86", code, "13800000000", code, k); },
         "POST", "/api/safe/bindNewPhone", {{"cur_user_id", "1024"}, {"userId", "1024"}, {"token", "tok-SECRET-1024"}},
         "application/x-www-form-urlencoded",
         {{"newCode", code}, {"newPhone", "13800000001"}, {"newZone", "+86"}, {"oldCode", code},
          {"oldPhone", "13800000000"}},
         {}},
        // The account being restored is the given one, not the signed-in one.
        {"cancelUnregister", [&](NetworkCallable* k) { c.cancelUnregister(42, k); }, "GET",
         "/api/login/cancelUnregist", {{"userId", "42"}, {"cur_user_id", "1024"}}, {}, {}, {}},
    };
    for (const CallRow& row : rows)
        checkRow(row);
}

TEST_F(AccountLogin, AccountRiskRaisesTheNotice)
{
    QSignalSpy risk(orv::app::CommonSettingManager::instance(),
                    &orv::app::CommonSettingManager::showAccountRiskTipsAlert);
    LoginController c;
    CallableLog log;
    c.smsCode(kLoginZone, "13800000077", &log.callable);
    ASSERT_TRUE(log.waitFor());
    EXPECT_TRUE(QTest::qWaitFor([&] { return risk.count() == 1; }, kDeadlineMs));
}

// The screens sign in with the reply's user object; from then on every call
// carries its id and token.
TEST_F(AccountLogin, CodeLoginUserSignsTheSessionIn)
{
    LoginController c;
    CallableLog log;
    c.checkCodeAndLogin(kLoginZone, "13800000000", kLoginGoodCode, -1, &log.callable);
    ASSERT_TRUE(log.waitFor());
    const QJsonObject reply = QJsonDocument::fromJson(log.result().toUtf8()).object();
    ASSERT_EQ(reply.value("status").toInt(), 1);
    const QJsonObject user = reply.value("user").toObject();
    ASSERT_FALSE(user.contains("unregistTime"));
    UserHelper::instance()->login(QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
    EXPECT_TRUE(UserHelper::instance()->isLogin());

    const QString code = QString::fromLatin1(kLoginGoodCode);
    checkRow({"bindPhone after login",
              [&](NetworkCallable* k) { c.bindPhone("13800000001", "+86", code, "13800000000", code, k); }, "POST",
              "/api/safe/bindNewPhone", {{"cur_user_id", "1024"}, {"userId", "1024"}, {"token", "tok-SECRET-1024"}},
              "application/x-www-form-urlencoded",
              {{"newCode", code}, {"newPhone", "13800000001"}, {"newZone", "+86"}, {"oldCode", code},
               {"oldPhone", "13800000000"}},
              {}});
    UserHelper::instance()->logout();
}

// A pending deletion: the screen offers to cancel it with the user's id
// and signs in once that is accepted.
TEST_F(AccountLogin, PendingDeletionIsCancelledWithTheUsersId)
{
    LoginController c;
    CallableLog login;
    c.checkCodeAndLogin(kLoginZone, "13800000099", kLoginGoodCode, -1, &login.callable);
    ASSERT_TRUE(login.waitFor());
    const QJsonObject user = QJsonDocument::fromJson(login.result().toUtf8()).object().value("user").toObject();
    ASSERT_TRUE(user.contains("unregistTime"));
    CallableLog cancel;
    c.cancelUnregister(user.value("id").toInt(), &cancel.callable);
    ASSERT_TRUE(cancel.waitFor());
    EXPECT_EQ(QJsonDocument::fromJson(cancel.result().toUtf8()).object().value("status").toInt(), 1);
    EXPECT_EQ(server().requests("/api/login/cancelUnregist").value(0).queryValue("userId"), "1024");
}

TEST_F(AccountLogin, WechatUserComesNested)
{
    LoginController c;
    CallableLog log;
    c.wxCallback("wx-auth", &log.callable);
    ASSERT_TRUE(log.waitFor());
    const QJsonObject reply = QJsonDocument::fromJson(log.result().toUtf8()).object();
    EXPECT_EQ(reply.value("data").toObject().value("user").toObject().value("id").toInt(), 1024);
}

// The forwarded calls pass on start, success or error, and finish, never
// cache or progress; a body that is no JSON object is still passed on.
TEST_F(AccountLogin, ForwardedCallsPassTheOutcomeOn)
{
    LoginController c;
    LogCapture messages;
    const std::function<void(NetworkCallable*)> calls[] = {
        [&](NetworkCallable* k) { c.checkCodeAndLogin(kLoginZone, "13800000000", kLoginGoodCode, -1, k); },
        [&](NetworkCallable* k) { c.phoneLogin("13800000000", kLoginPassword, -1, k); },
        [&](NetworkCallable* k) { c.wxCallback("wx-auth", k); },
    };
    const char* paths[] = {"/api/login/checkCodeAndLogin", "/api/user/phoneLogin", "/api/login/wxCallback"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_TRUE(server().script(QJsonObject{{"path", paths[i]}, {"times", 1}, {"body", "plain text"}}));
        CallableLog plain;
        calls[i](&plain.callable);
        ASSERT_TRUE(plain.waitFor());
        EXPECT_EQ(plain.events(), QStringList({"start", "success", "finish"}));
        EXPECT_EQ(plain.result(), "plain text");

        ASSERT_TRUE(server().script(
            QJsonObject{{"path", paths[i]}, {"times", 3}, {"status", 500}, {"body", "server down"}}));
        CallableLog failed;
        calls[i](&failed.callable);
        ASSERT_TRUE(failed.waitFor());
        EXPECT_EQ(failed.events(), QStringList({"start", "error", "finish"}));
        EXPECT_EQ(failed.status(), 500);
        EXPECT_EQ(failed.result(), "server down");
    }
    EXPECT_TRUE(messages.contains("Failed to create JSON object from string."));
}

// Keeps the calling thread, and every thread started from it meanwhile, on
// one of the processors it may use. At the end the old set comes back and
// the pool's threads, pinned too, go.
class OneProcessor {
public:
    OneProcessor()
    {
        m_ok = pthread_getaffinity_np(pthread_self(), sizeof(m_old), &m_old) == 0;
        int first = 0;
        while (m_ok && first < CPU_SETSIZE && !CPU_ISSET(first, &m_old))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        m_ok = m_ok && first < CPU_SETSIZE && pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0;
    }
    ~OneProcessor()
    {
        if (m_ok)
            pthread_setaffinity_np(pthread_self(), sizeof(m_old), &m_old);
        QThreadPool::globalInstance()->waitForDone(kDeadlineMs);
    }
    bool ok() const { return m_ok; }

private:
    cpu_set_t m_old;
    bool m_ok = false;
};

// Waits in an event loop, which wakes the moment something is posted to
// this thread, until the callable has finished.
bool finishedInAnEventLoop(const CallableLog& log)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&log.callable, &NetworkCallable::finish, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    deadline.start(kDeadlineMs);
    if (!log.events().contains("finish"))
        loop.exec();
    return log.events().contains("finish");
}

// The request's pool thread and this thread share one processor, so this
// thread, waiting in its event loop, takes over the moment the pool thread
// posts it anything: whatever the controller's own callable does with the
// start of its finish, the caller still gets the finish, every time.
TEST_F(AccountLogin, ForwardedCallsFinishWhenTheirEndIsTakenUpAtOnce)
{
    // The pool's threads are started again, on the one processor.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kDeadlineMs));
    const OneProcessor pinned;
    ASSERT_TRUE(pinned.ok());
    LoginController c;
    const std::function<void(NetworkCallable*)> calls[] = {
        [&](NetworkCallable* k) { c.checkCodeAndLogin(kLoginZone, "13800000000", kLoginGoodCode, -1, k); },
        [&](NetworkCallable* k) { c.phoneLogin("13800000000", kLoginPassword, -1, k); },
        [&](NetworkCallable* k) { c.phoneLogin("13800000000", QString(), -1, k); },
        [&](NetworkCallable* k) { c.wxCallback("wx-auth", k); },
    };
    for (int round = 0; round < 25; ++round) {
        for (const auto& call : calls) {
            SCOPED_TRACE(round);
            CallableLog log;
            call(&log.callable);
            ASSERT_TRUE(finishedInAnEventLoop(log)) << log.events().join(' ').toStdString();
            EXPECT_EQ(log.events(), QStringList({"start", "success", "finish"}));
        }
    }
}

TEST_F(AccountLogin, DestroyedControllerPassesNothingOn)
{
    ASSERT_TRUE(server().script(QJsonObject{{"path", "/api/user/phoneLogin"}, {"times", 1}, {"delay_ms", 500}}));
    auto c = std::make_unique<LoginController>();
    CallableLog log;
    c->phoneLogin("13800000000", kLoginPassword, -1, &log.callable);
    ASSERT_TRUE(log.waitFor("start"));
    c.reset();
    // The request ends on its pool thread; what it emits then has nobody to
    // be passed on to.
    ASSERT_TRUE(server().waitForRequests("/api/user/phoneLogin", 1));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kDeadlineMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.events(), QStringList({"start"}));
}

TEST_F(AccountLogin, NullCallableIsAllowed)
{
    LoginController c;
    c.phoneLogin("13800000000", kLoginPassword);
    c.smsCode(kLoginZone, "13800000000");
    EXPECT_TRUE(server().waitForRequests("/api/user/phoneLogin", 1));
    EXPECT_TRUE(server().waitForRequests("/api/login/smsCode", 1));
}

// With the client's request log on, no password (plain or hashed), code or
// token shows in any message.
TEST_F(AccountLogin, SecretsNeverReachTheLog)
{
    Network* network = Network::instance();
    const bool keptLog = network->openLog();
    network->setOpenLog(true);
    LogCapture messages;
    signIn();
    {
        LoginController c;
        const QString code = QStringLiteral("864209");
        std::vector<std::unique_ptr<CallableLog>> logs;
        const std::function<void(NetworkCallable*)> calls[] = {
            [&](NetworkCallable* k) { c.phoneLogin("13800000000", kLoginPassword, -1, k); },
            [&](NetworkCallable* k) { c.regist("n", "13800000000", "+86", kLoginPassword, code, k); },
            [&](NetworkCallable* k) { c.resetPassword(1024, "13800000000", code, kLoginPassword, "+86", k); },
            [&](NetworkCallable* k) { c.checkSmsCode("13800000000", code, "+86", k); },
            [&](NetworkCallable* k) { c.checkCodeAndLogin("+86", "13800000000", code, -1, k); },
            [&](NetworkCallable* k) { c.wxCallback(code, k); },
            [&](NetworkCallable* k) { c.bindPhone("13800000001", "+86", code, "13800000000", code, k); },
        };
        for (const auto& call : calls) {
            logs.push_back(std::make_unique<CallableLog>());
            call(&logs.back()->callable);
            ASSERT_TRUE(logs.back()->waitFor());
        }
        // The login replies carry the token too.
        c.phoneLogin("13800000000", kLoginPassword, -1, nullptr);
        ASSERT_TRUE(server().waitForRequests("/api/user/phoneLogin", 2));
        // Another controller's call is logged, its token masked: the log is on.
        CommonController common;
        CallableLog logged;
        common.submitSmsVerifyRid("rid", &logged.callable);
        ASSERT_TRUE(logged.waitFor());
        EXPECT_TRUE(messages.waitFor("Request Start"));
    }
    network->setOpenLog(keptLog);
    const QStringList secrets{kLoginPassword, loginMd5(kLoginPassword), "864209", "tok-SECRET-1024"};
    for (const QString& line : messages.lines()) {
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

} // namespace
} // namespace orv::test::account
