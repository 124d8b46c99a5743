// Preloaded into the real program by the hang test: a signal sent to the
// main thread holds that thread in its handler, as a GUI thread stuck in a
// long call is held, until the release signal reaches the process. Nothing
// else of the program changes.
#include <csignal>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_released = 0;

void holdMainThread(int)
{
    g_released = 0;
    while (!g_released) {
        timespec step{0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

void releaseMainThread(int) { g_released = 1; }

__attribute__((constructor)) void installHoldSignals()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = holdMainThread;
    sigaction(SIGRTMIN + 8, &action, nullptr);
    action.sa_handler = releaseMainThread;
    sigaction(SIGRTMIN + 9, &action, nullptr);
}

} // namespace
