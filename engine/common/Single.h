#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// Base of the engine's process-wide singletons. The instance is created on
// first use, then its onInit runs once; it is never destroyed. Calls made
// from inside onInit on the initialising thread get the instance being
// initialised; other threads wait until onInit has finished.
template <class T>
class Single {
public:
    virtual ~Single() = default;
    virtual void onInit() {}

    static T* getInstance()
    {
        if (T* ready = s_ready.load(std::memory_order_acquire))
            return ready;
        if (s_initThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            return s_initializing;
        std::call_once(s_once, [] {
            s_initializing = new T();
            s_initThread.store(std::this_thread::get_id(), std::memory_order_release);
            s_initializing->onInit();
            s_ready.store(s_initializing, std::memory_order_release);
            s_initThread.store(std::thread::id(), std::memory_order_release);
        });
        return s_ready.load(std::memory_order_acquire);
    }

    // The instance when it exists and has finished onInit, else nullptr;
    // never creates it.
    static T* existingInstance() { return s_ready.load(std::memory_order_acquire); }

private:
    static inline std::atomic<T*> s_ready{nullptr};
    static inline T* s_initializing = nullptr;
    static inline std::atomic<std::thread::id> s_initThread{};
    static inline std::once_flag s_once;
};
