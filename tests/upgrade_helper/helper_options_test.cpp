// The command line, the installer's parameter splitting, the status file and
// the log line.
#include "HelperOptions.h"
#include "HelperProcess.h"
#include "UpgradeHelper.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ctime>
#include <functional>
#include <unistd.h>

using namespace orv::upgrade;

namespace {
std::vector<std::string> fullCommandLine()
{
    return {"helper.exe",     "--parent-pid",  "4242",       "--installer", "/tmp/setup.exe",
            "--application",  "/tmp/app",      "--status-file", "/tmp/status.txt",
            "--log-file",     "/tmp/helper.log", "--session-id", "0f8fad5b-d9cb-469f-a165-70867728950e"};
}
} // namespace

TEST(HelperArguments, AcceptsSixPairsInAnyOrder)
{
    auto entries = fullCommandLine();
    // Swap the pairs around: the order of pairs does not matter.
    std::swap(entries[1], entries[11]);
    std::swap(entries[2], entries[12]);
    std::swap(entries[3], entries[7]);
    std::swap(entries[4], entries[8]);
    HelperOptions options;
    ASSERT_TRUE(parseArguments(entries, options));
    EXPECT_EQ(options.parentPid, 4242u);
    EXPECT_EQ(options.installerPath, "/tmp/setup.exe");
    EXPECT_EQ(options.applicationPath, "/tmp/app");
    EXPECT_EQ(options.statusFilePath, "/tmp/status.txt");
    EXPECT_EQ(options.logFilePath, "/tmp/helper.log");
    EXPECT_EQ(options.sessionId, "0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(HelperArguments, RejectsWrongShapes)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> change;
        bool logAndStatusFilled;
    };
    const Case cases[] = {
        {"12 entries", [](auto& e) { e.pop_back(); }, false},
        {"14 entries", [](auto& e) { e.push_back("extra"); }, false},
        {"unknown name in place of a required one", [](auto& e) { e[11] = "--session"; }, true},
        {"pid 0", [](auto& e) { e[2] = "0"; }, true},
        {"pid without digits", [](auto& e) { e[2] = "abc"; }, true},
        {"pid above 32 bits", [](auto& e) { e[2] = "4294967296"; }, true},
        {"empty installer", [](auto& e) { e[4] = ""; }, true},
        {"empty session id", [](auto& e) { e[12] = ""; }, true},
        {"missing status file", [](auto& e) { e[7] = "--installer"; }, false},
    };
    for (const auto& c : cases) {
        auto entries = fullCommandLine();
        c.change(entries);
        HelperOptions options;
        EXPECT_FALSE(parseArguments(entries, options)) << c.what;
        // What was parsed stays, so the failure can be reported where asked.
        EXPECT_EQ(!options.statusFilePath.empty(), c.logAndStatusFilled) << c.what;
    }
}

TEST(HelperArguments, LaterDuplicateWins)
{
    auto entries = fullCommandLine();
    // A duplicate pid replaces the installer pair: the installer is then missing.
    entries[3] = "--parent-pid";
    entries[4] = "77";
    HelperOptions options;
    EXPECT_FALSE(parseArguments(entries, options));
    EXPECT_EQ(options.parentPid, 77u);
    EXPECT_TRUE(options.installerPath.empty());
}

TEST(HelperArguments, PidReadsLikeUnsignedLongConversion)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"12abc", true, 12},         {"  \t+7", true, 7},      {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},    {"-1", true, 4294967295u}, {"", false, 0},
        {"+", false, 0},             {"x12", false, 0},        {"00000000000000000042", true, 42},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(parseUnsigned32(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(HelperCommandLine, SplitsByWindowsRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"/SILENT /NORESTART", {"/SILENT", "/NORESTART"}},
        {"  a\t b  ", {"a", "b"}},
        {"/LOG=\"/tmp/a b/installer.log\"", {"/LOG=/tmp/a b/installer.log"}},
        {"\"/opt/my app/run\"", {"/opt/my app/run"}},
        {"a\\\\b c\\d", {"a\\\\b", "c\\d"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandLineToArgv(c.line), c.entries) << c.line;
}

TEST(HelperStatusFile, ReplacesWholeLineAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UpgradeHelper helper;
    HelperOptions options;
    options.statusFilePath = (dir.path() + "/status.txt").toStdString();
    helper.setOptions(options);

    ASSERT_TRUE(helper.writeStatus("READY"));
    ASSERT_TRUE(helper.writeStatus("ERROR:21"));
    QFile status(dir.path() + "/status.txt");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    EXPECT_EQ(status.readAll(), QByteArray("ERROR:21\r\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/status.txt.tmp"));
}

TEST(HelperStatusFile, FailedWriteKeepsOldStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UpgradeHelper helper;
    HelperOptions options;
    options.statusFilePath = (dir.path() + "/status.txt").toStdString();
    helper.setOptions(options);
    ASSERT_TRUE(helper.writeStatus("READY"));
    // A folder where the temporary file goes: the write fails, for root too.
    ASSERT_TRUE(QDir(dir.path()).mkdir("status.txt.tmp"));
    setLastError(0);
    EXPECT_FALSE(helper.writeStatus("ERROR:13"));
    EXPECT_NE(getLastError(), 0u);
    QFile status(dir.path() + "/status.txt");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    EXPECT_EQ(status.readAll(), QByteArray("READY\r\n"));
}

TEST(HelperLog, LinesCarryPrefixAndAppend)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UpgradeHelper helper;
    HelperOptions options;
    options.logFilePath = (dir.path() + "/helper.log").toStdString();
    options.sessionId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    helper.setOptions(options);

    setLastError(1234);
    helper.writeLog("state=started");
    helper.writeLog("state=parent_exited");
    // Logging does not disturb the error a later report shows.
    EXPECT_EQ(getLastError(), 1234u);

    QFile log(dir.path() + "/helper.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    const QRegularExpression shape(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} pid=" + QString::number(::getpid())
        + " session=0f8fad5b-d9cb-469f-a165-70867728950e state=(started|parent_exited)\r$");
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(shape.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
    EXPECT_TRUE(lines[1].contains("state=parent_exited"));
}

TEST(HelperLog, PrefixFieldsAndLongSessionId)
{
    UpgradeHelper helper;
    HelperOptions options;
    options.sessionId = std::string(500, 's');
    helper.setOptions(options);
    struct tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    const std::string prefix = helper.logPrefix(t, 42);
    const std::string expectedStart = "2026-01-05 07:08:09.042 pid=" + std::to_string(::getpid()) + " session=";
    EXPECT_EQ(prefix, expectedStart + std::string(500, 's') + " ");
}

TEST(HelperLog, EmptyLogPathWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir::setCurrent(dir.path());
    UpgradeHelper helper;
    helper.writeLog("state=started");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(orv::test::workDir());
}

TEST(HelperPaths, AbsoluteRegularFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + "/setup.exe";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(file, dir.path() + "/link.exe"));
    ASSERT_TRUE(QFile::link(dir.path() + "/gone", dir.path() + "/dangling.exe"));
    QDir::setCurrent(dir.path());

    EXPECT_TRUE(isAbsoluteRegularFile(file.toStdString()));
    EXPECT_TRUE(isAbsoluteRegularFile((dir.path() + "/link.exe").toStdString()));
    EXPECT_FALSE(isAbsoluteRegularFile("setup.exe"));
    EXPECT_FALSE(isAbsoluteRegularFile(dir.path().toStdString()));
    EXPECT_FALSE(isAbsoluteRegularFile((dir.path() + "/missing").toStdString()));
    EXPECT_FALSE(isAbsoluteRegularFile((dir.path() + "/dangling.exe").toStdString()));
    EXPECT_FALSE(isAbsoluteRegularFile(""));
    QDir::setCurrent(orv::test::workDir());
}

TEST(HelperPaths, InstallerLogBesideHelperLog)
{
    UpgradeHelper helper;
    HelperOptions options;
    options.logFilePath = "/var/tmp/session 1/helper.log";
    helper.setOptions(options);
    EXPECT_EQ(helper.installerLogPath(), "/var/tmp/session 1/installer.log");
    EXPECT_EQ(quotePath(helper.installerLogPath()), "\"/var/tmp/session 1/installer.log\"");
}
