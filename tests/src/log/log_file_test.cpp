// The log runs once per process, as in the program, so every case starts the
// test binary again as a child that logs one scenario into a data root of the
// parent's; the parent reads the file back.
#include "helper/SettingsHelper.h"
#include "log/Log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

const char* const kChildFilter = "--gtest_filter=LogChild.DISABLED_Run";

// --- child side ---------------------------------------------------------

void logRecords(int argc, char** argv)
{
    QMessageLogger here(__FILE__, __LINE__, nullptr);
    here.debug("debug-record");
    here.info("info-record");
    here.warning("warning-record");
    here.critical("critical-record");
    QMessageLogger(nullptr, 0, nullptr).warning("no-source warning");
    QMessageLogger("C:\\src/app\\deep\\Win.cpp", 77, nullptr).warning("mixed separators");
    here.warning("x Binding loop detected y");
    here.warning("Could not get the INetworkConnection instance for the adapter GUID.");
    here.warning("Could not get the INetworkConnection instance for the adapter GUID. and more");
    here.warning("%s", "");
    here.warning("braces {} {0} %%s stay");
    std::thread([] {
        const long tid = static_cast<long>(::syscall(SYS_gettid));
        QMessageLogger(__FILE__, __LINE__, nullptr).warning("from thread %ld", tid);
    }).join();
    Log::writeRawLine("raw crash line");
    Log::setup(argc, argv, QStringLiteral("other"), 4);
    for (int i = 0; i < 3000; ++i)
        here.debug("bulk %d", i);
    Log::shutdown();
    Log::writeRawLine("after shutdown");
}

TEST(LogChild, DISABLED_Run)
{
    const QByteArray scenario = qgetenv("ORV_LOG_CHILD");
    ASSERT_FALSE(scenario.isEmpty());
    const QByteArray home = qgetenv("ORV_LOG_CHILD_HOME");
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/data");
    if (qEnvironmentVariableIsSet("ORV_LOG_CHILD_TZ")) {
        qputenv("TZ", qgetenv("ORV_LOG_CHILD_TZ"));
        tzset();
    }
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("OrvinaPro"));
    QByteArray program = QCoreApplication::arguments().at(0).toUtf8();
    char* argv[] = {program.data(), nullptr};
    SettingsHelper::instance()->init(1, argv);
    const int level = qEnvironmentVariableIsSet("ORV_LOG_CHILD_LEVEL") ? qEnvironmentVariableIntValue("ORV_LOG_CHILD_LEVEL") : 4;
    Log::setup(1, argv, QStringLiteral("orvina"), level);

    QMessageLogger here(__FILE__, __LINE__, nullptr);
    if (scenario == "records") {
        logRecords(1, argv);
    } else if (scenario == "levels") {
        here.debug("debug-record");
        here.info("info-record");
        here.warning("warning-record");
        here.critical("critical-record");
        Log::shutdown();
    } else if (scenario == "clear") {
        here.warning("before clear");
        Log::clearContent();
        here.warning("after clear");
        Log::writeRawLine("crash after clear");
        Log::shutdown();
    } else if (scenario == "unwritable") {
        here.warning("still-visible");
        Log::writeRawLine("raw-dropped");
        Log::shutdown();
    } else if (scenario == "fatal") {
        // Stands in for the crash handler: report the fatal line it can read.
        std::signal(SIGABRT, [](int) {
            const QByteArray report = "FATAL<<" + Log::lastFatalMessage() + ">>";
            [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, report.constData(), std::size_t(report.size()));
            std::_Exit(3);
        });
        here.warning("before fatal");
        here.fatal("fatal %s", "boom");
    } else {
        Log::shutdown();
    }
    // No static clean-up: whatever is not in the file now is lost.
    std::_Exit(0);
}

// --- parent side --------------------------------------------------------

struct LogChildRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    qint64 pid = 0;
    QByteArray errors;
    QByteArray output;
    QDateTime startedUtc;
    QDateTime endedUtc;
};

class LogFile : public ::testing::Test {
protected:
    QString root() const { return m_home.path() + QStringLiteral("/data/OrvinaPro"); }
    QString logDir() const { return root() + QStringLiteral("/log"); }

    LogChildRun runChild(const QString& scenario, const QList<QPair<QString, QString>>& env = {})
    {
        QProcess child;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("ORV_LOG_CHILD"), scenario);
        e.insert(QStringLiteral("ORV_LOG_CHILD_HOME"), m_home.path());
        for (const auto& [name, value] : env)
            e.insert(name, value);
        // The child runs its one case whatever shard or report the parent has.
        for (const char* var : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT",
                                "GTEST_FILTER"})
            e.remove(QString::fromLatin1(var));
        child.setProcessEnvironment(e);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--gtest_also_run_disabled_tests"), QString::fromLatin1(kChildFilter)});
        LogChildRun run;
        run.startedUtc = QDateTime::currentDateTimeUtc();
        child.start();
        EXPECT_TRUE(child.waitForStarted(30000));
        run.pid = child.processId();
        EXPECT_TRUE(child.waitForFinished(120000)) << scenario.toStdString();
        run.endedUtc = QDateTime::currentDateTimeUtc();
        run.status = child.exitStatus();
        run.exitCode = child.exitCode();
        run.errors = child.readAllStandardError();
        run.output = child.readAllStandardOutput();
        return run;
    }

    // The only log file of the run, split into records (without CR LF).
    QStringList records(QString* name = nullptr)
    {
        const QStringList files = QDir(logDir()).entryList({QStringLiteral("*.log")}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        if (files.isEmpty())
            return {};
        if (name)
            *name = files.first();
        QFile f(logDir() + QLatin1Char('/') + files.first());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        if (data.isEmpty())
            return {};
        EXPECT_TRUE(data.endsWith("\r\n"));
        EXPECT_EQ(data.count('\n'), data.count("\r\n")) << "every line ends with CR LF";
        QStringList lines = QString::fromUtf8(data).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

    QTemporaryDir m_home;
};

// time, type, optional [file:line], [thread]: text
const QRegularExpression kRecord(QStringLiteral(
    R"(^(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3})\[(\w*)\](?:\[([^\]:]+):(\d+)\])?\[(\d+)\]:(.*)$)"));
const QRegularExpression kRawLine(QStringLiteral(R"(^(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}) (.*)$)"));

QDateTime utc8(const QString& stamp)
{
    QDateTime t = QDateTime::fromString(stamp, QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    t.setOffsetFromUtc(8 * 3600);
    return t;
}

struct Record {
    QDateTime time;
    QString type;
    QString file;
    int line = 0;
    qint64 thread = 0;
    QString text;
};

std::vector<Record> parse(const QStringList& lines, QStringList* raw = nullptr)
{
    std::vector<Record> out;
    for (const QString& line : lines) {
        const auto m = kRecord.match(line);
        if (m.hasMatch()) {
            out.push_back({utc8(m.captured(1)), m.captured(2), m.captured(3), m.captured(4).toInt(),
                           m.captured(5).toLongLong(), m.captured(6)});
        } else if (raw && kRawLine.match(line).hasMatch()) {
            raw->append(line);
        } else {
            ADD_FAILURE() << "not a record: " << line.toStdString();
        }
    }
    return out;
}

const Record* find(const std::vector<Record>& records, const QString& text)
{
    for (const Record& r : records) {
        if (r.text == text)
            return &r;
    }
    return nullptr;
}

TEST_F(LogFile, RecordsCarryTheUtc8TimeTypeSourceAndThread)
{
    // A machine at UTC-05:00: the stamps and the file name still read UTC+08:00.
    const LogChildRun run =
        runChild(QStringLiteral("records"), {{QStringLiteral("ORV_LOG_CHILD_TZ"), QStringLiteral("EST5")}});
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.errors.constData();
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    QString name;
    const QStringList lines = records(&name);
    QStringList raw;
    const std::vector<Record> recs = parse(lines, &raw);

    for (const Record& r : recs) {
        ASSERT_TRUE(r.time.isValid());
        EXPECT_GE(r.time.toMSecsSinceEpoch(), run.startedUtc.toMSecsSinceEpoch() - 1000) << r.text.toStdString();
        EXPECT_LE(r.time.toMSecsSinceEpoch(), run.endedUtc.toMSecsSinceEpoch() + 1000) << r.text.toStdString();
    }
    EXPECT_EQ(name, QStringLiteral("orvina_%1.log").arg(recs.front().time.toString(QStringLiteral("yyyyMMdd"))));

    // The header block, once, from the main thread. Two workers write the
    // queue, so records of one moment may reach the file in either order.
    const QString rule(51, QLatin1Char('='));
    const QString path = logDir() + QLatin1Char('/') + name;
    const QString program = QCoreApplication::applicationFilePath();
    QStringList expectedHeader = {
        rule,
        QStringLiteral("[AppName] \"orvina\""),
        QStringLiteral("[AppVersion] 3.4.6"),
        QStringLiteral("[AppVersionCode] 462"),
        QStringLiteral("[AppPath] \"%1\"").arg(program),
        QStringLiteral("[QtVersion] %1").arg(QString::fromLatin1(qVersion())),
        QStringLiteral("[LogTimeZone] UTC+08:00"),
        QStringLiteral("[ProcessId] \"%1\"").arg(run.pid),
        QStringLiteral("[DeviceInfo]"),
        QStringLiteral("  [Manufacturer] \"%1\"").arg(QSysInfo::prettyProductName()),
        QStringLiteral("  [CPU_ABI] \"%1\"").arg(QSysInfo::currentCpuArchitecture()),
        QStringLiteral("[LOG_LEVEL] 4"),
        QStringLiteral("[LOG_PATH] \"%1\"").arg(path),
        rule,
    };
    QStringList header;
    QString zone;
    QString device;
    for (const Record& r : recs) {
        if (r.file != QLatin1String("Log.cpp"))
            continue;
        EXPECT_EQ(r.type, QStringLiteral("Info"));
        EXPECT_EQ(r.thread, run.pid) << "header comes from the main thread";
        if (r.text.startsWith(QStringLiteral("[SystemTimeZone] \"")))
            zone = r.text;
        else if (r.text.startsWith(QStringLiteral("  [DeviceId] \"")))
            device = r.text;
        else
            header << r.text;
    }
    header.sort();
    expectedHeader.sort();
    EXPECT_EQ(header, expectedHeader) << header.join('\n').toStdString();
    EXPECT_TRUE(zone.contains(QStringLiteral(" offsetSeconds= -18000 localTime= \""))) << zone.toStdString();
    EXPECT_TRUE(device.endsWith(QLatin1Char('"')) && device.size() > 16) << device.toStdString();

    struct Expected {
        const char* text;
        const char* type;
        bool withSource;
    };
    const Expected expected[] = {
        {"debug-record", "Debug", true},      {"info-record", "Info", true},
        {"warning-record", "Warning", true},  {"critical-record", "Critical", true},
        {"no-source warning", "Warning", false},
        {"Could not get the INetworkConnection instance for the adapter GUID. and more", "Warning", true},
        {"braces {} {0} %s stay", "Warning", true},
    };
    for (const Expected& e : expected) {
        const Record* r = find(recs, QString::fromUtf8(e.text));
        ASSERT_TRUE(r) << e.text;
        EXPECT_EQ(r->type, QString::fromLatin1(e.type)) << e.text;
        EXPECT_EQ(r->thread, run.pid) << e.text;
        if (e.withSource) {
            EXPECT_EQ(r->file, QStringLiteral("log_file_test.cpp")) << e.text;
            EXPECT_GT(r->line, 0) << e.text;
        } else {
            EXPECT_TRUE(r->file.isEmpty()) << e.text;
        }
    }
    const Record* mixed = find(recs, QStringLiteral("mixed separators"));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->file, QStringLiteral("Win.cpp"));
    EXPECT_EQ(mixed->line, 77);

    EXPECT_TRUE(lines.filter(QStringLiteral("Binding loop detected")).isEmpty());
    EXPECT_FALSE(find(recs, QStringLiteral("Could not get the INetworkConnection instance for the adapter GUID.")));
    for (const Record& r : recs)
        EXPECT_FALSE(r.text.isEmpty()) << "empty messages are dropped";

    const auto threadRecord = std::find_if(recs.begin(), recs.end(),
                                           [](const Record& r) { return r.text.startsWith("from thread "); });
    ASSERT_NE(threadRecord, recs.end());
    EXPECT_EQ(threadRecord->thread, threadRecord->text.mid(12).toLongLong());
    EXPECT_NE(threadRecord->thread, run.pid);

    ASSERT_EQ(raw.size(), 1) << raw.join('\n').toStdString();
    EXPECT_TRUE(raw.first().endsWith(QStringLiteral(" raw crash line")));

    // Everything queued before the shut-down is in the file.
    int bulk = 0;
    for (const Record& r : recs)
        bulk += r.text.startsWith(QStringLiteral("bulk ")) ? 1 : 0;
    EXPECT_EQ(bulk, 3000);
    EXPECT_TRUE(lines.filter(QStringLiteral("after shutdown")).isEmpty());
}

TEST_F(LogFile, LevelDropsLessSevereMessagesAndTheHeaderWithThem)
{
    struct Case {
        int level;
        QStringList kept;
        bool header;
    };
    const Case cases[] = {
        {4, {"debug-record", "info-record", "warning-record", "critical-record"}, true},
        {3, {"info-record", "warning-record", "critical-record"}, true},
        {2, {"warning-record", "critical-record"}, false},
        {1, {"critical-record"}, false},
        {0, {}, false},
        {-1, {}, false},
    };
    for (const Case& c : cases) {
        QDir(logDir()).removeRecursively();
        const LogChildRun run = runChild(QStringLiteral("levels"), {{"ORV_LOG_CHILD_LEVEL", QString::number(c.level)}});
        ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
        const std::vector<Record> recs = parse(records());
        QStringList texts;
        bool header = false;
        for (const Record& r : recs) {
            if (r.text.startsWith(QStringLiteral("[AppName]")))
                header = true;
            else if (r.text.endsWith(QStringLiteral("-record")))
                texts << r.text;
        }
        QStringList kept = c.kept;
        kept.sort();
        texts.sort();
        EXPECT_EQ(texts, kept) << "level " << c.level;
        EXPECT_EQ(header, c.header) << "level " << c.level;
    }
}

TEST_F(LogFile, ClearContentEmptiesTheFileAndLoggingGoesOn)
{
    const LogChildRun run = runChild(QStringLiteral("clear"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    QStringList raw;
    const QStringList lines = records();
    const std::vector<Record> recs = parse(lines, &raw);
    EXPECT_TRUE(lines.filter(QStringLiteral("before clear")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("[AppName]")).isEmpty());
    ASSERT_EQ(recs.size(), 1u) << lines.join('\n').toStdString();
    EXPECT_EQ(recs[0].text, QStringLiteral("after clear"));
    ASSERT_EQ(raw.size(), 1);
    EXPECT_TRUE(raw[0].endsWith(QStringLiteral(" crash after clear")));
}

TEST_F(LogFile, FatalMessageIsOnDiskBeforeTheProcessEnds)
{
    const LogChildRun run = runChild(QStringLiteral("fatal"));
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 3) << "the fatal message ends in the abort signal";
    const QStringList lines = records();
    ASSERT_FALSE(lines.isEmpty());
    const std::vector<Record> recs = parse(lines);
    const auto fatal = std::find_if(recs.begin(), recs.end(), [](const Record& r) { return r.type == "Fatal"; });
    ASSERT_NE(fatal, recs.end());
    EXPECT_EQ(fatal->text, QStringLiteral("fatal boom"));
    EXPECT_EQ(fatal->file, QStringLiteral("log_file_test.cpp"));
    EXPECT_EQ(fatal->thread, run.pid);

    const QString fatalLine = lines.filter(QStringLiteral("[Fatal]")).value(0);
    const qsizetype from = run.output.indexOf("FATAL<<");
    const qsizetype to = run.output.indexOf(">>", from);
    ASSERT_TRUE(from >= 0 && to > from) << run.output.constData();
    EXPECT_EQ(QString::fromUtf8(run.output.mid(from + 7, to - from - 7)), fatalLine);
}

TEST_F(LogFile, WithoutAWritableFileMessagesKeepTheirDefaultOutput)
{
    // A file where the log folder should be: no log file can be made.
    QDir().mkpath(root());
    QFile blocker(logDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LogChildRun run = runChild(QStringLiteral("unwritable"));
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_TRUE(run.errors.contains("still-visible")) << run.errors.constData();
    EXPECT_FALSE(run.errors.contains("raw-dropped"));
    EXPECT_TRUE(QFileInfo(logDir()).isFile());
}

TEST_F(LogFile, CleanUpRemovesOnlyOurOldLogFiles)
{
    struct Case {
        const char* name;
        int ageDays;
        bool folder;
        bool kept;
    };
    const Case cases[] = {
        {"orvina_20240101.log", 31, false, false},
        {"orvina_20240102.log", 30, false, true},
        {"orvina_20240103.LOG", 40, false, false},
        {"orvina_20240104.log", 2, false, true},
        {"notes.log", 45, false, true},
        {"orvina_2024.log", 45, false, true},
        {"orvina_20240105.txt", 45, false, true},
        {"orvina_20240106.log", 45, true, true},
    };
    QDir().mkpath(logDir());
    const QDateTime now = QDateTime::currentDateTime();
    for (const Case& c : cases) {
        const QString path = logDir() + QLatin1Char('/') + QString::fromLatin1(c.name);
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(now.addDays(-c.ageDays), QFileDevice::FileModificationTime)) << c.name;
    }
    const LogChildRun run = runChild(QStringLiteral("cleanup"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    for (const Case& c : cases) {
        const QString path = logDir() + QLatin1Char('/') + QString::fromLatin1(c.name);
        EXPECT_EQ(QFileInfo::exists(path), c.kept) << c.name;
    }
}

} // namespace
