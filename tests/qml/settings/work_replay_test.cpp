// The administrators' replay of a published work in the settings window,
// against the loopback API server: the work's number typed, its details
// asked for, its archive downloaded and unpacked into the data folder, and
// the time-lapse route opened with it.
#include "../window/screen_driver.h"
#include "../window/suite_server.h"

#include "OrvEngine.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/settings_sandbox.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

namespace {

using orv::test::callQml;
using orv::test::createQml;
using orv::test::kScreenDeadlineMs;

// The time-lapse route as a stand-in that notes what it was opened with.
const QByteArray kWorkReplayStub = R"(import QtQuick
import OrvKit
KitWindow {
    objectName: "replayStub"
    property var lastArgument: ({})
    property int arrivals: 0
    width: 240
    height: 160
    onInitArgument: (arg) => { lastArgument = arg; arrivals = arrivals + 1 }
}
)";

const QByteArray kWorkReplayRouter = R"(import QtQuick
import OrvKit
QtObject {
    function route(url) { FluRouter.routes = { "/paintVideo": url } }
    function opened() {
        for (const w of FluRouter.windows) {
            if (w.route === "/paintVideo")
                return w
        }
        return null
    }
    function closeAll() {
        const open = FluRouter.windows
        FluRouter.windows = []
        for (const w of open) {
            w.visible = false
            w.destroy()
        }
    }
}
)";

class WorkReplayScreen : public orv::test::LoopbackApiTest {
protected:
    static void SetUpTestSuite() { startServer({QStringLiteral("account")}); }

    void SetUp() override
    {
        LoopbackApiTest::SetUp();
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        ASSERT_TRUE(m_dir.isValid());
        log = std::make_unique<orv::test::WarningLog>();
        m_keptRoot = SettingsHelper::instance()->rootDir();
        m_keptAdmin = AppInfo::instance()->isAdmin();
        SettingsHelper::instance()->setRootDir(m_dir.path() + QStringLiteral("/root"));
        QDir().mkpath(SettingsHelper::instance()->rootDir());
        settings = box.start();

        orv::app::setupQmlEngine(engine, orv::app::StartMode::Normal);
        engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), settings.get());
        QString errors;
        router = createQml(engine, kWorkReplayRouter, &errors);
        ASSERT_TRUE(router) << errors.toStdString();
        const QString stub = m_dir.path() + QStringLiteral("/ReplayStub.qml");
        QFile file(stub);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kWorkReplayStub);
        file.close();
        callQml(router.get(), "route", {QUrl::fromLocalFile(stub).toString()});
    }

    void TearDown() override
    {
        if (router)
            callQml(router.get(), "closeAll");
        root.reset();
        router.reset();
        AppInfo::instance()->setIsAdmin(m_keptAdmin);
        SettingsHelper::instance()->setRootDir(m_keptRoot);
        LoopbackApiTest::TearDown();
        const QStringList screenWarnings = log->messages().filter(QStringLiteral("qrc:/"));
        EXPECT_TRUE(screenWarnings.isEmpty()) << screenWarnings.join('\n').toStdString();
        log.reset();
    }

    void openSettings(bool admin)
    {
        AppInfo::instance()->setIsAdmin(admin);
        QString errors;
        root = createQml(engine, QUrl(QStringLiteral("qrc:/settings/SettingsWindow.qml")), &errors);
        ASSERT_TRUE(root) << errors.toStdString();
        screen.window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_TRUE(screen.window);
        screen.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), kScreenDeadlineMs));
    }

    QString cache() const { return SettingsHelper::instance()->rootDir() + QStringLiteral("/drafts"); }

    // The server's details of a work whose archive is at filePath.
    void answerDetails(const QString& id, const QString& filePath)
    {
        const QJsonObject pic{{"paintVer", 3}, {"device", "pc"}, {"filePath", filePath}};
        const QJsonObject envelope{{"status", 1}, {"msg", ""}, {"data", QJsonObject{{"id", id}, {"pic", pic}}}};
        ASSERT_TRUE(s_server->script(QJsonObject{{"path", "/api/work/detail2Admin"}, {"json", envelope}}));
    }

    // A work archive as the server keeps one: the draft folder's files.
    QByteArray workZip()
    {
        const QString folder = m_dir.path() + QStringLiteral("/work-src");
        QDir().mkpath(folder);
        QStringList files, names;
        for (const char* name : {"info", "paint.dat"}) {
            QFile f(folder + QLatin1Char('/') + QLatin1String(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("content of ") + name);
            files << f.fileName();
            names << QLatin1String(name);
        }
        const QString zip = m_dir.path() + QStringLiteral("/work.zip");
        EXPECT_TRUE(OrvEngine::zip(zip, files, names, false));
        QFile z(zip);
        EXPECT_TRUE(z.open(QIODevice::ReadOnly));
        return z.readAll();
    }

    void askFor(const QString& id)
    {
        ASSERT_TRUE(screen.click(QStringLiteral("settingsNav_replay")));
        ASSERT_TRUE(screen.waitShows(QStringLiteral("workReplayId")));
        ASSERT_TRUE(screen.click(QStringLiteral("workReplayId")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.item(QStringLiteral("workReplayId"))->hasActiveFocus(); }));
        for (const QChar c : id)
            QTest::keyClick(screen.window.data(), c.toLatin1());
        ASSERT_EQ(screen.text(QStringLiteral("workReplayId")), id);
        ASSERT_TRUE(screen.click(QStringLiteral("workReplayStart")));
    }

    QObject* replay() { return callQml(router.get(), "opened").value<QObject*>(); }

    std::unique_ptr<orv::test::WarningLog> log;
    QTemporaryDir m_dir;
    QString m_keptRoot;
    bool m_keptAdmin = false;
    orv::test::SettingsSandbox box;
    std::unique_ptr<SettingsHelper> settings;
    QQmlEngine engine;
    std::unique_ptr<QObject> router;
    std::unique_ptr<QObject> root;
    orv::test::ScreenDriver screen;
};

TEST_F(WorkReplayScreen, TheToolIsOfferedToAnAdministratorOnly)
{
    openSettings(false);
    ASSERT_NE(screen.item(QStringLiteral("settingsNav_help")), nullptr);
    EXPECT_TRUE(screen.shows(QStringLiteral("settingsNav_help")));
    EXPECT_FALSE(screen.shows(QStringLiteral("settingsNav_replay")));
    root.reset();

    openSettings(true);
    EXPECT_TRUE(screen.waitShows(QStringLiteral("settingsNav_replay")));
}

TEST_F(WorkReplayScreen, AWorkIsDownloadedUnpackedAndOpenedInTheTimeLapse)
{
    ASSERT_TRUE(s_server->serveFile(QStringLiteral("/files/work-7101.zip"), workZip()));
    answerDetails(QStringLiteral("7101"), s_server->url(QStringLiteral("/files/work-7101.zip")));
    openSettings(true);
    askFor(QStringLiteral("7101"));

    ASSERT_TRUE(screen.waitFor([&] { return replay() != nullptr; }));
    const QVariantMap argument = replay()->property("lastArgument").toMap();
    EXPECT_EQ(argument.value(QStringLiteral("workId")).toString(), QStringLiteral("7101"));
    EXPECT_EQ(argument.value(QStringLiteral("workFolder")).toString(), cache() + QStringLiteral("/7101"));
    EXPECT_TRUE(QFileInfo(cache() + QStringLiteral("/7101/info")).isFile());
    EXPECT_TRUE(QFileInfo(cache() + QStringLiteral("/7101/paint.dat")).isFile());
    EXPECT_FALSE(QFileInfo::exists(cache() + QStringLiteral("/7101.zip"))) << "the archive goes once unpacked";
    EXPECT_TRUE(screen.waitFor([&] { return !screen.shows(QStringLiteral("workReplayProgress")); }));
    screen.screenshot(QStringLiteral("work-replay-opened"));

    const QList<orv::test::ApiRequest> asked = s_server->requests(QStringLiteral("/api/work/detail2Admin"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().method, QStringLiteral("POST"));
    EXPECT_EQ(QJsonDocument::fromJson(asked.first().body).object().value("workId").toString(), QStringLiteral("7101"));
    EXPECT_EQ(s_server->requests(QStringLiteral("/files/work-7101.zip")).size(), 1);
}

TEST_F(WorkReplayScreen, AWorkAlreadyUnpackedOpensAtOnceWithoutADownload)
{
    ASSERT_TRUE(QDir().mkpath(cache() + QStringLiteral("/7102")));
    ASSERT_TRUE(s_server->serveFile(QStringLiteral("/files/work-7102.zip"), workZip()));
    answerDetails(QStringLiteral("7102"), s_server->url(QStringLiteral("/files/work-7102.zip")));
    openSettings(true);
    askFor(QStringLiteral("7102"));

    ASSERT_TRUE(screen.waitFor([&] { return replay() != nullptr; }));
    EXPECT_EQ(replay()->property("lastArgument").toMap().value(QStringLiteral("workId")).toString(),
              QStringLiteral("7102"));
    EXPECT_TRUE(s_server->requests(QStringLiteral("/files/work-7102.zip")).isEmpty());
}

TEST_F(WorkReplayScreen, AWorkWithoutItsArchiveIsReportedLost)
{
    answerDetails(QStringLiteral("7103"), QString());
    openSettings(true);
    askFor(QStringLiteral("7103"));

    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.text(QStringLiteral("workReplayMessage")) == QStringLiteral("数据丢失，无法正常回访！"); }));
    EXPECT_TRUE(screen.shows(QStringLiteral("workReplayMessage")));
    screen.screenshot(QStringLiteral("work-replay-lost"));
    EXPECT_EQ(replay(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(cache() + QStringLiteral("/7103")));
}

TEST_F(WorkReplayScreen, AnArchiveThatCannotBeDownloadedIsReportedAndNothingIsKept)
{
    answerDetails(QStringLiteral("7104"), s_server->url(QStringLiteral("/files/missing-7104.zip")));
    openSettings(true);
    askFor(QStringLiteral("7104"));

    ASSERT_TRUE(screen.waitFor([&] { return !s_server->requests(QStringLiteral("/files/missing-7104.zip")).isEmpty(); }));
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.shows(QStringLiteral("workReplayMessage")) && !screen.shows(QStringLiteral("workReplayProgress"));
    }));
    EXPECT_FALSE(screen.text(QStringLiteral("workReplayMessage")).isEmpty());
    EXPECT_TRUE(screen.item(QStringLiteral("workReplayStart"))->isEnabled()) << "it can be asked again";
    EXPECT_EQ(replay(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(cache() + QStringLiteral("/7104")));
    EXPECT_FALSE(QFileInfo::exists(cache() + QStringLiteral("/7104.zip")));
}

} // namespace
