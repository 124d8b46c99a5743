#pragma once

// Where the opening of a draft spends its time, step by step, for the engine
// log and the benchmarks. Decoding runs on a pool of threads, so a step's
// total is the time summed over the threads and may exceed the wall time;
// the marks are wall times since the opening began. Thread-safe.

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class DraftOpenTimes {
public:
    enum Step {
        Records,      // reading the draft's records
        Targets,      // the composite and the work canvases, whose storage waits for their first use
        LayerItems,   // making the layer items and their canvas textures
        FileRead,     // reading layer pixel files
        Decompress,   // unpacking their sections
        Upload,       // texture uploads on the render thread
        RenderJobs,   // other render-thread steps: tree edits, selection, timeline
        RenderWait,   // waiting for the render thread to take a step
        DecodeWait,   // waiting for a layer file still being decoded
        FirstCompose, // composing the first frame
        FrameWait,    // waiting for the first frame before the deferred work
        Deferred,     // what the first frame did not need: masks that are off
        Finish,       // the end of the opening: undo history, restore point
        StepCount
    };
    // For a render step whose caller counts its parts itself.
    static constexpr int NoStep = -2;
    static const char* stepName(int step);

    // Clears the totals and marks the start of an opening.
    void begin();
    void add(int step, int64_t ns);
    int64_t total(int step) const;

    // Wall time from begin() to the mark, or 0 while it is not set.
    // The layers are in and may be shown.
    void markShown();
    int64_t shownNs() const;
    // The first frame composed after the layers were shown.
    void markFirstFrame();
    int64_t firstFrameNs() const;
    // Everything is loaded.
    void markLoaded();
    int64_t loadedNs() const;

    // A render pass that began with the layers shown ended, whether or not
    // it could compose a frame.
    void markRenderPass();
    // Waits until a render pass ran after markShown(), cancel is set or
    // timeoutMs passed; true for the render pass.
    bool waitForRenderPass(int timeoutMs, const std::atomic<bool>* cancel);

    // One line for the log: every step's total and the marks, in ms.
    QString summary() const;

    // Adds the time from its making to its end to one step.
    class Scope {
    public:
        Scope(DraftOpenTimes* times, int step);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DraftOpenTimes* m_times;
        int m_step;
        int64_t m_start;
    };

private:
    int64_t sinceBegin() const;
    static void setOnce(std::atomic<int64_t>& mark, int64_t value);

    std::array<std::atomic<int64_t>, StepCount> m_ns{};
    std::atomic<int64_t> m_beginNs{0};
    std::atomic<int64_t> m_shownNs{0};
    std::atomic<int64_t> m_firstFrameNs{0};
    std::atomic<int64_t> m_loadedNs{0};
    std::mutex m_passMutex;
    std::condition_variable m_passed;
    bool m_renderPassSeen = false; // guarded by m_passMutex
};
