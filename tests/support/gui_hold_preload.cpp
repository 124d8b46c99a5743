// Preloaded into the real program by the hang test: a signal sent to the
// process holds the main thread, as a GUI thread stuck in a long call is
// held, until the release signal reaches the process. Nothing else of the
// program changes.
//
// The hold begins where the main thread next waits for events, not in the
// signal handler: a handler can land inside a lock the main thread shares
// with other threads (the log queue's), and holding it there freezes every
// thread that logs, the watchdog among them. A GUI thread stuck in a call
// holds no such lock half-taken.
#include <csignal>
#include <ctime>

#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_hold = 0;
volatile std::sig_atomic_t g_released = 0;

void requestHold(int)
{
    g_released = 0;
    g_hold = 1;
}

void releaseMainThread(int) { g_released = 1; }

void holdIfAsked()
{
    if (!g_hold || ::syscall(SYS_gettid) != ::getpid())
        return;
    while (!g_released) {
        timespec step{0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    g_hold = 0;
}

__attribute__((constructor)) void installHoldSignals()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = requestHold;
    sigaction(SIGRTMIN + 8, &action, nullptr);
    action.sa_handler = releaseMainThread;
    sigaction(SIGRTMIN + 9, &action, nullptr);
}

} // namespace

// The event loop's waits: glib's goes through poll, Qt's own through ppoll.
// The hold signal cuts a wait short, so the next one holds.
extern "C" int poll(pollfd* fds, nfds_t count, int timeout)
{
    holdIfAsked();
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const auto next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    return next(fds, count, timeout);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    holdIfAsked();
    using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
    static const auto next = reinterpret_cast<Ppoll>(dlsym(RTLD_NEXT, "ppoll"));
    return next(fds, count, timeout, mask);
}
