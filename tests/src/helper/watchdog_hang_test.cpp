#include "helper/AppInfo.h"
#include "helper/HangWatchdog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

constexpr int kHangDeadlineMs = 30000;

// Lines the watchdog writes, and the cycles it ran, as the test sees them.
// Every change wakes a GUI thread that is held in blockGuiUntil.
class Recorder {
public:
    void add(const QString& line)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines << line;
        }
        m_cond.notify_all();
    }
    void cycle()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_cycles;
        }
        m_cond.notify_all();
    }
    int cycles() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_cycles;
    }
    int count(const QString& part) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const QString& line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Holds the calling (GUI) thread without running its event loop until
    // the condition holds; false at the deadline.
    bool blockGuiUntil(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        lock.unlock();
        for (;;) {
            if (done())
                return true;
            lock.lock();
            const auto status = m_cond.wait_until(lock, m_deadline());
            lock.unlock();
            if (status == std::cv_status::timeout)
                return done();
        }
    }
    void startDeadline() { m_start = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point m_deadline() const
    {
        return m_start + std::chrono::milliseconds(kHangDeadlineMs);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    QStringList m_lines;
    int m_cycles = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class HangWatchdogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_dumpDir = m_tmp.path() + QStringLiteral("/dmp");
        configure(defaultConfig());
        HangWatchdog::setReportHooks(hooks());
    }

    void TearDown() override
    {
        HangWatchdog::stop();
        HangWatchdog::setHangDumpEnabled(false);
        HangWatchdog::setConfig({});
        HangWatchdog::setReportHooks({});
        QCoreApplication::sendPostedEvents();
    }

    // Short thresholds, the real monotonic clock shifted by a jump the test
    // chooses, and a fake engine view whose two threads answer at once.
    HangWatchdog::Config defaultConfig()
    {
        HangWatchdog::Config c;
        c.cycleMs = 10;
        c.debuggerPauseMs = 10;
        c.feedIntervalMs = 10;
        c.probePauseMs = 10;
        c.probeAgeMs = 300;
        c.hangAgeMs = 1200;
        c.jumpAgeMs = 30000;
        c.clock = [this] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + m_clockShift.load();
        };
        c.debuggerAttached = [this] {
            m_rec.cycle();
            return m_debugger.load();
        };
        c.probeEngine = [this](std::function<void()> io, std::function<void()> gl, QStringList* lines) {
            if (!m_hasView.load())
                return false;
            *lines << QStringLiteral("mCurrentJob, inc=1, id=7, createT=1, beginT=2, endT=0")
                   << QStringLiteral("mJobs is empty");
            io();
            gl();
            return true;
        };
        c.recordRenderTime = [this](bool on) { m_rec.add(on ? QStringLiteral("render-time on") : QStringLiteral("render-time off")); };
        c.rawLine = [this](const QByteArray& line) { m_rec.add(QString::fromUtf8(line)); };
        c.info = [this](const QString& text) { m_rec.add(text); };
        c.appInfo = &m_appInfo;
        return c;
    }

    void configure(HangWatchdog::Config c) { HangWatchdog::setConfig(std::move(c)); }

    HangWatchdog::ReportHooks hooks()
    {
        HangWatchdog::ReportHooks h;
        h.crashDumpsEnabled = [this] { return m_crashDumps.load(); };
        h.claimDump = [this] {
            m_claims.fetch_add(1);
            return !m_dumpWritten.exchange(true);
        };
        h.makeDumpPath = [this](const QString& suffix) {
            QDir().mkpath(m_dumpDir);
            return m_dumpDir + QStringLiteral("/20261215163000_app3.4.6_code462") + suffix;
        };
        h.writeCrashInfo = [](const QString& path) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("[AppVersion]3.4.6\r\n");
        };
        h.saveCrashFilePath = [this](const QString& path) { m_rec.add(QStringLiteral("saved crash file ") + path); };
        return h;
    }

    // Runs the GUI thread's event loop (feed timer included) for n more
    // watchdog cycles.
    void runCycles(int n)
    {
        const int target = m_rec.cycles() + n;
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_rec.cycles() >= target; }, kHangDeadlineMs));
    }

    // Holds the GUI thread until the watchdog has written a line holding part.
    void blockGuiUntilLine(const QString& part)
    {
        m_rec.startDeadline();
        ASSERT_TRUE(m_rec.blockGuiUntil([&] { return m_rec.count(part) > 0; }))
            << "no line " << part.toStdString() << "\n" << m_rec.lines().join('\n').toStdString();
    }

    // Holds the GUI thread for n watchdog cycles.
    void blockGuiForCycles(int n)
    {
        const int target = m_rec.cycles() + n;
        m_rec.startDeadline();
        ASSERT_TRUE(m_rec.blockGuiUntil([&] { return m_rec.cycles() >= target; }));
    }

    // Joins the watchdog, then delivers what it posted to the GUI thread.
    void finish()
    {
        HangWatchdog::stop();
        QCoreApplication::sendPostedEvents();
    }

    QStringList dumpFiles() const { return QDir(m_dumpDir).entryList(QDir::Files, QDir::Name); }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_tmp;
    QString m_dumpDir;
    Recorder m_rec;
    AppInfo m_appInfo;
    std::atomic<qint64> m_clockShift{0};
    std::atomic<bool> m_debugger{false};
    std::atomic<bool> m_hasView{true};
    std::atomic<bool> m_crashDumps{true};
    std::atomic<bool> m_dumpWritten{false};
    std::atomic<int> m_claims{0};
};

TEST_F(HangWatchdogTest, GuiThreadBlockedPastHangLimitWritesOneReportAndRaisesDrawTips)
{
    HangWatchdog::start();
    HangWatchdog::openWatchdog();
    HangWatchdog::setHangDumpEnabled(true);
    runCycles(3);

    blockGuiUntilLine(QStringLiteral("[HANG DETECTED] Dump generated: "));
    EXPECT_FALSE(m_appInfo.showDrawTips()); // lands once the GUI thread runs
    finish();
    EXPECT_TRUE(m_appInfo.showDrawTips());

    const QString dump = m_dumpDir + QStringLiteral("/20261215163000_app3.4.6_code462_hang.dmp");
    EXPECT_EQ(dumpFiles(),
              QStringList({QFileInfo(dump).fileName(), QFileInfo(dump).fileName() + QStringLiteral(".stack.txt"),
                           QFileInfo(dump).fileName() + QStringLiteral(".txt")}));

    const QList<QByteArray> stack = readAll(dump + QStringLiteral(".stack.txt")).split('\n');
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack[0], "=== [HANG DETECTED] Main thread frozen ===");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Hang detected at: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(QString::fromUtf8(stack[1]))
                    .hasMatch())
        << stack[1].toStdString();
    EXPECT_TRUE(stack[2].isEmpty());

    // The dump stands in for a process dump: the frozen GUI thread's stack,
    // which here waits on the test's condition variable.
    const QByteArray guiStack = readAll(dump);
    EXPECT_TRUE(guiStack.startsWith("=== Main thread stack at hang ===\n"));
    EXPECT_TRUE(guiStack.contains("Stack trace of the main thread")) << guiStack.toStdString();
    EXPECT_TRUE(guiStack.contains("Recorder::blockGuiUntil")) << guiStack.toStdString();
    EXPECT_TRUE(readAll(dump + QStringLiteral(".txt")).startsWith("[AppVersion]3.4.6\r\n"));

    EXPECT_GE(m_rec.count(QStringLiteral("[HANG DETECTED 2000] mCurrentJob, inc=1")), 1);
    EXPECT_GE(m_rec.count(QStringLiteral("[HANG DETECTED 2000] engine io thread test ok")), 1);
    EXPECT_EQ(m_rec.count(QStringLiteral("[Watchdog] showing draw tips, elapsed:")), 1);
    EXPECT_EQ(m_rec.lines().filter(QRegularExpression(QStringLiteral("^mCurrentJob"))).size(), 1);
    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED] engine io thread test ok")), 1);
    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED] engine GL thread test ok")), 1);
    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED] Main thread frozen for ")), 1);
    EXPECT_EQ(m_rec.count(QStringLiteral("=== [HANG DETECTED] Main thread frozen ===")), 1);
    EXPECT_EQ(m_rec.count(QStringLiteral("saved crash file ") + dump), 1);
    EXPECT_EQ(m_rec.lines().filter(QStringLiteral("render-time")).last(), QStringLiteral("render-time off"));
    EXPECT_EQ(m_claims.load(), 1);
}

TEST_F(HangWatchdogTest, GuiThreadBlockedPastProbeLimitOnlyProbesAndGoesQuietAfterwards)
{
    HangWatchdog::Config c = defaultConfig();
    c.hangAgeMs = 25000;
    configure(c);
    HangWatchdog::start();
    HangWatchdog::openWatchdog();
    HangWatchdog::setHangDumpEnabled(true);
    runCycles(3);
    EXPECT_EQ(m_rec.lines(), QStringList());

    m_rec.startDeadline();
    ASSERT_TRUE(m_rec.blockGuiUntil(
        [&] { return m_rec.count(QStringLiteral("[HANG DETECTED 2000] engine GL thread test ok")) >= 3; }));

    // Once the GUI thread beats again no cycle probes any more.
    runCycles(20);
    const int probes = m_rec.count(QStringLiteral("[HANG DETECTED 2000]"));
    runCycles(30);
    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED 2000]")), probes);
    finish();

    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED 2000] mJobs is empty")),
              m_rec.count(QStringLiteral("[HANG DETECTED 2000] engine io thread test ok")));
    EXPECT_EQ(m_rec.count(QStringLiteral("showing draw tips")), 0);
    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED] ")), 0);
    EXPECT_EQ(m_claims.load(), 0);
    EXPECT_TRUE(dumpFiles().isEmpty());
    EXPECT_FALSE(m_appInfo.showDrawTips());
}

TEST_F(HangWatchdogTest, GuiThreadThatKeepsBeatingTriggersNothing)
{
    HangWatchdog::start();
    HangWatchdog::openWatchdog();
    HangWatchdog::setHangDumpEnabled(true);
    runCycles(250); // well past the hang limit in time
    finish();
    EXPECT_EQ(m_rec.lines(), QStringList());
    EXPECT_FALSE(m_appInfo.showDrawTips());
    EXPECT_TRUE(dumpFiles().isEmpty());
}

// A hang whose report is not allowed still logs and raises the notice.
TEST_F(HangWatchdogTest, HangWithoutReportPermissionWritesNoFiles)
{
    struct Case {
        const char* name;
        bool hangDumpEnabled;
        bool crashDumpsEnabled;
        bool dumpWrittenBefore;
        bool drawTipsBlocked;
        bool expectTips;
    };
    const Case cases[] = {
        {"drawing window inactive", false, true, false, false, true},
        {"crash dumps switched off", true, false, false, false, true},
        {"crash report already written", true, true, true, false, true},
        {"draw tips blocked", false, true, false, true, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        m_crashDumps = tc.crashDumpsEnabled;
        m_dumpWritten = tc.dumpWrittenBefore;
        m_appInfo.setShowDrawTips(false);
        m_appInfo.setDrawTipsBlocked(tc.drawTipsBlocked);
        configure(defaultConfig());

        HangWatchdog::start();
        HangWatchdog::openWatchdog();
        HangWatchdog::setHangDumpEnabled(tc.hangDumpEnabled);
        runCycles(3);
        const int frozenBefore = m_rec.count(QStringLiteral("[HANG DETECTED] Main thread frozen for "));
        m_rec.startDeadline();
        ASSERT_TRUE(m_rec.blockGuiUntil(
            [&] { return m_rec.count(QStringLiteral("[HANG DETECTED] Main thread frozen for ")) > frozenBefore; }));
        finish();

        EXPECT_TRUE(dumpFiles().isEmpty());
        EXPECT_EQ(m_appInfo.showDrawTips(), tc.expectTips);
        EXPECT_EQ(m_rec.count(QStringLiteral("Dump generated")), 0);
    }
}

// Not armed yet, or a debugger attached: a frozen GUI thread goes unnoticed.
TEST_F(HangWatchdogTest, UnarmedOrDebuggedWatchdogIgnoresFrozenGui)
{
    struct Case {
        const char* name;
        bool arm;
        bool debugger;
    };
    const Case cases[] = {{"before openWatchdog", false, false}, {"debugger attached", true, true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        m_debugger = tc.debugger;
        HangWatchdog::start();
        if (tc.arm)
            HangWatchdog::openWatchdog();
        HangWatchdog::setHangDumpEnabled(true);
        runCycles(2);
        blockGuiForCycles(250); // at least 2.5 s, twice the hang limit
        finish();
        EXPECT_EQ(m_rec.lines(), QStringList());
        EXPECT_FALSE(m_appInfo.showDrawTips());
        EXPECT_EQ(m_claims.load(), 0);
    }
}

// A machine that slept shows as a heartbeat far in the past: the heartbeat is
// restarted and nothing is probed or reported.
TEST_F(HangWatchdogTest, TimeJumpAfterSleepIsNoHang)
{
    HangWatchdog::start();
    HangWatchdog::openWatchdog();
    HangWatchdog::setHangDumpEnabled(true);
    runCycles(3);

    m_clockShift += 40000;
    blockGuiUntilLine(QStringLiteral("[Watchdog] Time jump "));
    runCycles(100);
    finish();

    const QStringList jumps = m_rec.lines().filter(QStringLiteral("[Watchdog] Time jump "));
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[Watchdog\\] Time jump 4\\d{4}ms, likely sleep/resume/debug, resetting\\.\\.\\.$"))
                    .match(jumps.first())
                    .hasMatch())
        << jumps.first().toStdString();
    EXPECT_EQ(m_rec.count(QStringLiteral("[HANG DETECTED")), 0);
    EXPECT_EQ(m_rec.count(QStringLiteral("showing draw tips")), 0);
    EXPECT_FALSE(m_appInfo.showDrawTips());
}

// Without a current canvas view the probe is skipped; the hang is still
// reported.
TEST_F(HangWatchdogTest, HangWithoutCanvasViewSkipsProbes)
{
    m_hasView = false;
    HangWatchdog::start();
    HangWatchdog::openWatchdog();
    HangWatchdog::setHangDumpEnabled(true);
    runCycles(3);
    blockGuiUntilLine(QStringLiteral("[HANG DETECTED] Dump generated: "));
    finish();
    EXPECT_EQ(m_rec.count(QStringLiteral("test ok")), 0);
    EXPECT_EQ(m_rec.count(QStringLiteral("mJobs")), 0);
    EXPECT_EQ(dumpFiles().size(), 3);
}

TEST_F(HangWatchdogTest, PowerBroadcastDisarmsOnSuspendAndArmsOnResume)
{
    struct Case {
        quintptr param;
        bool armedBefore;
        bool armedAfter;
        const char* line;
    };
    const Case cases[] = {
        {0, true, false, "[Watchdog] System suspending, resetting heartbeat"},
        {4, true, false, "[Watchdog] System suspending, resetting heartbeat"},
        {7, false, true, "[Watchdog] System resumed, resetting heartbeat"},
        {18, false, true, "[Watchdog] System resumed, resetting heartbeat"},
        {10, true, true, nullptr},
        {10, false, false, nullptr},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.param));
        HangWatchdog::start(); // disarmed
        if (tc.armedBefore)
            HangWatchdog::openWatchdog();
        const int linesBefore = m_rec.lines().size();
        HangWatchdog::onPowerBroadcast(tc.param);
        EXPECT_EQ(HangWatchdog::isArmed(), tc.armedAfter);
        const QStringList added = m_rec.lines().mid(linesBefore);
        EXPECT_EQ(added, tc.line ? QStringList{QString::fromLatin1(tc.line)} : QStringList());
        HangWatchdog::stop();
    }
}

TEST_F(HangWatchdogTest, StopJoinsThreadAndRemovesFeedTimer)
{
    HangWatchdog::Config c = defaultConfig();
    c.cycleMs = 600000; // stop must cut the pause short
    configure(c);
    HangWatchdog::start();
    EXPECT_TRUE(HangWatchdog::isRunning());
    EXPECT_NE(QCoreApplication::instance()->findChild<QTimer*>(QStringLiteral("WatchdogFeedTimer")), nullptr);
    HangWatchdog::stop();
    EXPECT_FALSE(HangWatchdog::isRunning());
    EXPECT_EQ(QCoreApplication::instance()->findChild<QTimer*>(QStringLiteral("WatchdogFeedTimer")), nullptr);
    HangWatchdog::stop(); // a second stop is harmless

    // It starts again after a stop.
    configure(defaultConfig());
    HangWatchdog::start();
    EXPECT_TRUE(HangWatchdog::isRunning());
}

} // namespace
