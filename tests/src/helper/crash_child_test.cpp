// Crashes happen in a child: this test binary started again with a filter
// that runs CrashChild.Run, which sets up the program's settings, log and
// crash manager in a data root the parent gives, and then fails as asked.
#include "helper/CrashMgr.h"
#include "helper/SettingsHelper.h"
#include "log/Log.h"
#include "test_env.h"
#include "test_files.h"

#include "crash_info_tags.h"

#include <OrvEngine.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr char kChildCase[] = "ORV_CRASH_CHILD";
constexpr char kChildRoot[] = "ORV_CRASH_CHILD_ROOT";

// Opaque to the compiler and the sanitizers: not null, not mapped.
volatile std::uintptr_t g_unmappedAddress = 16;
volatile std::size_t g_hugeSize = std::size_t(1) << 46;
volatile int g_sink = 0;
volatile bool g_recurse = true;

} // namespace

// Named functions the stack texts must show.
__attribute__((noinline)) void orvCrashChildNullWrite()
{
    *reinterpret_cast<volatile int*>(g_unmappedAddress) = 1;
}

__attribute__((noinline)) void orvCrashChildAbort()
{
    std::abort();
}

__attribute__((noinline)) void orvCrashChildThrow()
{
    throw std::runtime_error("child failure");
}

__attribute__((noinline)) int orvCrashChildRecurse(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    return g_recurse ? orvCrashChildRecurse(depth + 1) + frame[0] : 0;
}

// An allocation failing as operator new's does: the allocator answers null
// and the installed new-handler is called until it gives up. Taken from
// malloc, so a sanitized build, whose own operator new never calls the
// handler, reaches the program's handler the same way.
__attribute__((noinline)) void orvCrashChildHugeNew()
{
    void* block = nullptr;
    while (!(block = std::malloc(g_hugeSize))) {
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
    static_cast<volatile char*>(block)[0] = 1;
    g_sink = static_cast<volatile char*>(block)[0];
    std::free(block);
}

// A virtual call from the base's constructor reaches the pure slot.
struct OrvPureCallBase {
    OrvPureCallBase() { callRun(); }
    virtual ~OrvPureCallBase() = default;
    __attribute__((noinline)) void callRun() { run(); }
    virtual void run() = 0;
};
struct OrvPureCallDerived : OrvPureCallBase {
    void run() override {}
};

namespace {

// The program's start as far as the crash manager needs it, in the root.
void startLikeTheProgram(const QString& root)
{
    qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    QDir().mkpath(root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/data"));
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("OrvinaPro"));
    QByteArray program("/opt/orvina/bin/orvina");
    char* argv[] = {program.data(), nullptr};
    SettingsHelper::instance()->init(1, argv);
    Log::setup(1, argv, QStringLiteral("orvina"), 4);
    // The child's own temporary home would outlive its crash.
    QDir(orv::test::workDir()).removeRecursively();
    CrashMgr::install();
}

TEST(CrashChild, Run)
{
    const QByteArray which = qgetenv(kChildCase);
    if (which.isEmpty())
        GTEST_SKIP() << "runs only as a crash child";
    startLikeTheProgram(qEnvironmentVariable(kChildRoot));

    if (which == "null")
        orvCrashChildNullWrite();
    else if (which == "abort")
        orvCrashChildAbort();
    else if (which == "throw")
        orvCrashChildThrow();
    else if (which == "overflow")
        g_sink = orvCrashChildRecurse(0);
    else if (which == "oom")
        orvCrashChildHugeNew();
    else if (which == "thread")
        std::thread([] { orvCrashChildNullWrite(); }).join();
    else if (which == "purecall")
        OrvPureCallDerived derived;
    else if (which == "fatal")
        qFatal("child fatal message");
    else if (which == "disabled") {
        CrashMgr::setCrashDumpsEnabled(false);
        orvCrashChildNullWrite();
    } else if (which == "expected") {
        // The engine's guarded allocation: the failure reaches its caller.
        OrvEngine::closeNewHandlerOnce();
        bool thrown = false;
        try {
            orvCrashChildHugeNew();
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        OrvEngine::resetNewHandler();
        std::_Exit(thrown ? 0 : 3);
    }
    std::_Exit(4); // still alive: no crash happened
}

struct CrashChildRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray errors;
};

CrashChildRun runChild(const QString& root, const char* which)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildCase), QLatin1String(which));
    env.insert(QLatin1String(kChildRoot), root);
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=CrashChild.Run"), QStringLiteral("--gtest_catch_exceptions=0")});
    child.start();
    CrashChildRun run;
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        run.errors = "child did not end";
        return run;
    }
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    run.errors = child.readAllStandardError();
    return run;
}

QString dataRoot(const QString& root)
{
    return root + QStringLiteral("/data/OrvinaPro");
}

using orv::test::readFile;

QStringList dumpFiles(const QString& root)
{
    return QDir(dataRoot(root) + QStringLiteral("/dmp")).entryList(QDir::Files, QDir::Name);
}

QByteArray logText(const QString& root)
{
    QByteArray text;
    const QDir logs(dataRoot(root) + QStringLiteral("/log"));
    for (const QString& name : logs.entryList({QStringLiteral("*.log")}, QDir::Files))
        text += readFile(logs.filePath(name));
    return text;
}

int historyRecords(const QString& root)
{
    return int(readFile(dataRoot(root) + QStringLiteral("/config/FatalCrashHistory.bin")).size() / 8);
}

using orv::test::kInfoTags;

TEST(CrashChildReport, EachWayOfDyingLeavesOneReportSet)
{
    struct Case {
        const char* which;
        const char* suffix;
        const char* function; // in the stack text; null: no stack text
        const char* logLine;
    };
    const Case cases[] = {
        {"null", ".dmp", "orvCrashChildNullWrite", "[CrashMgr] Exception code: 0xC0000005, signal 11"},
        {"thread", ".dmp", "orvCrashChildNullWrite", "[CrashMgr] Exception code: 0xC0000005, signal 11"},
        {"abort", ".dmp", "orvCrashChildAbort", "[ABORT SIGNAL] Caught SIGABRT, generating dump..."},
        {"throw", ".dmp", "orvCrashChildThrow", "[CrashMgr] Exception code: 0xE06D7363"},
        {"fatal", ".dmp", "FATAL LOG MESSAGE", "[ABORT SIGNAL] LastError: "},
        {"purecall", ".dmp", "OrvPureCallBase", "[PURECALL] Caught pure virtual function call, generating dump..."},
        {"overflow", "_veh.dmp", "orvCrashChildRecurse", "[VEH] Caught critical exception: 0xC00000FD"},
        {"oom", ".dmp", nullptr, "[NEW_HANDLER] Memory allocation failed, generating dump..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        QTemporaryDir root;
        const CrashChildRun run = runChild(root.path(), c.which);
        ASSERT_EQ(run.status, QProcess::CrashExit) << run.exitCode << run.errors.constData();

        const QStringList files = dumpFiles(root.path());
        QString base;
        for (const QString& name : files) {
            if (name.endsWith(QStringLiteral(".dmp.txt")))
                base = name.chopped(4);
        }
        QStringList expected{base + QStringLiteral(".txt")};
        if (c.function)
            expected.prepend(base + QStringLiteral(".stack.txt"));
        ASSERT_FALSE(base.isEmpty()) << files.join(QLatin1Char(' ')).toStdString() << run.errors.constData();
        EXPECT_EQ(files, expected) << run.errors.constData();
        EXPECT_TRUE(base.endsWith(QString::fromLatin1(c.suffix))) << base.toStdString();
        EXPECT_EQ(base.endsWith(QStringLiteral("_veh.dmp")), QByteArray(c.suffix) == "_veh.dmp") << base.toStdString();

        const QString folder = dataRoot(root.path()) + QStringLiteral("/dmp/");
        if (c.function) {
            const QByteArray stack = readFile(folder + base + QStringLiteral(".stack.txt"));
            EXPECT_TRUE(stack.contains("Stack trace (most recent call last)")) << stack.constData();
            EXPECT_TRUE(stack.contains(c.function)) << stack.constData();
        }
        const QByteArray info = readFile(folder + base + QStringLiteral(".txt"));
        qsizetype pos = 0;
        for (const char* tag : kInfoTags) {
            const QByteArray needle = (pos == 0 ? QByteArray() : QByteArray("\r\n")) + tag;
            const qsizetype at = info.indexOf(needle, pos);
            ASSERT_GE(at, pos) << tag << info.constData();
            pos = at + needle.size();
        }
        EXPECT_EQ(info.count("\r\n"), 15);

        EXPECT_EQ(historyRecords(root.path()), 1);
        EXPECT_TRUE(logText(root.path()).contains(c.logLine)) << logText(root.path()).constData();
        const QByteArray saved = readFile(dataRoot(root.path()) + QStringLiteral("/config/CrashFile.data"));
        EXPECT_EQ(QString::fromUtf8(saved), folder + base);
    }
}

TEST(CrashChildReport, SwitchedOffDumpsStillRecordTheHistory)
{
    QTemporaryDir root;
    const CrashChildRun run = runChild(root.path(), "disabled");
    ASSERT_EQ(run.status, QProcess::CrashExit) << run.errors.constData();
    EXPECT_EQ(dumpFiles(root.path()), QStringList());
    EXPECT_EQ(historyRecords(root.path()), 1);
}

TEST(CrashChildReport, ExpectedAllocationFailureThrowsAndLeavesNothing)
{
    QTemporaryDir root;
    const CrashChildRun run = runChild(root.path(), "expected");
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_EQ(dumpFiles(root.path()), QStringList());
    EXPECT_EQ(historyRecords(root.path()), 0);
    EXPECT_TRUE(logText(root.path()).contains("[NEW_HANDLER] Memory allocation failed, s_close_new_handler_once"));
}

TEST(CrashChildReport, ThreeCrashesInAnHourAskForCustomerServiceOnce)
{
    QTemporaryDir root;
    for (const char* which : {"null", "abort", "null"}) {
        const CrashChildRun run = runChild(root.path(), which);
        ASSERT_EQ(run.status, QProcess::CrashExit) << which << run.errors.constData();
    }
    EXPECT_EQ(historyRecords(root.path()), 3);

    CrashMgr::initGraphicsDriverCrashFlagPath(dataRoot(root.path()));
    CrashMgr::initFatalCrashHistoryPath(dataRoot(root.path()));
    SettingsHelper helper(-1);
    helper.setCrashHistoryHooks(CrashMgr::crashHistoryHooks());
    const SettingsHelper::CrashPromptType prompt = helper.crashPromptType();
    EXPECT_EQ(prompt, SettingsHelper::CustomerServicePrompt);
    helper.acknowledgeCrashPrompt(prompt);
    EXPECT_EQ(helper.crashPromptType(), SettingsHelper::NoCrashPrompt);
    CrashMgr::initGraphicsDriverCrashFlagPath(QString());
    CrashMgr::initFatalCrashHistoryPath(QString());
}

} // namespace
