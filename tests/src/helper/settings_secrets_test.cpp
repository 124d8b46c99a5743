// The saved user record and its session token: in the system keyring (a
// private Secret Service here), or sealed with an owner-only per-user key
// where no keyring answers; never in the settings file, and every file of
// the settings owner-only.

#include "secret_service.h"
#include "settings_sandbox.h"

#include "helper/SecretStore.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include <sys/stat.h>

namespace orv::test::secrets {

using orv::test::PrivateSecretService;
using orv::test::readFile;
using orv::test::SettingsSandbox;
using orv::test::writeFile;

const QString kSecretToken = QStringLiteral("tok-7f3a9c1e55d04b2a");
const QString kSecretRecord = QStringLiteral("{\"id\":4242,\"nick\":\"画家\",\"tokeninfo\":{\"token\":\"") + kSecretToken
                        + QStringLiteral("\"}}");
// {"uid":42,"name":"画家"} as earlier versions stored it: AES-128-CBC with
// the built-in key and vector, in Base64 (as `openssl enc -aes-128-cbc
// -base64` writes it).
const QByteArray kSecretLegacyIni = "[General]\nlogLevel=3\nuser=@ByteArray(jo4YpK0nntGvbzmkO0awfpTRmSLwRCP1SMs/4qBW0nY=)\n";
const QString kSecretLegacyRecord = QStringLiteral("{\"uid\":42,\"name\":\"画家\"}");

int secretModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

int secretIniLogLevel(const QString& file)
{
    return QSettings(file, QSettings::IniFormat).value(QStringLiteral("logLevel")).toInt();
}

// Every file below root whose bytes hold needle.
QStringList secretFilesHolding(const QString& root, const QByteArray& needle)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readFile(path).contains(needle))
            out << path;
    }
    return out;
}

// The process's bus for the secret store, put back afterwards.
class SecretBusAddress {
public:
    explicit SecretBusAddress(const QString& address) : m_old(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    }
    ~SecretBusAddress() { qputenv("DBUS_SESSION_BUS_ADDRESS", m_old); }

private:
    QByteArray m_old;
};

// The warnings written while it lives.
class SecretsWarnings {
public:
    SecretsWarnings() { s_lines.clear(); m_old = qInstallMessageHandler(&SecretsWarnings::handle); }
    ~SecretsWarnings() { qInstallMessageHandler(m_old); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& msg) { s_lines << msg; }
    static inline QStringList s_lines;
    QtMessageHandler m_old = nullptr;
};

TEST(SettingsSecrets, WithoutAKeyringTheRecordIsSealedWithAnOwnerOnlyPerUserKey)
{
    SettingsSandbox box;
    // A bus address where nothing listens: no keyring answers.
    const SecretBusAddress bus(QStringLiteral("unix:path=") + box.path(QStringLiteral("no-bus")));
    const QString config = box.defaultRoot() + QStringLiteral("/config");
    const QString keyFile = box.home() + QStringLiteral("/.orvina.key");
    {
        SecretsWarnings warnings;
        auto helper = box.start();
        helper->saveUser(kSecretRecord);
        EXPECT_TRUE(warnings.text().contains(QStringLiteral("no system keyring answered"))) << warnings.text().toStdString();
        EXPECT_EQ(helper->getUser(), kSecretRecord);
    }
    EXPECT_EQ(secretModeOf(keyFile), 0600);
    EXPECT_EQ(secretModeOf(config + QStringLiteral("/secrets.ini")), 0600);
    EXPECT_EQ(readFile(keyFile).trimmed().size(), 64);
    // Neither the token nor the record's text is anywhere in the data folder
    // or the home folder, and the settings file has no "user" at all.
    EXPECT_EQ(secretFilesHolding(box.path(QString()), kSecretToken.toUtf8()), QStringList());
    EXPECT_EQ(secretFilesHolding(box.path(QString()), QByteArray("tokeninfo")), QStringList());
    EXPECT_FALSE(QSettings(config + QStringLiteral("/orvina.ini"), QSettings::IniFormat).contains(QStringLiteral("user")));

    // The next start reads it back; another user's key opens nothing.
    EXPECT_EQ(box.start()->getUser(), kSecretRecord);
    ASSERT_TRUE(writeFile(keyFile, QByteArray(64, 'a')));
    {
        SecretsWarnings warnings;
        EXPECT_TRUE(box.start()->getUser().isEmpty());
    }
    // Signing out removes it.
    ASSERT_TRUE(QFile::remove(keyFile));
    auto helper = box.start();
    helper->saveUser(kSecretRecord);
    helper->saveUser(QString());
    EXPECT_TRUE(box.start()->getUser().isEmpty());
}

// The user record is saved on every answer about the person: a record the
// store holds already is not written again (each write can wait on the
// keyring), a changed one is, and signing out still removes it.
TEST(SettingsSecrets, AnUnchangedRecordIsNotWrittenAgain)
{
    SettingsSandbox box;
    const SecretBusAddress bus(QStringLiteral("unix:path=") + box.path(QStringLiteral("no-bus")));
    const QString sealed = box.defaultRoot() + QStringLiteral("/config/secrets.ini");
    SecretsWarnings warnings;
    auto helper = box.start();
    helper->saveUser(kSecretRecord);
    // Each write seals with a vector of its own: the same bytes mean no write.
    const QByteArray first = readFile(sealed);
    ASSERT_FALSE(first.isEmpty());
    helper->saveUser(kSecretRecord);
    EXPECT_EQ(readFile(sealed), first);

    // Read back at a start, the record is known as well.
    helper = box.start();
    EXPECT_EQ(helper->getUser(), kSecretRecord);
    helper->saveUser(kSecretRecord);
    EXPECT_EQ(readFile(sealed), first);

    const QString changed = QStringLiteral("{\"id\":4242,\"nick\":\"新名\"}");
    helper->saveUser(changed);
    EXPECT_NE(readFile(sealed), first);
    EXPECT_EQ(box.start()->getUser(), changed);
    helper->saveUser(QString());
    EXPECT_TRUE(box.start()->getUser().isEmpty());
}

TEST(SettingsSecrets, SettingsFilesAndTheirFolderAreOwnerOnlyEvenWhenAnEarlierVersionMadeThemReadable)
{
    SettingsSandbox box;
    const SecretBusAddress bus(QStringLiteral("unix:path=") + box.path(QStringLiteral("no-bus")));
    const QString config = box.defaultRoot() + QStringLiteral("/config");
    ASSERT_TRUE(writeFile(config + QStringLiteral("/orvina.ini"), "[General]\nlogLevel=2\n"));
    ASSERT_TRUE(writeFile(config + QStringLiteral("/CrashFile.data"), "x"));
    for (const QString& path : {config, config + QStringLiteral("/orvina.ini"), config + QStringLiteral("/CrashFile.data")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644), 0);
    auto helper = box.start();
    helper->saveApplicationData();
    EXPECT_EQ(secretModeOf(config), 0700);
    EXPECT_EQ(secretModeOf(config + QStringLiteral("/orvina.ini")), 0600);
    EXPECT_EQ(secretModeOf(config + QStringLiteral("/CrashFile.data")), 0600);
    EXPECT_EQ(secretModeOf(box.bootstrapFile()), 0600);
}

TEST(SettingsSecrets, AnEarlierVersionsRecordMovesOutOfTheSettingsFileAtTheFirstStart)
{
    SettingsSandbox box;
    const SecretBusAddress bus(QStringLiteral("unix:path=") + box.path(QStringLiteral("no-bus")));
    const QString ini = box.defaultRoot() + QStringLiteral("/config/orvina.ini");
    ASSERT_TRUE(writeFile(ini, kSecretLegacyIni));
    EXPECT_EQ(box.start()->getUser(), kSecretLegacyRecord);
    EXPECT_FALSE(readFile(ini).contains("user")) << readFile(ini).constData();
    EXPECT_EQ(secretIniLogLevel(ini), 3) << "the other settings stay";
    EXPECT_EQ(box.start()->getUser(), kSecretLegacyRecord);
}

// One private Secret Service per process: the D-Bus connection a process
// makes first is the one it keeps, so this runs in a process of its own.
TEST(SettingsKeyring, TheSessionLivesInTheKeyringAndNowhereInTheDataFolder)
{
    SettingsSandbox box;
    const QString ini = box.defaultRoot() + QStringLiteral("/config/orvina.ini");
    {
        const SecretBusAddress bus(QStringLiteral("unix:path=") + box.path(QStringLiteral("no-bus")));
        box.start()->saveUser(kSecretRecord);
    }
    PrivateSecretService service(box.home());
    ASSERT_TRUE(service.start()) << service.error().toStdString();
    const SecretBusAddress bus(service.address());
    ASSERT_TRUE(orv::test::keepProcessWhenTheSessionBusGoes());
    const QStringList lookup{QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("orvina"),
                             QStringLiteral("user"), QStringLiteral("user")};

    // Sealed while no keyring answered, it moves into the keyring now.
    EXPECT_EQ(box.start()->getUser(), kSecretRecord);
    EXPECT_EQ(service.tool(lookup).first, kSecretRecord.toUtf8());
    EXPECT_EQ(secretFilesHolding(box.path(QString()), QByteArray("v1:")), QStringList());

    // An earlier version's record moves out of the settings file into it.
    box.start()->saveUser(QString());
    EXPECT_TRUE(service.tool(lookup).first.isEmpty());
    ASSERT_TRUE(writeFile(ini, kSecretLegacyIni));
    auto helper = box.start();
    EXPECT_EQ(helper->getUser(), kSecretLegacyRecord);
    EXPECT_EQ(service.tool(lookup).first, kSecretLegacyRecord.toUtf8());
    EXPECT_FALSE(readFile(ini).contains("user"));

    // A sign-in's record is kept there, as an independent client of the
    // Secret Service reads it, and nowhere in the data folder.
    helper->saveUser(kSecretRecord);
    EXPECT_EQ(service.tool(lookup).first, kSecretRecord.toUtf8());
    helper.reset();
    EXPECT_EQ(box.start()->getUser(), kSecretRecord);
    EXPECT_EQ(secretFilesHolding(box.defaultRoot(), kSecretToken.toUtf8()), QStringList());
    EXPECT_EQ(secretFilesHolding(box.defaultRoot(), QByteArray("tokeninfo")), QStringList());
    EXPECT_FALSE(readFile(ini).contains("user"));
}

} // namespace orv::test::secrets
