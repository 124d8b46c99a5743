// The Windows form of the update helper run under Wine: its command line as
// Windows splits it, the wait for the main program, the silent installer and
// the restart, with Windows stand-ins for the three programs, signed with
// Authenticode at test time.

#include "WineSession.h"
#include "signing_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtCore/qtestsupport_core.h>

#include <functional>
#include <memory>
#include <vector>

using orv::test::WineSession;
using orv::test::upgrade::TestPublisher;

namespace {

constexpr int kDeadlineMs = 120000;

// Verification results as the helper's log shows them ("winError=").
constexpr quint32 kTrustNoSignature = 0x800B0100u;
constexpr quint32 kTrustBadDigest = 0x80096010u;
constexpr quint32 kTrustSubjectNotTrusted = 0x800B0004u;

TestPublisher& publisher()
{
    // The name the cross build accepts (its ORV_UPDATE_PUBLISHER_NAME).
    static TestPublisher p(QStringLiteral(ORV_WINDOWS_PUBLISHER_NAME), false, 0, TestPublisher::Key::Rsa2048);
    return p;
}

TestPublisher& otherPublisher()
{
    static TestPublisher p(QStringLiteral("Someone Else"), false, 0, TestPublisher::Key::Rsa2048);
    return p;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString win(const QString& path) { return WineSession::windowsPath(path); }

class WineUpgradeHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(WineSession::unavailableReason(), QString());
        ASSERT_TRUE(m_root.isValid());
        // Spaces in every folder: the paths must survive the Windows quoting.
        for (const char* sub : {"down load", "my app", "session one", "keys", "main"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(sub));
        m_installerDir = m_root.path() + "/down load";
        m_appDir = m_root.path() + "/my app";
        m_sessionDir = m_root.path() + "/session one";
        m_installer = m_installerDir + "/setup-1.2.exe";
        m_application = m_appDir + "/orvina.exe";
        m_status = m_sessionDir + "/status.txt";
        m_log = m_sessionDir + "/helper.log";
        m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        placeSigned(QStringLiteral("stand_in_installer.exe"), m_installer, publisher());
        placeSigned(QStringLiteral("stand_in_application.exe"), m_application, publisher());
    }

    void TearDown() override
    {
        release();
        for (QProcess* p : {m_parent.get(), m_helper.get()})
            if (p && p->state() != QProcess::NotRunning && !p->waitForFinished(kDeadlineMs))
                p->kill();
    }

    // A stand-in copied to `target` and signed there by `signer`.
    void placeSigned(const QString& standIn, const QString& target, TestPublisher& signer)
    {
        const QString keys = m_root.path() + "/keys/";
        const QString certificate = keys + QString::number(quintptr(&signer)) + ".pem";
        const QString key = keys + QString::number(quintptr(&signer)) + ".key";
        ASSERT_TRUE(signer.isValid());
        ASSERT_TRUE(signer.writeCertificatePem(certificate));
        ASSERT_TRUE(signer.writePrivateKeyPem(key));
        QFile::remove(target);
        QProcess sign;
        sign.setProcessChannelMode(QProcess::MergedChannels);
        sign.start(QStringLiteral("osslsigncode"),
                   {"sign", "-certs", certificate, "-key", key, "-n", "Orvina", "-in",
                    WineSession::windowsBinary(standIn), "-out", target});
        ASSERT_TRUE(sign.waitForFinished(kDeadlineMs));
        ASSERT_EQ(sign.exitCode(), 0) << sign.readAll().constData();
    }

    void placeUnsigned(const QString& standIn, const QString& target)
    {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(WineSession::windowsBinary(standIn), target));
    }

    // The main program: runs until released; its Windows process id is what
    // the helper is given.
    void startParent()
    {
        const QString pidFile = m_root.path() + "/main/pid.txt";
        m_release = m_root.path() + "/main/release.txt";
        QFile::remove(pidFile);
        QFile::remove(m_release);
        m_parent = WineSession::start(WineSession::windowsBinary(QStringLiteral("stand_in_main.exe")),
                                      {win(pidFile), win(m_release)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, kDeadlineMs))
            << m_parent->readAll().constData();
        m_parentPid = QString::fromUtf8(readAll(pidFile)).trimmed();
        ASSERT_FALSE(m_parentPid.isEmpty());
    }

    void release()
    {
        if (!m_release.isEmpty()) {
            QFile f(m_release);
            f.open(QIODevice::WriteOnly);
        }
    }

    QStringList arguments(const QString& pid) const
    {
        return {"--parent-pid", pid, "--installer", win(m_installer), "--application", win(m_application),
                "--status-file", win(m_status), "--log-file", win(m_log), "--session-id", m_sessionId};
    }

    void startHelper(const QStringList& args, const QString& parentWaitMs = {})
    {
        QProcessEnvironment extra;
        if (!parentWaitMs.isEmpty())
            extra.insert(QStringLiteral("ORV_TEST_UPGRADE_PARENT_WAIT_MS"), parentWaitMs);
        m_helper = WineSession::start(WineSession::windowsBinary(QStringLiteral("orvina_upgrade_helper.exe")), args,
                                      extra);
        ASSERT_TRUE(m_helper->waitForStarted(kDeadlineMs));
    }

    int finishHelper()
    {
        EXPECT_TRUE(m_helper->waitForFinished(kDeadlineMs));
        EXPECT_EQ(m_helper->exitStatus(), QProcess::NormalExit);
        return m_helper->exitCode();
    }

    int runHelper(const QStringList& args, const QString& parentWaitMs = {})
    {
        startHelper(args, parentWaitMs);
        return finishHelper();
    }

    bool waitForStatus(const QByteArray& line)
    {
        return QTest::qWaitFor([&] { return readAll(m_status) == line + "\r\n"; }, kDeadlineMs);
    }

    // The texts of the log lines, prefix checked and removed.
    QStringList logTexts() const
    {
        const QRegularExpression prefix("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} pid=\\d+ session="
                                        + QRegularExpression::escape(m_sessionId) + " (.*)\r$");
        QStringList texts;
        for (const QByteArray& line : readAll(m_log).split('\n')) {
            if (line.isEmpty())
                continue;
            const auto match = prefix.match(QString::fromUtf8(line));
            texts << (match.hasMatch() ? match.captured(1) : "<bad line> " + QString::fromUtf8(line));
        }
        return texts;
    }

    static QString errorLine(int code, const QString& message, quint32 winError)
    {
        return QStringLiteral("state=error code=%1 message=%2 winError=%3").arg(code).arg(message).arg(winError);
    }

    bool installerRan() const { return QFile::exists(m_installerDir + "/installer-call.txt"); }

    QTemporaryDir m_root{QDir::currentPath() + "/wine-helper-XXXXXX"};
    QString m_installerDir, m_appDir, m_sessionDir;
    QString m_installer, m_application, m_status, m_log, m_sessionId, m_release, m_parentPid;
    std::unique_ptr<QProcess> m_parent;
    std::unique_ptr<QProcess> m_helper;
};

} // namespace

TEST_F(WineUpgradeHelper, TheSignedInstallerRunsSilentlyAfterTheProgramEndsAndTheProgramStartsAgain)
{
    startParent();
    startHelper(arguments(m_parentPid));
    ASSERT_TRUE(waitForStatus("READY")) << readAll(m_log).constData();
    // Nothing is installed while the main program still runs.
    EXPECT_FALSE(installerRan());
    EXPECT_EQ(m_helper->state(), QProcess::Running);

    release();
    EXPECT_EQ(finishHelper(), 0) << readAll(m_log).constData();
    EXPECT_EQ(readAll(m_status), QByteArray("READY\r\n"));

    // Started through the shell with the silent switches and the quoted log
    // beside the helper's, in its own folder.
    const QStringList installer = QString::fromUtf8(readAll(m_installerDir + "/installer-call.txt")).split('\n');
    ASSERT_EQ(installer.size(), 2);
    EXPECT_TRUE(installer[0].endsWith(QStringLiteral(" /SILENT /NOCLOSEAPPLICATIONS /NORESTART /NOSTART /LOG=\"")
                                      + win(m_sessionDir + "/installer.log") + "\""))
        << installer[0].toStdString();
    EXPECT_EQ(installer[1].compare(win(m_installerDir), Qt::CaseInsensitive), 0) << installer[1].toStdString();

    // The program again, by its quoted path alone, in its folder.
    const QString started = m_appDir + "/application-started.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, kDeadlineMs));
    const QStringList application = QString::fromUtf8(readAll(started)).split('\n');
    ASSERT_EQ(application.size(), 2);
    EXPECT_EQ(application[0], "\"" + win(m_application) + "\"");
    EXPECT_EQ(application[1].compare(win(m_appDir), Qt::CaseInsensitive), 0) << application[1].toStdString();

    EXPECT_EQ(logTexts(), (QStringList{"state=started", "state=ready parentPid=" + m_parentPid, "state=parent_exited",
                                       "state=installer_started", "state=installer_finished exitCode=0",
                                       "state=application_started"}));
}

TEST_F(WineUpgradeHelper, AnInstallerWithoutTheRightSignatureIsRefusedBeforeReady)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        quint32 result;
    };
    const std::vector<Case> cases = {
        {"unsigned",
         [this] { placeUnsigned(QStringLiteral("stand_in_installer.exe"), m_installer); },
         kTrustNoSignature},
        {"another publisher",
         [this] { placeSigned(QStringLiteral("stand_in_installer.exe"), m_installer, otherPublisher()); },
         kTrustSubjectNotTrusted},
        {"changed after signing",
         [this] {
             QFile f(m_installer);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
             f.seek(0);
             f.write(bytes);
         },
         kTrustBadDigest},
    };
    startParent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_status);
        QFile::remove(m_log);
        c.prepare();
        EXPECT_EQ(runHelper(arguments(m_parentPid)), 15);
        EXPECT_EQ(readAll(m_status), QByteArray("ERROR:15\r\n"));
        EXPECT_EQ(logTexts(), (QStringList{"state=started", errorLine(15, "installer_signature_invalid", c.result)}));
        EXPECT_FALSE(installerRan());
    }
}

TEST_F(WineUpgradeHelper, TheCommandLineIsSplitByTheWindowsRules)
{
    startParent();
    // Twelve entries: nothing can be trusted, nothing is written.
    QStringList twelve = arguments(m_parentPid);
    twelve.removeLast();
    EXPECT_EQ(runHelper(twelve), 10);
    EXPECT_FALSE(QFile::exists(m_status));
    EXPECT_FALSE(QFile::exists(m_log));

    // A zero pid with everything else given: the error is logged and told.
    EXPECT_EQ(runHelper(arguments(QStringLiteral("0"))), 10);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:10\r\n"));
    EXPECT_EQ(logTexts(), QStringList{errorLine(10, "invalid_arguments", 0)});

    // A relative installer path is refused after the start is logged.
    QFile::remove(m_log);
    QStringList relative = arguments(m_parentPid);
    relative[3] = QStringLiteral("setup-1.2.exe");
    EXPECT_EQ(runHelper(relative), 10);
    ASSERT_EQ(logTexts().size(), 2);
    EXPECT_EQ(logTexts()[0], QStringLiteral("state=started"));
    EXPECT_TRUE(logTexts()[1].startsWith(QStringLiteral("state=error code=10 message=invalid_file_path winError=")));

    // A name given twice leaves one required name out, as does an unknown
    // name in a required pair's place.
    for (const QString& name : {QStringLiteral("--installer"), QStringLiteral("--unknown")}) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(m_log);
        QStringList replaced = arguments(m_parentPid);
        replaced[0] = name;
        EXPECT_EQ(runHelper(replaced), 10);
    }

    // The pairs in another order, each path quoted for its spaces.
    QFile::remove(m_log);
    const QStringList reordered{"--session-id", m_sessionId, "--log-file", win(m_log), "--status-file", win(m_status),
                                "--application", win(m_application), "--installer", win(m_installer),
                                "--parent-pid", m_parentPid};
    startHelper(reordered);
    ASSERT_TRUE(waitForStatus("READY")) << readAll(m_log).constData();
    release();
    EXPECT_EQ(finishHelper(), 0) << readAll(m_log).constData();
}

TEST_F(WineUpgradeHelper, EachFailingStepEndsWithItsCode)
{
    // A parent that is gone cannot be opened.
    EXPECT_EQ(runHelper(arguments(QStringLiteral("4000000"))), 12);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:12\r\n"));

    // A parent that outlives the wait: READY first, then ERROR:21.
    startParent();
    QFile::remove(m_log);
    startHelper(arguments(m_parentPid), QStringLiteral("300"));
    EXPECT_EQ(finishHelper(), 21);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:21\r\n"));
    EXPECT_EQ(logTexts().value(1), "state=ready parentPid=" + m_parentPid);
    EXPECT_TRUE(logTexts().value(2).startsWith(QStringLiteral("state=error code=21 message=parent_exit_timed_out")));
    release();
    ASSERT_TRUE(m_parent->waitForFinished(kDeadlineMs));

    // An installer ending with code 2, then one that removes the program.
    struct Case {
        const char* name;
        QByteArray exitCode;
        bool removesApplication;
        int code;
        QString error;
    };
    const std::vector<Case> cases = {
        {"installer fails", "2", false, 18, errorLine(18, "installer_failed exitCode=2", 2)},
        {"installer removes the program", "0", true, 19, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_log);
        QFile::remove(m_installerDir + "/installer-call.txt");
        QFile exit(m_installerDir + "/installer-exit.txt");
        ASSERT_TRUE(exit.open(QIODevice::WriteOnly));
        exit.write(c.exitCode);
        exit.close();
        if (c.removesApplication) {
            QFile removes(m_installerDir + "/installer-removes.txt");
            ASSERT_TRUE(removes.open(QIODevice::WriteOnly));
            removes.write(win(m_application).toUtf8());
        }
        startParent();
        startHelper(arguments(m_parentPid));
        ASSERT_TRUE(waitForStatus("READY"));
        release();
        EXPECT_EQ(finishHelper(), c.code) << readAll(m_log).constData();
        EXPECT_EQ(readAll(m_status), "ERROR:" + QByteArray::number(c.code) + "\r\n");
        EXPECT_TRUE(installerRan());
        const QString last = logTexts().value(logTexts().size() - 1);
        if (!c.error.isEmpty())
            EXPECT_EQ(last, c.error);
        else
            EXPECT_TRUE(last.startsWith(QStringLiteral("state=error code=19 message=application_signature_invalid")))
                << last.toStdString();
        EXPECT_FALSE(QFile::exists(m_appDir + "/application-started.txt"));
    }
}
