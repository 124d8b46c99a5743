// Cloud drafts on the home, driven from outside as a person drives them:
// two computers of the same user against the loopback API server and object
// store. The first (signed in before) paints a draft and switches its sync
// on from the cover's menu. The second signs in by phone code after the
// server's security check, finds the draft on its home as a cloud draft,
// opens it (it downloads first), paints over it and saves, which sends it
// back up; then it signs out. Started again, it is told of an update,
// downloads it and hands it to the update helper, which checks the
// installer's signature and runs it. Screenshots of every step go among the
// artifacts.
#include "e2e_driver.h"

#include "ApiServer.h"
#include "DraftServer.h"
#include "LargeDraftList.h"
#include "OssStore.h"
#include "SignatureCheck.h"
#include "controller/UpdateController.h"
#include "helper/SettingsKeys.h"
#include "signing_support.h"
#include "test_files.h"

#include <platform/aes_cipher.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using namespace e2e;

// The account of the loopback server's sign-in (routes_account.py).
constexpr int kUserId = 1024;
constexpr char kToken[] = "tok-SECRET-1024";
constexpr char kPhone[] = "13912345678";
constexpr char kCode[] = "123456";

inline bool near(QRgb c, QRgb want, int tolerance = 40)
{
    return qAbs(qRed(c) - qRed(want)) < tolerance && qAbs(qGreen(c) - qGreen(want)) < tolerance
        && qAbs(qBlue(c) - qBlue(want)) < tolerance;
}

// Signed in, the cloud bar (40 px, with its gaps 52 px) sits above the covers.
const QRect firstCover = home::firstCover.translated(0, 52);
// The badge at the first cover's top-left corner, in the theme's colours.
const QRect firstBadge(firstCover.x() - 8, firstCover.y() - 8, 140, 40);
// The cover's picture below the badge, clear of the card's edge.
const QRect coverBelowBadge(firstCover.x() + 4, firstCover.y() + 40, firstCover.width() - 8, firstCover.height() - 44);
inline bool isSyncedGreen(QRgb c) { return near(c, qRgb(0x4C, 0xC3, 0x8A)); }
inline bool isCloudBlue(QRgb c) { return near(c, qRgb(0x00, 0xA2, 0xFF)); }

// The installer the update brings: a script that notes the switches it was
// started with in its folder.
constexpr char kInstaller[] = "#!/bin/sh\nprintf '%s\\n' \"$@\" > installed.txt\n";

// The box around the pixels that pass the test; empty when none does.
QRect boxOf(const QImage& image, const PixelTest& test)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

class EndToEndCloudHome : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        QString error;
        ASSERT_TRUE(m_api.start(&error)) << error.toStdString();
        ASSERT_TRUE(m_oss.start(m_api, &error)) << error.toStdString();
        ASSERT_TRUE(m_drafts.reset());
        // No update to tell of until the last start; the first code asked
        // for needs the security check.
        ASSERT_TRUE(m_api.script({{"path", "/api/update/checkUpdate"},
                                  {"json", QJsonObject{{"status", 1}, {"data", QJsonValue()}, {"msg", ""}}}}));
        ASSERT_TRUE(account::askForTheCheck(m_api));
    }

    // A computer of its own below the test's home, pointed at the loopback
    // servers; signed in as an earlier sign-in left it, or signed out.
    void useComputer(const QString& name, bool signedIn)
    {
        const QString home = m_home.filePath(name);
        ASSERT_TRUE(QDir().mkpath(home));
        const QString root = home + QStringLiteral("/data");
        {
            QSettings bootstrap(home + QStringLiteral("/.orvina.ini"), QSettings::IniFormat);
            bootstrap.setValue(QStringLiteral("rootDir"), root);
        }
        const QJsonObject user{{QStringLiteral("id"), kUserId},
                               {QStringLiteral("nickname"), QStringLiteral("Walker")},
                               {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), kToken}}}};
        const QByteArray cipher =
            orv::platform::AesCipher(SettingsKeys::userRecordKey(), SettingsKeys::userRecordIv())
                .encrypt(QJsonDocument(user).toJson(QJsonDocument::Compact));
        ASSERT_FALSE(cipher.isEmpty());
        QSettings settings(root + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("logLevel"), QStringLiteral("3"));
        settings.setValue(QStringLiteral("apiBaseUrl"), m_api.baseUrl());
        settings.setValue(QStringLiteral("h5BaseUrl"), m_api.baseUrl());
        settings.setValue(QStringLiteral("ossEndpoint"), m_oss.store().endpoint());
        if (signedIn)
            settings.setValue(QStringLiteral("user"), QString::fromLatin1(cipher.toBase64()));
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
        m_env = orv::test::programEnvironment(home);
        m_computer = home;
    }

    // The user's drafts on the server.
    QJsonArray serverDrafts() { return m_drafts.drafts(kUserId); }

    qint64 serverVersion()
    {
        const QJsonArray drafts = serverDrafts();
        return drafts.size() == 1 ? qint64(drafts.at(0).toObject().value(QStringLiteral("version")).toDouble()) : 0;
    }

    // Every file the server lists for the draft is in the store.
    bool serverFilesStored()
    {
        const QJsonArray drafts = serverDrafts();
        if (drafts.size() != 1)
            return false;
        const QJsonArray files = drafts.at(0).toObject().value(QStringLiteral("files")).toArray();
        for (const QJsonValue& f : files) {
            const QString key = f.toObject().value(QStringLiteral("cloudPath")).toString();
            if (!m_oss.store().object(OssManager::bucketName(3), key).exists)
                return false;
        }
        return !files.isEmpty();
    }

    // What the server holds of the user's drafts, for a failure's message:
    // tells a draft never registered from one whose files are missing.
    std::string serverSyncState()
    {
        const QJsonArray drafts = serverDrafts();
        QStringList parts{QStringLiteral("%1 draft(s) on the server").arg(drafts.size())};
        for (const QJsonValue& d : drafts) {
            const QJsonArray files = d.toObject().value(QStringLiteral("files")).toArray();
            QStringList missing;
            for (const QJsonValue& f : files) {
                const QString key = f.toObject().value(QStringLiteral("cloudPath")).toString();
                if (!m_oss.store().object(OssManager::bucketName(3), key).exists)
                    missing.append(key);
            }
            parts.append(QStringLiteral("version %1 with %2 file(s), not in the store: [%3]")
                             .arg(qint64(d.toObject().value(QStringLiteral("version")).toDouble()))
                             .arg(files.size())
                             .arg(missing.join(QStringLiteral(", "))));
        }
        return parts.join(QStringLiteral("; ")).toStdString();
    }

    // The folder of this computer's draft: the one holding its "info".
    QString computerDraftFolder() const
    {
        QDirIterator it(m_computer, {QStringLiteral("info")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.absolutePath().contains(QStringLiteral("/drafts/")))
                return info.absolutePath();
        }
        return {};
    }

    void saveAndWait(const ProgramWindow& drawWin, const QString& step)
    {
        const QString folder = computerDraftFolder();
        ASSERT_FALSE(folder.isEmpty()) << "no draft folder below " << m_computer.toStdString();
        const QDateTime before = latestChange(folder);
        keys(drawWin, {QStringLiteral("ctrl+s")});
        ASSERT_TRUE(waitFor(step, [&] { return latestChange(folder) > before; }));
        ASSERT_TRUE(waitFor(step, [&] {
            closeHangNotice(drawWin);
            return shareOf(grabIn(drawWin, draw::busyCard), isPaper) == 1.0;
        }));
        shot(step, drawWin);
    }

    std::optional<ProgramWindow> backHome(const ProgramWindow& drawWin, const QString& step)
    {
        click(drawWin, draw::backButton);
        std::optional<ProgramWindow> homeWin;
        waitFor(step, [&] { return !drawWindow().has_value() && (homeWin = homeWindow()).has_value(); });
        return homeWin;
    }

    void closeAndCheck(const ProgramWindow& homeWin, const QString& step)
    {
        click(homeWin, home::closeButton(homeWin.rect));
        ASSERT_TRUE(waitFor(step, [&] { return m_program.state() == QProcess::NotRunning; }));
        checkOutputs();
    }

    // No QML problem in the run's output and log, and nothing secret or
    // typed by the person in any log or output below the test's home.
    void checkOutputs()
    {
        // Known and left for now: a cloud cover asked for before its link
        // can be made is refused once by the cover provider. Qt's web engine
        // module says the other of some of its own types when the check's
        // page loads.
        QStringList warnings = qmlWarnings();
        warnings.removeIf([](const QString& line) {
            return line.contains(QLatin1String("Draft cover URL is empty")) ||
                   line.contains(QLatin1String("is neither a QObject"));
        });
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        const QStringList leaked = leaks(m_home.path(), {QString::fromLatin1(kToken), QString::fromLatin1(kPhone),
                                                         QString::fromLatin1(kCode),
                                                         QString::fromLatin1(account::kCheckTicket)});
        EXPECT_TRUE(leaked.isEmpty()) << leaked.join(QLatin1Char('\n')).toStdString();
    }

    // The helper's log of its one session below this computer's home.
    QString helperLog() const
    {
        QDirIterator it(m_computer, {QString::fromLatin1(UpdateController::kLogFileName)}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String(UpdateController::kSessionsFolder)))
                return path;
        }
        return {};
    }

    orv::test::ApiServer m_api;
    orv::test::OssLoopback m_oss;
    orv::test::DraftServer m_drafts{m_api};
    QString m_computer;
};

TEST_F(EndToEndCloudHome, SignedInByCodeOpensACloudDraftSyncsItBackSignsOutAndUpdates)
{
    // ---- The first computer: a new draft, painted, saved, synced. ----
    useComputer(QStringLiteral("first"), true);
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("c01-home"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    // Signed in, the home asks the server for the user's cloud drafts.
    ASSERT_TRUE(waitFor(QStringLiteral("c01-home"),
                        [&] { return !m_api.requests(QStringLiteral("/api/draft/info")).isEmpty(); }));
    shot(QStringLiteral("c01-home"), *homeWin);

    const QImage plainHome = grab(homeWin->rect);
    ASSERT_TRUE(actUntil(
        QStringLiteral("c02-new-canvas"), [&] { keys(*homeWin, {QStringLiteral("ctrl+n")}); },
        [&] { return differingPixels(grab(homeWin->rect), plainHome, 0) > 10000; }));
    keys(*homeWin, {QStringLiteral("ctrl+a")});
    type(QStringLiteral("800"));
    keys(*homeWin, {QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("600"));
    keys(*homeWin, {QStringLiteral("Return")});

    std::optional<ProgramWindow> drawWin;
    ASSERT_TRUE(waitFor(QStringLiteral("c03-canvas"), [&] { return (drawWin = drawWindow()).has_value(); }));
    ASSERT_TRUE(waitBlankCanvas(*drawWin, QStringLiteral("c03-canvas")));
    drag(*drawWin, draw::firstFrom, draw::firstTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("c04-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95; }));
    shot(QStringLiteral("c04-stroke"), *drawWin);
    saveAndWait(*drawWin, QStringLiteral("c05-saved"));
    // Sync is off for a new draft: saving sends nothing up.
    EXPECT_TRUE(serverDrafts().isEmpty());

    homeWin = backHome(*drawWin, QStringLiteral("c06-home-cover"));
    ASSERT_TRUE(homeWin.has_value());
    shot(QStringLiteral("c06-home-cover"), *homeWin);

    // The cover's menu opens at the pointer; the cloud's entries follow the
    // draft's own: "Sync to the cloud" is the tenth while the draft's sync is
    // off (Open, Rename | Move, Copy | Move to recycle bin | Play the
    // time-lapse, Export, Repair, Rescue a copy | Sync to the cloud).
    const QImage menuClosed = grab(homeWin->rect);
    click(*homeWin, coverBelowBadge.center(), 3);
    ASSERT_TRUE(waitFor(QStringLiteral("c07-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
    shot(QStringLiteral("c07-menu"), *homeWin);
    ASSERT_TRUE(clickMenuEntry(*homeWin, coverBelowBadge.center(), 9, 4, QStringLiteral("c07-menu")));
    // Registered on the server only once all its files are in the store.
    ASSERT_TRUE(waitFor(QStringLiteral("c08-synced"), [&] { return serverVersion() == 1 && serverFilesStored(); }))
        << serverSyncState();
    // The cover keeps the picture while the badge says it is synced.
    ASSERT_TRUE(waitFor(QStringLiteral("c08-synced"), [&] {
        return countIf(grabIn(*homeWin, firstBadge), isSyncedGreen) > 15 &&
               countIf(grabIn(*homeWin, coverBelowBadge), isDark) > 20;
    }));
    shot(QStringLiteral("c08-synced"), *homeWin);
    closeAndCheck(*homeWin, QStringLiteral("c09-closed"));

    // ---- The second computer: signed out, it signs in by phone code. ----
    useComputer(QStringLiteral("second"), false);
    const qsizetype listsAsked = m_api.requests(QStringLiteral("/api/draft/info")).size();
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("c10-signed-out"), [&] { return (homeWin = homeWindow()).has_value(); },
                        kStartMs));
    const QRect accountArea = account::area(homeWin->rect);
    ASSERT_TRUE(waitFor(QStringLiteral("c10-signed-out"), [&] {
        const QImage bar = grabIn(*homeWin, accountArea);
        return countIf(bar, [&](QRgb c) { return c != bar.pixel(0, 0); }) > 200;
    }));
    const QImage signedOut = grabIn(*homeWin, accountArea);
    shot(QStringLiteral("c10-signed-out"), *homeWin);
    EXPECT_EQ(m_api.requests(QStringLiteral("/api/draft/info")).size(), listsAsked) << "signed out, no cloud is asked";

    std::optional<ProgramWindow> login = openSignIn(*homeWin, QStringLiteral("c11-sign-in"));
    ASSERT_TRUE(login.has_value());
    shot(QStringLiteral("c11-sign-in"), *login);
    ASSERT_TRUE(askCodeThroughTheCheck(m_api, *login, QString::fromLatin1(kPhone), QStringLiteral("c12-check")));
    shot(QStringLiteral("c13-code-sent"), *login);
    enterCode(*login, QString::fromLatin1(kCode));
    ASSERT_TRUE(waitFor(QStringLiteral("c14-signed-in"), [&] { return !namedWindow(QStringLiteral("Sign in")).has_value(); }));
    // The top bar shows the user, the home their draft in the cloud.
    ASSERT_TRUE(waitFor(QStringLiteral("c14-signed-in"),
                        [&] { return differingPixels(grabIn(*homeWin, accountArea), signedOut, 24) > 100; }));
    ASSERT_TRUE(waitFor(QStringLiteral("c14-signed-in"),
                        [&] { return countIf(grabIn(*homeWin, firstBadge), isCloudBlue) > 15; }));
    shot(QStringLiteral("c14-signed-in"), *homeWin);
    EXPECT_TRUE(computerDraftFolder().isEmpty()) << "nothing is downloaded before it is asked for";

    // A click downloads it, then opens it with the first computer's stroke
    // in place.
    click(*homeWin, coverBelowBadge.center());
    ASSERT_TRUE(waitFor(QStringLiteral("c15-opened"), [&] { return (drawWin = drawWindow()).has_value(); }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("c15-opened"), [&] {
        closeHangNotice(*drawWin);
        return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95 &&
               shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));
    shot(QStringLiteral("c15-opened"), *drawWin);

    // A second stroke across the first.
    drag(*drawWin, draw::secondFrom, draw::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("c16-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::secondCovers), isDark) > 0.95; }));
    shot(QStringLiteral("c16-stroke"), *drawWin);

    // Saving sends it up: the server's version moves on.
    saveAndWait(*drawWin, QStringLiteral("c17-saved"));
    ASSERT_TRUE(waitFor(QStringLiteral("c18-synced-again"), [&] { return serverVersion() == 2 && serverFilesStored(); }))
        << serverSyncState();
    homeWin = backHome(*drawWin, QStringLiteral("c18-synced-again"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitFor(QStringLiteral("c18-synced-again"), [&] {
        return countIf(grabIn(*homeWin, firstBadge), isSyncedGreen) > 15 &&
               countIf(grabIn(*homeWin, coverBelowBadge), isDark) > 20;
    }));
    shot(QStringLiteral("c18-synced-again"), *homeWin);

    // Signed out from the account's menu: the sign-in button is back, the
    // draft stays on this computer without its cloud badge.
    ASSERT_TRUE(fromAccountMenu(*homeWin, 2, QStringLiteral("c19-account-menu"), [&] {
        return differingPixels(grabIn(*homeWin, accountArea), signedOut, 24) < 40;
    }));
    // Without the cloud bar the covers sit higher.
    ASSERT_TRUE(waitFor(QStringLiteral("c20-signed-out"), [&] {
        return differingPixels(grabIn(*homeWin, accountArea), signedOut, 24) < 40 &&
               countIf(grabIn(*homeWin, home::firstCover), isDark) > 20 &&
               countIf(grabIn(*homeWin, home::firstCover.adjusted(-8, -8, 0, 0)), isSyncedGreen) == 0;
    }));
    shot(QStringLiteral("c20-signed-out"), *homeWin);
    closeAndCheck(*homeWin, QStringLiteral("c21-closed"));

    // ---- Started again, it is told of an update and installs it. ----
    const QString staging = m_home.filePath(QStringLiteral("installer/orvina_installer.exe"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(staging).absolutePath()));
    {
        QFile script(staging);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kInstaller);
    }
    orv::test::upgrade::TestPublisher publisher{QString::fromLatin1(orv::test::upgrade::kPublisherName)};
    ASSERT_TRUE(publisher.isValid());
    ASSERT_TRUE(publisher.signFile(staging));
    const QString certificate = m_home.filePath(QStringLiteral("installer/publisher.pem"));
    ASSERT_TRUE(publisher.writeCertificatePem(certificate));
    const QByteArray installer = orv::test::readFile(staging);
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/orvina_installer.exe"), installer));
    ASSERT_TRUE(m_api.serveFile(QStringLiteral("/files/orvina_installer.exe.p7s"),
                                orv::test::readFile(staging + QStringLiteral(".p7s"))));
    ASSERT_TRUE(m_api.script({{"path", "/api/update/checkUpdate"},
                              {"json", QJsonObject{{"status", 1},
                                                   {"data", QJsonValue()},
                                                   {"msg", ""},
                                                   {"update_ver_code", 463},
                                                   {"update_ver_name", "3.4.7"},
                                                   {"update_content", QStringLiteral("修复 & 改进")},
                                                   {"update_url", m_api.url(QStringLiteral("/files/orvina_installer.exe"))},
                                                   {"update_force", false},
                                                   {"update_show_ignore", true}}}}));
    // The helper trusts the publisher the test made.
    m_env.insert(QString::fromLatin1(orv::upgrade::kPublisherCertificateSetting), certificate);
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> updateWin;
    ASSERT_TRUE(waitFor(QStringLiteral("c22-update-offered"),
                        [&] { return (updateWin = namedWindow(QStringLiteral("Update Orvina"))).has_value(); },
                        kStartMs));
    // "Update now", the window's one blue button, once it is drawn.
    QRect updateButton;
    ASSERT_TRUE(waitFor(QStringLiteral("c22-update-offered"), [&] {
        updateButton = boxOf(grab(updateWin->rect), isCloudBlue);
        return updateButton.width() > 40 && updateButton.height() > 16;
    }));
    const QImage offered = grab(updateWin->rect);
    shot(QStringLiteral("c22-update-offered"), *updateWin);

    // The download runs, the helper takes the installer, and Orvina ends
    // for it; what showed last before that is kept.
    click(*updateWin, updateButton.center());
    QImage last = offered;
    ASSERT_TRUE(waitFor(QStringLiteral("c23-downloaded"), [&] {
        if (m_program.state() == QProcess::NotRunning)
            return true;
        const QImage now = grab(updateWin->rect);
        if (differingPixels(now, offered, 24) > 200)
            last = now;
        return false;
    }));
    saveShot(QStringLiteral("c23-downloading"), last);
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    const QString downloaded = m_computer + QStringLiteral("/data/download/orvina_installer.exe");
    EXPECT_EQ(orv::test::readFile(downloaded), installer);
    EXPECT_EQ(m_api.requests(QStringLiteral("/files/orvina_installer.exe.p7s")).size(), 1);

    // The helper checked the signature, waited for Orvina to end and ran
    // the installer with its switches; the built Orvina carries no
    // signature, so it is not started again.
    QString log;
    ASSERT_TRUE(waitFor(QStringLiteral("c24-helper"), [&] {
        log = QString::fromUtf8(orv::test::readFile(helperLog()));
        return log.contains(QLatin1String("state=error"));
    })) << log.toStdString();
    for (const char* state : {"state=ready", "state=parent_exited", "state=installer_finished exitCode=0",
                              "application_signature_invalid"})
        EXPECT_TRUE(log.contains(QLatin1String(state))) << state << "\n" << log.toStdString();
    const QString switches = QString::fromUtf8(
        orv::test::readFile(QFileInfo(downloaded).absolutePath() + QStringLiteral("/installed.txt")));
    EXPECT_TRUE(switches.startsWith(QStringLiteral("/SILENT\n/NOCLOSEAPPLICATIONS\n"))) << switches.toStdString();
    checkOutputs();
}

// The session runs out and a cloud change cannot be made, as a person meets
// them on the home: a rename queued on this computer goes out at start and
// the server refuses the session (so does the profile refresh): the sign-in
// window opens once, saying why; after the sign-in the rename goes again,
// the server refuses it with a message of its own, and the home shows it
// set aside with that message, the folder still renamed here; Retry sends
// it again and it goes. Nothing in the data folder or the logs holds the
// session token, the sign-in code or the fallback key.
TEST_F(EndToEndCloudHome, AnExpiredSessionAndARefusedChangeAreShownAndResolvedOnTheHome)
{
    useComputer(QStringLiteral("walker"), true);
    const QString root = m_computer + QStringLiteral("/data");
    const qint64 folderId = m_drafts.addFolder(kUserId, QStringLiteral("Sketches"), QStringLiteral("lf-walk"));
    ASSERT_GT(folderId, 0);

    // A first start makes the database; the queued rename is stored as the
    // program stores it.
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("s00-first-start"), [&] { return (homeWin = homeWindow()).has_value(); },
                        kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("s00-first-start"),
                        [&] { return QFileInfo::exists(root + QStringLiteral("/db/orvina.db")); }));
    closeAndCheck(*homeWin, QStringLiteral("s00-closed"));
    const QString folderJson = QStringLiteral("{\"id\":\"lf-walk\",\"name\":\"Sketches\",\"remoteId\":%1}").arg(folderId);
    const QString sql =
        QStringLiteral("INSERT OR REPLACE INTO cloud_draft_folder (id, parentId, remoteId, remoteParentId, version, name, "
                       "userId, isShow, isDelete) VALUES ('lf-walk', '', %1, 0, 0, 'Studies', %2, 1, 0);"
                       "INSERT INTO draft_and_folder_modify_record (userId, type, time, param1, param2, param3) "
                       "VALUES (%2, 5, 0, '%3', 'Studies', 'Sketches');")
            .arg(folderId)
            .arg(kUserId)
            .arg(folderJson);
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {root + QStringLiteral("/db/orvina.db"), sql});
    ASSERT_TRUE(sqlite.waitForFinished(kStepMs));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().constData();

    // The server: the session refused once for the rename and for the
    // profile, then the rename refused for its name, then all is well.
    const QString rename = QStringLiteral("/api/draft/renameFolder");
    ASSERT_TRUE(m_api.script({{"path", rename}, {"times", 1},
                              {"json", QJsonObject{{"status", 0}, {"data", QJsonValue()},
                                                   {"msg", QStringLiteral("这个名字暂时不能用")}}}}));
    const QJsonObject refused{{"status", 401}, {"data", QJsonValue()}, {"msg", "token expired"}};
    ASSERT_TRUE(m_api.script({{"path", rename}, {"times", 1}, {"status", 401}, {"json", refused}}));
    ASSERT_TRUE(m_api.script({{"path", "/api/user/getPerson"}, {"times", 1}, {"status", 401}, {"json", refused}}));

    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> login;
    ASSERT_TRUE(waitFor(QStringLiteral("s01-sign-in-again"),
                        [&] { return (login = namedWindow(QStringLiteral("Sign in"))).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("s01-sign-in-again"), [&] {
        return m_api.requests(rename).size() >= 1 && m_api.requests(QStringLiteral("/api/user/getPerson")).size() >= 1;
    }));
    ASSERT_TRUE(waitStill(*login, QStringLiteral("s01-sign-in-again")));
    shot(QStringLiteral("s01-sign-in-again"), *login);
    // The sign-in window can show before the home behind it.
    ASSERT_TRUE(waitFor(QStringLiteral("s01-sign-in-again"), [&] { return (homeWin = homeWindow()).has_value(); }));
    // Asked once, though two calls were refused.
    int signInWindows = 0;
    for (const ProgramWindow& w : visibleWindows())
        signInWindows += w.name == QStringLiteral("Sign in");
    EXPECT_EQ(signInWindows, 1);

    ASSERT_TRUE(askCodeThroughTheCheck(m_api, *login, QString::fromLatin1(kPhone), QStringLiteral("s02-code")));
    enterCode(*login, QString::fromLatin1(kCode));
    ASSERT_TRUE(waitFor(QStringLiteral("s03-signed-in"), [&] { return !namedWindow(QStringLiteral("Sign in")).has_value(); }));

    // The rename went again and was refused: set aside, shown with the
    // server's words, the folder still renamed here.
    ASSERT_TRUE(waitFor(QStringLiteral("s03-set-aside"), [&] { return m_api.requests(rename).size() >= 2; }));
    QRect panel;
    ASSERT_TRUE(waitFor(QStringLiteral("s03-set-aside"), [&] {
        panel = boxOf(grab(homeWin->rect), account::isDanger);
        return panel.width() > 300 && panel.height() > 40;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("s03-set-aside")));
    shot(QStringLiteral("s03-set-aside"), *homeWin);
    EXPECT_EQ(m_drafts.folderByLocalId(kUserId, QStringLiteral("lf-walk"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("Sketches"));

    // Retry, the button left of Discard at the row's end.
    const QPoint retry(panel.right() - 120, panel.bottom() - 24);
    ASSERT_TRUE(actUntil(QStringLiteral("s04-retried"), [&] { click(*homeWin, retry); },
                         [&] { return m_api.requests(rename).size() >= 3; }));
    ASSERT_TRUE(waitFor(QStringLiteral("s04-retried"), [&] {
        return m_drafts.folderByLocalId(kUserId, QStringLiteral("lf-walk"))[QStringLiteral("folderName")].toString()
                   == QStringLiteral("Studies")
               && boxOf(grab(homeWin->rect), account::isDanger).width() < 300;
    }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("s04-retried")));
    shot(QStringLiteral("s04-retried"), *homeWin);
    closeAndCheck(*homeWin, QStringLiteral("s05-closed"));

    // No secret anywhere in the computer's files: the data folder, the
    // settings, the logs and what the program printed.
    QStringList secrets{QString::fromLatin1(kToken)};
    const QByteArray key = orv::test::readFile(m_computer + QStringLiteral("/.orvina.key")).trimmed();
    if (!key.isEmpty())
        secrets << QString::fromLatin1(key) << QString::fromLatin1(QByteArray::fromHex(key).toBase64());
    QStringList found;
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("/.orvina.key")))
            continue;
        const QByteArray bytes = orv::test::readFile(path);
        for (const QString& secret : std::as_const(secrets))
            if (bytes.contains(secret.toUtf8()))
                found << path + QStringLiteral(": ") + secret.left(6) + QStringLiteral("…");
        // The code is six digits: looked for in the texts only.
        if ((path.endsWith(QLatin1String(".log")) || path.endsWith(QLatin1String(".txt"))
             || path.endsWith(QLatin1String(".ini")))
            && bytes.contains(kCode))
            found << path + QStringLiteral(": the sign-in code");
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    checkOutputs();
}

// A download whose store stops sending, beside one whose bytes flow, as a
// person meets it on the home. Two drafts of the user's cloud; the store
// sends the first up to half of its last file and then holds the
// connection. Downloaded together: the second arrives and says so while the
// first's cover says the cloud is not answering; the first then ends at its
// deadline, its cover saying why in the screen's language. What it staged
// stays while its cover offers to download it again; what a download
// killed in an earlier run left is gone at the start. The walk shortens
// the bounds through the settings: a try is cut after 2 s without bytes and
// the tries after the first cut share 12 s.
TEST_F(EndToEndCloudHome, AStalledDownloadEndsAtItsDeadlineWhileASecondOneFinishes)
{
    useComputer(QStringLiteral("stall"), true);
    const QString root = m_computer + QStringLiteral("/data");
    {
        QSettings settings(root + QStringLiteral("/config/orvina.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("network/speedWindowMs"), 2000);
        settings.setValue(QStringLiteral("network/noAnswerDeadlineMs"), 12000);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    // The probe reads the texts the screens show (tests/support/textprobe).
    QTemporaryDir probe;
    ASSERT_TRUE(probe.isValid());
    const QString plugins = QFileInfo(orv::test::builtProgram()).absolutePath() + QStringLiteral("/../tests/plugins");
    ASSERT_TRUE(QFileInfo::exists(plugins + QStringLiteral("/generic/liborv_text_probe.so")))
        << "build the target orv_text_probe first";
    m_env.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
    m_env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("orvtextprobe:") + probe.path());
    int asked = 0;
    const auto shownTexts = [&](const QString& step) {
        const QString n = QString::number(++asked);
        const QString answer = probe.filePath(QStringLiteral("texts-") + n + QStringLiteral(".json"));
        QFile ask(probe.filePath(QStringLiteral("ask-") + n));
        QStringList out;
        if (!ask.open(QIODevice::WriteOnly))
            return out;
        ask.close();
        if (!waitFor(step, [&] { return QFileInfo::exists(answer); }))
            return out;
        QFile file(answer);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QJsonValue& w : QJsonDocument::fromJson(file.readAll()).array())
            for (const QJsonValue& i : w.toObject().value(QStringLiteral("items")).toArray())
                out << i.toObject().value(QStringLiteral("text")).toString();
        return out;
    };
    const QString staged = root + QStringLiteral("/tmp/download/draft/");
    const QString leftover = staged + QStringLiteral("OrvinaPRO_killed000001");
    ASSERT_TRUE(QDir().mkpath(leftover));
    {
        QFile part(leftover + QStringLiteral("/layer0.part"));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(512 * 1024, 'k'));
    }

    // The two drafts as another computer left them: their files in the
    // store, the drafts on the server. An info record names each.
    const auto info = [](const QString& id, const QString& title) {
        const auto field = [](int number, const QByteArray& value) {
            return QByteArray(1, char(number << 3 | 2)) + QByteArray(1, char(value.size())) + value;
        };
        return field(1, id.toUtf8()) + field(9, title.toUtf8());
    };
    const auto bytes = [](int size, int seed) {
        QByteArray out(size, Qt::Uninitialized);
        quint32 x = quint32(seed) * 2654435761u + 1;
        for (int i = 0; i < size; ++i) {
            x = x * 1664525u + 1013904223u;
            out[i] = char(x >> 24);
        }
        return out;
    };
    const auto keyOf = [](const QByteArray& content) {
        return QStringLiteral("draft/%1/").arg(kUserId)
               + QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toUpper());
    };
    const auto addDraft = [&](const QString& id, const QString& title, const QMap<QString, QByteArray>& files) {
        QJsonArray list;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!m_oss.store().putObject(OssManager::bucketName(3), keyOf(it.value()), it.value()))
                return false;
            list.append(QJsonObject{{QStringLiteral("localPath"), it.key()},
                                    {QStringLiteral("cloudPath"), keyOf(it.value())},
                                    {QStringLiteral("fileSize"), double(it.value().size())}});
        }
        const QJsonObject draft{{QStringLiteral("id"), 0}, {QStringLiteral("localDraftId"), id},
                                {QStringLiteral("draftName"), title}, {QStringLiteral("files"), list}};
        return m_drafts.otherDevice(QStringLiteral("syncDraft"), kUserId, {{QStringLiteral("draft"), draft}})
                   .value(QStringLiteral("status")).toInt() == 1;
    };
    const QString stalledId = QStringLiteral("OrvinaPRO_stalledwalk01");
    const QString flowingId = QStringLiteral("OrvinaPRO_flowingwalk01");
    const QByteArray stalledLast = bytes(120 * 1024, 3);
    ASSERT_TRUE(addDraft(stalledId, QStringLiteral("Stalled"),
                         {{QStringLiteral("info"), info(stalledId, QStringLiteral("Stalled"))},
                          {QStringLiteral("layer0"), bytes(120 * 1024, 2)},
                          {QStringLiteral("layer1"), stalledLast}}));
    ASSERT_TRUE(addDraft(flowingId, QStringLiteral("Flowing"),
                         {{QStringLiteral("info"), info(flowingId, QStringLiteral("Flowing"))},
                          {QStringLiteral("layer0"), bytes(120 * 1024, 4)}}));
    ASSERT_TRUE(m_oss.store().addFault({{"method", "GET"}, {"key", keyOf(stalledLast)},
                                        {"stall_after", 60 * 1024}, {"times", 0}}));
    const auto stalledGets = [&] {
        int n = 0;
        for (const orv::test::OssStoreRequest& r : m_oss.store().requests())
            n += r.method == QLatin1String("GET") && r.key == keyOf(stalledLast) ? 1 : 0;
        return n;
    };

    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("x01-cloud-drafts"), [&] { return (homeWin = homeWindow()).has_value(); },
                        kStartMs));
    const auto badge = [&](int column) { return grabIn(*homeWin, firstBadge.translated(238 * column, 0)); };
    const auto badges = [&](const PixelTest& test) {
        return int(countIf(badge(0), test) > 15) + int(countIf(badge(1), test) > 15);
    };
    ASSERT_TRUE(waitFor(QStringLiteral("x01-cloud-drafts"), [&] { return badges(isCloudBlue) == 2; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("x01-cloud-drafts")));
    shot(QStringLiteral("x01-cloud-drafts"), *homeWin);
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "a killed download's files stay after the start";

    // Both downloaded from their covers' menus ("Download", the second
    // entry).
    for (int column : {0, 1}) {
        const QPoint at = coverBelowBadge.translated(238 * column, 0).center();
        // The blank cover's picture right of the pointer, where the menu
        // opens: white while no menu covers it.
        const QRect picture(at.x() + 4, at.y() + 4, 60, 30);
        const auto pictureShows = [&] { return shareOf(grabIn(*homeWin, picture), isPaper) > 0.95; };
        ASSERT_TRUE(pictureShows());
        click(*homeWin, at, 3);
        ASSERT_TRUE(waitFor(QStringLiteral("x02-download"), [&] { return !pictureShows(); }));
        ASSERT_TRUE(clickMenuEntry(*homeWin, at, 1, 0, QStringLiteral("x02-download")));
        ASSERT_TRUE(waitFor(QStringLiteral("x02-download"), pictureShows));
    }

    // The second arrives (green) while the first's cover says the cloud is
    // not answering (amber); its tip says it in words.
    const auto isWarning = [](QRgb c) { return near(c, qRgb(0xF2, 0xB8, 0x4B)); };
    ASSERT_TRUE(waitFor(QStringLiteral("x03-not-answering"),
                        [&] { return badges(isWarning) == 1 && badges(isSyncedGreen) == 1; }))
        << "GETs of the stalled file: " << stalledGets();
    const int stalledColumn = countIf(badge(0), isWarning) > 15 ? 0 : 1;
    const QRect stalledBadge = firstBadge.translated(238 * stalledColumn, 0);
    // The tip shows above or below the badge.
    const QRect around = stalledBadge.adjusted(-60, -60, 320, 90);
    const QImage noTip = grabIn(*homeWin, around);
    moveTo(*homeWin, stalledBadge.center() + QPoint(-40, 0));
    ASSERT_TRUE(waitFor(QStringLiteral("x03-not-answering"),
                        [&] { return differingPixels(grabIn(*homeWin, around), noTip, 24) > 200; }));
    shot(QStringLiteral("x03-not-answering"), *homeWin);
    const QStringList waiting = shownTexts(QStringLiteral("x03-not-answering"));
    EXPECT_TRUE(std::any_of(waiting.cbegin(), waiting.cend(), [](const QString& text) {
        return text.startsWith(QStringLiteral("Downloading… "))
               && text.endsWith(QStringLiteral("% The cloud is not answering; still trying."));
    })) << waiting.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/drafts/") + flowingId + QStringLiteral("/layer0")));

    // At its deadline the first ends, its cover red; the tip says why.
    moveTo(*homeWin, QPoint(homeWin->rect.width() / 2, homeWin->rect.height() - 40));
    ASSERT_TRUE(waitFor(QStringLiteral("x04-ended"), [&] {
        const QImage now = grabIn(*homeWin, stalledBadge);
        return countIf(now, isWarning) == 0 && countIf(now, account::isDanger) > 15;
    })) << "GETs of the stalled file: " << stalledGets();
    // The client's 4 attempts times the manager's 4 tries would be 16; a
    // try lasts at least the 2 s of the speed window.
    EXPECT_LE(stalledGets(), 10);
    EXPECT_GT(countIf(badge(1 - stalledColumn), isSyncedGreen), 15);
    const QImage ended = grabIn(*homeWin, around);
    moveTo(*homeWin, stalledBadge.center() + QPoint(-40, 0));
    ASSERT_TRUE(waitFor(QStringLiteral("x04-ended"),
                        [&] { return differingPixels(grabIn(*homeWin, around), ended, 24) > 200; }));
    shot(QStringLiteral("x04-ended"), *homeWin);
    // In the screen's language: the walk's system languages have no file of
    // their own, so the screens show their English.
    const QStringList said = shownTexts(QStringLiteral("x04-ended"));
    EXPECT_TRUE(said.contains(
        QStringLiteral("Sync failed: The cloud stopped answering, so the download stopped. Please try again later.")))
        << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(linesSaid({QStringLiteral("download got no answer before its deadline")}).isEmpty());
    // Kept while its cover offers to download it again.
    EXPECT_FALSE(QDir(staged + stalledId).isEmpty(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot));

    closeAndCheck(*homeWin, QStringLiteral("x05-closed"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/drafts/") + stalledId));
}

// A cloud of 32,000 drafts, renamed on another device, refreshed while the
// person scrolls the home: the first start lists them and keeps them; the
// next one shows the kept list at once, and the server's new list comes
// while the person turns the wheel. Every turn moves the covers, which
// keep showing; the new list shows where the person is, not back at the
// top; back at the top the new names show.
TEST_F(EndToEndCloudHome, ALargeCloudListRefreshedWhileThePersonScrollsStaysWhereThePersonIs)
{
    constexpr int kDrafts = 32000;
    // The covers below the cloud bar, clear of the scroll bar.
    const QRect grid(firstCover.x() - 12, firstCover.y() - 12, 900, 560);
    const QPoint wheelAt = grid.center();
    const auto grabGrid = [&](const ProgramWindow& w) { return grabIn(w, grid); };
    // Where a turn of the wheel comes to rest depends on how fast the
    // turns came, so the covers' pictures are looked for over the grid.
    const auto coversShow = [&](const ProgramWindow& w) { return shareOf(grabIn(w, grid), isPaper) > 0.2; };
    const auto wheel = [&](const ProgramWindow& w, int button, int turns) {
        const QPoint at = w.rect.topLeft() + wheelAt;
        QStringList line{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
        for (int i = 0; i < turns; ++i)
            line << QStringLiteral("click") << QString::number(button);
        xdo(line);
    };
    useComputer(QStringLiteral("large"), true);
    const QString info = QStringLiteral("/api/draft/info");
    ASSERT_TRUE(m_api.script({{"path", info},
                              {"times", 1},
                              {"json", orv::test::largeDraftListAnswer(kUserId, kDrafts, 2, 900000,
                                                                       QStringLiteral("walk-large-"))}}));
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    std::optional<ProgramWindow> homeWin;
    ASSERT_TRUE(waitFor(QStringLiteral("l00-listed"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("l00-listed"), [&] { return coversShow(*homeWin); }, kStartMs));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l00-listed")));
    shot(QStringLiteral("l00-listed"), *homeWin);
    closeAndCheck(*homeWin, QStringLiteral("l01-closed"));

    // The renamed list is held back until the person is scrolling.
    const int asked = int(m_api.requests(info).size());
    ASSERT_TRUE(m_api.script({{"path", info},
                              {"delay_ms", 4000},
                              {"json", orv::test::largeDraftListAnswer(kUserId, kDrafts, 3, 900000,
                                                                       QStringLiteral("walk-large-"))}}));
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("l02-kept-list"), [&] { return (homeWin = homeWindow()).has_value(); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("l02-kept-list"), [&] { return coversShow(*homeWin); }, kStartMs));
    ASSERT_TRUE(waitFor(QStringLiteral("l02-kept-list"), [&] { return int(m_api.requests(info).size()) > asked; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l02-kept-list")));
    const QImage topBefore = grabGrid(*homeWin);
    shot(QStringLiteral("l02-kept-list"), *homeWin);

    // Each turn of the wheel moves the covers, and they show.
    for (int turn = 0; turn < 6; ++turn) {
        const QString step = QStringLiteral("l03-scroll-%1").arg(turn);
        const QImage before = grabGrid(*homeWin);
        wheel(*homeWin, 5, 2);
        ASSERT_TRUE(waitFor(step, [&] { return differingPixels(grabGrid(*homeWin), before, 24) > 2000; }))
            << "turn " << turn;
        ASSERT_TRUE(waitFor(step, [&] { return coversShow(*homeWin); }));
        if (turn == 2)
            shot(step, *homeWin);
    }
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l04-scrolled")));
    const QImage scrolled = grabGrid(*homeWin);
    shot(QStringLiteral("l04-scrolled"), *homeWin);

    // The new list comes: the names of the covers shown change, in place.
    ASSERT_TRUE(waitFor(QStringLiteral("l05-refreshed"),
                        [&] { return differingPixels(grabGrid(*homeWin), scrolled, 24) > 60; }, kStartMs));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l05-refreshed")));
    const QImage refreshed = grabGrid(*homeWin);
    shot(QStringLiteral("l05-refreshed"), *homeWin);
    EXPECT_TRUE(coversShow(*homeWin));

    // Back at the top: the new names. The wheel moves the view, so the
    // refresh left it where the person had scrolled to, not at the top.
    ASSERT_TRUE(actUntil(QStringLiteral("l06-top"), [&] { wheel(*homeWin, 4, 30); },
                         [&] { return differingPixels(grabGrid(*homeWin), refreshed, 24) > 2000; }));
    ASSERT_TRUE(waitStill(*homeWin, QStringLiteral("l06-top")));
    const QImage topAfter = grabGrid(*homeWin);
    shot(QStringLiteral("l06-top"), *homeWin);
    EXPECT_GT(differingPixels(topAfter, topBefore, 24), 60) << "the refreshed names do not show";
    closeAndCheck(*homeWin, QStringLiteral("l07-closed"));
}

} // namespace
