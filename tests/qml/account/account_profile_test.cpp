// The profile window and the account button of the home's top bar.
#include "account_fixture.h"
#include "OssStore.h"

#include "manager/CommonSettingManager.h"
#include "manager/OssManager.h"

#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

namespace orv::test::account {
namespace {

const QJsonObject kProfile{{"avatar", "v2/avatar/user/1024/1.png"}, {"instruction", QStringLiteral("我画画")}};

class ProfileWindowTest : public AccountWindowTest {
protected:
    ScreenDriver openProfile() { return open("openProfile"); }
};

TEST_F(ProfileWindowTest, TheProfileShowsTheAccountAndSavesWhatWasChanged)
{
    signIn(kProfile);
    ScreenDriver ui = openProfile();
    ASSERT_TRUE(ui.window);
    EXPECT_EQ(ui.window->title(), "Profile");
    EXPECT_EQ(ui.text("profileNickField"), QStringLiteral("画师"));
    EXPECT_EQ(ui.text("profileInstructionField"), QStringLiteral("我画画"));
    // The bound phone comes from the account's security information.
    ASSERT_TRUE(waitText(ui, "profilePhone", "138****0000"));
    ui.screenshot("profile");

    // Nothing under review changed: the server takes it at once.
    ASSERT_TRUE(press(ui, "saveProfileButton"));
    ASSERT_TRUE(waitText(ui, "profileMessage", "profile was saved"));

    ASSERT_TRUE(typeInto(ui, "profileNickField", QStringLiteral("新名字")));
    ASSERT_TRUE(typeInto(ui, "profileAddrField", QStringLiteral("杭州 & 上海")));
    ASSERT_TRUE(press(ui, "saveProfileButton"));
    ASSERT_TRUE(waitText(ui, "profileMessage", "sent for review"));
    const QList<ApiRequest> sent = s_server->requests("/api/user/updateProfile");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(formValue(sent[1], "nick"), QStringLiteral("新名字"));
    EXPECT_EQ(formValue(sent[1], "addr"), QStringLiteral("杭州 & 上海"));
    EXPECT_EQ(formValue(sent[1], "avatar"), "v2/avatar/user/1024/1.png");
    EXPECT_EQ(formValue(sent[1], "sex"), "0");
    EXPECT_TRUE(qmlProblems(*m_messages).isEmpty()) << qmlProblems(*m_messages).join('\n').toStdString();
}

TEST_F(ProfileWindowTest, AFailedSaveIsSaidAndTheEditsStay)
{
    const struct {
        const char* name;
        QJsonObject answer;
        QString shown;
    } cases[] = {
        {"expired session",
         QJsonObject{{"json", QJsonObject{{"status", 2}, {"data", QJsonValue()}, {"msg", QStringLiteral("登录已过期")}}}},
         QStringLiteral("登录已过期")},
        {"server down", QJsonObject{{"close", true}}, "cannot be reached"},
        {"refused name",
         QJsonObject{{"json", QJsonObject{{"status", 0}, {"data", QJsonValue()}, {"msg", QStringLiteral("昵称不可用")}}}},
         QStringLiteral("昵称不可用")},
    };
    signIn(kProfile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->reset());
        QJsonObject answer = c.answer;
        answer.insert("path", "/api/user/updateProfile");
        ASSERT_TRUE(s_server->script(answer));
        ScreenDriver ui = openProfile();
        ASSERT_TRUE(typeInto(ui, "profileNickField", QStringLiteral("改过的")));
        ASSERT_TRUE(press(ui, "saveProfileButton"));
        ASSERT_TRUE(waitText(ui, "profileMessage", c.shown)) << ui.text("profileMessage").toStdString();
        EXPECT_EQ(ui.text("profileNickField"), QStringLiteral("改过的"));
        EXPECT_EQ(UserHelper::instance()->user().value("nick").toString(), QStringLiteral("画师"));
        EXPECT_TRUE(ui.waitFor([&] { return usable(ui, "saveProfileButton"); }));
        callQml(m_driver.get(), "closeAll");
    }
    ASSERT_TRUE(s_server->reset());
    ScreenDriver ui = openProfile();
    ASSERT_TRUE(typeInto(ui, "profileNickField", "   "));
    ASSERT_TRUE(press(ui, "saveProfileButton"));
    EXPECT_TRUE(waitText(ui, "profileMessage", "cannot be empty"));
    EXPECT_TRUE(s_server->requests("/api/user/updateProfile").isEmpty());
}

TEST_F(ProfileWindowTest, ANewPictureGoesToTheStoreAndTheProfileNamesIt)
{
    OssLoopback oss;
    QString error;
    ASSERT_TRUE(oss.start(*s_server, &error)) << error.toStdString();
    signIn(kProfile);
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(pictures.filePath("me.png")));
    ASSERT_TRUE(QFile(pictures.filePath("junk.png")).open(QIODevice::WriteOnly));

    ScreenDriver ui = openProfile();
    ASSERT_TRUE(ui.window);
    // The person has gone to the pictures' folder in the dialog before.
    QObject* dialog = ui.window->findChild<QObject*>("avatarDialog");
    ASSERT_TRUE(dialog);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(pictures.path()));
    const auto pick = [&](const QString& file) {
        if (!press(ui, "changeAvatarButton"))
            return false;
        const QString entry = "fileDialogEntry_" + file;
        if (!ui.waitShows(entry))
            return false;
        QTest::mouseDClick(ui.window.data(), Qt::LeftButton, {}, ui.at(ui.item(entry), 0.3, 0.5));
        return ui.waitFor([&] { return !dialog->property("opened").toBool(); });
    };
    ASSERT_TRUE(pick("junk.png"));
    EXPECT_TRUE(waitText(ui, "profileMessage", "cannot be used"));
    ASSERT_TRUE(pick("me.png"));
    QQuickItem* shown = ui.item("profileAvatar");
    ASSERT_TRUE(shown);
    ASSERT_TRUE(ui.waitFor([&] { return shown->property("showsPicture").toBool(); }));
    EXPECT_FALSE(ui.shows("profileMessage"));
    ui.screenshot("profile-new-picture");

    ASSERT_TRUE(press(ui, "saveProfileButton"));
    ASSERT_TRUE(waitText(ui, "profileMessage", "sent for review")) << ui.text("profileMessage").toStdString();
    const QList<ApiRequest> sent = s_server->requests("/api/user/updateProfile");
    ASSERT_EQ(sent.size(), 1);
    const QString key = formValue(sent[0], "avatar");
    EXPECT_TRUE(QRegularExpression("^v2/avatar/user/1024/\\d{13}\\.png$").match(key).hasMatch()) << key.toStdString();
    EXPECT_TRUE(oss.store().object(OssManager::bucketName(0), key).exists);
}

TEST_F(ProfileWindowTest, SigningOutFromTheProfileEndsTheSession)
{
    signIn(kProfile);
    ScreenDriver ui = openProfile();
    ASSERT_TRUE(press(ui, "signOutButton"));
    ASSERT_TRUE(ui.waitFor([&] { return !UserHelper::instance()->isLogin(); }));
    EXPECT_TRUE(UserHelper::instance()->user().isEmpty());
    EXPECT_TRUE(ui.waitFor([&] { return !ui.window || !ui.window->isVisible(); }));
}

constexpr char kTopBar[] = R"(
import QtQuick
import OrvKit
import "qrc:/account"
KitWindow {
    width: 640
    height: 240
    title: "Orvina"
    AccountButton { objectName: "account"; x: 400; y: 16 }
}
)";

TEST_F(ProfileWindowTest, ASessionKeptFromTheLastRunIsRefreshedOnce)
{
    signIn();
    ASSERT_TRUE(s_server->script(QJsonObject{{"path", "/api/user/getPerson"},
                                             {"json", QJsonObject{{"id", 1024}, {"nick", QStringLiteral("画师·新")}}}}));
    QString errors;
    std::unique_ptr<QObject> bar = createQml(*m_engine, QByteArray(kTopBar), &errors);
    ASSERT_TRUE(bar) << errors.toStdString();
    ScreenDriver ui(qobject_cast<QQuickWindow*>(bar.get()));
    ui.window->show();
    ASSERT_TRUE(waitText(ui, "accountName", QStringLiteral("画师·新")));
    const QList<ApiRequest> asked = s_server->requests("/api/user/getPerson");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(asked[0].body).object().value("visitorId").toInt(), 1024);
    // The token stays the one of the sign-in.
    EXPECT_EQ(UserHelper::instance()->user().value("tokeninfo").toObject().value("token").toString(),
              QString::fromLatin1(kToken));
    ui.window->hide();
}

TEST_F(ProfileWindowTest, TheTopBarShowsWhoIsSignedInAndSignsOut)
{
    QString errors;
    std::unique_ptr<QObject> bar = createQml(*m_engine, QByteArray(kTopBar), &errors);
    ASSERT_TRUE(bar) << errors.toStdString();
    ScreenDriver ui(qobject_cast<QQuickWindow*>(bar.get()));
    ui.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window.data(), kWindowDeadlineMs));
    ASSERT_TRUE(ui.waitShows("signInButton"));
    EXPECT_FALSE(ui.shows("accountButton"));
    ASSERT_TRUE(press(ui, "signInButton"));
    ASSERT_TRUE(ui.waitFor([&] { return openWindow("qrc:/window/LoginWindow.qml") != nullptr; }));

    UserHelper::instance()->login(
        QStringLiteral(R"({"id":1024,"nick":"画师","tokeninfo":{"token":"tok-SECRET-1024"}})"));
    ASSERT_TRUE(ui.waitShows("accountButton"));
    EXPECT_EQ(ui.text("accountName"), QStringLiteral("画师"));
    EXPECT_FALSE(ui.shows("signInButton"));
    ui.screenshot("top-bar-signed-in");

    ASSERT_TRUE(press(ui, "accountButton"));
    ASSERT_TRUE(press(ui, "profileMenuItem"));
    ASSERT_TRUE(ui.waitFor([&] { return openWindow("qrc:/account/ProfileWindow.qml") != nullptr; }));
    // Any answer that says the account is at risk brings up the check.
    emit orv::app::CommonSettingManager::instance()->showAccountRiskTipsAlert();
    ASSERT_TRUE(ui.waitFor([&] { return openWindow("qrc:/window/CaptchaWindow.qml") != nullptr; }));
    ASSERT_TRUE(press(ui, "accountButton"));
    ASSERT_TRUE(press(ui, "signOutMenuItem"));
    ASSERT_TRUE(ui.waitShows("signInButton"));
    EXPECT_FALSE(UserHelper::instance()->isLogin());
    ui.window->hide();
    EXPECT_TRUE(qmlProblems(*m_messages).isEmpty()) << qmlProblems(*m_messages).join('\n').toStdString();
}

} // namespace
} // namespace orv::test::account
