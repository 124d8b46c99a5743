// The hand-over of an installer to the update helper: a stub helper that
// records its command line and writes the status the test asks for, the
// built helper itself, the error codes, the pruning of old sessions and the
// download folder.
#include "SignatureCheck.h"
#include "UpgradeHelper.h"
#include "account_support.h"
#include "controller/UpdateController.h"
#include "helper/SettingsHelper.h"
#include "test_env.h"
#include "signing_support.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

namespace orv::test::account {
namespace {

using orv::test::upgrade::kPublisherName;
using orv::test::upgrade::TestPublisher;

// The stub helper: records its arguments and working folder, then acts as
// ACCT_STUB_MODE says: ready, error (code 15), empty, crlf (READY and a line
// break) or silent (writes nothing and waits).
constexpr char kAcctStubHelper[] = R"(#!/bin/sh
status=""
prev=""
for a in "$@"; do
  if [ "$prev" = "--status-file" ]; then status="$a"; fi
  prev="$a"
done
for a in "$@"; do printf '%s\n' "$a"; done > argv.tmp && mv argv.tmp argv.txt
pwd > cwd.txt
echo $$ > pid.txt
put() { printf "$1" > "$status.tmp" && mv "$status.tmp" "$status"; }
case "$ACCT_STUB_MODE" in
  ready) put 'READY' ;;
  crlf) put 'READY\r\n' ;;
  error) put 'ERROR:15\r\n' ;;
  empty) put '\n' ;;
  silent) while :; do sleep 0.2; done ;;
esac
)";

struct AcctOutcome {
    bool success = false;
    QString errorCode;
};

class AccountUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(sessionsRoot()).removeRecursively();
        QFile::remove(sessionsRoot());
        m_stub = m_dir.path() + "/stub_helper";
        QFile stub(m_stub);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write(kAcctStubHelper);
        stub.close();
        ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        UpdateController::setHelperSourceForTests(m_stub);
        m_installer = m_dir.path() + "/down load/orvina_installer.exe";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_installer).absolutePath()));
        QFile installer(m_installer);
        ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
        installer.write("installer bytes");
    }

    void TearDown() override
    {
        UpdateController::setHelperSourceForTests(QString());
        UpdateController::setStatusWaitMsForTests(0);
        qunsetenv("ACCT_STUB_MODE");
        qunsetenv(orv::upgrade::kPublisherCertificateSetting);
        qunsetenv(orv::upgrade::kParentTimeoutTestVariable);
    }

    static QString sessionsRoot()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/"
               + UpdateController::kSessionsFolder;
    }

    static QStringList sessions()
    {
        return QDir(sessionsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Runs one hand-over with the stub in the given mode and waits for its
    // outcome.
    AcctOutcome handOver(UpdateController& controller, const QByteArray& mode)
    {
        qputenv("ACCT_STUB_MODE", mode);
        // The outcome comes on the controller's own thread, where QML takes it.
        QObject context;
        std::optional<AcctOutcome> got;
        QThread* from = nullptr;
        QObject::connect(&controller, &UpdateController::installerStartFinished, &context,
                         [&](bool success, const QString& code) {
                             from = QThread::currentThread();
                             got = AcctOutcome{success, code};
                         },
                         Qt::DirectConnection);
        controller.startInstaller(m_installer);
        AcctOutcome out;
        if (!QTest::qWaitFor([&] { return got.has_value(); }, kDeadlineMs)) {
            ADD_FAILURE() << "no outcome";
            return out;
        }
        EXPECT_EQ(from, controller.thread());
        out = *got;
        return out;
    }

    static bool processGone(qint64 pid)
    {
        const QByteArray stat = orv::test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.isEmpty())
            return true;
        // A reaped-later zombie runs no more code.
        const qsizetype close = stat.lastIndexOf(')');
        return close > 0 && close + 2 < stat.size() && stat.at(close + 2) == 'Z';
    }

    static void setAge(const QString& path, qint64 ageMs)
    {
        const qint64 when = QDateTime::currentMSecsSinceEpoch() - ageMs;
        struct timeval times[2];
        times[0].tv_sec = times[1].tv_sec = time_t(when / 1000);
        times[0].tv_usec = times[1].tv_usec = suseconds_t((when % 1000) * 1000);
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }

    QTemporaryDir m_dir;
    QString m_stub;
    QString m_installer;
};

TEST_F(AccountUpdate, StatusLinesGiveTheOutcome)
{
    struct Row {
        const char* mode;
        bool success;
        const char* errorCode;
    };
    const Row rows[] = {
        {"ready", true, ""},
        {"crlf", true, ""},
        {"error", false, "ERROR:15"},
        {"empty", false, "helper_status_empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        UpdateController controller;
        const AcctOutcome out = handOver(controller, row.mode);
        EXPECT_EQ(out.success, row.success);
        EXPECT_EQ(out.errorCode, QString::fromLatin1(row.errorCode));
    }
}

TEST_F(AccountUpdate, HelperRunsFromItsSessionWithTheSixNamedArguments)
{
    UpdateController controller;
    ASSERT_TRUE(handOver(controller, "ready").success);
    const QStringList ids = sessions();
    ASSERT_EQ(ids.size(), 1);
    const QString sessionId = ids.first();
    EXPECT_FALSE(QUuid::fromString(sessionId).isNull());
    EXPECT_FALSE(sessionId.contains('{'));
    const QString sessionDir = sessionsRoot() + "/" + sessionId;

    // Downloaded as data, the installer may now be run by its owner.
    EXPECT_TRUE(QFileInfo(m_installer).permissions().testFlag(QFileDevice::ExeOwner));

    // The helper that ran is the copy in the session folder, started there.
    EXPECT_TRUE(QFileInfo(sessionDir + "/" + UpdateController::helperFileName()).isFile());
    EXPECT_EQ(orv::test::readFile(sessionDir + "/" + UpdateController::helperFileName()),
              orv::test::readFile(m_stub));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(sessionDir + "/cwd.txt"); }, kDeadlineMs));
    EXPECT_EQ(QDir(QString::fromUtf8(orv::test::readFile(sessionDir + "/cwd.txt").trimmed())).canonicalPath(),
              QDir(sessionDir).canonicalPath());

    const QStringList argv = QString::fromUtf8(orv::test::readFile(sessionDir + "/argv.txt")).split('\n', Qt::SkipEmptyParts);
    const QStringList expected{"--session-id",
                               sessionId,
                               "--parent-pid",
                               QString::number(QCoreApplication::applicationPid()),
                               "--installer",
                               m_installer,
                               "--application",
                               QCoreApplication::applicationFilePath(),
                               "--status-file",
                               sessionDir + "/status.txt",
                               "--log-file",
                               sessionDir + "/helper.log"};
    EXPECT_EQ(argv, expected);
}

TEST_F(AccountUpdate, TwoHandOversUseTwoSessions)
{
    UpdateController controller;
    ASSERT_TRUE(handOver(controller, "ready").success);
    ASSERT_TRUE(handOver(controller, "ready").success);
    const QStringList ids = sessions();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(AccountUpdate, PreparationFailuresHaveTheirCodes)
{
    {
        SCOPED_TRACE("helper missing");
        UpdateController::setHelperSourceForTests(m_dir.path() + "/no_such_helper");
        UpdateController controller;
        const AcctOutcome out = handOver(controller, "ready");
        EXPECT_FALSE(out.success);
        EXPECT_EQ(out.errorCode, "helper_missing");
    }
    {
        SCOPED_TRACE("helper cannot start");
        const QString plain = m_dir.path() + "/plain_helper";
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a program");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        UpdateController::setHelperSourceForTests(plain);
        UpdateController controller;
        const AcctOutcome out = handOver(controller, "ready");
        EXPECT_FALSE(out.success);
        EXPECT_EQ(out.errorCode, "helper_start_failed");
    }
    {
        SCOPED_TRACE("session folder cannot be made");
        UpdateController::setHelperSourceForTests(m_stub);
        ASSERT_TRUE(QDir(sessionsRoot()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(sessionsRoot()).absolutePath()));
        QFile blocker(sessionsRoot());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        UpdateController controller;
        LogCapture log;
        const AcctOutcome out = handOver(controller, "ready");
        EXPECT_FALSE(out.success);
        EXPECT_EQ(out.errorCode, "session_dir_create_failed");
        EXPECT_TRUE(log.contains("[UpgradeDownload] helper_prepare_failed errorCode= session_dir_create_failed"));
        QFile::remove(sessionsRoot());
    }
}

// A helper not ready within the bound is stopped: the program reports the
// failure and keeps running, and a helper left waiting for it to exit would
// run the installer whenever the user quits.
TEST_F(AccountUpdate, HelperNotReadyInTimeIsStopped)
{
    UpdateController::setStatusWaitMsForTests(500);
    UpdateController controller;
    LogCapture log;
    const AcctOutcome out = handOver(controller, "silent");
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.errorCode, "helper_ready_timeout");
    const QStringList ids = sessions();
    ASSERT_EQ(ids.size(), 1);
    const QString pidFile = sessionsRoot() + "/" + ids.first() + "/pid.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !orv::test::readFile(pidFile).trimmed().isEmpty(); }, kDeadlineMs));
    const qint64 pid = orv::test::readFile(pidFile).trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, kDeadlineMs));
    EXPECT_TRUE(log.contains("[UpgradeDownload] helper_stopped helperPid= " + QString::number(pid)));
}

TEST_F(AccountUpdate, DestroyedControllerGetsNoSignal)
{
    UpdateController::setStatusWaitMsForTests(300);
    LogCapture log;
    qputenv("ACCT_STUB_MODE", "silent");
    auto controller = std::make_unique<UpdateController>();
    QObject context;
    bool got = false;
    QObject::connect(controller.get(), &UpdateController::installerStartFinished, &context, [&got] { got = true; },
                     Qt::QueuedConnection);
    controller->startInstaller(m_installer);
    controller.reset();
    EXPECT_TRUE(log.waitFor("[UpgradeDownload] installer_result_dropped reason= controller_destroyed success= 0"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(got);
}

TEST_F(AccountUpdate, HandOverIsLoggedStepByStep)
{
    LogCapture log;
    UpdateController controller;
    ASSERT_TRUE(handOver(controller, "ready").success);
    const QString id = sessions().value(0);
    EXPECT_TRUE(log.contains("[UpgradeDownload] helper_queued path= " + m_installer + " sessionId= " + id + " guiThread= "));
    EXPECT_TRUE(log.contains("[UpgradeDownload] helper_worker_start path= " + m_installer + " queueDelayMs= "));
    EXPECT_TRUE(log.contains("[UpgradeDownload] helper_ready_result helperPid= "));
    EXPECT_TRUE(log.waitFor("[UpgradeDownload] installer_result_emit success= 1 elapsedMs= "));
}

TEST_F(AccountUpdate, SessionsOlderThanThirtyDaysArePruned)
{
    constexpr qint64 kDay = 24LL * 60 * 60 * 1000;
    const QString kept = sessionsRoot() + "/kept-30-days";
    const QString old = sessionsRoot() + "/old-31-days";
    const QString fresh = sessionsRoot() + "/fresh";
    for (const QString& folder : {kept, old, fresh})
        ASSERT_TRUE(QDir().mkpath(folder));
    QFile inside(old + "/orvina_upgrade_helper");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    // A minute short of the next day, so the test's own run time cannot
    // move a folder across the bound.
    setAge(kept, 31 * kDay - 60000);
    setAge(old, 31 * kDay + 60000);

    LogCapture log;
    UpdateController controller;
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(log.contains("[UpgradeDownload] helper_session_cleanup path= " + old + " days= 31"));
}

TEST_F(AccountUpdate, DownloadFolderIsMadeUnderTheDataRoot)
{
    SettingsHelper* settings = SettingsHelper::instance();
    const QString keptRoot = settings->rootDir();
    settings->setRootDir(m_dir.path() + "/root");
    UpdateController controller;
    const QString path = controller.getDownloadPath();
    EXPECT_EQ(path, m_dir.path() + "/root/download");
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A file in the folder's place: no folder to download into.
    settings->setRootDir(m_dir.path() + "/blocked");
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/blocked"));
    QFile blocker(m_dir.path() + "/blocked/download");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(controller.getDownloadPath(), QString());
    settings->setRootDir(keptRoot);
}

// The update helper itself: ready for a signed installer, refusing an
// unsigned one with its own code. It then waits for this process to exit,
// gives up after the shortened wait and ends by itself.
TEST_F(AccountUpdate, BuiltHelperReportsReadyForASignedInstaller)
{
    TestPublisher publisher(kPublisherName);
    ASSERT_TRUE(publisher.isValid());
    const QString certificate = m_dir.path() + "/publisher.pem";
    ASSERT_TRUE(publisher.writeCertificatePem(certificate));
    ASSERT_TRUE(publisher.signFile(m_installer));
    qputenv(orv::upgrade::kPublisherCertificateSetting, QFile::encodeName(certificate));
    qputenv(orv::upgrade::kParentTimeoutTestVariable, "5000");
    UpdateController::setHelperSourceForTests(orv::test::builtFile(ORV_UPGRADE_HELPER));

    UpdateController controller;
    const AcctOutcome signedOut = handOver(controller, "");
    EXPECT_TRUE(signedOut.success) << signedOut.errorCode.toStdString();
    const QString session = sessionsRoot() + "/" + sessions().value(0);
    const QString helperLog = session + "/" + UpdateController::kLogFileName;
    EXPECT_TRUE(QTest::qWaitFor([&] { return orv::test::readFile(helperLog).contains("state=ready"); }, kDeadlineMs));
    EXPECT_TRUE(orv::test::readFile(helperLog).contains(sessions().value(0).toUtf8()));

    ASSERT_TRUE(QFile::remove(m_installer + ".p7s"));
    const AcctOutcome unsignedOut = handOver(controller, "");
    EXPECT_FALSE(unsignedOut.success);
    EXPECT_EQ(unsignedOut.errorCode, "ERROR:15");
}

class AccountUpdateCall : public orv::test::account::ServerFixture {};

TEST_F(AccountUpdateCall, CheckUpdateAsksForTheManualCheck)
{
    UpdateController c;
    checkRow({"checkUpdate", [&](NetworkCallable* k) { c.checkUpdate(k); }, "GET", "/api/update/checkUpdate",
              {{"isManual", "1"}, {"cur_user_id", "-1"}, {"userId", "-1"}, {"token", ""}}, {}, {}, {}});
    orv::test::account::CallableLog log;
    c.checkUpdate(&log.callable);
    ASSERT_TRUE(log.waitFor());
    const QJsonObject reply = QJsonDocument::fromJson(log.result().toUtf8()).object();
    EXPECT_EQ(reply.value("update_ver_code").toInt(), 463);
    EXPECT_EQ(reply.value("update_ver_name").toString(), "3.4.7");
    EXPECT_EQ(reply.value("update_content").toString(), QStringLiteral("修复 & 改进"));
    EXPECT_TRUE(reply.value("update_url").toString().endsWith("orvina_installer.exe"));
    EXPECT_FALSE(reply.value("update_force").toBool(true));
    EXPECT_TRUE(reply.value("update_show_ignore").toBool(false));
}

} // namespace
} // namespace orv::test::account
