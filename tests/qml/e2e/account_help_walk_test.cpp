// A start after a crash, as a person lives it, against the loopback API
// server and object store: the crash prompt asks about the report and the
// logs, which the main window then sends; signing in with WeChat through the
// web site's QR-code page; the settings window's help with the maker's
// messages, page by page, and the logs sent from there.
#include "network_walk.h"

#include "test_files.h"

namespace e2e {
namespace help_walk {

// The crash report the crash handlers left, named as they name it.
constexpr char kDumpName[] = "20261215103000_app3.4.6_x64_.dmp";
// What the WeChat page hands back once "scanned".
constexpr char kWxCode[] = "wx-code-SECRET-77";

// The site's QR-code page: one large button that stands for the scan and
// goes on to the callback with a code and the state the page was given.
constexpr char kWxPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>wx</title>
<style>html,body{margin:0;height:100%;background:#22aa77}
button{display:block;width:100%;height:100%;border:0;background:#22aa77;color:#fff;font-size:28px}</style>
</head><body><button onclick="var s=new URLSearchParams(location.search).get('state');
location.href='/wxlogin/callback?code=wx-code-SECRET-77&state='+encodeURIComponent(s)">Scan</button></body></html>)html";


// The crash prompt's box for the logs and its send button.
const QPoint logsBox(43, 244);
const QPoint sendReportButton(390, 340);
// The home's message dialog, across the middle of the window.
inline QRect homeDialog(const QRect& window) { return {window.width() / 2 - 200, window.height() / 2 - 120, 400, 240}; }
// The sign-in window's WeChat button, below the sign-in button.
const QPoint weChatButton(210, 325);
// The settings window's entry of its help page.
const QPoint helpEntry(96, 236);
// The help page: "Show more" below the messages shown (one a page, 61 px
// apart), the two log buttons and where each says how it went.
inline QPoint moreMessages(int shown) { return {500, 105 + 61 * shown}; }
const QPoint sendTextLog(325, 556), sendUpgradeLog(315, 600);
const QRect textLogStatus(440, 540, 340, 32), upgradeLogStatus(440, 584, 340, 32);
// The home's top bar: the settings button at its right end.
inline QPoint settingsButton(const QRect& window) { return {window.width() - 31, 64}; }

TEST_F(EndToEndNetwork, AfterACrashTheLogsGoWithConsentWeChatSignsInAndHelpShowsMessages)
{
    pointAtServers(false);
    // The report of the last run's crash waits for the person's answer.
    const QString dump = dataRoot() + QStringLiteral("/dmp/") + QString::fromLatin1(kDumpName);
    ASSERT_TRUE(orv::test::writeFile(dump, "MDMP"));
    ASSERT_TRUE(orv::test::writeFile(dataRoot() + QStringLiteral("/config/CrashFile.data"), dump.toUtf8()));
    // An update helper session of yesterday, with its logs.
    const QString session = m_home.filePath(QStringLiteral(".local/share/OrvinaPro/update-helper/session-1"));
    ASSERT_TRUE(orv::test::writeFile(session + QStringLiteral("/helper.log"), "state=started\r\n"));
    ASSERT_TRUE(orv::test::writeFile(session + QStringLiteral("/status.txt"), "READY\r\n"));
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")}};
    ASSERT_TRUE(m_api.script({{"path", "/wxlogin"}, {"headers", html}, {"body", QString::fromLatin1(kWxPage)}}));
    ASSERT_TRUE(m_api.script({{"path", "/wxlogin/callback"}, {"headers", html}, {"body", "<p>OK</p>"}}));

    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> prompt =
        waitWindow(QStringLiteral("Orvina closed unexpectedly"), QStringLiteral("h01-crash-prompt"), kStartMs);
    ASSERT_TRUE(prompt.has_value());
    ASSERT_TRUE(waitDrawn(*prompt, QStringLiteral("h01-crash-prompt")));
    shot(QStringLiteral("h01-crash-prompt"), *prompt);

    // The logs go with the report: the box, then the send button.
    ASSERT_TRUE(clickUntilChanged(*prompt, logsBox, QRect(20, 224, 48, 40), QStringLiteral("h02-logs-ticked"), 20));
    shot(QStringLiteral("h02-logs-ticked"), *prompt);
    click(*prompt, sendReportButton);
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("h03-logs-sent"), [&] { return (homeWin = homeWindow()).has_value(); }));
    // Both archives reach the store and the server is told of each (the
    // server's message count may ask for the program's logs once more).
    const auto archived = [&](const char* entry) {
        for (const orv::test::ApiRequest& r : m_api.requests(QStringLiteral("/api/log/uploadCrashCollect")))
            if (storedContent(formValue(r, QStringLiteral("ossUrl"))).contains(entry))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(QStringLiteral("h03-logs-sent"),
                        [&] { return archived("session-1/helper.log") && archived("orvina_"); }));
    // The home says so, in a dialog with its OK button.
    ASSERT_TRUE(waitFor(QStringLiteral("h03-logs-sent"), [&] {
        return countIf(grabIn(*homeWin, homeDialog(homeWin->rect)), isAccentBlue) > 400;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("h03-logs-sent")));
    shot(QStringLiteral("h03-logs-sent"), *homeWin);
    // The report itself goes at the next start, as agreed.
    EXPECT_EQ(orv::test::readFile(dataRoot() + QStringLiteral("/config/CrashConsent.data")), dump.toUtf8());
    click(*homeWin, homeDialog(homeWin->rect).center() + QPoint(189, 43));

    // Signing in with WeChat from the sign-in window.
    std::optional<ProgramWindow> login = openSignIn(*homeWin, QStringLiteral("h04-sign-in"));
    ASSERT_TRUE(login.has_value());
    ASSERT_TRUE(waitDrawn(*login, QStringLiteral("h04-sign-in")));
    shot(QStringLiteral("h04-sign-in"), *login);
    const QImage signedOut = grabIn(*homeWin, account::area(homeWin->rect));
    std::optional<ProgramWindow> weChat;
    ASSERT_TRUE(actUntil(QStringLiteral("h05-qr-page"), [&] { click(*login, weChatButton); },
                         [&] { return (weChat = namedWindow(QStringLiteral("Sign in with WeChat"))).has_value(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("h05-qr-page"), [&] { return shareOf(grab(weChat->rect), isPageGreen) > 0.2; },
                        kStartMs));
    shot(QStringLiteral("h05-qr-page"), *weChat);
    // The page was given a state of its own, which comes back with the code.
    const QString state = lastRequest(QStringLiteral("/wxlogin")).queryValue(QStringLiteral("state"));
    EXPECT_EQ(state.size(), 32) << state.toStdString();

    // "Scanned": the code goes to the server, and the account is signed in.
    ASSERT_TRUE(actUntil(QStringLiteral("h06-signed-in"), [&] { click(*weChat, weChat->rect.center() - weChat->rect.topLeft()); },
                         [&] { return !m_api.requests(QStringLiteral("/api/login/wxCallback")).isEmpty(); }));
    EXPECT_EQ(lastRequest(QStringLiteral("/wxlogin/callback")).queryValue(QStringLiteral("state")), state);
    EXPECT_EQ(formValue(lastRequest(QStringLiteral("/api/login/wxCallback")), QStringLiteral("code")),
              QString::fromLatin1(kWxCode));
    ASSERT_TRUE(waitFor(QStringLiteral("h06-signed-in"), [&] {
        return !namedWindow(QStringLiteral("Sign in with WeChat")).has_value() &&
               !namedWindow(QStringLiteral("Sign in")).has_value();
    }));
    ASSERT_TRUE(waitFor(QStringLiteral("h06-signed-in"), [&] {
        return differingPixels(grabIn(*homeWin, account::area(homeWin->rect)), signedOut, 24) > 100;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("h06-signed-in")));
    shot(QStringLiteral("h06-signed-in"), *homeWin);
    EXPECT_EQ(m_api.requests(QStringLiteral("/api/login/wxCallback")).size(), 1);

    // The settings window's help: the maker's messages.
    std::optional<ProgramWindow> settings;
    ASSERT_TRUE(actUntil(QStringLiteral("h07-settings"), [&] { click(*homeWin, settingsButton(homeWin->rect)); },
                         [&] { return (settings = namedWindow(QStringLiteral("Settings"))).has_value(); }));
    ASSERT_TRUE(waitDrawn(*settings, QStringLiteral("h07-settings")));
    shot(QStringLiteral("h07-settings"), *settings);
    ASSERT_TRUE(clickUntilChanged(*settings, helpEntry, QRect(200, 32, 600, 600), QStringLiteral("h08-help")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/message/getSystemMessageForPro"), 1));
    ASSERT_TRUE(waitDrawn(*settings, QStringLiteral("h08-help")));
    shot(QStringLiteral("h08-help"), *settings);
    // The next pages, until the server says there are no more.
    ASSERT_TRUE(clickUntilChanged(*settings, moreMessages(1), QRect(224, 80, 560, 300), QStringLiteral("h09-messages")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/message/getSystemMessageForPro"), 2));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("h09-messages")));
    ASSERT_TRUE(clickUntilChanged(*settings, moreMessages(2), QRect(224, 80, 560, 300), QStringLiteral("h09-messages")));
    ASSERT_TRUE(m_api.waitForRequests(QStringLiteral("/api/message/getSystemMessageForPro"), 3));
    ASSERT_TRUE(waitStill(*settings, QStringLiteral("h09-messages")));
    shot(QStringLiteral("h09-messages"), *settings);
    QStringList pages;
    for (const orv::test::ApiRequest& r : m_api.requests(QStringLiteral("/api/message/getSystemMessageForPro")))
        pages << formValue(r, QStringLiteral("pageIndex"));
    EXPECT_EQ(pages, (QStringList{"0", "1", "2"}));

    // The logs again, from here: consent stands since the crash prompt.
    const qsizetype reported = m_api.requests(QStringLiteral("/api/log/uploadCrashCollect")).size();
    click(*settings, sendTextLog);
    ASSERT_TRUE(waitFor(QStringLiteral("h10-logs-sent"),
                        [&] { return countIf(grabIn(*settings, textLogStatus), isSuccessGreen) > 30; }));
    click(*settings, sendUpgradeLog);
    ASSERT_TRUE(waitFor(QStringLiteral("h10-logs-sent"),
                        [&] { return countIf(grabIn(*settings, upgradeLogStatus), isSuccessGreen) > 30; }));
    EXPECT_GE(m_api.requests(QStringLiteral("/api/log/uploadCrashCollect")).size(), reported + 2);
    shot(QStringLiteral("h10-logs-sent"), *settings);
    checkOutputs({QString::fromLatin1(kWxCode)});
}

} // namespace help_walk
} // namespace e2e
