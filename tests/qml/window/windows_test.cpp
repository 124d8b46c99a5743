// The crash prompt, the data-folder move and the data repair windows, opened
// by the kit's router as the launchers open them and answered with real
// mouse events.
#include "screen_driver.h"

#include "helper/SettingsHelper.h"
#include "helper/settings_sandbox.h"
#include "helper/transfer_tree.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>

#include <vector>

namespace {

using orv::test::callQml;
using orv::test::createQml;
using orv::test::kScreenDeadlineMs;
using orv::test::ScreenDriver;
using orv::test::SettingsSandbox;

const QByteArray kRouter = R"(
    import QtQuick
    import OrvKit
    QtObject {
        function open(route, argument) {
            FluRouter.routes = {
                "/": "qrc:/window/EmptyWindow.qml",
                "/crash": "qrc:/window/CrashWindow.qml",
                "/folderTransfer": "qrc:/window/FolderTransferWindow.qml",
                "/fixData": "qrc:/window/FixDataWindow.qml"
            }
            return FluRouter.navigate(route, argument)
        }
        function windowCount() { return FluRouter.windows.length }
    }
)";

// One screen of crash-prompt mode: only the shared context objects, no
// native type registered.
class Screen {
public:
    Screen(SettingsHelper& settings, const QString& route, const QVariantMap& argument)
    {
        orv::app::setupQmlEngine(m_engine, orv::app::StartMode::CrashPrompt);
        m_engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), &settings);
        QObject::connect(&m_engine, &QQmlEngine::exit, &m_engine, [this](int code) { codes.push_back(code); });
        QString errors;
        m_router = createQml(m_engine, kRouter, &errors);
        EXPECT_TRUE(m_router) << errors.toStdString();
        if (m_router)
            driver.window =
                qobject_cast<QQuickWindow*>(callQml(m_router.get(), "open", {route, argument}).value<QObject*>());
    }

    bool exposed() const
    {
        return driver.window && QTest::qWaitForWindowExposed(driver.window.data(), kScreenDeadlineMs);
    }
    bool waitGone() const
    {
        return driver.waitFor([&] { return !driver.window || !driver.window->isVisible(); });
    }
    bool waitPhase(const QString& phase) const
    {
        return driver.waitFor([&] { return driver.window && driver.window->property("phase").toString() == phase; });
    }

    ScreenDriver driver;
    std::vector<int> codes;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_router;
};

// A dump as the crash handlers name it, in the data root's dump folder.
QString makeDump(const SettingsHelper& settings, const QString& name = "20261215103000_app3.4.6_x64_.dmp")
{
    const QString path = settings.rootDir() + "/dmp/" + name;
    EXPECT_TRUE(orv::test::writeFile(path, "MDMP"));
    // The record of the report sits beside the settings, as after any start.
    EXPECT_TRUE(QDir().mkpath(settings.rootDir() + "/config"));
    return path;
}

TEST(CrashPrompt, TheAnswerIsRecordedWithTheReportAndNothingBeforeIt)
{
    struct Case {
        const char* button;
        bool storedBefore;
        bool storedAfter;
        // The box that sends the logs with the report is ticked first; the
        // consent to send logs before and after.
        bool logsTicked;
        bool agreedBefore;
        bool logsAgreed;
    };
    const std::vector<Case> cases = {
        {"sendReportButton", false, true, false, false, false},
        {"sendReportButton", true, true, true, false, true},
        {"sendReportButton", true, true, false, true, true},
        {"dontSendButton", true, false, true, false, false},
        {"dontSendButton", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.logsTicked ? " with the logs" : ""));
        SettingsSandbox box;
        auto settings = box.start();
        const QString dump = makeDump(*settings);
        settings->saveCrashFilePath(c.storedBefore ? dump : QString());
        settings->saveLogUploadConsent(c.agreedBefore);
        orv::test::WarningLog log;

        Screen screen(*settings, "/crash", {{"crashFilePath", dump}});
        ASSERT_TRUE(screen.exposed());
        ScreenDriver& ui = screen.driver;
        EXPECT_EQ(ui.text("crashHeadline"), "Orvina closed unexpectedly last time");
        EXPECT_TRUE(ui.shows("sendReportButton"));
        EXPECT_TRUE(ui.shows("dontSendButton"));
        EXPECT_FALSE(ui.shows("continueButton"));
        EXPECT_TRUE(ui.text("crashReportName").contains("20261215103000_app3.4.6_x64_.dmp"));
        // Showing the question changes nothing.
        EXPECT_EQ(settings->getCrashFilePath(), c.storedBefore ? dump : QString());
        EXPECT_EQ(settings->crashUploadConsent(), QString());
        EXPECT_EQ(settings->logUploadConsent(), c.agreedBefore);
        EXPECT_TRUE(ui.shows("sendLogsBox"));
        if (c.logsTicked)
            ASSERT_TRUE(ui.clickUntil("sendLogsBox", [&] { return ui.item("sendLogsBox")->property("checked").toBool(); }));
        ui.screenshot("crash-prompt");

        ASSERT_TRUE(ui.click(c.button));
        ASSERT_TRUE(screen.waitGone());
        EXPECT_EQ(settings->getCrashFilePath(), c.storedAfter ? dump : QString());
        // Only the send button records consent, and for this report alone;
        // the logs go with it only when their box was ticked, and "don't
        // send" takes an earlier consent to send logs back.
        EXPECT_EQ(settings->crashUploadConsent(), c.storedAfter ? dump : QString());
        EXPECT_EQ(settings->logUploadConsent(), c.logsAgreed);
        EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
    }
}

TEST(CrashPrompt, AReportPathFromOutsideTheDumpFolderIsNotTaken)
{
    SettingsSandbox box;
    auto settings = box.start();
    const QString root = settings->rootDir();
    ASSERT_TRUE(orv::test::writeFile(root + "/config/secret_app3.4.6_.dmp", "not a dump"));
    ASSERT_TRUE(orv::test::writeFile(box.path("elsewhere/20261215103000_app3.4.6_x64_.dmp"), "MDMP"));
    const QStringList refused = {
        box.path("elsewhere/20261215103000_app3.4.6_x64_.dmp"),
        root + "/dmp/../config/secret_app3.4.6_.dmp",
        root + "/dmpx/20261215103000_app3.4.6_x64_.dmp",
        root + "/dmp/20261215103000_app3.4.6_x64_.txt",
        root + "/dmp//20261215103000_app3.4.6_x64_.dmp",
        "",
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        settings->saveCrashFilePath(QString());
        Screen screen(*settings, "/crash", {{"crashFilePath", path}});
        ASSERT_TRUE(screen.exposed());
        EXPECT_EQ(screen.driver.window->property("crashFilePath").toString(), QString());
        EXPECT_TRUE(screen.driver.shows("continueButton"));
        EXPECT_FALSE(screen.driver.shows("sendReportButton"));

        ASSERT_TRUE(screen.driver.click("continueButton"));
        ASSERT_TRUE(screen.waitGone());
        EXPECT_EQ(settings->getCrashFilePath(), QString());
    }
}

TEST(CrashPrompt, WithoutAPathTheStoredReportIsTheOneAskedAbout)
{
    SettingsSandbox box;
    auto settings = box.start();
    const QString dump = makeDump(*settings, "20261214080000_app3.4.6_hang.dmp");
    settings->saveCrashFilePath(dump);

    // The first screen of crash-prompt mode when argument 1 names no report.
    Screen screen(*settings, "/", {});
    ASSERT_TRUE(screen.exposed());
    EXPECT_EQ(screen.driver.window->property("crashFilePath").toString(), dump);
    EXPECT_TRUE(screen.driver.text("crashReportName").contains("20261214080000_app3.4.6_hang.dmp"));
    ASSERT_TRUE(screen.driver.click("dontSendButton"));
    ASSERT_TRUE(screen.waitGone());
    EXPECT_EQ(settings->getCrashFilePath(), QString());
}

TEST(FolderTransferWindow, TheBarFollowsTheCopyAndTheResultSaysWhatHappened)
{
    SettingsSandbox box;
    ASSERT_TRUE(orv::test::fillDataRoot(box.defaultRoot()));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(orv::test::putFile(box.defaultRoot() + QStringLiteral("/drafts/many/%1.bin").arg(i),
                                       QByteArray(64 * 1024, char(i))));
    auto settings = box.start();
    const QString chosen = box.path("chosen");

    Screen screen(*settings, "/folderTransfer", {{"newFolder", chosen}});
    ASSERT_TRUE(screen.exposed());
    ScreenDriver& ui = screen.driver;
    QQuickItem* bar = ui.item("transferProgressBar");
    ASSERT_TRUE(bar);
    // Watch the bar until the move ends: it only goes forward, and its label
    // always says the same.
    std::vector<double> seen;
    ASSERT_TRUE(ui.waitFor([&] {
        const double value = bar->property("value").toDouble();
        if (seen.empty() || seen.back() != value)
            seen.push_back(value);
        EXPECT_TRUE(bar->isVisible());
        return screen.driver.window->property("phase").toString() == "done";
    }));
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1], seen[i]);
    ASSERT_TRUE(ui.waitFor([&] { return bar->property("value").toDouble() == 100.0; }));
    EXPECT_EQ(ui.text("transferProgress"), "100%");
    EXPECT_TRUE(ui.shows("transferIcon"));
    EXPECT_TRUE(ui.item("transferIcon")->property("source").toString().endsWith("check.svg"));
    EXPECT_TRUE(ui.shows("transferResult"));
    EXPECT_FALSE(ui.shows("transferKept"));
    EXPECT_TRUE(QFileInfo::exists(chosen + "/OrvinaPro/drafts/many/39.bin"));
    ui.screenshot("folder-transfer-result");

    ASSERT_TRUE(ui.click("finishButton"));
    ASSERT_TRUE(ui.waitFor([&] { return !screen.codes.empty(); }));
    EXPECT_EQ(screen.codes, std::vector<int>{777});
}

TEST(FolderTransferWindow, AFailedMoveSaysTheDataStayedAndHidesTheBar)
{
    SettingsSandbox box;
    ASSERT_TRUE(orv::test::fillDataRoot(box.defaultRoot()));
    auto settings = box.start();
    const QString oldRoot = settings->rootDir();
    const auto before = orv::test::snapshot(oldRoot);
    ASSERT_TRUE(orv::test::putFile(box.path("chosen/OrvinaPro/drafts"), "a file where a folder goes"));

    Screen screen(*settings, "/folderTransfer", {{"newFolder", box.path("chosen")}});
    ASSERT_TRUE(screen.exposed());
    ASSERT_TRUE(screen.waitPhase("failed"));
    ScreenDriver& ui = screen.driver;
    EXPECT_FALSE(ui.shows("transferProgressBar"));
    EXPECT_TRUE(ui.item("transferIcon")->property("source").toString().endsWith("error.svg"));
    EXPECT_TRUE(ui.shows("transferKept"));
    EXPECT_FALSE(ui.text("transferMessage").isEmpty());
    EXPECT_EQ(settings->rootDir(), oldRoot);
    EXPECT_EQ(orv::test::snapshot(oldRoot), before);
    ui.screenshot("folder-transfer-failed-result");

    ASSERT_TRUE(ui.click("cancelButton"));
    EXPECT_TRUE(screen.waitGone());
    EXPECT_TRUE(screen.codes.empty());
}

TEST(FixDataWindow, ShowsTheOutcomeOfTheRepairWithTheButtonThatFits)
{
    struct Case {
        bool wrongPlace;
        const char* phase;
        const char* icon;
        const char* button;
        std::vector<int> codes;
    };
    const std::vector<Case> cases = {
        {true, "done", "check.svg", "restartButton", {777}},
        {false, "failed", "error.svg", "confirmButton", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        SettingsSandbox box;
        if (c.wrongPlace) {
            ASSERT_TRUE(orv::test::fillDataRoot(box.dataHome()));
            box.start()->saveRootDir(box.dataHome());
            ASSERT_TRUE(QDir(box.defaultRoot()).removeRecursively());
        }
        auto settings = box.start();
        ASSERT_EQ(settings->isDataInWrongLocation(), c.wrongPlace);

        Screen screen(*settings, "/fixData", {});
        ASSERT_TRUE(screen.exposed());
        ASSERT_TRUE(screen.waitPhase(c.phase));
        ScreenDriver& ui = screen.driver;
        EXPECT_FALSE(ui.shows("fixBusy"));
        EXPECT_TRUE(ui.shows("fixIcon"));
        EXPECT_TRUE(ui.item("fixIcon")->property("source").toString().endsWith(c.icon));
        EXPECT_TRUE(ui.shows(c.button));
        ui.screenshot(QStringLiteral("fix-data-") + c.phase);

        ASSERT_TRUE(ui.click(c.button));
        if (c.codes.empty()) {
            EXPECT_TRUE(screen.waitGone());
            EXPECT_TRUE(screen.codes.empty());
        } else {
            ASSERT_TRUE(ui.waitFor([&] { return !screen.codes.empty(); }));
            EXPECT_EQ(screen.codes, c.codes);
        }
    }
}

// Each window of crash-prompt mode opens at the run's scale (100 %, and
// 200 % in a run of its own) without a QML warning, binding loop or missing
// file, shows its own items and, when it works on the data, ends its work.
TEST(CrashModeWindows, EachOpensWithoutAQmlProblemAtTheRunsScale)
{
    struct Case {
        const char* route;
        bool withReport;
        const char* shown;
        const char* phase; // the end of its work; empty when it has none
    };
    const std::vector<Case> cases = {
        {"/", false, "continueButton", ""},
        {"/crash", true, "sendReportButton", ""},
        {"/folderTransfer", false, "transferProgress", "done"},
        {"/fixData", false, "fixIcon", "failed"},
    };
    const QString wanted = qEnvironmentVariable("ORV_TEST_SCALE_FACTOR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        SettingsSandbox box;
        ASSERT_TRUE(orv::test::fillDataRoot(box.defaultRoot()));
        auto settings = box.start();
        QVariantMap argument;
        if (c.withReport)
            argument.insert("crashFilePath", makeDump(*settings));
        if (QString::fromLatin1(c.route) == "/folderTransfer")
            argument.insert("newFolder", box.path("chosen"));
        orv::test::WarningLog log;
        Screen screen(*settings, c.route, argument);
        ASSERT_TRUE(screen.exposed());
        ScreenDriver& ui = screen.driver;
        if (*c.phase)
            ASSERT_TRUE(screen.waitPhase(c.phase));
        EXPECT_TRUE(ui.waitShows(c.shown)) << c.shown;
        if (!wanted.isEmpty())
            EXPECT_DOUBLE_EQ(ui.window->devicePixelRatio(), wanted.toDouble());
        ui.screenshot(QStringLiteral("crash-mode%1-at-%2")
                          .arg(QString::fromLatin1(c.route).replace('/', '-'))
                          .arg(qRound(ui.window->devicePixelRatio() * 100)));
        const QStringList problems = log.messages().filter(QRegularExpression("qrc:/|Binding loop"));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

} // namespace
