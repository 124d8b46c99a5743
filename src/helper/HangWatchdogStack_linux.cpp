// Resolved through libdw like the crash handlers' traces (function names
// and source lines from the debug information).
#define BACKWARD_HAS_DW 1
#include <backward.hpp>
// Only backward.hpp reads it; the sources after this one need not see it.
#undef BACKWARD_HAS_DW

#include "helper/HangWatchdogStack.h"

#include <QStringList>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>

namespace {

constexpr int kMaxFrames = 64;

// Filled by the handler on the GUI thread, read by the watchdog thread after
// the semaphore says the handler is done.
void* s_frames[kMaxFrames];
std::atomic<int> s_frame_count{0};
std::atomic<bool> s_capture_requested{false};
sem_t s_capture_done;

pthread_t s_gui_thread;
std::atomic<bool> s_prepared{false};

int stackSignal() { return SIGRTMIN + 5; }

// Runs on the GUI thread. backtrace() was called once beforehand, so it does
// not load its unwinder here.
void onStackSignal(int)
{
    const int savedErrno = errno;
    if (s_capture_requested.exchange(false)) {
        s_frame_count.store(backtrace(s_frames, kMaxFrames));
        sem_post(&s_capture_done);
    }
    errno = savedErrno;
}

QString describeFrame(backward::TraceResolver& resolver, int index, void* address)
{
    const backward::ResolvedTrace trace = resolver.resolve(backward::ResolvedTrace(backward::Trace(address, index)));
    QString text = QStringLiteral("#%1 Object \"%2\", at %3, in %4\n")
                       .arg(index, -3)
                       .arg(QString::fromStdString(trace.object_filename))
                       .arg(QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16))
                       .arg(trace.object_function.empty() ? QStringLiteral("??")
                                                          : QString::fromStdString(trace.object_function));
    if (!trace.source.filename.empty())
        text += QStringLiteral("     Source \"%1\", line %2, in %3\n")
                    .arg(QString::fromStdString(trace.source.filename))
                    .arg(trace.source.line)
                    .arg(QString::fromStdString(trace.source.function));
    return text;
}

} // namespace

namespace orv::app {

void prepareGuiStackCapture()
{
    if (s_prepared.load())
        return;
    void* warmUp[4];
    backtrace(warmUp, 4);
    sem_init(&s_capture_done, 0, 0);
    s_gui_thread = pthread_self();

    struct sigaction action {};
    action.sa_handler = onStackSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(stackSignal(), &action, nullptr) != 0)
        return;
    s_prepared.store(true);
}

QString captureGuiStack(int timeoutMs)
{
    if (!s_prepared.load() || pthread_equal(pthread_self(), s_gui_thread))
        return {};
    while (sem_trywait(&s_capture_done) == 0) {
    }
    s_frame_count.store(0);
    s_capture_requested.store(true);
    if (pthread_kill(s_gui_thread, stackSignal()) != 0) {
        s_capture_requested.store(false);
        return {};
    }
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    while ((rc = sem_timedwait(&s_capture_done, &deadline)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // A late handler finds no request and records nothing.
        s_capture_requested.store(false);
        return {};
    }
    const int count = s_frame_count.load();
    // The handler and the signal return trampoline come first.
    constexpr int kOwnFrames = 2;
    backward::TraceResolver resolver;
    if (count > kOwnFrames)
        resolver.load_addresses(s_frames + kOwnFrames, count - kOwnFrames);
    QString text = QStringLiteral("Stack trace of the main thread (most recent call first):\n");
    for (int i = kOwnFrames; i < count; ++i)
        text += describeFrame(resolver, i - kOwnFrames, s_frames[i]);
    return text;
}

} // namespace orv::app
