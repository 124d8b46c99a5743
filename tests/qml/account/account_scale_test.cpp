// Each account window opens cleanly, at the scale of the run and, through a
// second run of this binary, at 200 %.
#include "account_fixture.h"

#include <QProcess>

namespace orv::test::account {
namespace {

class AccountScreens : public AccountWindowTest {
protected:
    // Opened, drawn, its key items shown with a size, and a picture kept.
    void expectOpens(const char* function, const QVariantList& args, const QStringList& shown, const QString& shot)
    {
        SCOPED_TRACE(function);
        ScreenDriver ui = open(function, args);
        ASSERT_TRUE(ui.window);
        for (const QString& name : shown)
            EXPECT_TRUE(ui.waitShows(name)) << name.toStdString();
        const qreal scale = ui.window->devicePixelRatio();
        const QString wanted = qEnvironmentVariable("ORV_TEST_SCALE_FACTOR");
        if (!wanted.isEmpty())
            EXPECT_DOUBLE_EQ(scale, wanted.toDouble());
        ui.screenshot(QStringLiteral("%1-at-%2").arg(shot).arg(qRound(scale * 100)));
        callQml(m_driver.get(), "closeAll");
    }
};

TEST_F(AccountScreens, EachWindowOpensWithoutAQmlProblem)
{
    expectOpens("openLogin", {QVariantMap()}, {"phoneField", "getCodeButton", "submitButton", "registerLink"},
                "login");
    expectOpens("openLogin", {QVariantMap{{"reason", "expired"}}}, {"loginMessage"}, "login-expired");
    expectOpens("openCaptcha", {}, {"captchaPage", "captchaCancelButton"}, "captcha");
    expectOpens("openPhoneBind", {}, {"phoneBindSignedOut", "phoneBindSignInButton"}, "phone-bind-signed-out");
    expectOpens("openProfile", {}, {"profileSignedOut", "profileSignInButton", "profileCloseButton"}, "profile-signed-out");
    signIn({{"phone", "13800000000"}});
    expectOpens("openPhoneBind", {}, {"oldCodeField", "newPhoneField", "newCodeField", "bindButton"}, "phone-bind");
    expectOpens("openProfile", {}, {"profileNickField", "saveProfileButton", "signOutButton"}, "profile");
    const QStringList problems = qmlProblems(*m_messages);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The same windows in a run of their own at 200 %: the scale is fixed when
// the application starts.
TEST(AccountScreensAtDoubleScale, EachWindowOpensWithoutAQmlProblem)
{
    if (!qEnvironmentVariable("ORV_TEST_SCALE_FACTOR").isEmpty())
        GTEST_SKIP() << "this run is the scaled one";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_TEST_SCALE_FACTOR"), QStringLiteral("2"));
    // The child runs its one test whatever shard this run is.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"})
        env.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AccountScreens.EachWindowOpensWithoutAQmlProblem")});
    ASSERT_TRUE(child.waitForFinished(600000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
} // namespace orv::test::account
