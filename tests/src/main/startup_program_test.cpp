// The real program, started as a process on the test display with its own
// home and data folders: its window, the single-instance hand-off, a killed
// owner, closing the window and a missing web view plug-in.
#include "platform/large_pages.h"
#include "program_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using orv::test::builtProgram;

namespace {

constexpr int kProgramDeadlineMs = 90000;

// The few Xlib calls the tests make, taken from the library at run time so
// the test binary links nothing of X itself.
class XClient {
public:
    XClient()
    {
        m_lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_lib)
            return;
        bool ok = true;
        auto take = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(m_lib, name));
            ok = ok && fn;
        };
        take(m_open, "XOpenDisplay");
        take(m_close, "XCloseDisplay");
        take(m_internAtom, "XInternAtom");
        take(m_queryTree, "XQueryTree");
        take(m_getProperty, "XGetWindowProperty");
        take(m_getAttributes, "XGetWindowAttributes");
        take(m_sendEvent, "XSendEvent");
        take(m_sync, "XSync");
        take(m_free, "XFree");
        if (ok)
            m_display = m_open(nullptr);
    }
    ~XClient()
    {
        if (m_display)
            m_close(m_display);
        if (m_lib)
            dlclose(m_lib);
    }
    bool valid() const { return m_display != nullptr; }

    // Top-level windows of the process that are on screen.
    std::vector<Window> viewableWindowsOf(qint64 pid)
    {
        std::vector<Window> found;
        if (!m_display)
            return found;
        m_sync(m_display, False);
        const Atom pidAtom = m_internAtom(m_display, "_NET_WM_PID", False);
        Window root = DefaultRootWindow(m_display);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!m_queryTree(m_display, root, &rootReturn, &parent, &children, &count))
            return found;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (!m_getAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (m_getProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                              &after, &data) == Success &&
                data) {
                if (format == 32 && items == 1 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid)
                    found.push_back(children[i]);
                m_free(data);
            }
        }
        if (children)
            m_free(children);
        return found;
    }

    // The processes of on-screen windows that run with that HOME.
    std::vector<qint64> pidsOfWindowsWithHome(const QString& home)
    {
        std::vector<qint64> pids;
        if (!m_display)
            return pids;
        m_sync(m_display, False);
        const Atom pidAtom = m_internAtom(m_display, "_NET_WM_PID", False);
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!m_queryTree(m_display, DefaultRootWindow(m_display), &rootReturn, &parent, &children, &count))
            return pids;
        const QByteArray wanted = "HOME=" + home.toLocal8Bit();
        for (unsigned int i = 0; i < count; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (m_getProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                              &after, &data) != Success || !data)
                continue;
            const qint64 pid = format == 32 && items == 1 ? qint64(*reinterpret_cast<unsigned long*>(data)) : 0;
            m_free(data);
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (pid > 0 && environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(wanted)
                && std::find(pids.begin(), pids.end(), pid) == pids.end())
                pids.push_back(pid);
        }
        if (children)
            m_free(children);
        return pids;
    }

    // What a window manager sends when the user closes a window.
    void requestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_internAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(m_internAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        m_sendEvent(m_display, window, False, NoEventMask, &event);
        m_sync(m_display, False);
    }

private:
    void* m_lib = nullptr;
    Display* m_display = nullptr;
    Display* (*m_open)(const char*) = nullptr;
    int (*m_close)(Display*) = nullptr;
    Atom (*m_internAtom)(Display*, const char*, Bool) = nullptr;
    Status (*m_queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*m_getProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                         unsigned long*, unsigned char**) = nullptr;
    Status (*m_getAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Status (*m_sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*m_sync)(Display*, Bool) = nullptr;
    int (*m_free)(void*) = nullptr;
};

// A home of its own for each start of the program, and the processes it ran.
class StartupProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(QFileInfo(builtProgram()).isExecutable())
            << "build the target orvina first: " << builtProgram().toStdString();
        ASSERT_TRUE(m_x.valid()) << "no X display";
        const QString home = m_home.path();
        m_env = orv::test::programEnvironment(home);
    }

    void TearDown() override
    {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kProgramDeadlineMs);
            }
        }
    }

    QProcess* start(const QStringList& arguments = {}, const QString& program = builtProgram())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setWorkingDirectory(m_home.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(kProgramDeadlineMs)) << process->errorString().toStdString();
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // Waits until the process shows a window; 0 when it ended or never did.
    Window waitForWindow(QProcess* process)
    {
        Window window = 0;
        // The window found is the answer, not whether the wait ended.
        (void)QTest::qWaitFor(
            [&] {
                if (process->state() == QProcess::NotRunning)
                    return true;
                const std::vector<Window> windows = m_x.viewableWindowsOf(process->processId());
                if (!windows.empty())
                    window = windows.front();
                return window != 0;
            },
            kProgramDeadlineMs);
        return window;
    }

    static bool waitForExit(QProcess* process)
    {
        return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, kProgramDeadlineMs);
    }

    // The first file of that name anywhere below the home folder.
    QString findBelowHome(const QString& name) const
    {
        QDirIterator it(m_home.path(), {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    QString logText() const
    {
        QDirIterator it(m_home.path(), {QStringLiteral("orvina_*.log")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        QString text;
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    XClient m_x;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Data an old build left straight in the shared data folder: the main
// window's check restarts the program into the repair, which moves the data
// into the program's own folder.
TEST_F(StartupProgramTest, DataInTheSharedFolderIsRepairedByARestart)
{
    const QString shared = m_home.path() + QStringLiteral("/.local/share");
    const QString own = shared + QStringLiteral("/OrvinaPro");
    auto put = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // An empty file is an empty SQLite database to the engine.
    ASSERT_TRUE(put(shared + QStringLiteral("/db/orvina_eng5.db"), QByteArray()));
    ASSERT_TRUE(put(shared + QStringLiteral("/drafts/d1/draft.bin"), "a draft"));
    ASSERT_TRUE(put(m_home.path() + QStringLiteral("/.orvina.ini"),
                    QStringLiteral("[General]\nrootDir=%1\n").arg(shared).toUtf8()));

    QProcess* program = start();
    ASSERT_TRUE(waitForExit(program)) << "the start with misplaced data did not end";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    // The system keeps the low byte of the code.
    EXPECT_EQ(program->exitCode(), 932 & 0xff);

    // The restarted program repairs the data on its own.
    const bool moved = QTest::qWaitFor(
        [&] {
            QSettings bootstrap(m_home.path() + QStringLiteral("/.orvina.ini"), QSettings::IniFormat);
            return bootstrap.value(QStringLiteral("rootDir")).toString() == own
                   && QFileInfo::exists(own + QStringLiteral("/drafts/d1/draft.bin"))
                   && QFileInfo::exists(own + QStringLiteral("/db/orvina_eng5.db"));
        },
        kProgramDeadlineMs);
    // The repairing start is no child of this test; it ends by its id once
    // its window is there.
    std::vector<qint64> repairing;
    (void)QTest::qWaitFor([&] { return !(repairing = m_x.pidsOfWindowsWithHome(m_home.path())).empty(); },
                    moved ? kProgramDeadlineMs : 0);
    for (qint64 pid : repairing)
        ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(moved) << logText().toStdString();
    QFile draft(own + QStringLiteral("/drafts/d1/draft.bin"));
    ASSERT_TRUE(draft.open(QIODevice::ReadOnly));
    EXPECT_EQ(draft.readAll(), QByteArray("a draft"));
}

// The program opens its hang watchdog once its window is up: a GUI thread
// held long enough is noticed, and the program goes on once it is let go.
TEST_F(StartupProgramTest, AHeldGuiThreadIsNoticedAsAHang)
{
    const QString holder = QFileInfo(builtProgram()).absolutePath()
                           + QStringLiteral("/../tests/lib/orv_gui_hold_preload.so");
    ASSERT_TRUE(QFileInfo::exists(holder)) << holder.toStdString();
    // Ahead of what the run preloads already (the sanitizer build's own).
    const QString preloaded = m_env.value(QStringLiteral("LD_PRELOAD"));
    m_env.insert(QStringLiteral("LD_PRELOAD"), QFileInfo(holder).canonicalFilePath()
                                                   + (preloaded.isEmpty() ? QString() : QLatin1Char(':') + preloaded));
    QProcess* program = start();
    const Window window = waitForWindow(program);
    ASSERT_NE(window, Window(0)) << "the program ended before it showed a window, code " << program->exitCode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(QLatin1String("[Watchdog] watching the GUI thread")); },
                                kProgramDeadlineMs))
        << logText().toStdString();
    EXPECT_FALSE(logText().contains(QLatin1String("[HANG DETECTED]")));

    const pid_t pid = pid_t(program->processId());
    ASSERT_EQ(::syscall(SYS_tgkill, pid, pid, SIGRTMIN + 8), 0);
    // The tips line goes through the log thread and may land after the
    // hang line, which is written directly.
    const bool noticed = QTest::qWaitFor(
        [&] {
            const QString text = logText();
            return text.contains(QLatin1String("[HANG DETECTED] Main thread frozen for "))
                   && text.contains(QLatin1String("[Watchdog] showing draw tips, elapsed:"));
        },
        kProgramDeadlineMs);
    ASSERT_EQ(::kill(pid, SIGRTMIN + 9), 0);
    const QString log = logText();
    ASSERT_TRUE(noticed) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("[HANG DETECTED] Main thread frozen for "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("[Watchdog] showing draw tips, elapsed:"))) << log.toStdString();
    // No drawing window was in use: no report files.
    EXPECT_TRUE(findBelowHome(QStringLiteral("*_hang.dmp")).isEmpty());

    // Let go, the program answers again: closing its window ends it.
    m_x.requestClose(window);
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1);
}

// The start that moves the data folder copies it and nothing more: the
// brush library stays unloaded, so it writes no database behind the copy.
TEST_F(StartupProgramTest, TheMovingStartLeavesTheBrushDatabaseAlone)
{
    const QString oldRoot = m_home.path() + QStringLiteral("/.local/share/OrvinaPro");
    const QString target = m_home.path() + QStringLiteral("/elsewhere");
    const QString newRoot = target + QStringLiteral("/OrvinaPro");
    QDir().mkpath(oldRoot + QStringLiteral("/config"));
    QDir().mkpath(target);
    {
        QFile marker(oldRoot + QStringLiteral("/config/marker.txt"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("moved");
    }
    QProcess* program = start({QStringLiteral("-newFolder=") + target});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QSettings bootstrap(m_home.path() + QStringLiteral("/.orvina.ini"), QSettings::IniFormat);
            return bootstrap.value(QStringLiteral("rootDir")).toString() == newRoot
                   && QFileInfo::exists(newRoot + QStringLiteral("/config/marker.txt"));
        },
        kProgramDeadlineMs))
        << logText().toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(newRoot + QStringLiteral("/db/orvina_eng5.db")));
    EXPECT_FALSE(QFileInfo::exists(oldRoot + QStringLiteral("/db/orvina_eng5.db")));
    EXPECT_FALSE(QFileInfo::exists(newRoot + QStringLiteral("/db/orvina.db")));
    EXPECT_FALSE(QFileInfo::exists(oldRoot + QStringLiteral("/db/orvina.db")));
}

// A cloud draft database file that is not a database does not stop the
// start: it is set aside and a new one is made before the window shows.
TEST_F(StartupProgramTest, ADamagedCloudDraftDatabaseIsRebuiltAndTheProgramStarts)
{
    const QString dbDir = m_home.path() + QStringLiteral("/.local/share/OrvinaPro/db");
    ASSERT_TRUE(QDir().mkpath(dbDir));
    {
        QFile damaged(dbDir + QStringLiteral("/orvina.db"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database\n");
    }
    QProcess* program = start();
    ASSERT_NE(waitForWindow(program), Window(0)) << logText().toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_EQ(QDir(dbDir).entryList({QStringLiteral("orvina.db.broken-*")}, QDir::Files).size(), 1);
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbDir + QStringLiteral("/orvina.db"),
                                          QStringLiteral("SELECT version FROM schema_version")});
    ASSERT_TRUE(cli.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()).trimmed(), QStringLiteral("1"))
        << cli.readAllStandardError().toStdString();
}

TEST_F(StartupProgramTest, OpensItsWindowAndClosingItEndsWithOne)
{
    QProcess* program = start();
    const Window window = waitForWindow(program);
    ASSERT_NE(window, Window(0)) << "the program ended before it showed a window, code " << program->exitCode();
    EXPECT_EQ(program->state(), QProcess::Running);

    m_x.requestClose(window);
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1);
    // The log is closed on that road too, with every line of the start in it.
    const QString log = logText();
    for (const char* line : {"TLS backends:", "Force OpenSSL:", "OpenSSL selected:", "TLS active backend:",
                             "[ImageIO] HEIC/HEIF support:", "Web module: OrvWebView"})
        EXPECT_TRUE(log.contains(QLatin1String(line))) << line << "\n" << log.toStdString();

    // That road ends the process at once; its guard does not outlive it.
    QProcess* next = start();
    ASSERT_NE(waitForWindow(next), Window(0)) << "the next start ended with " << next->exitCode();
}

// Layers and their textures are fresh memory from the system: the program
// runs with glibc's allocator asking for huge pages where they pay,
// restarting itself with the setting where it was not started with it; a
// setting given at the start stays as given. Where they do not pay, the
// start is left as it is (the choice on made-up machines is in
// platform_test).
TEST_F(StartupProgramTest, RunsWithHugePagesWhereTheyPayUnlessItsStartSaysOtherwise)
{
    const bool pays = orv::platform::largePagesPayOff();
    struct Case {
        const char* given; // GLIBC_TUNABLES at the start; null: unset
        const char* running;
        const char* runningWhereTheyDoNotPay;
    };
    for (const Case& c :
         {Case{nullptr, "glibc.malloc.hugetlb=1", ""},
          Case{"glibc.malloc.arena_max=4", "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1", "glibc.malloc.arena_max=4"},
          Case{"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"}}) {
        SCOPED_TRACE(c.given ? c.given : "unset");
        if (c.given)
            m_env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(c.given));
        else
            m_env.remove(QStringLiteral("GLIBC_TUNABLES"));
        QProcess* program = start();
        const Window window = waitForWindow(program);
        ASSERT_NE(window, Window(0)) << "the program ended before it showed a window, code " << program->exitCode();
        EXPECT_EQ(orv::test::runningTunables(program->processId()),
                  QByteArray(pays ? c.running : c.runningWhereTheyDoNotPay))
            << (pays ? "huge pages pay here" : "huge pages do not pay here");
        m_x.requestClose(window);
        ASSERT_TRUE(waitForExit(program));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    }
}

TEST_F(StartupProgramTest, SecondStartHandsItsArgumentsOverAndEndsWithZero)
{
    QProcess* first = start();
    ASSERT_NE(waitForWindow(first), Window(0));

    const QString argument = QStringLiteral("/drafts/第二 picture.png");
    QProcess* second = start({argument});
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("[main] another instance is already running, exit current process")));

    const QString record = findBelowHome(QStringLiteral("application.data"));
    ASSERT_FALSE(record.isEmpty()) << "no hand-off record";
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray args = data.value(QStringLiteral("args")).toArray();
    ASSERT_EQ(args.size(), 2) << QJsonDocument(data).toJson().toStdString();
    EXPECT_EQ(args.at(1).toString(), argument);

    // The first start is untouched.
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(StartupProgramTest, KilledOwnerDoesNotStopTheNextStart)
{
    QProcess* first = start();
    ASSERT_NE(waitForWindow(first), Window(0));
    first->kill();
    ASSERT_TRUE(waitForExit(first));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);

    QProcess* next = start();
    const Window window = waitForWindow(next);
    ASSERT_NE(window, Window(0)) << "the next start ended with " << next->exitCode();
    EXPECT_EQ(next->state(), QProcess::Running);
}

TEST_F(StartupProgramTest, CrashPromptModeIsGuardedAndEndsWithItsLastWindow)
{
    QProcess* prompt = start({QStringLiteral("-crashed=/tmp/orvina-crash.txt")});
    const Window window = waitForWindow(prompt);
    ASSERT_NE(window, Window(0)) << "ended without a window, code " << prompt->exitCode();

    // The guard is the same in both modes.
    QProcess* second = start();
    ASSERT_TRUE(waitForExit(second));
    EXPECT_EQ(second->exitCode(), 0);

    m_x.requestClose(window);
    ASSERT_TRUE(waitForExit(prompt));
    EXPECT_EQ(prompt->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(prompt->exitCode(), 0);
}

TEST_F(StartupProgramTest, ToolsRunBesideARunningInstanceWithoutTheGuard)
{
    QProcess* first = start();
    ASSERT_NE(waitForWindow(first), Window(0));

    // The self-test writes its report beside the program: run a copy with its
    // plug-in in a folder of the test's own.
    const QString folder = m_home.path() + QStringLiteral("/tools");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString binDir = QFileInfo(builtProgram()).absolutePath();
    ASSERT_TRUE(QFile::copy(builtProgram(), folder + QStringLiteral("/orvina")));
    ASSERT_TRUE(QFile::copy(binDir + QStringLiteral("/liborvwebview.so"), folder + QStringLiteral("/liborvwebview.so")));

    QProcess* selfTest = start({QStringLiteral("--verify-orvwebview")}, folder + QStringLiteral("/orvina"));
    ASSERT_TRUE(waitForExit(selfTest));
    EXPECT_EQ(selfTest->exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(selfTest->readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("main.qml"))) << output.toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("PASS ")) || output.startsWith(QStringLiteral("FAIL ")))
        << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/orvwebview-verification.txt")));

    // The benchmark runs beside the instance too: a missing fixture fails it
    // rather than opening the launcher or handing over to the instance.
    QProcess* benchmark = start({QStringLiteral("--benchmark-brush-settings"), QStringLiteral("fixture.qml"),
                                 QStringLiteral("report.json")});
    ASSERT_TRUE(waitForExit(benchmark));
    EXPECT_EQ(benchmark->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(benchmark->exitCode(), 1);

    EXPECT_FALSE(logText().contains(QStringLiteral("[main] another instance is already running")));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(StartupProgramTest, MissingWebViewPluginStopsWithOne)
{
    // The program alone in a folder of its own: no plug-in beside it.
    const QString folder = m_home.path() + QStringLiteral("/alone");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/orvina");
    ASSERT_TRUE(QFile::copy(builtProgram(), copy));
    QProcess* program = start({}, copy);

    // Its message box is the only window it shows; closing it ends the start.
    const Window box = waitForWindow(program);
    ASSERT_NE(box, Window(0)) << "ended without its message box, code " << program->exitCode();
    m_x.requestClose(box);
    ASSERT_TRUE(waitForExit(program));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 1);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("OrvWebView initialization failed: "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Web module: OrvWebView")));
}

} // namespace
