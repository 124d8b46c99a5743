// The update window as Orvina opens it at start: the offer from the loopback
// API server, the notes, the installer downloaded from it with progress, a
// cancel and a resume, and the hand-over to the built update helper, whose
// signature check runs against a publisher certificate made here.
#include "suite_server.h"
#include "SignatureCheck.h"
#include "UpgradeHelper.h"
#include "screen_driver.h"
#include "signing_support.h"

#include "controller/UpdateController.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/settings_sandbox.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"
#include "test_env.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using orv::test::ApiServer;
using orv::test::ScreenDriver;
using orv::test::upgrade::kPublisherName;
using orv::test::upgrade::TestPublisher;

// Downloads pause between their tries and the helper starts a process.
constexpr int kUpdateDeadlineMs = 120000;
constexpr qsizetype kInstallerSize = 2 * 1024 * 1024;
constexpr qsizetype kStallAt = 512 * 1024;

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Orvina's start-up check, created as the main window creates it, and the
// update window it opens.
class Checker {
public:
    Checker(SettingsHelper& settings, bool checkAtStart)
    {
        orv::test::registerQmlTypesOnce();
        orv::app::setupQmlEngine(m_engine, orv::app::StartMode::Normal);
        m_engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), &settings);
        QObject::connect(&m_engine, &QQmlEngine::exit, &m_engine, [this](int code) { codes.push_back(code); });
        QString errors;
        m_checker = orv::test::createQml(m_engine,
                                         QByteArray("import QtQuick\nimport \"qrc:/update\"\n"
                                                    "UpdateChecker { checkAtStart: ")
                                             + (checkAtStart ? "true" : "false") + " }\n",
                                         &errors);
        EXPECT_TRUE(m_checker) << errors.toStdString();
    }

    // The window once it is shown, or null.
    QQuickWindow* window() const
    {
        return m_checker ? qobject_cast<QQuickWindow*>(m_checker->property("window").value<QObject*>()) : nullptr;
    }
    bool waitShown()
    {
        if (!QTest::qWaitFor([&] { return window() && window()->isVisible(); }, kUpdateDeadlineMs))
            return false;
        driver.window = window();
        return QTest::qWaitForWindowExposed(window(), kUpdateDeadlineMs);
    }
    void consider(const QString& text, bool manual) { orv::test::callQml(m_checker.get(), "consider", {text, manual}); }
    void consider(const QJsonObject& reply, bool manual)
    {
        consider(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)), manual);
    }
    QString phase() const { return window() ? window()->property("phase").toString() : QString(); }
    bool waitPhase(const QString& phase) const
    {
        return QTest::qWaitFor([&] { return this->phase() == phase; }, kUpdateDeadlineMs);
    }

    ScreenDriver driver;
    std::vector<int> codes;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_checker;
};

class UpdateWindowTest : public orv::test::LoopbackApiTest {
protected:
    static void SetUpTestSuite() { startServer({"account"}); }

    void SetUp() override
    {
        LoopbackApiTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        m_keptRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(m_dir.path() + "/root");
        m_settings->saveIgnoredUpdateVersion(QString());
        QDir(sessionsRoot()).removeRecursively();

        ASSERT_TRUE(m_publisher.isValid());
        ASSERT_TRUE(m_publisher.writeCertificatePem(m_dir.path() + "/publisher.pem"));
        qputenv(orv::upgrade::kPublisherCertificateSetting, QFile::encodeName(m_dir.path() + "/publisher.pem"));
        // The helper waits for this process to end; here it gives up soon.
        qputenv(orv::upgrade::kParentTimeoutTestVariable, "3000");
        UpdateController::setHelperSourceForTests(orv::test::builtFile(ORV_UPGRADE_HELPER));
    }

    void TearDown() override
    {
        // A helper still waiting would outlive the test's folders.
        for (const QString& session : QDir(sessionsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString log = sessionsRoot() + "/" + session + "/" + UpdateController::kLogFileName;
            if (QFileInfo::exists(log))
                EXPECT_TRUE(QTest::qWaitFor([&] { return orv::test::readFile(log).contains("state=error"); },
                                            kUpdateDeadlineMs));
        }
        UpdateController::setHelperSourceForTests(QString());
        qunsetenv(orv::upgrade::kPublisherCertificateSetting);
        qunsetenv(orv::upgrade::kParentTimeoutTestVariable);
        m_settings->saveIgnoredUpdateVersion(QString());
        SettingsHelper::instance()->setRootDir(m_keptRoot);
        LoopbackApiTest::TearDown();
    }

    static QString sessionsRoot()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/"
               + UpdateController::kSessionsFolder;
    }
    QString downloaded() const { return m_dir.path() + "/root/download/orvina_installer.exe"; }

    // The installer and its signature on the server, signed by `signer`.
    void serveInstaller(const QByteArray& bytes, const TestPublisher& signer, const QJsonArray& stalls = {})
    {
        const QString local = m_dir.path() + "/signing/orvina_installer.exe";
        ASSERT_TRUE(orv::test::putFile(local, bytes));
        ASSERT_TRUE(signer.signFile(local));
        QJsonObject options;
        if (!stalls.isEmpty())
            options.insert("stalls", stalls);
        ASSERT_TRUE(s_server->serveFile("/files/orvina_installer.exe", bytes, options));
        ASSERT_TRUE(s_server->serveFile("/files/orvina_installer.exe.p7s", orv::test::readFile(local + ".p7s")));
    }

    static QJsonObject offer(const QString& url, bool force = false, int code = 463)
    {
        return QJsonObject{{"update_ver_code", code},
                           {"update_ver_name", "3.4.7"},
                           {"update_content", QStringLiteral("修复 & 改进\n<b>更快</b>的笔刷")},
                           {"update_url", url},
                           {"update_force", force},
                           {"update_show_ignore", true}};
    }
    bool scriptOffer(const QJsonObject& reply)
    {
        return s_server->script(QJsonObject{{"path", "/api/update/checkUpdate"}, {"json", reply}});
    }

    orv::test::SettingsSandbox m_box;
    std::unique_ptr<SettingsHelper> m_settings = m_box.start();
    QTemporaryDir m_dir;
    TestPublisher m_publisher{kPublisherName};
    QString m_keptRoot;
};

TEST_F(UpdateWindowTest, AtStartTheOfferIsShownDownloadedResumedAndHandedToTheHelper)
{
    const QByteArray installer = noise(kInstallerSize);
    serveInstaller(installer, m_publisher, QJsonArray{int(kStallAt)});
    ASSERT_TRUE(scriptOffer(offer(s_server->url("/files/orvina_installer.exe"))));
    orv::test::WarningLog log;

    Checker checker(*m_settings, true);
    ASSERT_TRUE(checker.waitShown());
    ScreenDriver& ui = checker.driver;
    EXPECT_EQ(ui.window->title(), "Update Orvina");
    EXPECT_EQ(ui.text("updateHeadline"), "Orvina 3.4.7 is available");
    EXPECT_EQ(ui.text("updateCurrentVersion"), "You have version 3.4.6.");
    // The notes are shown as the server wrote them, markup and all.
    EXPECT_EQ(ui.text("updateNotes"), QStringLiteral("修复 & 改进\n<b>更快</b>的笔刷"));
    EXPECT_TRUE(ui.shows("laterButton"));
    EXPECT_TRUE(ui.shows("skipVersionButton"));
    EXPECT_FALSE(ui.shows("updateProgressBar"));
    ui.screenshot("update-offered");

    // The server sends a quarter and then nothing more: the bar stands there.
    ASSERT_TRUE(ui.click("updateButton"));
    ASSERT_TRUE(ui.waitFor([&] { return QFileInfo(downloaded()).size() == kStallAt; }, kUpdateDeadlineMs));
    // Progress is reported at most every 100 ms, so the last bytes before the
    // pause may not be counted yet.
    ASSERT_TRUE(ui.waitFor([&] { return ui.text("updateProgressText").contains(" of 2.0 MB ("); }, kUpdateDeadlineMs))
        << ui.text("updateProgressText").toStdString();
    EXPECT_TRUE(QRegularExpression("^Downloading… 0\\.\\d MB of 2\\.0 MB \\(\\d+%\\)$")
                    .match(ui.text("updateProgressText")).hasMatch())
        << ui.text("updateProgressText").toStdString();
    EXPECT_TRUE(ui.shows("updateProgressBar"));
    EXPECT_TRUE(ui.shows("cancelDownloadButton"));
    EXPECT_FALSE(ui.shows("updateButton"));
    EXPECT_FALSE(ui.shows("laterButton"));
    ui.screenshot("update-downloading");

    ASSERT_TRUE(ui.click("cancelDownloadButton"));
    ASSERT_TRUE(checker.waitPhase("cancelled"));
    EXPECT_TRUE(ui.shows("updateMessage"));
    EXPECT_EQ(ui.text("updateButton"), "Resume download");
    EXPECT_EQ(QFileInfo(downloaded()).size(), kStallAt);
    ui.screenshot("update-cancelled");

    // The rest comes with a range; the helper checks the whole file's
    // signature, is ready, and Orvina ends for it.
    ASSERT_TRUE(ui.click("updateButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.codes.empty(); }, kUpdateDeadlineMs)) << checker.phase().toStdString();
    EXPECT_EQ(checker.codes, std::vector<int>{0});
    EXPECT_EQ(orv::test::readFile(downloaded()), installer);

    const QList<orv::test::ApiRequest> gets = s_server->requests("/files/orvina_installer.exe");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_FALSE(gets[0].hasHeader("Range"));
    EXPECT_EQ(gets[1].header("Range"), "bytes=524288-");
    EXPECT_FALSE(gets[1].header("If-Range").isEmpty());
    EXPECT_EQ(s_server->requests("/files/orvina_installer.exe.p7s").size(), 1);

    const QStringList sessions = QDir(sessionsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(sessions.size(), 1);
    const QString helperLog = sessionsRoot() + "/" + sessions.first() + "/" + UpdateController::kLogFileName;
    EXPECT_TRUE(orv::test::readFile(helperLog).contains("state=ready"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(UpdateWindowTest, AnInstallerSignedByAnotherPublisherIsNotStarted)
{
    TestPublisher stranger(QStringLiteral("Someone Else"));
    ASSERT_TRUE(stranger.isValid());
    serveInstaller(noise(64 * 1024), stranger);
    Checker checker(*m_settings, false);
    checker.consider(offer(s_server->url("/files/orvina_installer.exe")), false);
    ASSERT_TRUE(checker.waitShown());
    ScreenDriver& ui = checker.driver;

    ASSERT_TRUE(ui.click("updateButton"));
    ASSERT_TRUE(checker.waitPhase("failed"));
    EXPECT_EQ(ui.text("updateMessage"),
              "The downloaded installer is not signed by Orvina's publisher, so it was not started.");
    EXPECT_EQ(ui.text("updateButton"), "Try again");
    EXPECT_TRUE(ui.shows("laterButton"));
    EXPECT_TRUE(checker.codes.empty());
    ui.screenshot("update-refused");
}

// Each failure leaves the window open with its words and a way to try again;
// a download address that is no web address is not fetched at all.
TEST_F(UpdateWindowTest, DownloadFailuresAreShownInTheWindow)
{
    struct Case {
        const char* name;
        QString url;
        QString message;
    };
    const std::vector<Case> cases = {
        {"missing on the server", s_server->url("/files/gone.exe"), "The download failed: "},
        {"not a web address", "file:///etc/passwd", "The update's download address is not valid."},
        {"no address", "", "The update's download address is not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->clearRequests());
        Checker checker(*m_settings, false);
        checker.consider(offer(c.url), false);
        ASSERT_TRUE(checker.waitShown());
        ScreenDriver& ui = checker.driver;
        ASSERT_TRUE(ui.click("updateButton"));
        ASSERT_TRUE(checker.waitPhase("failed"));
        EXPECT_TRUE(ui.text("updateMessage").startsWith(c.message)) << ui.text("updateMessage").toStdString();
        EXPECT_TRUE(ui.shows("updateButton"));
        EXPECT_TRUE(checker.codes.empty());
        EXPECT_TRUE(QDir(sessionsRoot()).isEmpty() || !QFileInfo::exists(sessionsRoot()));
        if (!c.url.startsWith("http"))
            EXPECT_TRUE(s_server->requests().isEmpty());
    }
}

// A signature that goes on and on, with no length said, stops at what a
// signature can be: the window tells why, nothing is handed to the helper
// and nothing of it is kept.
TEST_F(UpdateWindowTest, ASignatureThatGoesOnPastItsCapIsRefused)
{
    serveInstaller(noise(64 * 1024), m_publisher);
    ASSERT_TRUE(s_server->script(QJsonObject{{"path", "/files/orvina_installer.exe.p7s"},
                                             {"huge", 8 * 1024 * 1024},
                                             {"no_length", true}}));
    Checker checker(*m_settings, false);
    checker.consider(offer(s_server->url("/files/orvina_installer.exe")), false);
    ASSERT_TRUE(checker.waitShown());
    ScreenDriver& ui = checker.driver;
    ASSERT_TRUE(ui.click("updateButton"));
    ASSERT_TRUE(checker.waitPhase("failed"));
    EXPECT_TRUE(ui.text("updateMessage").startsWith("The download failed: Download larger than the limit of"))
        << ui.text("updateMessage").toStdString();
    EXPECT_TRUE(ui.shows("updateButton"));
    EXPECT_TRUE(checker.codes.empty());
    EXPECT_TRUE(QDir(sessionsRoot()).isEmpty() || !QFileInfo::exists(sessionsRoot()));
    EXPECT_FALSE(QFileInfo::exists(downloaded() + ".p7s"));
    ui.screenshot("update-signature-too-large");
}

TEST_F(UpdateWindowTest, OnlyANewerVersionNotSkippedIsOffered)
{
    struct Case {
        const char* name;
        int code;
        bool force;
        QString ignored;
        bool manual;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"newer", 463, false, "", false, true},
        {"same version", 462, false, "", false, false},
        {"older version", 400, true, "", true, false},
        {"skipped", 463, false, "463", false, false},
        {"skipped, asked by hand", 463, false, "463", true, true},
        {"skipped, but required", 463, true, "463", false, true},
        {"an older one skipped", 464, false, "463", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings->saveIgnoredUpdateVersion(c.ignored);
        Checker checker(*m_settings, false);
        checker.consider(offer("https://download.orvina.example/i.exe", c.force, c.code), c.manual);
        EXPECT_EQ(checker.window() != nullptr, c.shown);
    }
    // Answers without an offer open nothing, even when asked for by hand.
    m_settings->saveIgnoredUpdateVersion(QString());
    Checker checker(*m_settings, false);
    for (const char* text : {"", "[]", "null", "{\"status\":1}", "{\"update_ver_code\":\"x\"}",
                             "{\"update_ver_code\":463.5}", "not json"}) {
        SCOPED_TRACE(text);
        checker.consider(QString::fromUtf8(text), true);
        EXPECT_EQ(checker.window(), nullptr);
    }
}

TEST_F(UpdateWindowTest, SkippingRemembersTheVersionAndARequiredUpdateCannotBeSkipped)
{
    {
        Checker checker(*m_settings, false);
        checker.consider(offer("https://download.orvina.example/i.exe"), false);
        ASSERT_TRUE(checker.waitShown());
        ASSERT_TRUE(checker.driver.click("skipVersionButton"));
        ASSERT_TRUE(checker.driver.waitFor([&] { return !checker.window() || !checker.window()->isVisible(); }));
        EXPECT_EQ(m_settings->getIgnoredUpdateVersion(), "463");
    }
    {
        Checker checker(*m_settings, false);
        checker.consider(offer("https://download.orvina.example/i.exe", true), false);
        ASSERT_TRUE(checker.waitShown());
        ScreenDriver& ui = checker.driver;
        EXPECT_FALSE(ui.shows("skipVersionButton"));
        EXPECT_FALSE(ui.shows("laterButton"));
        EXPECT_TRUE(ui.shows("quitButton"));
        // Closing is refused with a word why; the window stays.
        ui.window->close();
        ASSERT_TRUE(ui.waitShows("updateForcedNote"));
        EXPECT_TRUE(ui.window->isVisible());
        ui.screenshot("update-required");
        ASSERT_TRUE(ui.click("quitButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.codes.empty(); }, kUpdateDeadlineMs));
        EXPECT_EQ(checker.codes, std::vector<int>{0});
    }
}

} // namespace
