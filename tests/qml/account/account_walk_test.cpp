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

// The check a person passes: one large button that goes on to the ticket.
constexpr char kCheckPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>check</title>
<style>html,body{margin:0;height:100%;background:#22aa77}
button{display:block;width:100%;height:100%;border:0;background:#22aa77;color:#fff;font-size:28px}</style>
</head><body><button onclick="location.href='/captcha/done?rid=ticket-42'">I am a person</button></body></html>)";

constexpr char kPhone[] = "13912345678";
constexpr char kCode[] = "123456";

// The red of a message that says what went wrong.
bool isDanger(QRgb c) { return qAbs(qRed(c) - 0xF0) < 40 && qAbs(qGreen(c) - 0x60) < 40 && qAbs(qBlue(c) - 0x5A) < 40; }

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

bool isCheckGreen(QRgb c) { return qAbs(qRed(c) - 0x22) < 24 && qAbs(qGreen(c) - 0xaa) < 24 && qAbs(qBlue(c) - 0x77) < 24; }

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

// The logs and outputs of the run that hold any of the texts.
QStringList leaks(const QString& home, const QStringList& texts)
{
    QStringList found;
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".log")) && !path.endsWith(QLatin1String(".txt")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString content = QString::fromUtf8(file.readAll());
        for (const QString& text : texts)
            if (content.contains(text))
                found << path + QStringLiteral(": ") + text;
    }
    return found;
}

// Where the account sits in the home's top bar: just left of the settings
// button, in the row below the 32 px title bar.
QPoint accountButton(const QRect& window) { return {window.width() - 76, 64}; }
const QRect accountArea(const QRect& window) { return {window.width() - 260, 40, 250, 48}; }

TEST_F(EndToEndTest, AccountSignsInByCodeAfterTheCheckThenByPasswordAndSaysWhatWasWrong)
{
    const auto named = [&](const QString& title) -> std::optional<ProgramWindow> {
        for (const ProgramWindow& w : visibleWindows())
            if (w.name == title)
                return w;
        return std::nullopt;
    };
    ApiServer api;
    QString error;
    ASSERT_TRUE(api.start(&error)) << error.toStdString();
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
    ASSERT_TRUE(api.script({{"path", "/captcha"}, {"headers", html}, {"body", QString::fromLatin1(kCheckPage)}}));
    ASSERT_TRUE(api.script({{"path", "/captcha/done"}, {"headers", html}, {"body", "<p>OK</p>"}}));
    // The first code asked for needs the check.
    ASSERT_TRUE(api.script({{"path", "/api/login/smsCode"}, {"times", 1},
                            {"json", QJsonObject{{"status", 77}, {"data", QJsonValue()}, {"msg", "请完成验证"}}}}));
    pointAt(m_home.path(), api);
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();

    std::optional<ProgramWindow> home;
    ASSERT_TRUE(waitFor(QStringLiteral("account-01-home"), [&] { return (home = homeWindow()).has_value(); }, kStartMs));
    const QRect area = accountArea(home->rect);
    ASSERT_TRUE(waitFor(QStringLiteral("account-01-home"), [&] {
        const QImage bar = grabIn(*home, area);
        return countIf(bar, [&](QRgb c) { return c != bar.pixel(0, 0); }) > 200;
    }));
    const QImage signedOut = grabIn(*home, area);
    shot(QStringLiteral("account-01-home"), *home);

    std::optional<ProgramWindow> login;
    ASSERT_TRUE(actUntil(QStringLiteral("account-02-sign-in"), [&] { click(*home, accountButton(home->rect)); },
                         [&] { return (login = named(QStringLiteral("Sign in"))).has_value(); }));
    shot(QStringLiteral("account-02-sign-in"), *login);

    // The phone field has the focus; Enter asks for the code.
    keys(*login, {QStringLiteral("ctrl+a")});
    type(QString::fromLatin1(kPhone));
    keys(*login, {QStringLiteral("Return")});
    std::optional<ProgramWindow> check;
    ASSERT_TRUE(waitFor(QStringLiteral("account-03-check"),
                        [&] { return (check = named(QStringLiteral("Security check"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("account-03-check"),
                        [&] { return shareOf(grab(check->rect), isCheckGreen) > 0.2; }, kStartMs));
    shot(QStringLiteral("account-03-check"), *check);
    ASSERT_TRUE(actUntil(QStringLiteral("account-04-check-passed"),
                         [&] { click(*check, check->rect.center() - check->rect.topLeft()); },
                         [&] { return !named(QStringLiteral("Security check")).has_value(); }));
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/safe/submitRid"), 1));
    EXPECT_EQ(QJsonDocument::fromJson(api.requests(QStringLiteral("/api/safe/submitRid")).at(0).body)
                  .object()
                  .value("rid")
                  .toString(),
              QStringLiteral("ticket-42"));
    // The code is asked for again by itself once the check is passed.
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/login/smsCode"), 2));
    shot(QStringLiteral("account-04-code-sent"), *login);

    // A wrong code is said in the window, which stays as it was.
    const QRect messageLine(32, 244, 356, 28);
    keys(*login, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("654321"));
    keys(*login, {QStringLiteral("Return")});
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/login/checkCodeAndLogin"), 1));
    ASSERT_TRUE(waitFor(QStringLiteral("account-05-wrong-code"),
                        [&] { return countIf(grabIn(*login, messageLine), isDanger) > 20; }));
    EXPECT_TRUE(named(QStringLiteral("Sign in")).has_value());
    shot(QStringLiteral("account-05-wrong-code"), *login);

    keys(*login, {QStringLiteral("ctrl+a")});
    type(QString::fromLatin1(kCode));
    shot(QStringLiteral("account-05-code"), *login);
    keys(*login, {QStringLiteral("Return")});
    ASSERT_TRUE(waitFor(QStringLiteral("account-06-signed-in"),
                        [&] { return !named(QStringLiteral("Sign in")).has_value(); }));
    ASSERT_EQ(api.requests(QStringLiteral("/api/login/checkCodeAndLogin")).size(), 2);
    // The top bar shows the user instead of the sign-in button.
    ASSERT_TRUE(waitFor(QStringLiteral("account-06-signed-in"),
                        [&] { return differingPixels(grabIn(*home, area), signedOut, 24) > 100; }));
    shot(QStringLiteral("account-06-signed-in"), *home);

    // Sign out from the account's menu: its third item, below a separator.
    const QPoint button = accountButton(home->rect);
    const QImage signedIn = grabIn(*home, area);
    const QRect menuArea(button.x() - 40, 84, 80, 120);
    const QImage noMenu = grabIn(*home, menuArea);
    ASSERT_TRUE(actUntil(QStringLiteral("account-07-menu"), [&] { click(*home, button); },
                         [&] { return differingPixels(grabIn(*home, menuArea), noMenu, 24) > 200; }));
    shot(QStringLiteral("account-07-menu"), *home);
    click(*home, QPoint(button.x(), 48 + 32 + 40 + 40 + 13 + 20));
    ASSERT_TRUE(waitFor(QStringLiteral("account-08-signed-out"),
                        [&] { return differingPixels(grabIn(*home, area), signedOut, 24) < 40; }));
    EXPECT_GT(differingPixels(signedIn, signedOut, 24), 100);
    shot(QStringLiteral("account-08-signed-out"), *home);

    // Signing in again with a password: a wrong one first.
    ASSERT_TRUE(actUntil(QStringLiteral("account-09-sign-in-again"), [&] { click(*home, accountButton(home->rect)); },
                         [&] { return (login = named(QStringLiteral("Sign in"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("account-09-sign-in-again"), [&] {
        const QImage window = grab(login->rect);
        return countIf(window, [&](QRgb c) { return c != window.pixel(0, 0); }) > 5000;
    }));
    const QImage codeMode = grab(login->rect);
    // The "Password" choice at the right of the two.
    ASSERT_TRUE(actUntil(QStringLiteral("account-10-password"), [&] { click(*login, QPoint(307, 117)); },
                         [&] { return differingPixels(grab(login->rect), codeMode, 24) > 500; }));
    keys(*login, {QStringLiteral("ctrl+a")});
    type(QString::fromLatin1(kPhone));
    // Enter goes on to the password.
    keys(*login, {QStringLiteral("Return")});
    type(QStringLiteral("wrong-pass-1"));
    keys(*login, {QStringLiteral("Return")});
    ASSERT_TRUE(api.waitForRequests(QStringLiteral("/api/user/phoneLogin"), 1));
    ASSERT_TRUE(waitFor(QStringLiteral("account-10-wrong-password"),
                        [&] { return countIf(grabIn(*login, messageLine), isDanger) > 20; }));
    EXPECT_TRUE(named(QStringLiteral("Sign in")).has_value());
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
                        [&] { return !named(QStringLiteral("Sign in")).has_value(); }));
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
        const QImage closed = grabIn(*home, menuArea);
        EXPECT_TRUE(actUntil(step, [&] { click(*home, button); },
                             [&] { return differingPixels(grabIn(*home, menuArea), closed, 24) > 200; }));
        const int y = 48 + 32 + 40 * row + (row >= 2 ? 13 : 0) + 20;
        EXPECT_TRUE(actUntil(step, [&] { click(*home, QPoint(button.x(), y)); },
                             [&] { return (opened = named(title)).has_value(); }));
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
    ASSERT_TRUE(waitFor(QStringLiteral("account-12-profile"), [&] { return !named(QStringLiteral("Profile")).has_value(); }));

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
                                      QStringLiteral("tok-SECRET-1024"), QStringLiteral("ticket-42"),
                                      QStringLiteral("654321"), QStringLiteral("wrong-pass-1"),
                                      QStringLiteral("right-pass-2"), md5(QStringLiteral("wrong-pass-1")),
                                      md5(QStringLiteral("right-pass-2")), QStringLiteral("13800001111")});
    EXPECT_TRUE(leaked.isEmpty()) << leaked.join('\n').toStdString();
    // Qt's web engine module says this of some of its own types when the
    // check's page loads; it is no problem of the program's screens.
    const QStringList warnings = qmlWarnings().filter(
        QRegularExpression(QStringLiteral("^(?!.*QWebEngine\\w+ is neither a QObject)")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
} // namespace e2e
