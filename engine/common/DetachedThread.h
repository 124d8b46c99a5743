#pragma once

#include <atomic>
#include <functional>
#include <thread>

// Starts body on a detached thread. When the system refuses, started is
// cleared again so that a later call can retry, and the system error goes to
// the caller.
inline void startDetachedThread(std::atomic<bool>& started, std::function<void()> body)
{
    try {
        std::thread(std::move(body)).detach();
    } catch (...) {
        started = false;
        throw;
    }
}
