#include "helper/CrashMgr.h"

#include "helper/AppInfo.h"
#include "helper/CrashReport.h"
#include "helper/HangWatchdog.h"
#include "helper/UserHelper.h"
#include "log/Log.h"

#include <OrvEngine.h>

#include <QByteArray>
#include <QDebug>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <strings.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr std::size_t kEmergencyReserveBytes = 16u * 1024u * 1024u;
constexpr std::size_t kAltStackBytes = 4u * 1024u * 1024u;
// A report that has not finished by then is stuck (a lock held by the thread
// that failed): the process ends instead of freezing.
constexpr unsigned kReportDeadlineSeconds = 60;
// A fault this close to the stack pointer is the stack running out.
constexpr std::uintptr_t kStackOverflowBelow = 256 * 1024;
constexpr std::uintptr_t kStackOverflowAbove = 64 * 1024;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

std::atomic<bool> s_installed{false};
std::atomic<bool> s_crash_dumps_enabled{true};
std::atomic<bool> s_dump_written{false};
std::atomic<bool> s_out_of_memory{false};
std::atomic<bool> s_close_new_handler_once{false};
std::atomic<void*> s_emergency_reserve{nullptr};
std::atomic<bool> s_abort_once{false};
std::atomic<bool> s_purecall_once{false};
std::atomic<bool> s_new_handler_once{false};
// The thread writing the crash report, and whether it is done.
std::atomic<long> s_report_writer{0};
std::atomic<bool> s_report_done{false};
void* s_alt_stack = nullptr;

// What a handler knows about the failure.
struct CrashEvent {
    std::uint32_t code = 0;
    int signo = 0;
    const void* faultAddress = nullptr;
    void* instruction = nullptr;
    std::uintptr_t stackPointer = 0;
    bool executeFault = false;
    void* context = nullptr;
    // First frame of the stack text: the failing instruction or the caller of
    // a handler.
    void* traceFrom = nullptr;
    const char* suffix = ".dmp";
    bool traceOnly = false;
};

long currentThreadId()
{
    return long(::syscall(SYS_gettid));
}

void rawLine(const QByteArray& text)
{
    Log::writeRawLine(text);
}

std::uint32_t codeForSignal(int signo, int siCode)
{
    switch (signo) {
    case SIGSEGV:
        return CrashMgr::kAccessViolationCode;
    case SIGBUS:
        return CrashMgr::kInPageErrorCode;
    case SIGILL:
        return CrashMgr::kIllegalInstructionCode;
    case SIGFPE:
        return siCode == FPE_INTDIV ? CrashMgr::kIntDivideByZeroCode : CrashMgr::kFloatFaultCode;
    case SIGABRT:
        return CrashMgr::kAbortCode;
    default:
        return 0;
    }
}

CrashEvent eventFromSignal(int signo, siginfo_t* info, void* context)
{
    CrashEvent event;
    event.signo = signo;
    event.code = codeForSignal(signo, info ? info->si_code : 0);
    event.faultAddress = info ? info->si_addr : nullptr;
    event.context = context;
#if defined(__x86_64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        event.instruction = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
        event.stackPointer = std::uintptr_t(uc->uc_mcontext.gregs[REG_RSP]);
    }
#elif defined(__aarch64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        event.instruction = reinterpret_cast<void*>(uc->uc_mcontext.pc);
        event.stackPointer = std::uintptr_t(uc->uc_mcontext.sp);
    }
#endif
    event.traceFrom = event.instruction;
    event.executeFault = signo == SIGSEGV && event.instruction && event.faultAddress == event.instruction;
    return event;
}

bool isStackOverflow(const CrashEvent& event)
{
    if (event.signo != SIGSEGV || event.stackPointer == 0)
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(event.faultAddress);
    return address + kStackOverflowBelow >= event.stackPointer && address <= event.stackPointer + kStackOverflowAbove;
}

// The 8 bytes at the stack pointer, read without faulting.
bool readReturnAddress(std::uintptr_t stackPointer, void** out)
{
    iovec local{out, sizeof(*out)};
    iovec remote{reinterpret_cast<void*>(stackPointer), sizeof(*out)};
    return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == ssize_t(sizeof(*out));
}

bool causedByGraphicsDriver(const CrashEvent& event)
{
    if (event.instruction && CrashMgr::isGraphicsDriverAddress(event.instruction))
        return true;
    if (!event.executeFault)
        return false;
    void* returnAddress = nullptr;
    return readReturnAddress(event.stackPointer, &returnAddress) && CrashMgr::isGraphicsDriverAddress(returnAddress);
}

// Another thread writing the report is given the time to finish it; the
// thread that writes it and fails again ends at once.
void waitForReportInProgress()
{
    const long writer = s_report_writer.load();
    if (writer == 0 || writer == currentThreadId())
        return;
    const timespec pause{0, 100 * 1000 * 1000};
    for (unsigned i = 0; i < kReportDeadlineSeconds * 10 && !s_report_done.load(); ++i)
        ::nanosleep(&pause, nullptr);
}

void beginReport()
{
    s_report_writer.store(currentThreadId());
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(kReportDeadlineSeconds);
}

void endProcess(int signo)
{
    s_report_done.store(true);
    std::signal(signo, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signo);
    ::_exit(128 + signo);
}

void logCrashCode(const CrashEvent& event, const QByteArray& detail)
{
    char code[17];
    orv::crash::formatHex(event.code, 8, code);
    char address[17];
    orv::crash::formatHex(reinterpret_cast<std::uintptr_t>(event.faultAddress), 1, address);
    QByteArray text = QByteArray("[CrashMgr] Exception code: 0x") + code + ", signal " +
                      QByteArray::number(event.signo) + ", address 0x" + address;
    if (!detail.isEmpty())
        text += ", " + detail;
    rawLine(text);
}

// Into "<dumpPath>.stack.txt", or to standard error alone without a path.
void writeStackText(const char* dumpPath, const CrashEvent& event)
{
    QByteArray text;
    if (!event.traceOnly) {
        const QByteArray fatal = Log::lastFatalMessage();
        if (!fatal.isEmpty())
            text += "\n========== [FATAL LOG MESSAGE] ==========\n" + fatal +
                    "\n==========================================\n";
    }
    text += CrashMgr::stackTraceText(event.traceFrom, event.context, const_cast<void*>(event.faultAddress));

    char path[CrashMgr::kPathCap] = {};
    int fd = -1;
    if (dumpPath && orv::crash::appendText(path, sizeof(path), dumpPath) &&
        orv::crash::appendText(path, sizeof(path), ".stack.txt"))
        fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    orv::crash::writeAll(fd >= 0 ? fd : STDERR_FILENO, text.constData(), std::size_t(text.size()));
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
        orv::crash::writeAll(STDERR_FILENO, text.constData(), std::size_t(text.size()));
    }
    rawLine(text);
}

// The report set of one failure: the information text's fixed lines first
// (plain system calls), then what needs the log, the symbol reader and Qt.
void writeReport(const CrashEvent& event, const QByteArray& detail)
{
    char dumpPath[CrashMgr::kPathCap];
    if (!orv::crash::formatDumpPath(event.suffix, dumpPath, sizeof(dumpPath))) {
        rawLine("[ERROR] Cannot create the crash report folder: " + QByteArray::number(errno));
        if (!s_out_of_memory.load())
            writeStackText(nullptr, event);
        return;
    }
    char infoPath[CrashMgr::kPathCap] = {};
    int infoFd = -1;
    if (orv::crash::appendText(infoPath, sizeof(infoPath), dumpPath) &&
        orv::crash::appendText(infoPath, sizeof(infoPath), ".txt"))
        infoFd = ::open(infoPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (infoFd >= 0) {
        const QByteArray& head = orv::crash::preparedInfoHead();
        orv::crash::writeAll(infoFd, head.constData(), std::size_t(head.size()));
        ::fsync(infoFd);
    }

    logCrashCode(event, detail);
    rawLine(OrvEngine::getBrushShader2CrashInfo().toUtf8());
    if (!s_out_of_memory.load())
        writeStackText(dumpPath, event);

    if (infoFd < 0)
        return;
    const QByteArray tail = orv::crash::infoTailText();
    orv::crash::writeAll(infoFd, tail.constData(), std::size_t(tail.size()));
    ::fsync(infoFd);
    ::close(infoFd);
    SettingsHelper::instance()->saveCrashFilePath(QFile::decodeName(dumpPath));
}

// What the unhandled-exception path does for every failure: history, the
// graphics-driver flag, then the one report of the process.
void handleUnhandled(const CrashEvent& event, const QByteArray& detail = {})
{
    CrashMgr::recordFatalCrash();
    if (causedByGraphicsDriver(event))
        CrashMgr::writeGraphicsDriverCrashFlag();
    if (!s_crash_dumps_enabled.load())
        return;
    if (!CrashMgr::claimDump()) {
        waitForReportInProgress();
        return;
    }
    beginReport();
    writeReport(event, detail);
}

// A stack that ran out: reported with its own suffix and the trace alone.
void handleStackOverflow(CrashEvent event)
{
    CrashMgr::recordFatalCrash();
    if (!s_crash_dumps_enabled.load() || !CrashMgr::claimDump())
        return;
    beginReport();
    rawLine("[VEH] Caught critical exception: 0xC00000FD");
    event.code = CrashMgr::kStackOverflowCode;
    event.suffix = "_veh.dmp";
    event.traceOnly = true;
    writeReport(event, {});
}

void* callerFrame(void* returnAddress)
{
    // The unwinder notes a caller's frame one byte before its return address.
    return returnAddress ? static_cast<char*>(returnAddress) - 1 : nullptr;
}

void installSignal(int signo, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(signo, &action, nullptr);
}

void installAltStack()
{
    if (!s_alt_stack) {
        void* memory = ::mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        s_alt_stack = memory;
    }
    stack_t stack{};
    stack.ss_sp = s_alt_stack;
    stack.ss_size = kAltStackBytes;
    ::sigaltstack(&stack, nullptr);
}

void reserveEmergencyMemory()
{
    if (s_emergency_reserve.load())
        return;
    void* memory = ::mmap(nullptr, kEmergencyReserveBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) {
        rawLine("[CrashMgr] Failed to reserve emergency memory: " + QByteArray::number(errno));
        return;
    }
    s_emergency_reserve.store(memory);
}

void releaseEmergencyMemory()
{
    if (void* memory = s_emergency_reserve.exchange(nullptr))
        ::munmap(memory, kEmergencyReserveBytes);
}

void startWatchdog()
{
    HangWatchdog::ReportHooks hooks;
    hooks.crashDumpsEnabled = &CrashMgr::crashDumpsEnabled;
    hooks.claimDump = &CrashMgr::claimDump;
    hooks.makeDumpPath = &CrashMgr::makeDumpPath;
    hooks.writeCrashInfo = &CrashMgr::writeCrashInfo;
    hooks.saveCrashFilePath = [](const QString& path) { SettingsHelper::instance()->saveCrashFilePath(path); };
    HangWatchdog::setReportHooks(std::move(hooks));
    HangWatchdog::start();
}

void connectToProgram()
{
    AppInfoSeams seams;
    seams.setHangDumpEnabled = &CrashMgr::setHangDumpEnabled;
    seams.setCrashDumpsEnabled = &CrashMgr::setCrashDumpsEnabled;
    seams.openWatchdog = &CrashMgr::openWatchdog;
    // The seams are set as one record, so the user's record goes in here too.
    seams.currentUserRecord = [] { return UserHelper::instance()->user(); };
    AppInfo::setSeams(std::move(seams));
    SettingsHelper::instance()->setCrashHistoryHooks(CrashMgr::crashHistoryHooks());
}

} // namespace

void CrashMgr::install()
{
    if (s_installed.exchange(true))
        return;
    deleteOldDumps();
    initGraphicsDriverCrashFlagPath();
    initFatalCrashHistoryPath();
    reserveEmergencyMemory();
    orv::crash::prepareReport();
    orv::crash::warmUpStackWalk();

    installAltStack();
    for (const int signo : kFatalSignals)
        installSignal(signo, &CrashMgr::onFatalSignal);
    installSignal(SIGABRT, &CrashMgr::onAbortSignal);
    std::set_terminate(&CrashMgr::terminateHandler);
    OrvEngine::setCloseNewHandlerCallback(&CrashMgr::removeHandlers, &CrashMgr::reinstallHandlers);
    std::set_new_handler(&CrashMgr::newHandler);

    connectToProgram();
    startWatchdog();
}

bool CrashMgr::isInstalled()
{
    return s_installed.load();
}

void CrashMgr::setCrashDumpsEnabled(bool enabled)
{
    s_crash_dumps_enabled.store(enabled);
}

bool CrashMgr::crashDumpsEnabled()
{
    return s_crash_dumps_enabled.load();
}

bool CrashMgr::claimDump()
{
    return !s_dump_written.exchange(true);
}

void CrashMgr::removeHandlers()
{
    s_close_new_handler_once.store(true);
}

void CrashMgr::reinstallHandlers()
{
    s_close_new_handler_once.store(false);
}

void CrashMgr::onFatalSignal(int signo, siginfo_t* info, void* context)
{
    const CrashEvent event = eventFromSignal(signo, info, context);
    if (isStackOverflow(event))
        handleStackOverflow(event);
    handleUnhandled(event);
    endProcess(signo);
}

void CrashMgr::onAbortSignal(int signo, siginfo_t* info, void* context)
{
    if (s_abort_once.exchange(true)) {
        // abort() ends the process once this returns.
        waitForReportInProgress();
        return;
    }
    recordFatalCrash();
    rawLine("[ABORT SIGNAL] Caught SIGABRT, generating dump...");
    rawLine("[ABORT SIGNAL] LastError: " + QByteArray::number(errno));
    CrashEvent event = eventFromSignal(signo, info, context);
    event.code = kAbortCode;
    handleUnhandled(event);
    endProcess(signo);
}

void CrashMgr::terminateHandler()
{
    CrashEvent event;
    event.code = kCppExceptionCode;
    event.signo = SIGABRT;
    event.traceFrom = callerFrame(__builtin_return_address(0));
    QByteArray detail = "std::terminate";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            detail = QByteArray("uncaught exception: ") + e.what();
        } catch (...) {
            detail = "uncaught exception of unknown type";
        }
    }
    handleUnhandled(event, detail);
    endProcess(SIGABRT);
}

void CrashMgr::newHandler()
{
    if (s_close_new_handler_once.exchange(false)) {
        rawLine("[NEW_HANDLER] Memory allocation failed, s_close_new_handler_once");
        throw std::bad_alloc();
    }
    if (!s_new_handler_once.exchange(true)) {
        s_out_of_memory.store(true);
        releaseEmergencyMemory();
        recordFatalCrash();
        rawLine("[NEW_HANDLER] Memory allocation failed, generating dump...");
        rawLine("[NEW_HANDLER] " + memoryText().toUtf8());
        CrashEvent event;
        event.code = kOutOfMemoryCode;
        event.signo = SIGABRT;
        event.traceFrom = callerFrame(__builtin_return_address(0));
        handleUnhandled(event);
        endProcess(SIGABRT);
    }
    throw std::bad_alloc();
}

void CrashMgr::pureCallHandler(void* caller)
{
    if (s_purecall_once.exchange(true))
        return;
    recordFatalCrash();
    rawLine("[PURECALL] Caught pure virtual function call, generating dump...");
    rawLine("[PURECALL] LastError: " + QByteArray::number(errno));
    rawLine("[PURECALL] Memory: " + memoryText().toUtf8());
    CrashEvent event;
    event.code = kPureCallCode;
    event.signo = SIGABRT;
    event.traceFrom = callerFrame(caller);
    handleUnhandled(event);
    endProcess(SIGABRT);
}

void CrashMgr::heartbeat()
{
    HangWatchdog::heartbeat();
}

void CrashMgr::openWatchdog()
{
    HangWatchdog::openWatchdog();
    // From here on a frozen GUI thread is noticed.
    qInfo() << "[Watchdog] watching the GUI thread";
}

void CrashMgr::setHangDumpEnabled(bool enabled)
{
    HangWatchdog::setHangDumpEnabled(enabled);
}

bool CrashMgr::moduleNameStartsWith(const void* address, const char* name, std::size_t length)
{
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    base = base ? base + 1 : info.dli_fname;
    return ::strncasecmp(base, name, length) == 0;
}

bool CrashMgr::isGraphicsDriverModuleName(const char* baseName)
{
    // The Windows drivers' names, then the Linux OpenGL and Vulkan drivers of
    // the same vendors.
    static const char* const kDrivers[] = {
        "atio6axx", "nvoglv64", "nvwgf2umx", "igvk64", "ig75icd64",
        "libnvidia-glcore", "libnvidia-eglcore", "libGLX_nvidia", "libEGL_nvidia",
        "radeonsi_dri", "iris_dri", "i965_dri", "libvulkan_intel", "libvulkan_radeon",
    };
    if (!baseName)
        return false;
    for (const char* driver : kDrivers) {
        if (::strncasecmp(baseName, driver, std::strlen(driver)) == 0)
            return true;
    }
    return false;
}

bool CrashMgr::isGraphicsDriverAddress(const void* address)
{
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    return isGraphicsDriverModuleName(base ? base + 1 : info.dli_fname);
}

// The runtime calls this for a pure virtual call. Before installation it
// does what the runtime's own does.
extern "C" void __cxa_pure_virtual()
{
    if (s_installed.load())
        CrashMgr::pureCallHandler(__builtin_return_address(0));
    static const char kMessage[] = "pure virtual method called\n";
    orv::crash::writeAll(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
    std::terminate();
}
