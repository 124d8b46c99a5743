// The developer and test windows opened by their routes: what they show of
// Orvina and the machine, never the session token, and the test hooks they
// reach only after a second yes.
#include "route_window.h"

#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

using orv::test::RouteWindow;
using orv::test::ScreenDriver;

// Every text the window shows.
void collectTexts(QQuickItem* item, QStringList& out)
{
    if (!item || !item->isVisible())
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        out << text.toString();
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

class DeveloperScreens : public ::testing::Test {
protected:
    // AppInfo reaches the session and the crash manager through these.
    void SetUp() override
    {
        AppInfoSeams seams;
        seams.currentUserRecord = [] { return UserHelper::instance()->user(); };
        seams.setHangDumpEnabled = [this](bool on) { calls << QStringLiteral("hangDumps %1").arg(on); };
        seams.openWatchdog = [this] { calls << QStringLiteral("openWatchdog"); };
        AppInfo::setSeams(std::move(seams));
    }
    void TearDown() override
    {
        AppInfo::setSeams(AppInfoSeams{});
        UserHelper::instance()->setIsLogin(false);
        UserHelper::instance()->setUser(QJsonObject());
        AppInfo::instance()->setLogLevel(2);
        AppInfo::instance()->setShowDrawTips(false);
        AppInfo::instance()->setHangDetectionTestEnabled(false);
    }

    QStringList calls;
};

TEST_F(DeveloperScreens, TheDeveloperWindowShowsVersionServersAndLogButNeverTheToken)
{
    UserHelper::instance()->setUser(QJsonObject{{"id", 1024}, {"tokeninfo", QJsonObject{{"token", "tok-SECRET-77"}}}});
    UserHelper::instance()->setIsLogin(true);
    AppInfo::instance()->setLogLevel(2);
    RouteWindow screen("/developer", "qrc:/window/DeveloperWindow.qml", {},
                       {{"/test", "qrc:/window/TestWindow.qml"}});
    ASSERT_TRUE(screen.exposed()) << screen.createErrors.toStdString();
    ScreenDriver& ui = screen.driver;

    EXPECT_EQ(ui.window->title(), "Developer options");
    EXPECT_EQ(ui.text("devVersionValue"), "3.4.6 (462)");
    EXPECT_EQ(ui.text("devUserIdValue"), "1024");
    EXPECT_EQ(ui.text("devChannelValue"), AppInfo::getChannel());
    EXPECT_EQ(ui.text("devApiUrlValue"), AppInfo::instance()->baseUrl());
    EXPECT_EQ(ui.text("devWebUrlValue"), AppInfo::instance()->h5Url());
    EXPECT_EQ(ui.text("devLogFolderValue"), SettingsHelper::instance()->rootDir() + "/log");
    EXPECT_FALSE(ui.text("devGraphicsValue").isEmpty());
    QStringList texts;
    collectTexts(ui.window->contentItem(), texts);
    EXPECT_TRUE(texts.filter("tok-SECRET-77").isEmpty()) << texts.join('\n').toStdString();
    ui.screenshot("developer-window");

    // The full engine log follows the switch, both ways.
    ASSERT_TRUE(ui.reveal("devFullLogSwitch") && ui.click("devFullLogSwitch"));
    ASSERT_TRUE(ui.waitFor([] { return AppInfo::instance()->logLevel() == 3; }));
    ASSERT_TRUE(ui.reveal("devFullLogSwitch") && ui.click("devFullLogSwitch"));
    ASSERT_TRUE(ui.waitFor([] { return AppInfo::instance()->logLevel() == 2; }));

    ASSERT_TRUE(ui.reveal("devClearUndoCache") && ui.click("devClearUndoCache"));
    EXPECT_EQ(ui.text("devUndoCacheValue"), "0.0 MB");

    ASSERT_TRUE(ui.reveal("devTestTools") && ui.click("devTestTools"));
    ASSERT_TRUE(ui.waitFor([&] {
        QObject* test = nullptr;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == "testWindow" && w->isVisible())
                test = w;
        return test != nullptr;
    }));
}

TEST_F(DeveloperScreens, ATestHookRunsOnlyAfterASecondYes)
{
    orv::test::WarningLog log;
    RouteWindow screen("/test", "qrc:/window/TestWindow.qml", {});
    ASSERT_TRUE(screen.exposed()) << screen.createErrors.toStdString();
    ScreenDriver& ui = screen.driver;
    EXPECT_EQ(ui.window->title(), "Test tools");

    for (const char* hook : {"test_crash", "test_fatal", "test_wait", "test_thread"}) {
        SCOPED_TRACE(hook);
        EXPECT_FALSE(ui.shows("testConfirmBar"));
        ASSERT_TRUE(ui.click(hook));
        ASSERT_TRUE(ui.waitShows("testConfirmBar"));
        EXPECT_FALSE(ui.text("testConfirmText").isEmpty());
        // While one question is open the other hooks wait.
        EXPECT_FALSE(ui.item("test_crash")->isEnabled());
        ui.screenshot(QStringLiteral("test-window-ask-%1").arg(hook));
        ASSERT_TRUE(ui.click("testConfirmNo"));
        ASSERT_TRUE(ui.waitFor([&] { return !ui.shows("testConfirmBar"); }));
    }

    // The hang test goes on and off again before its first block is due.
    ASSERT_TRUE(ui.reveal("testHangTestSwitch") && ui.click("testHangTestSwitch"));
    ASSERT_TRUE(ui.waitFor([] { return AppInfo::instance()->hangDetectionTestEnabled(); }));
    ASSERT_TRUE(ui.reveal("testHangTestSwitch") && ui.click("testHangTestSwitch"));
    ASSERT_TRUE(ui.waitFor([] { return !AppInfo::instance()->hangDetectionTestEnabled(); }));

    ASSERT_TRUE(ui.reveal("testHangDumpsSwitch") && ui.click("testHangDumpsSwitch"));
    ASSERT_TRUE(ui.reveal("testHangDumpsSwitch") && ui.click("testHangDumpsSwitch"));
    ASSERT_TRUE(ui.reveal("testArmWatchdog") && ui.click("testArmWatchdog"));
    EXPECT_EQ(calls, (QStringList{"hangDumps 0", "hangDumps 1", "openWatchdog"}));

    ASSERT_TRUE(ui.reveal("testShowDrawTips") && ui.click("testShowDrawTips"));
    ASSERT_TRUE(ui.waitFor([] { return AppInfo::instance()->showDrawTips(); }));
    EXPECT_TRUE(log.messages().filter("qrc:/").isEmpty()) << log.messages().join('\n').toStdString();
}

} // namespace
