#include "session_fakes.h"

#include "../main/qml_test_util.h"
#include "main/QmlRegistration.h"

#include <gtest/gtest.h>

#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace {

using orv::test::compact;
using orv::test::kSessionDeadlineMs;
using orv::test::recordOf;
using orv::test::sampleUserText;
using orv::test::SessionRecorder;
using orv::test::SettingsSandbox;

class Session : public ::testing::Test {
protected:
    void SetUp() override { settings = sandbox.start(); }

    std::unique_ptr<UserHelper> makeHelper() { return std::make_unique<UserHelper>(settings.get(), rec.services()); }

    // The record a fresh start of the program would find.
    QString storedRecord() const { return sandbox.start()->getUser(); }

    bool waitInitDone(UserHelper& helper)
    {
        return QTest::qWaitFor([&] { return !helper.ossTaskRunning(); }, kSessionDeadlineMs);
    }

    SettingsSandbox sandbox;
    std::unique_ptr<SettingsHelper> settings;
    SessionRecorder rec;
};

TEST_F(Session, RestoresTheStoredRecordWithoutServerOrObjectStore)
{
    settings->saveUser(sampleUserText());
    settings = sandbox.start();

    auto helper = makeHelper();
    EXPECT_TRUE(helper->isLogin());
    EXPECT_EQ(helper->user().value("id").toInt(), 4711);
    ASSERT_EQ(rec.engineUsers.size(), 1);
    EXPECT_EQ(rec.engineUsers[0].uid, 4711);
    EXPECT_EQ(rec.engineUsers[0].level, 105);
    EXPECT_EQ(rec.engineUsers[0].nick, "Mei");
    EXPECT_EQ(rec.engineUsers[0].realName, "Li Mei");
    EXPECT_EQ(rec.oss->created.load(), 0);
    EXPECT_EQ(rec.loginSuccess, 0);
    EXPECT_TRUE(helper->refreshTimerActive());
}

// Stored values that are no usable record leave the session signed out and
// the stored text as it was.
TEST_F(Session, StoredRecordThatIsNoRecordCountsAsSignedOut)
{
    struct Case {
        const char* name;
        QString plain;    // saved through the store, enciphered
        QString rawValue; // written straight into the INI
    };
    const Case cases[] = {
        {"nothing", QString(), QString()},
        {"not json", QStringLiteral("hello"), QString()},
        {"json array", QStringLiteral("[1,2]"), QString()},
        {"empty object", QStringLiteral("{}"), QString()},
        {"does not decipher", QString(), QStringLiteral("QUJDREVGR0hJSktMTU5PUA==")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->saveUser(c.plain);
        const QString iniPath = settings->settingsFilePath();
        settings.reset();
        if (!c.rawValue.isEmpty()) {
            QSettings ini(iniPath, QSettings::IniFormat);
            ini.setValue("user", c.rawValue);
        }
        settings = sandbox.start();
        rec.engineUsers.clear();

        auto helper = makeHelper();
        EXPECT_FALSE(helper->isLogin());
        EXPECT_TRUE(helper->user().isEmpty());
        EXPECT_TRUE(rec.engineUsers.isEmpty());
        EXPECT_EQ(settings->getUser(), c.plain);
    }
}

TEST_F(Session, LoginStoresEnciphersSignalsAndStartsTheObjectStore)
{
    auto helper = makeHelper();
    QSignalSpy loginChanged(helper.get(), &UserHelper::isLoginChanged);
    QSignalSpy userChanged(helper.get(), &UserHelper::userChanged);
    QSignalSpy initChanged(helper.get(), &UserHelper::initCompletedChanged);

    const QString text = sampleUserText();
    helper->login(text);

    EXPECT_TRUE(helper->isLogin());
    EXPECT_EQ(loginChanged.count(), 1);
    EXPECT_GE(userChanged.count(), 1);
    EXPECT_EQ(rec.loginSuccess, 1);
    EXPECT_EQ(rec.clearCredentials, 1);
    ASSERT_FALSE(rec.engineUsers.isEmpty());
    EXPECT_EQ(rec.engineUsers.last().uid, 4711);
    EXPECT_EQ(rec.engineUsers.last().level, 105);

    // Saved exactly as received, and never in the clear.
    EXPECT_EQ(storedRecord(), text);
    const QByteArray ini = orv::test::readFile(settings->settingsFilePath());
    EXPECT_FALSE(ini.isEmpty());
    EXPECT_FALSE(ini.contains("tok-secret")) << ini.constData();

    ASSERT_TRUE(QTest::qWaitFor([&] { return helper->initCompleted(); }, kSessionDeadlineMs));
    EXPECT_EQ(initChanged.count(), 1);
    EXPECT_EQ(rec.oss->lastScene.load(), 23);
    EXPECT_FALSE(rec.oss->lastAccelerated.load());

    // A login while signed in signals again and re-initialises.
    helper->login(text);
    EXPECT_EQ(loginChanged.count(), 2);
    ASSERT_TRUE(waitInitDone(*helper));
    EXPECT_EQ(rec.oss->created.load(), 2);
}

// The server refusing the session's token (HTTP 401) makes the session
// expired once, however many calls it refuses; a refusal of an earlier
// session's token changes nothing; signing in again renews it and says so;
// a sign-out forgets it.
TEST_F(Session, ARefusedTokenAsksToSignInAgainOnceAndASignInRenewsTheSession)
{
    auto helper = makeHelper();
    QSignalSpy asked(helper.get(), &UserHelper::signInAgainRequested);
    QSignalSpy renewed(helper.get(), &UserHelper::sessionRenewed);
    helper->sessionRejected(QStringLiteral("tok-secret-0123456789"));
    EXPECT_FALSE(helper->sessionExpired()) << "nobody is signed in";

    helper->login(sampleUserText());
    EXPECT_EQ(renewed.count(), 0);
    helper->sessionRejected(QStringLiteral("tok-of-an-earlier-session"));
    EXPECT_FALSE(helper->sessionExpired());
    for (int i = 0; i < 5; ++i)
        helper->sessionRejected(QStringLiteral("tok-secret-0123456789"));
    EXPECT_TRUE(helper->sessionExpired());
    EXPECT_EQ(asked.count(), 1);

    helper->login(sampleUserText(4711, QStringLiteral("tok-fresh")));
    EXPECT_FALSE(helper->sessionExpired());
    EXPECT_EQ(renewed.count(), 1);
    // The new token expires again on its own.
    helper->sessionRejected(QStringLiteral("tok-secret-0123456789"));
    EXPECT_FALSE(helper->sessionExpired());
    helper->sessionRejected(QStringLiteral("tok-fresh"));
    EXPECT_EQ(asked.count(), 2);
    helper->logout();
    EXPECT_FALSE(helper->sessionExpired());
    ASSERT_TRUE(waitInitDone(*helper));
}

TEST_F(Session, LoginWithTextThatIsNoRecordChangesNothing)
{
    settings->saveUser(sampleUserText());
    auto helper = makeHelper();
    QSignalSpy loginChanged(helper.get(), &UserHelper::isLoginChanged);
    for (const QString& bad : {QString(), QStringLiteral("nonsense"), QStringLiteral("[]"), QStringLiteral("{}")}) {
        SCOPED_TRACE(bad.toStdString());
        helper->login(bad);
        EXPECT_EQ(settings->getUser(), sampleUserText());
        EXPECT_EQ(helper->user().value("id").toInt(), 4711);
    }
    EXPECT_EQ(loginChanged.count(), 0);
    EXPECT_EQ(rec.loginSuccess, 0);
}

TEST_F(Session, LogoutClearsRecordLinksAndClientAndANewLoginRefreshesAgain)
{
    auto helper = makeHelper();
    helper->login(sampleUserText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper->initCompleted(); }, kSessionDeadlineMs));
    const QString link = helper->toDownloadUrl("drafts/a.png");
    ASSERT_FALSE(link.isEmpty());
    EXPECT_EQ(helper->toDownloadUrl("drafts/a.png"), link);
    EXPECT_EQ(rec.oss->linkCalls.load(), 1);

    QSignalSpy loginChanged(helper.get(), &UserHelper::isLoginChanged);
    QSignalSpy userChanged(helper.get(), &UserHelper::userChanged);
    helper->logout();

    EXPECT_FALSE(helper->isLogin());
    EXPECT_EQ(loginChanged.count(), 1);
    EXPECT_EQ(userChanged.count(), 1);
    EXPECT_TRUE(helper->user().isEmpty());
    EXPECT_TRUE(storedRecord().isEmpty());
    ASSERT_FALSE(rec.engineUsers.isEmpty());
    EXPECT_EQ(rec.engineUsers.last().uid, -1);
    EXPECT_EQ(rec.engineUsers.last().level, 0);
    EXPECT_TRUE(rec.engineUsers.last().nick.isEmpty());
    EXPECT_EQ(rec.clearCredentials, 2);
    EXPECT_EQ(rec.logoutSuccess, 1);
    EXPECT_TRUE(helper->initCompleted());
    EXPECT_TRUE(helper->toDownloadUrl("drafts/a.png").isEmpty());
    EXPECT_FALSE(helper->refreshTimerActive());

    // A second logout still tells everyone.
    helper->logout();
    EXPECT_EQ(loginChanged.count(), 2);

    helper->login(sampleUserText(4712, "other-token-abcdefgh"));
    EXPECT_TRUE(helper->refreshTimerActive());
    ASSERT_TRUE(waitInitDone(*helper));
    const QString fresh = helper->toDownloadUrl("drafts/a.png");
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_NE(fresh, link);
    EXPECT_EQ(rec.oss->linkCalls.load(), 2);

    // The refresh runs for the new session too.
    rec.clock = rec.clock.addMSecs(UserHelper::kLinkLifetimeMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.oss->created.load() == 3; },
                                2 * UserHelper::kRefreshTickMs + kSessionDeadlineMs));
}

TEST(SessionIdentityLevel, FirstType20EntryThatReadsAsANumber)
{
    struct Case {
        const char* profile;
        int level;
    };
    const Case cases[] = {
        {"null", 0},
        {"[]", 0},
        {R"([{"type":3,"val":"7"}])", 0},
        {R"([{"type":20,"val":"105"}])", 105},
        {R"([{"type":20,"val":105}])", 105},
        {R"([{"type":"20","val":"12"}])", 12},
        {R"([{"type":20,"val":"abc"}])", 0},
        {R"([{"type":20,"val":"1.5"}])", 0},
        {R"([{"type":20,"val":"abc"},{"type":20,"val":"3"}])", 3},
        {R"([{"type":20,"val":"8"},{"type":20,"val":"3"}])", 8},
        {R"([{"type":20}])", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        const QJsonObject user = recordOf(QStringLiteral(R"({"id":1,"profile":%1})").arg(c.profile));
        EXPECT_EQ(UserHelper::identityLevel(user), c.level);
    }
    EXPECT_EQ(UserHelper::identityLevel(QJsonObject()), 0);
}

TEST_F(Session, LinkCacheExpiresTenMinutesAfterTheLastRefresh)
{
    struct Case {
        const char* name;
        qint64 advanceMs;
        bool cleared;
    };
    const Case cases[] = {
        {"same moment", 0, false},
        {"just before", UserHelper::kLinkLifetimeMs - 1, false},
        {"exactly ten minutes", UserHelper::kLinkLifetimeMs, true},
        {"an hour later", 3600000, true},
        {"clock set back", -3600000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = SessionRecorder();
        auto helper = makeHelper();
        helper->login(sampleUserText());
        ASSERT_TRUE(QTest::qWaitFor([&] { return helper->initCompleted(); }, kSessionDeadlineMs));

        // A key with a query part shares the entry of the bare key.
        const QString link = helper->toDownloadUrl("cloud/k1.png?x-oss-process=resize");
        ASSERT_FALSE(link.isEmpty());
        EXPECT_EQ(helper->toDownloadUrl("cloud/k1.png"), link);
        EXPECT_EQ(rec.oss->linkCalls.load(), 1);

        rec.clock = rec.clock.addMSecs(c.advanceMs);
        helper->periodicRefresh();
        ASSERT_TRUE(waitInitDone(*helper));
        EXPECT_EQ(rec.oss->created.load(), c.cleared ? 2 : 1);
        const QString again = helper->toDownloadUrl("cloud/k1.png");
        EXPECT_EQ(again == link, !c.cleared);
        EXPECT_EQ(rec.oss->linkCalls.load(), c.cleared ? 2 : 1);

        // After a refresh the next period counts from it.
        if (c.cleared) {
            rec.clock = rec.clock.addMSecs(UserHelper::kLinkLifetimeMs - 1);
            helper->periodicRefresh();
            EXPECT_FALSE(helper->ossTaskRunning());
            EXPECT_EQ(helper->toDownloadUrl("cloud/k1.png"), again);
        }
    }
}

TEST_F(Session, PeriodicRefreshWhileSignedOutOnlyClearsTheCache)
{
    auto helper = makeHelper();
    rec.clock = rec.clock.addMSecs(UserHelper::kLinkLifetimeMs);
    helper->periodicRefresh();
    helper->refreshOss();
    EXPECT_FALSE(helper->ossTaskRunning());
    EXPECT_EQ(rec.oss->created.load(), 0);
    EXPECT_TRUE(helper->toDownloadUrl("a.png").isEmpty());
}

TEST_F(Session, FailedObjectStoreInitialisationLeavesNoLinksUntilARetrySucceeds)
{
    rec.oss->initResult = false;
    auto helper = makeHelper();
    orv::test::WarningLog log;
    helper->login(sampleUserText());
    ASSERT_TRUE(waitInitDone(*helper));
    EXPECT_FALSE(helper->initCompleted());
    EXPECT_TRUE(helper->toDownloadUrl("a.png").isEmpty());
    EXPECT_EQ(rec.oss->linkCalls.load(), 0);
    EXPECT_TRUE(log.contains("UserHelper::initOss failed, will retry on next refresh"));

    rec.oss->initResult = true;
    helper->refreshOss();
    ASSERT_TRUE(waitInitDone(*helper));
    EXPECT_TRUE(helper->initCompleted());
    EXPECT_FALSE(helper->toDownloadUrl("a.png").isEmpty());
}

// A task that outlives its session hands nothing to the next one, and the
// next session still gets its client.
TEST_F(Session, LogoutDuringInitialisationDropsItsResult)
{
    auto helper = makeHelper();
    rec.oss->closeGate();
    helper->login(sampleUserText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.oss->initCalls.load() == 1; }, kSessionDeadlineMs));
    helper->logout();
    helper->login(sampleUserText(4712, "second-token-abcdefgh"));
    helper->refreshOss();
    EXPECT_EQ(rec.oss->created.load(), 1);
    EXPECT_TRUE(helper->toDownloadUrl("a.png").isEmpty());

    rec.oss->openGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.oss->created.load() == 2 && !helper->ossTaskRunning(); },
                                kSessionDeadlineMs));
    EXPECT_TRUE(helper->initCompleted());
    EXPECT_TRUE(helper->toDownloadUrl("a.png").contains("sig=2-"));
}

// The task works on a client the session owns: the session outlives it,
// also when a logout has cancelled it.
TEST_F(Session, DestroyingTheSessionWaitsForItsTask)
{
    for (bool logoutFirst : {false, true}) {
        SCOPED_TRACE(logoutFirst ? "after logout" : "signed in");
        rec = SessionRecorder();
        auto helper = makeHelper();
        rec.oss->closeGate();
        helper->login(sampleUserText());
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec.oss->initCalls.load() == 1; }, kSessionDeadlineMs));
        if (logoutFirst)
            helper->logout();
        std::thread opener([&] { rec.oss->openGate(); });
        helper.reset();
        opener.join();
        EXPECT_EQ(rec.oss->initCalls.load(), 1);
    }
}

TEST_F(Session, LevelAndPhoneUpdatesAreSavedOnlyWhenSignedIn)
{
    auto helper = makeHelper();
    helper->refreshUserInfo(3);
    helper->updateBoundPhone("13900002222", "86");
    EXPECT_TRUE(storedRecord().isEmpty());
    EXPECT_TRUE(helper->user().isEmpty());

    helper->login(sampleUserText());
    rec.engineUsers.clear();
    helper->refreshUserInfo(3);
    EXPECT_EQ(helper->user().value("level").toInt(), 3);
    EXPECT_EQ(storedRecord(), compact(helper->user()));
    EXPECT_EQ(rec.engineUsers.size(), 1);

    QSignalSpy userChanged(helper.get(), &UserHelper::userChanged);
    helper->updateBoundPhone(QString(), "1");
    EXPECT_EQ(userChanged.count(), 0);
    helper->updateBoundPhone("13900002222", QString());
    EXPECT_EQ(userChanged.count(), 1);
    EXPECT_EQ(helper->user().value("phone").toString(), "13900002222");
    EXPECT_TRUE(helper->user().value("zone").toString().isEmpty());
    EXPECT_TRUE(helper->user().contains("zone"));
    EXPECT_EQ(storedRecord(), compact(helper->user()));
    EXPECT_EQ(rec.engineUsers.size(), 1);
}

TEST_F(Session, UpdateUserReplacesWithoutSaving)
{
    auto helper = makeHelper();
    helper->login(sampleUserText());
    helper->updateUser(R"({"id":9,"nick":"N","profile":[{"type":20,"val":2}]})");
    EXPECT_EQ(helper->user().value("id").toInt(), 9);
    EXPECT_EQ(rec.engineUsers.last().uid, 9);
    EXPECT_EQ(rec.engineUsers.last().level, 2);
    EXPECT_EQ(storedRecord(), sampleUserText());

    helper->updateUser("not json");
    EXPECT_TRUE(helper->user().isEmpty());
    EXPECT_EQ(rec.engineUsers.last().uid, 0);
}

TEST_F(Session, PhoneCheckWhileSignedOutAnswersAtOnceWithoutARequest)
{
    auto helper = makeHelper();
    QJSEngine js;
    js.globalObject().setProperty("calls", js.newArray());
    QJSValue callback = js.evaluate("(function(bound, ok) { calls.push([bound, ok]); })");
    helper->checkIsPhoneBind(callback);
    const QJSValue calls = js.globalObject().property("calls");
    ASSERT_EQ(calls.property("length").toInt(), 1);
    EXPECT_FALSE(calls.property(0).property(0).toBool());
    EXPECT_FALSE(calls.property(0).property(1).toBool());
    EXPECT_TRUE(calls.property(0).property(1).isBool());
}

TEST_F(Session, MessagesRelayed)
{
    auto helper = makeHelper();
    QSignalSpy errors(helper.get(), &UserHelper::showErrorEvent);
    QSignalSpy unread(helper.get(), &UserHelper::updateHelpUnreadMsgCount);
    helper->showError("网络错误");
    helper->clearHelpUnreadMsgCount(4);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toString(), "网络错误");
    ASSERT_EQ(unread.count(), 1);
    EXPECT_EQ(unread[0][0].toInt(), 4);
}

TEST_F(Session, ScreensReadAndFollowTheProperties)
{
    auto helper = makeHelper();
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("UserHelper", helper.get());
    QString errors;
    auto object = orv::test::createQml(engine, R"(
        import QtQuick
        QtObject {
            property bool login: UserHelper.isLogin
            property string nick: UserHelper.user.nick || ""
            property bool ready: UserHelper.initCompleted
            function setTemplate(t) { UserHelper.canvasTemplate = t }
        }
    )", &errors);
    ASSERT_TRUE(object) << errors.toStdString();
    EXPECT_FALSE(object->property("login").toBool());
    EXPECT_EQ(object->property("nick").toString(), "");

    helper->login(sampleUserText());
    EXPECT_TRUE(object->property("login").toBool());
    EXPECT_EQ(object->property("nick").toString(), "Mei");
    ASSERT_TRUE(QTest::qWaitFor([&] { return object->property("ready").toBool(); }, kSessionDeadlineMs));

    QSignalSpy templateChanged(helper.get(), &UserHelper::canvasTemplateChanged);
    orv::test::callQml(object.get(), "setTemplate", {QStringLiteral("[{\"w\":100}]")});
    orv::test::callQml(object.get(), "setTemplate", {QStringLiteral("[{\"w\":100}]")});
    EXPECT_EQ(helper->canvasTemplate(), "[{\"w\":100}]");
    EXPECT_EQ(templateChanged.count(), 1);
}

// The start-up sets the process-wide session as "UserHelper" in both modes.
TEST(SessionQmlContext, StartUpSetsTheSessionInBothModes)
{
    for (auto mode : {orv::app::StartMode::Normal, orv::app::StartMode::CrashPrompt}) {
        QQmlEngine engine;
        orv::app::setupQmlEngine(engine, mode);
        QString errors;
        auto object = orv::test::createQml(engine, R"(
            import QtQuick
            QtObject {
                property QtObject session: UserHelper
                property bool login: UserHelper.isLogin
            }
        )", &errors);
        ASSERT_TRUE(object) << errors.toStdString();
        EXPECT_EQ(object->property("session").value<QObject*>(), UserHelper::instance());
        EXPECT_EQ(object->property("login").toBool(), UserHelper::instance()->isLogin());
    }
}

} // namespace
