// The web page and course windows opened by their routes, with the web view
// plug-in and pages from the loopback API server; and every window of these
// routes opening without a QML warning (the run at 200% repeats that).
#include "suite_server.h"
#include "route_window.h"

#include "helper/AppInfo.h"
#include "helper/UserHelper.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <vector>

namespace {

using orv::test::ApiServer;
using orv::test::RouteWindow;
using orv::test::ScreenDriver;

// Chromium starts its processes on a loaded machine.
constexpr int kWebDeadlineMs = 120000;

QByteArray html(const char* title, const char* colour, const char* body = "")
{
    return QByteArray("<!doctype html><html><head><title>") + title +
           "</title><style>html,body{margin:0;height:100%;background:" + colour +
           "}a{display:block;height:100%}</style></head><body>" + body + "</body></html>";
}

// The colour in the middle of an item, from a grab of its window.
QRgb middleOf(const ScreenDriver& ui, const QString& name)
{
    QQuickItem* item = ui.item(name);
    if (!item)
        return 0;
    const QImage grab = ui.window->grabWindow();
    const qreal ratio = grab.devicePixelRatio();
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return grab.pixel(int(middle.x() * ratio), int(middle.y() * ratio));
}

bool reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool greenish(QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; }

QString scaleSuffix()
{
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() || scale == "1" ? QString() : "-x" + QString::fromLatin1(scale);
}

class WebScreens : public orv::test::LoopbackApiTest {
protected:
    static bool servePage(const QString& path, const QByteArray& content)
    {
        return s_server->serveFile(path, content, QJsonObject{{"content_type", "text/html; charset=utf-8"}});
    }

    static void SetUpTestSuite() { startServer({"account", "crash"}); }
    void SetUp() override
    {
        LoopbackApiTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(orv::test::loadWebViewPlugin());
        m_keptWeb = AppInfo::instance()->h5Url();
        AppInfo::instance()->setH5Url(s_server->baseUrl());
        signOut();
    }
    void TearDown() override
    {
        signOut();
        AppInfo::instance()->setH5Url(m_keptWeb);
        LoopbackApiTest::TearDown();
    }

    static void signIn()
    {
        UserHelper::instance()->setUser(QJsonObject{{"id", 1024},
                                                    {"nick", QStringLiteral("画师")},
                                                    {"tokeninfo", QJsonObject{{"token", "tok-1024"}}}});
        UserHelper::instance()->setIsLogin(true);
    }
    static void signOut()
    {
        UserHelper::instance()->setIsLogin(false);
        UserHelper::instance()->setUser(QJsonObject());
    }

    static QJsonObject course(const QString& introduction = QString())
    {
        return QJsonObject{{"id", 42},
                           {"name", QStringLiteral("厚涂入门")},
                           {"type", 1},
                           {"praiseCount", 10},
                           {"collectCount", 5},
                           {"learnedCount", 300},
                           {"isPraised", 0},
                           {"isCollect", 1},
                           {"richTextIntroduce", introduction},
                           {"videoObj", QJsonObject()},
                           {"user", QJsonObject{{"avatar", ""}, {"nick", QStringLiteral("老师")},
                                                {"teacherDesc", QStringLiteral("插画师")}}}};
    }
    static bool answer(const QString& path, const QJsonObject& envelope, int times = 0)
    {
        QJsonObject script{{"path", path}, {"json", envelope}};
        if (times > 0)
            script.insert("times", times);
        return s_server->script(script);
    }

    QString m_keptWeb;
};

TEST_F(WebScreens, APageShowsWithItsTitleFollowsALinkAndGoesBack)
{
    ASSERT_TRUE(servePage("/pages/a.html", html("Page A", "#ff0000", "<a href=\"b.html\"></a>")));
    ASSERT_TRUE(servePage("/pages/b.html", html("Page B", "#00ff00")));
    orv::test::WarningLog log;
    RouteWindow screen("/web", "qrc:/window/WebWindow.qml", {{"url", s_server->url("/pages/a.html")}});
    ASSERT_TRUE(screen.exposed()) << screen.createErrors.toStdString();
    ScreenDriver& ui = screen.driver;

    ASSERT_TRUE(ui.waitFor([&] { return ui.window->title() == "Page A"; }, kWebDeadlineMs));
    ASSERT_TRUE(ui.waitFor([&] { return reddish(middleOf(ui, "webView")); }, kWebDeadlineMs));
    EXPECT_EQ(ui.text("webAddress"), s_server->url("/pages/a.html"));
    EXPECT_FALSE(ui.item("webBackButton")->isEnabled());
    ui.screenshot("web-page" + scaleSuffix());

    // The page's link covers it: a click anywhere follows it.
    ASSERT_TRUE(ui.click("webView"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.window->title() == "Page B"; }, kWebDeadlineMs));
    ASSERT_TRUE(ui.waitFor([&] { return greenish(middleOf(ui, "webView")); }, kWebDeadlineMs));
    ASSERT_TRUE(ui.waitFor([&] { return ui.item("webBackButton")->isEnabled(); }, kWebDeadlineMs));

    ASSERT_TRUE(ui.click("webBackButton"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.window->title() == "Page A"; }, kWebDeadlineMs));
    ASSERT_TRUE(ui.waitFor([&] { return ui.item("webForwardButton")->isEnabled(); }, kWebDeadlineMs));

    const qsizetype before = s_server->requests("/pages/a.html").size();
    ASSERT_TRUE(ui.click("webReloadButton"));
    ASSERT_TRUE(ui.waitFor([&] { return s_server->requests("/pages/a.html").size() > before; }, kWebDeadlineMs));
    EXPECT_TRUE(log.messages().filter("qrc:/").isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(WebScreens, APageThatCannotBeLoadedSaysSoAndTryAgainLoadsIt)
{
    // The server takes the connection and closes it without an answer.
    ASSERT_TRUE(s_server->script(QJsonObject{{"path", "/pages/late.html"}, {"close", true}}));
    RouteWindow screen("/web", "qrc:/window/WebWindow.qml",
                       {{"url", s_server->url("/pages/late.html")}, {"title", "Help"}});
    ASSERT_TRUE(screen.exposed());
    ScreenDriver& ui = screen.driver;

    ASSERT_TRUE(ui.waitFor([&] { return ui.shows("webFailureMessage"); }, kWebDeadlineMs));
    EXPECT_EQ(ui.text("webFailureTitle"), "The page could not be loaded");
    EXPECT_EQ(ui.window->title(), "Help");
    ui.screenshot("web-failed" + scaleSuffix());

    ASSERT_TRUE(s_server->reset());
    ASSERT_TRUE(servePage("/pages/late.html", html("Late page", "#00ff00")));
    ASSERT_TRUE(ui.click("webRetryButton"));
    ASSERT_TRUE(ui.waitFor([&] { return !ui.shows("webFailureMessage") && greenish(middleOf(ui, "webView")); },
                           kWebDeadlineMs));
}

TEST_F(WebScreens, OnlyWebAddressesAndOrvinaPagesAreOpened)
{
    ASSERT_TRUE(servePage("/help/start.html", html("Start", "#00ff00")));
    for (const QVariantMap& argument : std::vector<QVariantMap>{
             {{"url", "file:///etc/passwd"}}, {{"url", "javascript:alert(1)"}}, {{"url", "//elsewhere/x"}}, {}}) {
        SCOPED_TRACE(argument.value("url").toString().toStdString());
        RouteWindow screen("/web", "qrc:/window/WebWindow.qml", argument);
        ASSERT_TRUE(screen.exposed());
        EXPECT_TRUE(screen.driver.shows("webRefusal"));
        EXPECT_FALSE(screen.driver.shows("webView"));
    }
    // A path is one of Orvina's own web pages.
    RouteWindow screen("/web", "qrc:/window/WebWindow.qml", {{"url", "/help/start.html"}});
    ASSERT_TRUE(screen.exposed());
    ASSERT_TRUE(screen.driver.waitFor([&] { return screen.driver.window->title() == "Start"; }, kWebDeadlineMs));
}

TEST_F(WebScreens, ACourseShowsAndItsMarksFlip)
{
    signIn();
    ASSERT_TRUE(answer("/api/course/detail",
                       QJsonObject{{"status", 1}, {"msg", ""},
                                   {"data", course("<p style='margin:0;height:2000px;background:#ff0000'>x</p>")}}));
    orv::test::WarningLog log;
    RouteWindow screen("/course/detail", "qrc:/window/CourseDetailWindow.qml", {{"courseId", 42}});
    ASSERT_TRUE(screen.exposed());
    ScreenDriver& ui = screen.driver;

    ASSERT_TRUE(ui.waitFor([&] { return ui.text("courseTitle") == QStringLiteral("厚涂入门"); }, kWebDeadlineMs));
    EXPECT_EQ(ui.window->title(), QStringLiteral("厚涂入门"));
    EXPECT_EQ(ui.text("courseTeacher"), QStringLiteral("老师 · 插画师"));
    EXPECT_EQ(ui.text("courseCounts"), "300 learned · 10 praised · 5 collected");
    EXPECT_EQ(ui.text("praiseButton"), "Praise");
    EXPECT_EQ(ui.text("collectButton"), "Collected");
    ASSERT_TRUE(ui.waitFor([&] { return reddish(middleOf(ui, "courseIntroduction")); }, kWebDeadlineMs));
    const QList<orv::test::ApiRequest> asked = s_server->requests("/api/course/detail");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryValue("courseId"), "42");
    ui.screenshot("course-detail" + scaleSuffix());

    ASSERT_TRUE(ui.click("praiseButton"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.text("praiseButton") == "Praised"; }, kWebDeadlineMs));
    EXPECT_EQ(ui.text("courseCounts"), "300 learned · 11 praised · 5 collected");
    const QList<orv::test::ApiRequest> praised = s_server->requests("/api/praise/praise");
    ASSERT_EQ(praised.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(praised[0].body).object().value("targetValue").toInt(), 42);
    EXPECT_EQ(QJsonDocument::fromJson(praised[0].body).object().value("targetType").toInt(), 3);

    ASSERT_TRUE(ui.click("collectButton"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.text("collectButton") == "Collect"; }, kWebDeadlineMs));
    EXPECT_EQ(ui.text("courseCounts"), "300 learned · 11 praised · 4 collected");
    ASSERT_EQ(s_server->requests("/api/course/uncollect").size(), 1);
    EXPECT_EQ(s_server->requests("/api/course/uncollect")[0].method, "PUT");

    ASSERT_TRUE(ui.click("praiseButton"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.text("praiseButton") == "Praise"; }, kWebDeadlineMs));
    EXPECT_EQ(s_server->requests("/api/praise/unPraise").size(), 1);
    EXPECT_TRUE(log.messages().filter("qrc:/").isEmpty()) << log.messages().join('\n').toStdString();
}

// Each failure is said in the window; the marks stay as they were.
TEST_F(WebScreens, CourseFailuresAreShownAndNothingChanges)
{
    struct Case {
        const char* name;
        bool signedIn;
        std::function<bool()> serve;
        QString message;
        bool retry;
    };
    const std::vector<Case> cases = {
        {"signed out", false, [] { return true; }, "Sign in to see this course.", false},
        {"refused", true,
         [] { return answer("/api/course/detail", QJsonObject{{"status", -1}, {"msg", QStringLiteral("课程不存在")}}); },
         QStringLiteral("课程不存在"), true},
        {"security check", true,
         [] { return answer("/api/course/detail", QJsonObject{{"status", 77}, {"msg", "risk"}}); },
         "Please complete the security check, then try again.", true},
        {"server down", true,
         [] { return s_server->script(QJsonObject{{"path", "/api/course/detail"}, {"close", true}}); },
         "The server cannot be reached.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->reset());
        if (c.signedIn)
            signIn();
        else
            signOut();
        ASSERT_TRUE(c.serve());
        RouteWindow screen("/course/detail", "qrc:/window/CourseDetailWindow.qml", {{"courseId", 42}});
        ASSERT_TRUE(screen.exposed());
        ScreenDriver& ui = screen.driver;
        ASSERT_TRUE(ui.waitFor([&] { return ui.text("courseMessage").startsWith(c.message); }, kWebDeadlineMs))
            << ui.text("courseMessage").toStdString();
        EXPECT_EQ(ui.shows("courseRetryButton"), c.retry);
        EXPECT_FALSE(ui.shows("praiseButton"));
        if (!c.signedIn)
            EXPECT_TRUE(s_server->requests("/api/course/detail").isEmpty());
    }

    // A refused mark leaves the mark and says why.
    ASSERT_TRUE(s_server->reset());
    signIn();
    ASSERT_TRUE(answer("/api/course/detail", QJsonObject{{"status", 1}, {"data", course()}}));
    ASSERT_TRUE(answer("/api/praise/praise", QJsonObject{{"status", 0}, {"msg", QStringLiteral("操作太频繁")}}));
    RouteWindow screen("/course/detail", "qrc:/window/CourseDetailWindow.qml", {{"courseId", 42}});
    ASSERT_TRUE(screen.exposed());
    ScreenDriver& ui = screen.driver;
    ASSERT_TRUE(ui.waitShows("praiseButton"));
    EXPECT_TRUE(ui.shows("courseNoIntroduction"));
    ASSERT_TRUE(ui.click("praiseButton"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.text("courseMessage") == QStringLiteral("操作太频繁"); }, kWebDeadlineMs));
    EXPECT_EQ(ui.text("praiseButton"), "Praise");
    EXPECT_EQ(ui.text("courseCounts"), "300 learned · 10 praised · 5 collected");
}

// Every window of these routes, as a person first sees it: no QML warning,
// no binding loop, no missing file.
TEST_F(WebScreens, EachRouteOpensWithoutWarnings)
{
    signIn();
    ASSERT_TRUE(servePage("/pages/a.html", html("Page A", "#ff0000")));
    ASSERT_TRUE(answer("/api/course/detail", QJsonObject{{"status", 1}, {"data", course("<p>intro</p>")}}));
    struct Case {
        QString route;
        QString screen;
        QVariantMap argument;
        QString ready; // an item shown once the window is ready
    };
    const std::vector<Case> cases = {
        {"/web", "qrc:/window/WebWindow.qml", {{"url", s_server->url("/pages/a.html")}}, "webView"},
        {"/course/detail", "qrc:/window/CourseDetailWindow.qml", {{"courseId", 42}}, "praiseButton"},
        {"/developer", "qrc:/window/DeveloperWindow.qml", {}, "devVersionValue"},
        {"/test", "qrc:/window/TestWindow.qml", {}, "test_crash"},
        {"/update", "qrc:/window/UpdateWindow.qml",
         {{"offer", QVariantMap{{"code", 463}, {"name", "3.4.7"}, {"notes", QStringLiteral("修复 & 改进")},
                                {"url", s_server->url("/files/none.exe")}, {"force", false}, {"showIgnore", true}}}},
         "updateButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        orv::test::WarningLog log;
        {
            RouteWindow screen(c.route, c.screen, c.argument);
            ASSERT_TRUE(screen.exposed()) << screen.createErrors.toStdString();
            ASSERT_TRUE(screen.driver.waitFor([&] { return screen.driver.shows(c.ready); }, kWebDeadlineMs));
            screen.driver.screenshot("route" + QString(c.route).replace('/', '-') + scaleSuffix());
        }
        EXPECT_TRUE(log.messages().filter("qrc:/").isEmpty()) << log.messages().join('\n').toStdString();
    }
}

} // namespace
