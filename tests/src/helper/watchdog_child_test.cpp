// The whole program path of a hang, in a process of its own: the crash
// manager's installation starts the watchdog, the screens arm it through
// AppInfo, and a frozen GUI thread leaves the report files in the engine's
// dump folder.
#include "helper/AppInfo.h"
#include "helper/CrashMgr.h"
#include "helper/HangWatchdog.h"
#include "helper/SettingsHelper.h"
#include "log/Log.h"

#include "OrvEngine.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr char kChildFlag[] = "ORV_WATCHDOG_CHILD";

using orv::test::readFile;

// The child: the program's start-up order in short, then a GUI thread that
// stops running its event loop until the report is written.
TEST(HangWatchdogChild, FreezeGuiInProgram)
{
    if (qEnvironmentVariableIsEmpty(kChildFlag))
        GTEST_SKIP() << "runs only as the child of HangWatchdogProcess";
    // The test main gave this process a home of its own; the parent's
    // folder is where it looks for the files.
    const QString folder = qEnvironmentVariable(kChildFlag);
    qputenv("HOME", (folder + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toLocal8Bit());

    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("OrvinaPro"));
    QByteArray arg0("/opt/orvina/bin/orvina");
    char* argv[] = {arg0.data(), nullptr};
    SettingsHelper::instance()->init(1, argv);

    std::mutex mutex;
    std::condition_variable cond;
    bool reported = false;

    HangWatchdog::Config c;
    c.cycleMs = 10;
    c.feedIntervalMs = 10;
    c.probePauseMs = 10;
    c.probeAgeMs = 150;
    c.hangAgeMs = 600;
    c.rawLine = [&](const QByteArray& line) {
        Log::writeRawLine(line);
        if (line.startsWith("[HANG DETECTED] Dump generated: ")) {
            std::lock_guard<std::mutex> lock(mutex);
            reported = true;
            cond.notify_all();
        }
    };
    HangWatchdog::setConfig(c);
    CrashMgr::install();
    ASSERT_TRUE(HangWatchdog::isRunning());

    AppInfo::instance()->openWatchdog();
    AppInfo::instance()->setHangDumpEnabled(true);
    ASSERT_TRUE(HangWatchdog::isArmed());
    ASSERT_TRUE(HangWatchdog::hangDumpEnabled());

    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cond.wait_for(lock, std::chrono::seconds(30), [&] { return reported; }));
    lock.unlock();
    HangWatchdog::stop();
}

TEST(HangWatchdogProcess, FrozenGuiLeavesHangReportInDumpFolder)
{
    if (!qEnvironmentVariableIsEmpty(kChildFlag))
        GTEST_SKIP();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString home = tmp.path() + QStringLiteral("/home");
    const QString data = tmp.path() + QStringLiteral("/data");
    QDir().mkpath(home);
    QDir().mkpath(data);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFlag), tmp.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HangWatchdogChild.FreezeGuiInProgram")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();

    QStringList dumps;
    QDirIterator it(tmp.path(), {QStringLiteral("*_hang.dmp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        dumps << it.next();
    ASSERT_EQ(dumps.size(), 1) << output.toStdString();
    const QString dump = dumps.first();
    const QString dmpFolder = QFileInfo(dump).absolutePath();
    EXPECT_EQ(QFileInfo(dmpFolder).fileName(), QStringLiteral("dmp"));

    const QString name = QFileInfo(dump).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}_app3\\.4\\.6_code462_eng_vc\\d+_vn[0-9.]+_build_\\d{14}_hang\\.dmp$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    EXPECT_EQ(QDir(dmpFolder).entryList(QDir::Files, QDir::Name),
              QStringList({name, name + QStringLiteral(".stack.txt"), name + QStringLiteral(".txt")}));

    const QByteArray stack = readFile(dump + QStringLiteral(".stack.txt"));
    EXPECT_TRUE(stack.startsWith("=== [HANG DETECTED] Main thread frozen ===\nHang detected at: ")) << stack.toStdString();
    EXPECT_EQ(stack.count('\n'), 2);

    const QByteArray guiStack = readFile(dump);
    EXPECT_TRUE(guiStack.contains("HangWatchdogChild_FreezeGuiInProgram_Test::TestBody")) << guiStack.toStdString();

    const QByteArray info = readFile(dump + QStringLiteral(".txt"));
    EXPECT_TRUE(info.startsWith("[AppVersion]3.4.6\r\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\r\n[DeviceInfo]")) << info.toStdString();

    // The next start uploads the saved crash file path.
    QStringList saved;
    QDirIterator files(tmp.path(), {QStringLiteral("CrashFile.data")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        saved << files.next();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(readFile(saved.first()).contains(name.toUtf8()));
}

} // namespace
