// Sign-in, the security check, phone binding, the profile and the account
// button, driven as a person does against the loopback API server.
#include "account_fixture.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>

#include <vector>

namespace orv::test::account {
namespace {

const QString kGoodCode = QStringLiteral("123456");
const QString kGoodPassword = QStringLiteral("pässwörd 密码&=+%");
const QString kPhone = QStringLiteral("13912345678");
const QString kRiskyPhone = QStringLiteral("13800000077");
const QString kDeletingPhone = QStringLiteral("13800000099");

QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QJsonObject jsonBody(const ApiRequest& request) { return QJsonDocument::fromJson(request.body).object(); }

class LoginWindowTest : public AccountWindowTest {
protected:
    ScreenDriver openLogin() { return open("openLogin", {QVariantMap()}); }

    bool signedInAs(int id) const
    {
        return UserHelper::instance()->isLogin()
               && UserHelper::instance()->user().value(QStringLiteral("id")).toInt() == id;
    }

    // What a person does to sign in with a code, up to pressing Enter.
    void signInWithCode(const ScreenDriver& ui, const QString& phone, const QString& code)
    {
        ASSERT_TRUE(typeInto(ui, "phoneField", phone));
        QTest::keyClick(ui.window.data(), Qt::Key_Return);
        ASSERT_TRUE(s_server->waitForRequests("/api/login/smsCode", 1));
        ASSERT_TRUE(waitText(ui, "getCodeButton", "Resend (")) << ui.text("loginMessage").toStdString();
        ASSERT_TRUE(typeInto(ui, "codeField", code));
        QTest::keyClick(ui.window.data(), Qt::Key_Return);
    }
};

TEST_F(LoginWindowTest, ACodeSentToThePhoneSignsIn)
{
    ScreenDriver ui = openLogin();
    ASSERT_TRUE(ui.window);
    EXPECT_EQ(ui.window->title(), "Sign in");
    ui.screenshot("login-code");
    signInWithCode(ui, kPhone, kGoodCode);
    ASSERT_TRUE(ui.waitFor([&] { return signedInAs(1024); }, kWindowDeadlineMs)) << ui.text("loginMessage").toStdString();
    EXPECT_TRUE(ui.waitFor([&] { return !ui.window || !ui.window->isVisible(); }, kWindowDeadlineMs));

    const QList<ApiRequest> sent = s_server->requests("/api/login/smsCode");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(jsonBody(sent[0]).value("phone").toString(), kPhone);
    EXPECT_EQ(jsonBody(sent[0]).value("zone").toString(), "86");
    const QList<ApiRequest> login = s_server->requests("/api/login/checkCodeAndLogin");
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(formValue(login[0], "code"), kGoodCode);
    EXPECT_EQ(formValue(login[0], "phone"), kPhone);
    // The session holds the account the server answered with.
    const QJsonObject user = UserHelper::instance()->user();
    EXPECT_EQ(user.value("tokeninfo").toObject().value("token").toString(), QString::fromLatin1(kToken));
    EXPECT_EQ(user.value("phone").toString(), kPhone);
    EXPECT_TRUE(qmlProblems(*m_messages).isEmpty()) << qmlProblems(*m_messages).join('\n').toStdString();
}

TEST_F(LoginWindowTest, APasswordSignsInAndIsSentOnlyAsItsDigest)
{
    ScreenDriver ui = openLogin();
    ASSERT_TRUE(press(ui, "passwordModeButton"));
    ASSERT_TRUE(ui.waitShows("passwordField"));
    EXPECT_FALSE(ui.shows("codeField"));
    ASSERT_TRUE(typeInto(ui, "phoneField", kPhone));
    ASSERT_TRUE(typeInto(ui, "passwordField", kGoodPassword));
    ui.screenshot("login-password");
    ASSERT_TRUE(press(ui, "submitButton"));
    ASSERT_TRUE(ui.waitFor([&] { return signedInAs(1024); }, kWindowDeadlineMs)) << ui.text("loginMessage").toStdString();

    const QList<ApiRequest> login = s_server->requests("/api/user/phoneLogin");
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(formValue(login[0], "password"), md5(kGoodPassword));
    EXPECT_FALSE(QString::fromUtf8(login[0].body).contains(QStringLiteral("密码")));
}

TEST_F(LoginWindowTest, FailuresAreSaidInTheWindowAndWhatWasTypedStays)
{
    struct Case {
        const char* name;
        bool password;
        QString secret;
        QJsonObject script; // an answer for the sign-in path, or none
        QString shown;
    };
    const std::vector<Case> cases = {
        {"wrong code", false, "654321", {}, QStringLiteral("验证码错误")},
        {"wrong password", true, "not-the-password", {}, QStringLiteral("密码错误")},
        {"server down", false, kGoodCode, QJsonObject{{"close", true}}, QStringLiteral("cannot be reached")},
        {"server fails", true, kGoodPassword, QJsonObject{{"status", 503}}, QStringLiteral("error 503")},
        {"expired session", true, kGoodPassword,
         QJsonObject{{"json", QJsonObject{{"status", 2}, {"data", QJsonValue()}, {"msg", QStringLiteral("登录已过期")}}}},
         QStringLiteral("登录已过期")},
        {"answer without account", false, kGoodCode,
         QJsonObject{{"json", QJsonObject{{"status", 1}, {"data", QJsonValue()}, {"msg", ""}}}},
         QStringLiteral("no account")},
        {"unreadable answer", true, kGoodPassword, QJsonObject{{"malformed", true}}, QStringLiteral("could not be read")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->reset());
        const QString path = c.password ? "/api/user/phoneLogin" : "/api/login/checkCodeAndLogin";
        if (!c.script.isEmpty()) {
            QJsonObject answer = c.script;
            answer.insert("path", path);
            ASSERT_TRUE(s_server->script(answer));
        }
        ScreenDriver ui = openLogin();
        ASSERT_TRUE(ui.window);
        if (c.password) {
            ASSERT_TRUE(press(ui, "passwordModeButton"));
            ASSERT_TRUE(typeInto(ui, "phoneField", kPhone));
            ASSERT_TRUE(typeInto(ui, "passwordField", c.secret));
            ASSERT_TRUE(press(ui, "submitButton"));
        } else {
            signInWithCode(ui, kPhone, c.secret);
        }
        ASSERT_TRUE(waitText(ui, "loginMessage", c.shown)) << ui.text("loginMessage").toStdString();
        ui.screenshot(QStringLiteral("login-failure-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        // The person is where they were: the window, the mode, the fields.
        EXPECT_TRUE(ui.window->isVisible());
        EXPECT_FALSE(UserHelper::instance()->isLogin());
        EXPECT_EQ(ui.window->property("mode").toString(), c.password ? "password" : "code");
        EXPECT_EQ(ui.text("phoneField"), kPhone);
        EXPECT_EQ(ui.text(c.password ? "passwordField" : "codeField"), c.secret);
        EXPECT_TRUE(ui.waitFor([&] { return usable(ui, "submitButton"); }));
        callQml(m_driver.get(), "closeAll");
    }
    EXPECT_TRUE(qmlProblems(*m_messages).isEmpty()) << qmlProblems(*m_messages).join('\n').toStdString();
}

TEST_F(LoginWindowTest, WhatIsTypedNeverReachesTheLog)
{
    Network::instance()->setOpenLog(true);
    ScreenDriver ui = openLogin();
    signInWithCode(ui, kPhone, kGoodCode);
    ASSERT_TRUE(ui.waitFor([&] { return signedInAs(1024); }, kWindowDeadlineMs));
    UserHelper::instance()->logout();
    ScreenDriver again = openLogin();
    ASSERT_TRUE(press(again, "passwordModeButton"));
    ASSERT_TRUE(typeInto(again, "phoneField", kPhone));
    ASSERT_TRUE(typeInto(again, "passwordField", kGoodPassword));
    ASSERT_TRUE(press(again, "submitButton"));
    ASSERT_TRUE(again.waitFor([&] { return signedInAs(1024); }, kWindowDeadlineMs));
    Network::instance()->setOpenLog(false);
    const QStringList leaks = linesHolding(*m_messages, {kPhone, kGoodCode, kGoodPassword, md5(kGoodPassword), kToken});
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join('\n').toStdString();
}

TEST_F(LoginWindowTest, BadInputIsRefusedBeforeAnythingIsSent)
{
    ScreenDriver ui = openLogin();
    ASSERT_TRUE(press(ui, "getCodeButton"));
    EXPECT_TRUE(waitText(ui, "loginMessage", "Enter your phone number"));
    ASSERT_TRUE(typeInto(ui, "phoneField", "12345"));
    ASSERT_TRUE(press(ui, "getCodeButton"));
    EXPECT_TRUE(waitText(ui, "loginMessage", "not a valid phone number"));
    ASSERT_TRUE(typeInto(ui, "phoneField", kPhone));
    ASSERT_TRUE(press(ui, "submitButton"));
    EXPECT_TRUE(waitText(ui, "loginMessage", "Enter the verification code"));
    // Letters never get into the number fields.
    ASSERT_TRUE(press(ui, "codeField"));
    typeText(ui.window.data(), "12ab34");
    EXPECT_EQ(ui.text("codeField"), "1234");
    EXPECT_TRUE(s_server->requests("/api/login/smsCode").isEmpty());
    EXPECT_TRUE(s_server->requests("/api/login/checkCodeAndLogin").isEmpty());
}

TEST_F(LoginWindowTest, TheServersRiskAnswerAsksForTheCheckAndTheCodeFollowsIt)
{
    ScreenDriver ui = openLogin();
    ASSERT_TRUE(typeInto(ui, "phoneField", kRiskyPhone));
    ASSERT_TRUE(press(ui, "getCodeButton"));
    const QString captcha = QStringLiteral("qrc:/window/CaptchaWindow.qml");
    ASSERT_TRUE(ui.waitFor([&] { return openWindow(captcha) && openWindow(captcha)->isVisible(); },
                           kWindowDeadlineMs))
        << ui.text("loginMessage").toStdString();
    ScreenDriver check(openWindow(captcha));
    EXPECT_EQ(check.window->title(), "Security check");
    check.screenshot("captcha");
    EXPECT_TRUE(waitText(ui, "loginMessage", "security check"));
    // No code yet: once the request is over the button asks again, with no
    // count-down. Its end is queued behind the answer that opened the check.
    EXPECT_TRUE(ui.waitFor([&] { return ui.text("getCodeButton") == "Get code"; }, kWindowDeadlineMs))
        << ui.text("getCodeButton").toStdString();

    // The server lets the number through once the check is passed.
    ASSERT_TRUE(s_server->script(QJsonObject{{"path", "/api/login/smsCode"},
                                           {"json", QJsonObject{{"status", 1}, {"data", QJsonValue()}, {"msg", ""}}}}));
    callQml(m_driver.get(), "captchaPassed");
    ASSERT_TRUE(s_server->waitForRequests("/api/login/smsCode", 2));
    EXPECT_TRUE(waitText(ui, "getCodeButton", "Resend ("));
    // Another pass of the check asks for nothing more.
    callQml(m_driver.get(), "captchaPassed");
    QTest::qWait(0);
    EXPECT_EQ(s_server->requests("/api/login/smsCode").size(), 2);
}

TEST_F(LoginWindowTest, TheCheckTakesATicketOnlyFromItsOwnSite)
{
    const QString captcha = QStringLiteral("qrc:/window/CaptchaWindow.qml");
    ScreenDriver ui = openLogin();
    ASSERT_TRUE(typeInto(ui, "phoneField", kRiskyPhone));
    ASSERT_TRUE(press(ui, "getCodeButton"));
    ASSERT_TRUE(ui.waitFor([&] { return openWindow(captcha) != nullptr; }, kWindowDeadlineMs));
    QObject* check = openWindow(captcha);
    const QString site = AppInfo::instance()->h5Url();
    const struct {
        QString address;
        QString ticket;
    } cases[] = {
        {site + "/captcha/done?rid=abc123", "abc123"},
        {site + "/captcha/done?x=1&rid=a%2Bb%20c", "a+b c"},
        {site + "/captcha", ""},
        {"https://elsewhere.example/captcha?rid=stolen", ""},
        {site + ".elsewhere.example/?rid=stolen", ""},
        {"javascript:alert(1)?rid=x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(callQml(check, "ticketOf", {c.address}).toString(), c.ticket) << c.address.toStdString();
}

TEST_F(LoginWindowTest, AnAccountBeingDeletedIsKeptOnlyWhenThePersonSaysSo)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "leave");
        ASSERT_TRUE(s_server->reset());
        ScreenDriver ui = openLogin();
        signInWithCode(ui, kDeletingPhone, kGoodCode);
        ASSERT_TRUE(ui.waitShows("deletionPanel"));
        EXPECT_FALSE(ui.shows("loginForm"));
        EXPECT_FALSE(UserHelper::instance()->isLogin());
        ui.screenshot("login-deletion-pending");
        if (keep) {
            ASSERT_TRUE(press(ui, "cancelDeletionButton"));
            ASSERT_TRUE(ui.waitFor([&] { return signedInAs(1024); }, kWindowDeadlineMs));
            const QList<ApiRequest> cancel = s_server->requests("/api/login/cancelUnregist");
            ASSERT_EQ(cancel.size(), 1);
            EXPECT_EQ(cancel[0].queryValue("userId"), "1024");
            UserHelper::instance()->logout();
        } else {
            ASSERT_TRUE(press(ui, "keepDeletionButton"));
            ASSERT_TRUE(ui.waitShows("loginForm"));
            EXPECT_TRUE(s_server->requests("/api/login/cancelUnregist").isEmpty());
            EXPECT_FALSE(UserHelper::instance()->isLogin());
        }
        callQml(m_driver.get(), "closeAll");
    }
}

TEST_F(LoginWindowTest, AnAccountIsCreatedAndAPasswordChanged)
{
    ScreenDriver ui = openLogin();
    ASSERT_TRUE(press(ui, "registerLink"));
    ASSERT_TRUE(ui.waitShows("nickField"));
    ASSERT_TRUE(typeInto(ui, "nickField", QStringLiteral("新画师")));
    ASSERT_TRUE(typeInto(ui, "phoneField", kPhone));
    ASSERT_TRUE(press(ui, "getCodeButton"));
    ASSERT_TRUE(s_server->waitForRequests("/api/login/smsCode", 1));
    // The person types the code once the window says it was sent.
    ASSERT_TRUE(waitText(ui, "getCodeButton", "Resend (")) << ui.text("loginMessage").toStdString();
    ASSERT_TRUE(typeInto(ui, "codeField", kGoodCode));
    ASSERT_TRUE(typeInto(ui, "passwordField", "short"));
    ASSERT_TRUE(press(ui, "submitButton"));
    EXPECT_TRUE(waitText(ui, "loginMessage", "at least 6"));
    ASSERT_TRUE(typeInto(ui, "passwordField", kGoodPassword));
    ui.screenshot("login-register");
    ASSERT_TRUE(press(ui, "submitButton"));
    ASSERT_TRUE(waitText(ui, "loginMessage", "account is ready"));
    EXPECT_EQ(ui.window->property("mode").toString(), "password");
    const QList<ApiRequest> made = s_server->requests("/api/login/checkCodeAndRegistWithPwd");
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(formValue(made[0], "nick"), QStringLiteral("新画师"));
    EXPECT_EQ(formValue(made[0], "password"), md5(kGoodPassword));
    EXPECT_EQ(formValue(made[0], "code"), kGoodCode);

    ASSERT_TRUE(press(ui, "resetLink"));
    ASSERT_TRUE(ui.waitShows("codeField"));
    ASSERT_TRUE(typeInto(ui, "codeField", kGoodCode));
    ASSERT_TRUE(typeInto(ui, "passwordField", "another-secret"));
    ASSERT_TRUE(press(ui, "submitButton"));
    ASSERT_TRUE(waitText(ui, "loginMessage", "password was changed"));
    const QList<ApiRequest> reset = s_server->requests("/api/login/resetPassword");
    ASSERT_EQ(reset.size(), 1);
    EXPECT_EQ(formValue(reset[0], "password"), md5("another-secret"));
    EXPECT_EQ(formValue(reset[0], "phone"), kPhone);
    EXPECT_FALSE(UserHelper::instance()->isLogin());
}

// Once the code is sent the keyboard goes on to its field, unless the person
// has gone on to type in another one while the server took its time.
TEST_F(LoginWindowTest, ACodeSentLateLeavesTheKeyboardWhereThePersonTypes)
{
    const QJsonObject sent{{"status", 1}, {"data", QJsonValue()}, {"msg", ""}};
    for (const bool typesMeanwhile : {false, true}) {
        SCOPED_TRACE(typesMeanwhile ? "types meanwhile" : "waits");
        ASSERT_TRUE(s_server->reset());
        ASSERT_TRUE(s_server->script(
            QJsonObject{{"path", "/api/login/smsCode"}, {"times", 1}, {"delay_ms", 1500}, {"json", sent}}));
        ScreenDriver ui = openLogin();
        ASSERT_TRUE(press(ui, "registerLink"));
        ASSERT_TRUE(typeInto(ui, "phoneField", kPhone));
        ASSERT_TRUE(press(ui, "getCodeButton"));
        if (typesMeanwhile)
            ASSERT_TRUE(typeInto(ui, "passwordField", "first half"));
        ASSERT_TRUE(waitText(ui, "getCodeButton", "Resend (")) << ui.text("loginMessage").toStdString();
        typeText(ui.window.data(), typesMeanwhile ? QStringLiteral(" and the rest") : kGoodCode);
        EXPECT_EQ(ui.text("passwordField").toStdString(), typesMeanwhile ? "first half and the rest" : "");
        EXPECT_EQ(ui.text("codeField").toStdString(), typesMeanwhile ? "" : kGoodCode.toStdString());
        callQml(m_driver.get(), "closeAll");
    }
}

class PhoneBindWindowTest : public AccountWindowTest {};

TEST_F(PhoneBindWindowTest, BothCodesBindTheNewNumberToTheAccount)
{
    signIn({{"phone", "13800000000"}, {"zone", "86"}});
    ScreenDriver ui = open("openPhoneBind");
    ASSERT_TRUE(ui.window);
    EXPECT_EQ(ui.window->title(), "Bind phone number");
    EXPECT_TRUE(ui.text("currentPhone").contains("138****0000"));
    ASSERT_TRUE(press(ui, "oldCodeButton"));
    ASSERT_TRUE(s_server->waitForRequests("/api/login/smsCode", 1));
    ASSERT_TRUE(waitText(ui, "oldCodeButton", "Resend (")) << ui.text("phoneBindMessage").toStdString();
    ASSERT_TRUE(typeInto(ui, "oldCodeField", kGoodCode));
    ASSERT_TRUE(typeInto(ui, "newPhoneField", kPhone));
    ASSERT_TRUE(press(ui, "newCodeButton"));
    ASSERT_TRUE(s_server->waitForRequests("/api/login/smsCode", 2));
    ASSERT_TRUE(waitText(ui, "newCodeButton", "Resend (")) << ui.text("phoneBindMessage").toStdString();
    const QList<ApiRequest> codes = s_server->requests("/api/login/smsCode");
    EXPECT_EQ(jsonBody(codes[0]).value("phone").toString(), "13800000000");
    EXPECT_EQ(jsonBody(codes[1]).value("phone").toString(), kPhone);

    // A wrong code is said, and nothing changes.
    ASSERT_TRUE(typeInto(ui, "newCodeField", "000000"));
    ASSERT_TRUE(press(ui, "bindButton"));
    ASSERT_TRUE(waitText(ui, "phoneBindMessage", QStringLiteral("验证码错误")));
    EXPECT_EQ(UserHelper::instance()->user().value("phone").toString(), "13800000000");

    ASSERT_TRUE(typeInto(ui, "newCodeField", kGoodCode));
    ASSERT_TRUE(press(ui, "bindButton"));
    ASSERT_TRUE(waitText(ui, "phoneBindMessage", "now bound"));
    ui.screenshot("phone-bind-done");
    EXPECT_EQ(UserHelper::instance()->user().value("phone").toString(), kPhone);
    const QList<ApiRequest> bound = s_server->requests("/api/safe/bindNewPhone");
    ASSERT_EQ(bound.size(), 2);
    EXPECT_EQ(formValue(bound[1], "newPhone"), kPhone);
    EXPECT_EQ(formValue(bound[1], "oldPhone"), "13800000000");
    EXPECT_EQ(formValue(bound[1], "oldCode"), kGoodCode);
    EXPECT_EQ(formValue(bound[1], "newCode"), kGoodCode);
    EXPECT_TRUE(ui.text("currentPhone").contains("139****5678"));
}

TEST_F(PhoneBindWindowTest, SignedOutItAsksForASignInAndAnExpiredSessionIsSaid)
{
    ScreenDriver ui = open("openPhoneBind");
    ASSERT_TRUE(ui.waitShows("phoneBindSignedOut"));
    EXPECT_FALSE(ui.shows("newPhoneField"));
    ASSERT_TRUE(press(ui, "phoneBindSignInButton"));
    ASSERT_TRUE(ui.waitFor([&] { return openWindow("qrc:/window/LoginWindow.qml") != nullptr; }));
    callQml(m_driver.get(), "closeAll");

    signIn();
    ASSERT_TRUE(s_server->script(QJsonObject{
        {"path", "/api/safe/bindNewPhone"},
        {"json", QJsonObject{{"status", 2}, {"data", QJsonValue()}, {"msg", QStringLiteral("登录已过期，请重新登录")}}}}));
    ScreenDriver bind = open("openPhoneBind");
    EXPECT_FALSE(bind.shows("oldCodeField"));
    ASSERT_TRUE(typeInto(bind, "newPhoneField", kPhone));
    ASSERT_TRUE(typeInto(bind, "newCodeField", kGoodCode));
    ASSERT_TRUE(press(bind, "bindButton"));
    ASSERT_TRUE(waitText(bind, "phoneBindMessage", QStringLiteral("登录已过期")));
    EXPECT_EQ(bind.text("newPhoneField"), kPhone);
    EXPECT_TRUE(UserHelper::instance()->user().value("phone").toString().isEmpty());
}

} // namespace
} // namespace orv::test::account
