#pragma once

#include "helper/SettingsHelper.h"

#include <QString>

#include <csignal>
#include <cstddef>
#include <cstdint>

// The program's crash manager: fatal signals on an alternate stack, the
// terminate, new and pure-call handlers, the crash history and the crash
// report files. Static members only. Crash-time code runs on the thread that
// failed; what it needs is prepared at installation so the first files are
// written with plain system calls.
class CrashMgr {
public:
    CrashMgr() = delete;

    // The program's own crash codes, kept from the report format the uploads
    // read; a signal maps to the code of the same failure.
    static constexpr std::uint32_t kAbortCode = 0xE0001001; // abort, fatal Qt message
    static constexpr std::uint32_t kPureCallCode = 0xE0001002;
    static constexpr std::uint32_t kOutOfMemoryCode = 0xE0001003;
    static constexpr std::uint32_t kAccessViolationCode = 0xC0000005; // SIGSEGV
    static constexpr std::uint32_t kInPageErrorCode = 0xC0000006; // SIGBUS
    static constexpr std::uint32_t kIllegalInstructionCode = 0xC000001D; // SIGILL
    static constexpr std::uint32_t kIntDivideByZeroCode = 0xC0000094; // SIGFPE
    static constexpr std::uint32_t kFloatFaultCode = 0xC0000090; // other SIGFPE
    static constexpr std::uint32_t kStackOverflowCode = 0xC00000FD;
    static constexpr std::uint32_t kCppExceptionCode = 0xE06D7363; // std::terminate

    // Room of the fixed path buffers the crash-time code fills without allocating.
    static constexpr std::size_t kPathCap = 32768;

    // Once, in the normal mode, after the application object and the log.
    static void install();
    static bool isInstalled();

    static void setCrashDumpsEnabled(bool enabled);
    static bool crashDumpsEnabled();
    // Test-and-set of the one report a process writes (crash or hang): true
    // when this call took it.
    static bool claimDump();

    // The engine brackets a large allocation that may fail with these: in
    // between, a failed allocation throws std::bad_alloc instead of ending
    // the process.
    static void removeHandlers();
    static void reinstallHandlers();

    // Handlers.
    static void onFatalSignal(int signo, siginfo_t* info, void* context);
    static void onAbortSignal(int signo, siginfo_t* info, void* context);
    static void terminateHandler();
    static void newHandler();
    static void pureCallHandler(void* caller);

    // The hang watchdog, forwarded.
    static void heartbeat();
    static void openWatchdog();
    static void setHangDumpEnabled(bool enabled);

    // Graphics-driver modules: the base name of the module holding an
    // address, compared ordinally and ignoring case.
    static bool isGraphicsDriverAddress(const void* address);
    static bool isGraphicsDriverModuleName(const char* baseName);
    static bool moduleNameStartsWith(const void* address, const char* name, std::size_t length);

    // Crash history and the graphics-driver flag, both in "<root>/config".
    static void initGraphicsDriverCrashFlagPath();
    static void initGraphicsDriverCrashFlagPath(const QString& rootDir);
    static void initFatalCrashHistoryPath();
    static void initFatalCrashHistoryPath(const QString& rootDir);
    // Crash-time: no allocation, plain system calls.
    static void recordFatalCrash();
    static void writeGraphicsDriverCrashFlag();
    static int recentFatalCrashCount();
    static bool clearFatalCrashHistory();
    static bool clearGraphicsDriverCrashFlag();
    static bool graphicsDriverCrashLastRun();
    // What the settings store's crash-prompt invokables call.
    static SettingsHelper::CrashHistoryHooks crashHistoryHooks();

    // Report files in the engine's dump folder.
    static QString makeDumpPath(const QString& suffix);
    static void writeCrashInfo(const QString& infoPath);
    static QString memoryText();
    static QString screenText();
    static QString diskText();
    static void deleteOldDumps();
    // The calling thread's stack as backward-cpp prints it, beginning at the
    // frame that holds fromAddress (all frames when null or not found).
    static QByteArray stackTraceText(void* fromAddress = nullptr, void* context = nullptr,
                                     void* errorAddress = nullptr);
};
