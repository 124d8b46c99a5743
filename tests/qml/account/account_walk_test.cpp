// The real program signs in as a person does it: the home's sign-in button,
// a phone number, the server's security check in the web view, a wrong code
// and the right one, signing out, then a wrong password and the right one,
// a new nickname in the profile and a phone bound; nothing typed reaches its
// log.
#include "../e2e/e2e_driver.h"

#include "ApiServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSettings>

namespace e2e {
namespace {

using orv::test::ApiServer;

constexpr char kPhone[] = "13912345678";
constexpr char kCode[] = "123456";

QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString formField(const orv::test::ApiRequest& request, const QString& key)
{
    for (const auto& item : request.formItems())
        if (item.first == key)
            return item.second;
    return {};
}

// The program's settings point it at the loopback server for the API and
// the web pages.
void pointAt(const QString& home, const ApiServer& api)
{
    const QString root = home + QStringLiteral("/data");
    QSettings bootstrap(home + QStringLiteral("/.orvina.ini"), QSettings::IniFormat);
    bootstrap.setValue(QStringLiteral("rootDir"), root);
    bootstrap.sync();
    QSettings main(root + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
    main.setValue(QStringLiteral("apiBaseUrl"), api.baseUrl());
    main.setValue(QStringLiteral("h5BaseUrl"), api.baseUrl());
    main.sync();
}

TEST_F(EndToEndTest, AccountSignsInByCodeAfterTheCheckThenByPasswordAndSaysWhatWasWrong)
{
    ApiServer api;
    QString error;
    ASSERT_TRUE(api.start(&error)) << error.toStdString();
    // The first code asked for needs the check.
    ASSERT_TRUE(account::askForTheCheck(api));
    pointAt(m_home.path(), api);
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();

    std::optional<ProgramWindow> home;
    ASSERT_TRUE(waitFor(QStringLiteral("account-01-home"), [&] { return (home = homeWindow()).has_value(); }, kStartMs));
    const QRect area = account::area(home->rect);
    ASSERT_TRUE(waitFor(QStringLiteral("account-01-home"), [&] {
        const QImage bar = grabIn(*home, area);
        return countIf(bar, [&](QRgb c) { return c != bar.pixel(0, 0); }) > 200;
    }));
    const QImage signedOut = grabIn(*home, area);
    shot(QStringLiteral("account-01-home"), *home);
    std::optional<ProgramWindow> login = openSignIn(*home, QStringLiteral("account-02-sign-in"));
    ASSERT_TRUE(login.has_value());
    shot(QStringLiteral("account-02-sign-in"), *login);

    // The phone field has the focus; Enter asks for the code.
    ASSERT_TRUE(askCodeThroughTheCheck(api, *login, QString::fromLatin1(kPhone), QStringLiteral("account-03-check")));
    EXPECT_EQ(QJsonDocument::fromJson(api.requests(QStringLiteral("/api/safe/submitRid")).at(0).body)
                  .object()
                  .value("rid")
                  .toString(),
              QString::fromLatin1(account::kCheckTicket));
    shot(QStringLiteral("account-04-code-sent"), *login);

    // A wrong code is said in the window, which stays as it was.
    enterCode(*login, QStringLiteral("654321"));
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/login/checkCodeAndLogin"), 1));
    ASSERT_TRUE(waitFor(QStringLiteral("account-05-wrong-code"),
                        [&] { return countIf(grabIn(*login, account::messageLine), account::isDanger) > 20; }));
    EXPECT_TRUE(namedWindow(QStringLiteral("Sign in")).has_value());
    shot(QStringLiteral("account-05-wrong-code"), *login);

    enterCode(*login, QString::fromLatin1(kCode));
    ASSERT_TRUE(waitFor(QStringLiteral("account-06-signed-in"),
                        [&] { return !namedWindow(QStringLiteral("Sign in")).has_value(); }));
    ASSERT_EQ(api.requests(QStringLiteral("/api/login/checkCodeAndLogin")).size(), 2);
    // The top bar shows the user instead of the sign-in button.
    ASSERT_TRUE(waitFor(QStringLiteral("account-06-signed-in"),
                        [&] { return differingPixels(grabIn(*home, area), signedOut, 24) > 100; }));
    shot(QStringLiteral("account-06-signed-in"), *home);

    // Sign out from the account's menu: its third item, below a separator.
    const QImage signedIn = grabIn(*home, area);
    const auto looksSignedOut = [&] { return differingPixels(grabIn(*home, area), signedOut, 24) < 40; };
    ASSERT_TRUE(fromAccountMenu(*home, 2, QStringLiteral("account-07-menu"), looksSignedOut));
    ASSERT_TRUE(waitFor(QStringLiteral("account-08-signed-out"), looksSignedOut));
    EXPECT_GT(differingPixels(signedIn, signedOut, 24), 100);
    shot(QStringLiteral("account-08-signed-out"), *home);

    // Signing in again with a password: a wrong one first.
    ASSERT_TRUE(actUntil(QStringLiteral("account-09-sign-in-again"), [&] { click(*home, account::button(home->rect)); },
                         [&] { return (login = namedWindow(QStringLiteral("Sign in"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("account-09-sign-in-again"), [&] {
        const QImage window = grab(login->rect);
        return countIf(window, [&](QRgb c) { return c != window.pixel(0, 0); }) > 5000;
    }));
    const QImage codeMode = grab(login->rect);
    // The "Password" choice at the right of the two.
    ASSERT_TRUE(actUntil(QStringLiteral("account-10-password"), [&] { click(*login, account::passwordChoice); },
                         [&] { return differingPixels(grab(login->rect), codeMode, 24) > 500; }));
    keys(*login, {QStringLiteral("ctrl+a")});
    type(QString::fromLatin1(kPhone));
    // Enter goes on to the password.
    keys(*login, {QStringLiteral("Return")});
    type(QStringLiteral("wrong-pass-1"));
    keys(*login, {QStringLiteral("Return")});
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/user/phoneLogin"), 1));
    ASSERT_TRUE(waitFor(QStringLiteral("account-10-wrong-password"),
                        [&] { return countIf(grabIn(*login, account::messageLine), account::isDanger) > 20; }));
    EXPECT_TRUE(namedWindow(QStringLiteral("Sign in")).has_value());
    shot(QStringLiteral("account-10-wrong-password"), *login);

    // The right one this time.
    const QJsonObject user{{"id", 1024}, {"nick", QStringLiteral("画师")},
                           {"tokeninfo", QJsonObject{{"token", "tok-SECRET-1024"}}}};
    ASSERT_TRUE(api.script({{"path", "/api/user/phoneLogin"},
                            {"json", QJsonObject{{"status", 1}, {"data", QJsonValue()}, {"msg", ""}, {"user", user}}}}));
    keys(*login, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("right-pass-2"));
    keys(*login, {QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("account-11-signed-in-again"),
                        [&] { return !namedWindow(QStringLiteral("Sign in")).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("account-11-signed-in-again"),
                        [&] { return differingPixels(grabIn(*home, area), signedOut, 24) > 100; }));
    shot(QStringLiteral("account-11-signed-in-again"), *home);
    const QList<orv::test::ApiRequest> passwords = api.requests(QStringLiteral("/api/user/phoneLogin"));
    ASSERT_EQ(passwords.size(), 2);
    EXPECT_EQ(formField(passwords[0], QStringLiteral("password")), md5(QStringLiteral("wrong-pass-1")));
    EXPECT_EQ(formField(passwords[1], QStringLiteral("password")), md5(QStringLiteral("right-pass-2")));

    // The profile from the account's menu (its first item): a new nickname,
    // saved with Enter.
    const auto openFromMenu = [&](const QString& step, int row, const QString& title) {
        std::optional<ProgramWindow> opened;
        EXPECT_TRUE(fromAccountMenu(*home, row, step, [&] { return (opened = namedWindow(title)).has_value(); }));
        return opened;
    };
    std::optional<ProgramWindow> profile = openFromMenu(QStringLiteral("account-12-profile"), 0, QStringLiteral("Profile"));
    ASSERT_TRUE(profile.has_value());
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/safe/info"), 1));
    keys(*profile, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("NewNick"));
    const QImage beforeSave = grab(profile->rect);
    keys(*profile, {QStringLiteral("Return")});
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/user/updateProfile"), 1));
    ASSERT_TRUE(waitFor(QStringLiteral("account-12-profile"),
                        [&] { return differingPixels(grab(profile->rect), beforeSave, 24) > 100; }));
    shot(QStringLiteral("account-12-profile"), *profile);
    const QList<orv::test::ApiRequest> profiles = api.requests(QStringLiteral("/api/user/updateProfile"));
    EXPECT_EQ(formField(profiles[0], QStringLiteral("nick")), QStringLiteral("NewNick"));
    keys(*profile, {QStringLiteral("Escape")});
    xdo({QStringLiteral("windowclose"), profile->id});
    ASSERT_TRUE(waitFor(QStringLiteral("account-12-profile"), [&] { return !namedWindow(QStringLiteral("Profile")).has_value(); }));

    // Binding a phone from the menu's second item, by keyboard: the new
    // number, Enter for its code, the code, Enter to bind.
    std::optional<ProgramWindow> bind =
        openFromMenu(QStringLiteral("account-13-bind"), 1, QStringLiteral("Bind phone number"));
    ASSERT_TRUE(bind.has_value());
    const int codesBefore = int(api.requests(QStringLiteral("/api/login/smsCode")).size());
    type(QStringLiteral("13800001111"));
    keys(*bind, {QStringLiteral("Return")});
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/login/smsCode"), codesBefore + 1));
    type(QString::fromLatin1(kCode));
    const QImage beforeBind = grab(bind->rect);
    keys(*bind, {QStringLiteral("Return")});
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/safe/bindNewPhone"), 1));
    ASSERT_TRUE(waitFor(QStringLiteral("account-13-bind"),
                        [&] { return differingPixels(grab(bind->rect), beforeBind, 24) > 100; }));
    shot(QStringLiteral("account-13-bind"), *bind);
    const orv::test::ApiRequest bound = api.requests(QStringLiteral("/api/safe/bindNewPhone")).at(0);
    EXPECT_EQ(formField(bound, QStringLiteral("newPhone")), QStringLiteral("13800001111"));
    EXPECT_EQ(formField(bound, QStringLiteral("newCode")), QString::fromLatin1(kCode));

    ASSERT_FALSE(logFiles().isEmpty()) << "the program wrote no log";
    const QStringList leaked = leaks(m_home.path(), {QString::fromLatin1(kPhone), QString::fromLatin1(kCode),
                                      QStringLiteral("tok-SECRET-1024"), QString::fromLatin1(account::kCheckTicket),
                                      QStringLiteral("654321"), QStringLiteral("wrong-pass-1"),
                                      QStringLiteral("right-pass-2"), md5(QStringLiteral("wrong-pass-1")),
                                      md5(QStringLiteral("right-pass-2")), QStringLiteral("13800001111")});
    EXPECT_TRUE(leaked.isEmpty()) << leaked.join('\n').toStdString();
    // Nor as the keys pressed: the trace of the keys names none typed into a field.
    const QString named = keysNamedInTrace();
    for (const char* typed : {"RIGHT-PASS-2", "WRONG-PASS-1", kPhone, kCode, "13800001111", "NEWNICK"})
        EXPECT_FALSE(named.contains(QString::fromLatin1(typed))) << typed << " in " << named.toStdString();
    // Qt's web engine module says this of some of its own types when the
    // check's page loads; it is no problem of the program's screens.
    const QStringList warnings = qmlWarnings().filter(
        QRegularExpression(QStringLiteral("^(?!.*QWebEngine\\w+ is neither a QObject)")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
} // namespace e2e
