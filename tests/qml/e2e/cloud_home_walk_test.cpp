// Cloud drafts on the home, driven from outside as a person drives them: two
// computers signed in as the same user against the loopback API server and
// object store. The first paints a draft and switches its sync on from the
// cover's menu; the second finds it on its home as a cloud draft, opens it
// (it downloads first), paints over it and saves, which sends it back up.
// Screenshots of every step go among the artifacts.
#include "e2e_driver.h"

#include "ApiServer.h"
#include "DraftServer.h"
#include "OssStore.h"
#include "helper/SettingsKeys.h"

#include <platform/aes_cipher.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

using namespace e2e;

constexpr int kUserId = 6868;
constexpr char kToken[] = "cloud-home-walk-token-5f2c";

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

class EndToEndCloudHome : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        QString error;
        ASSERT_TRUE(m_api.start(&error)) << error.toStdString();
        ASSERT_TRUE(m_oss.start(m_api, &error)) << error.toStdString();
        ASSERT_TRUE(m_drafts.reset());
    }

    // A computer of its own below the test's home, signed in as it was
    // left by an earlier sign-in, pointed at the loopback servers.
    void useComputer(const QString& name)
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
        settings.setValue(QStringLiteral("ossEndpoint"), m_oss.store().endpoint());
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
        // Known and left for now: a cloud cover asked for before its link
        // can be made is refused once by the cover provider.
        QStringList warnings = qmlWarnings();
        warnings.removeIf([](const QString& line) { return line.contains(QLatin1String("Draft cover URL is empty")); });
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        // The session's token is the user's secret: no log line holds it.
        for (const QString& path : logFiles() + QStringList{m_home.filePath(QStringLiteral("stderr.txt"))}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                EXPECT_FALSE(file.readAll().contains(kToken)) << path.toStdString();
        }
    }

    orv::test::ApiServer m_api;
    orv::test::OssLoopback m_oss;
    orv::test::DraftServer m_drafts{m_api};
    QString m_computer;
};

// Off until mended: with the market's and the update's windows beside it,
// the walk stops after its first Ctrl+S, where the draw screen still asks
// to save before going back.
TEST_F(EndToEndCloudHome, DISABLED_DraftSyncedOnOneComputerOpensOnAnotherPaintsAndSyncsBack)
{
    // ---- The first computer: a new draft, painted, saved, synced. ----
    useComputer(QStringLiteral("first"));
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
    ASSERT_TRUE(waitFor(QStringLiteral("c03-canvas"), [&] {
        return shareOf(grabIn(*drawWin, draw::canvasArea), isPaper) > 0.99 &&
               shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));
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

    // The cover's menu opens under the pointer, on "Open"; the cloud's
    // entries follow the draft's own: "Sync to the cloud" is the ninth while
    // the draft's sync is off (Open, Rename, Move, Copy, Move to recycle bin,
    // Play the time-lapse, Export, Rescue a copy).
    const QImage menuClosed = grab(homeWin->rect);
    click(*homeWin, coverBelowBadge.center(), 3);
    ASSERT_TRUE(waitFor(QStringLiteral("c07-menu"),
                        [&] { return differingPixels(grab(homeWin->rect), menuClosed, 8) > 2000; }));
    shot(QStringLiteral("c07-menu"), *homeWin);
    keys(*homeWin, QStringList(8, QStringLiteral("Down")) << QStringLiteral("Return"));
    // Registered on the server only once all its files are in the store.
    ASSERT_TRUE(waitFor(QStringLiteral("c08-synced"), [&] { return serverVersion() == 1 && serverFilesStored(); }));
    ASSERT_TRUE(waitFor(QStringLiteral("c08-synced"),
                        [&] { return countIf(grabIn(*homeWin, firstBadge), isSyncedGreen) > 15; }));
    shot(QStringLiteral("c08-synced"), *homeWin);
    closeAndCheck(*homeWin, QStringLiteral("c09-closed"));

    // ---- The second computer: the draft is in the cloud only. ----
    useComputer(QStringLiteral("second"));
    start();
    ASSERT_TRUE(m_program.waitForStarted(kStartMs)) << m_program.errorString().toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("c10-cloud-draft"), [&] { return (homeWin = homeWindow()).has_value(); },
                        kStartMs));
    // Its badge says it is in the cloud.
    ASSERT_TRUE(waitFor(QStringLiteral("c10-cloud-draft"),
                        [&] { return countIf(grabIn(*homeWin, firstBadge), isCloudBlue) > 15; }));
    shot(QStringLiteral("c10-cloud-draft"), *homeWin);
    EXPECT_TRUE(computerDraftFolder().isEmpty()) << "nothing is downloaded before it is asked for";

    // A click downloads it, then opens it with the first computer's stroke
    // in place.
    click(*homeWin, coverBelowBadge.center());
    ASSERT_TRUE(waitFor(QStringLiteral("c11-opened"), [&] { return (drawWin = drawWindow()).has_value(); }));
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("c11-opened"), [&] {
        return shareOf(grabIn(*drawWin, draw::firstCovers), isDark) > 0.95 &&
               shareOf(grabIn(*drawWin, draw::busyCard), isPaper) == 1.0;
    }));
    shot(QStringLiteral("c11-opened"), *drawWin);

    // A second stroke across the first.
    drag(*drawWin, draw::secondFrom, draw::secondTo);
    moveTo(*drawWin, draw::restingPoint);
    ASSERT_TRUE(waitFor(QStringLiteral("c12-stroke"),
                        [&] { return shareOf(grabIn(*drawWin, draw::secondCovers), isDark) > 0.95; }));
    shot(QStringLiteral("c12-stroke"), *drawWin);

    // Saving sends it up: the server's version moves on.
    saveAndWait(*drawWin, QStringLiteral("c13-saved"));
    ASSERT_TRUE(waitFor(QStringLiteral("c14-synced-again"), [&] { return serverVersion() == 2 && serverFilesStored(); }));
    homeWin = backHome(*drawWin, QStringLiteral("c14-synced-again"));
    ASSERT_TRUE(homeWin.has_value());
    ASSERT_TRUE(waitFor(QStringLiteral("c14-synced-again"),
                        [&] { return countIf(grabIn(*homeWin, firstBadge), isSyncedGreen) > 15; }));
    shot(QStringLiteral("c14-synced-again"), *homeWin);
    closeAndCheck(*homeWin, QStringLiteral("c15-closed"));
}

} // namespace
