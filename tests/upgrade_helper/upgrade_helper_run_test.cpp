// The built helper run end to end: a signed fake installer script, a signed
// fake program script, and a parent process the test ends when it chooses.
#include "SignatureCheck.h"
#include "signing_support.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtCore/qtestsupport_core.h>

#include <cerrno>
#include <functional>
#include <memory>

using orv::test::upgrade::kPublisherName;
using orv::test::upgrade::TestPublisher;

namespace {
constexpr int kDeadlineMs = 60000;

TestPublisher& publisher()
{
    static TestPublisher p(kPublisherName);
    return p;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UpgradeHelperRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(publisher().isValid());
        // Spaces in every folder: the paths must survive quoting and splitting.
        for (const char* sub : {"down load", "my app", "session one", "keys"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(sub));
        m_installerDir = m_root.path() + "/down load";
        m_appDir = m_root.path() + "/my app";
        m_sessionDir = m_root.path() + "/session one";
        m_installer = m_installerDir + "/setup-1.2.sh";
        m_application = m_appDir + "/orvina";
        m_status = m_sessionDir + "/status.txt";
        m_log = m_sessionDir + "/helper.log";
        m_certificate = m_root.path() + "/keys/publisher.pem";
        m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ASSERT_TRUE(publisher().writeCertificatePem(m_certificate));
        writeInstaller(0);
        writeScript(m_application, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$(pwd)\" > application-ran.tmp\n"
                                   "mv application-ran.tmp application-ran.txt\n");
        ASSERT_TRUE(publisher().signFile(m_application));
    }

    void TearDown() override
    {
        if (m_parent && m_parent->state() != QProcess::NotRunning) {
            m_parent->kill();
            m_parent->waitForFinished(kDeadlineMs);
        }
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.kill();
            m_helper.waitForFinished(kDeadlineMs);
        }
    }

    static void writeScript(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Records its arguments and working folder, then exits with `exitCode`.
    void writeInstaller(int exitCode, const QByteArray& extra = {})
    {
        writeScript(m_installer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > installer-ran.txt\npwd >> installer-ran.txt\n"
                                     + extra + "exit " + QByteArray::number(exitCode) + "\n");
        ASSERT_TRUE(publisher().signFile(m_installer));
    }

    // The main program: runs until the test closes its input.
    void startParent()
    {
        m_parent = std::make_unique<QProcess>();
        m_parent->start("/bin/cat", {});
        ASSERT_TRUE(m_parent->waitForStarted(kDeadlineMs));
    }

    void endParent()
    {
        m_parent->closeWriteChannel();
        ASSERT_TRUE(m_parent->waitForFinished(kDeadlineMs));
    }

    QStringList arguments(const QString& pid) const
    {
        return {"--parent-pid", pid, "--installer", m_installer, "--application", m_application,
                "--status-file", m_status, "--log-file", m_log, "--session-id", m_sessionId};
    }

    void startHelper(const QStringList& args, const QString& parentWaitMs = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(orv::upgrade::kPublisherCertificateSetting, m_certificate);
        if (!parentWaitMs.isEmpty())
            env.insert("ORV_TEST_UPGRADE_PARENT_WAIT_MS", parentWaitMs);
        m_helper.setProcessEnvironment(env);
        m_helper.setProgram(orv::test::builtFile(ORV_UPGRADE_HELPER));
        m_helper.setArguments(args);
        m_helper.start();
        ASSERT_TRUE(m_helper.waitForStarted(kDeadlineMs));
    }

    int finishHelper()
    {
        EXPECT_TRUE(m_helper.waitForFinished(kDeadlineMs));
        EXPECT_EQ(m_helper.exitStatus(), QProcess::NormalExit);
        return m_helper.exitCode();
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

    bool installerRan() const { return QFile::exists(m_installerDir + "/installer-ran.txt"); }
    bool applicationRan() const { return QFile::exists(m_appDir + "/application-ran.txt"); }

    QString parentPid() const { return QString::number(m_parent->processId()); }

    QTemporaryDir m_root;
    QString m_installerDir, m_appDir, m_sessionDir;
    QString m_installer, m_application, m_status, m_log, m_certificate, m_sessionId;
    std::unique_ptr<QProcess> m_parent;
    QProcess m_helper;
};
} // namespace

TEST_F(UpgradeHelperRun, SignedInstallerRunsSilentlyAfterParentExitsAndProgramRestarts)
{
    startParent();
    startHelper(arguments(parentPid()));
    ASSERT_TRUE(waitForStatus("READY"));
    // Nothing is installed while the main program still runs.
    EXPECT_FALSE(installerRan());
    EXPECT_EQ(m_helper.state(), QProcess::Running);

    endParent();
    EXPECT_EQ(finishHelper(), 0);
    EXPECT_EQ(readAll(m_status), QByteArray("READY\r\n"));

    const QStringList installerRecord = QString::fromUtf8(readAll(m_installerDir + "/installer-ran.txt")).split('\n');
    const QStringList expected{"/SILENT", "/NOCLOSEAPPLICATIONS", "/NORESTART", "/NOSTART",
                               "/LOG=" + m_sessionDir + "/installer.log", m_installerDir, ""};
    EXPECT_EQ(installerRecord, expected);

    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationRan(); }, kDeadlineMs));
    EXPECT_EQ(readAll(m_appDir + "/application-ran.txt"), ("0\n" + m_appDir + "\n").toUtf8());

    const QStringList states{"state=started",
                             "state=ready parentPid=" + parentPid(),
                             "state=parent_exited",
                             "state=installer_started",
                             "state=installer_finished exitCode=0",
                             "state=application_started"};
    // The pid was read before the parent ended; compare without it.
    QStringList texts = logTexts();
    ASSERT_EQ(texts.size(), states.size()) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[1].startsWith("state=ready parentPid="));
    texts[1] = states[1];
    EXPECT_EQ(texts, states);
}

TEST_F(UpgradeHelperRun, InstallerSwappedAfterItsCheckDoesNotRun)
{
    startParent();
    startHelper(arguments(parentPid()));
    ASSERT_TRUE(waitForStatus("READY"));
    // Replaced while the main program closes: the checked bytes run instead.
    writeScript(m_installer, "#!/bin/sh\ntouch swapped-ran.txt\nexit 0\n");
    endParent();
    EXPECT_EQ(finishHelper(), 0);
    EXPECT_TRUE(installerRan());
    EXPECT_FALSE(QFile::exists(m_installerDir + "/swapped-ran.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationRan(); }, kDeadlineMs));
}

TEST_F(UpgradeHelperRun, RefusedInstallerSignatureEndsBeforeReady)
{
    TestPublisher other("Someone Else");
    TestPublisher impostor(kPublisherName);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        uint32_t result;
    };
    using namespace orv::upgrade;
    const Case cases[] = {
        {"missing signature", [this] { QFile::remove(m_installer + ".p7s"); }, kTrustNoSignature},
        {"tampered installer",
         [this] {
             QFile f(m_installer);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("touch tampered-ran.txt\n");
         },
         kTrustBadDigest},
        {"another publisher", [this, &other] { ASSERT_TRUE(other.signFile(m_installer)); }, kTrustSubjectNotTrusted},
        {"impostor with the publisher's name", [this, &impostor] { ASSERT_TRUE(impostor.signFile(m_installer)); },
         kTrustSubjectNotTrusted},
    };
    startParent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeInstaller(0);
        QFile::remove(m_status);
        QFile::remove(m_log);
        c.prepare();
        EXPECT_EQ(runHelper(arguments(parentPid())), 15);
        EXPECT_EQ(readAll(m_status), QByteArray("ERROR:15\r\n"));
        const QStringList texts = logTexts();
        ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts[0], "state=started");
        EXPECT_EQ(texts[1], "state=error code=15 message=installer_signature_invalid winError="
                                + QString::number(c.result));
        EXPECT_FALSE(installerRan());
        EXPECT_FALSE(QFile::exists(m_installerDir + "/tampered-ran.txt"));
        EXPECT_FALSE(applicationRan());
        EXPECT_FALSE(QFile::exists(m_appDir + "/replaced-ran.txt"));
    }
}

TEST_F(UpgradeHelperRun, NoPublisherCertificateRunsNothing)
{
    startParent();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(orv::upgrade::kPublisherCertificateSetting);
    m_helper.setProcessEnvironment(env);
    m_helper.start(orv::test::builtFile(ORV_UPGRADE_HELPER), arguments(parentPid()));
    ASSERT_TRUE(m_helper.waitForStarted(kDeadlineMs));
    EXPECT_EQ(finishHelper(), 15);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:15\r\n"));
    EXPECT_FALSE(installerRan());
}

TEST_F(UpgradeHelperRun, ParentThatNeverExitsTimesOutAfterReady)
{
    startParent();
    startHelper(arguments(parentPid()), "300");
    ASSERT_TRUE(waitForStatus("READY"));
    EXPECT_EQ(finishHelper(), 21);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:21\r\n"));
    const QStringList texts = logTexts();
    ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], "state=ready parentPid=" + parentPid());
    EXPECT_TRUE(texts[2].startsWith("state=error code=21 message=parent_exit_timed_out winError="));
    EXPECT_FALSE(installerRan());
    EXPECT_FALSE(applicationRan());
    EXPECT_EQ(m_parent->state(), QProcess::Running);
}

TEST_F(UpgradeHelperRun, FailingInstallerReportsItsExitCode)
{
    writeInstaller(2);
    startParent();
    startHelper(arguments(parentPid()));
    ASSERT_TRUE(waitForStatus("READY"));
    endParent();
    EXPECT_EQ(finishHelper(), 18);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:18\r\n"));
    const QStringList texts = logTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "state=error code=18 message=installer_failed exitCode=2 winError=2");
    EXPECT_TRUE(texts.contains("state=installer_started"));
    EXPECT_TRUE(installerRan());
    EXPECT_FALSE(applicationRan());
}

TEST_F(UpgradeHelperRun, ApplicationMustStillBeSignedAfterInstall)
{
    struct Case {
        const char* what;
        QByteArray installerExtra;
        uint32_t lastError;
    };
    const Case cases[] = {
        {"installer removes the program", "rm -f \"../my app/orvina\"\n", ENOENT},
        {"installer replaces the program unsigned",
         "printf '#!/bin/sh\\ntouch replaced-ran.txt\\n' > \"../my app/orvina\"\n", orv::upgrade::kTrustBadDigest},
        {"installer drops the program's signature", "rm -f \"../my app/orvina.p7s\"\n",
         orv::upgrade::kTrustNoSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeScript(m_application, "#!/bin/sh\ntouch application-ran.txt\n");
        ASSERT_TRUE(publisher().signFile(m_application));
        writeInstaller(0, c.installerExtra);
        QFile::remove(m_log);
        QFile::remove(m_appDir + "/application-ran.txt");
        startParent();
        startHelper(arguments(parentPid()));
        ASSERT_TRUE(waitForStatus("READY"));
        endParent();
        EXPECT_EQ(finishHelper(), 19);
        EXPECT_EQ(readAll(m_status), QByteArray("ERROR:19\r\n"));
        const QStringList texts = logTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.last(), "state=error code=19 message=application_signature_invalid winError="
                                    + QString::number(c.lastError));
        EXPECT_TRUE(texts.contains("state=installer_finished exitCode=0"));
        EXPECT_FALSE(applicationRan());
        EXPECT_FALSE(QFile::exists(m_appDir + "/replaced-ran.txt"));
    }
}

TEST_F(UpgradeHelperRun, InstallerThatCannotStart)
{
    ASSERT_TRUE(QFile::setPermissions(m_installer, QFile::ReadOwner | QFile::WriteOwner));
    startParent();
    startHelper(arguments(parentPid()));
    ASSERT_TRUE(waitForStatus("READY"));
    endParent();
    EXPECT_EQ(finishHelper(), 16);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:16\r\n"));
    const QStringList texts = logTexts();
    ASSERT_FALSE(texts.isEmpty());
    // The system's reason travels in winError (EACCES).
    EXPECT_EQ(texts.last(), "state=error code=16 message=installer_start_failed winError=13");
    EXPECT_FALSE(applicationRan());
}

TEST_F(UpgradeHelperRun, ParentThatIsGoneCannotBeOpened)
{
    // Above any pid the system hands out.
    EXPECT_EQ(runHelper(arguments("1073741823")), 12);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:12\r\n"));
    const QStringList texts = logTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], "state=error code=12 message=parent_open_failed winError=3");
    EXPECT_FALSE(installerRan());
}

TEST_F(UpgradeHelperRun, ArgumentErrors)
{
    startParent();
    // 12 entries: nothing parsed, so neither file is touched.
    QStringList shortArgs = arguments(parentPid());
    shortArgs.removeLast();
    EXPECT_EQ(runHelper(shortArgs), 10);
    EXPECT_FALSE(QFile::exists(m_status));
    EXPECT_FALSE(QFile::exists(m_log));

    // Pid 0 with everything else present: reported where asked.
    EXPECT_EQ(runHelper(arguments("0")), 10);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:10\r\n"));
    QStringList texts = logTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], "state=error code=10 message=invalid_arguments winError=0");

    // A relative installer path is refused after the start is logged.
    QFile::remove(m_log);
    QStringList relative = arguments(parentPid());
    relative[3] = "down load/setup-1.2.sh";
    EXPECT_EQ(runHelper(relative), 10);
    texts = logTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "state=started");
    EXPECT_TRUE(texts[1].startsWith("state=error code=10 message=invalid_file_path winError="));

    // A folder as the program is no regular file.
    QFile::remove(m_log);
    QStringList folder = arguments(parentPid());
    folder[5] = m_appDir;
    EXPECT_EQ(runHelper(folder), 10);
    EXPECT_TRUE(logTexts().last().startsWith("state=error code=10 message=invalid_file_path"));
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:10\r\n"));
    EXPECT_FALSE(installerRan());
}

TEST_F(UpgradeHelperRun, ReadyThatCannotBeWrittenEndsBeforeWaiting)
{
    ASSERT_TRUE(QDir(m_sessionDir).mkdir("status.txt.tmp"));
    startParent();
    EXPECT_EQ(runHelper(arguments(parentPid())), 13);
    EXPECT_FALSE(QFile::exists(m_status));
    const QStringList texts = logTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    // The reason is the system's: the temporary path is a folder (EISDIR).
    EXPECT_EQ(texts[1], "state=error code=13 message=status_write_failed winError=21");
    EXPECT_FALSE(installerRan());
    EXPECT_EQ(m_parent->state(), QProcess::Running);
}

TEST_F(UpgradeHelperRun, ProgramThatCannotStart)
{
    // Still a signed regular file, but not executable.
    ASSERT_TRUE(QFile::setPermissions(m_application, QFile::ReadOwner | QFile::WriteOwner));
    startParent();
    startHelper(arguments(parentPid()));
    ASSERT_TRUE(waitForStatus("READY"));
    endParent();
    EXPECT_EQ(finishHelper(), 20);
    EXPECT_EQ(readAll(m_status), QByteArray("ERROR:20\r\n"));
    const QStringList texts = logTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "state=error code=20 message=application_start_failed winError=13");
    EXPECT_TRUE(installerRan());
    EXPECT_FALSE(applicationRan());
}
