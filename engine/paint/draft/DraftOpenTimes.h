#pragma once

// Where the opening of a draft spends its time, step by step, for the engine
// log and the benchmarks. Decoding runs on a pool of threads, so a step's
// total is the time summed over the threads and may exceed the wall time;
// the marks are wall times since the opening began. Thread-safe.

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

class DraftOpenTimes {
public:
    enum Step {
        RenderJobs, // tree edits and other render-thread steps
        Records,    // reading the draft's records
        FileRead,   // reading layer pixel files
        Decompress, // unpacking their sections
        Upload,     // texture uploads on the render thread
        RenderWait, // waiting for the render thread to take a step
        DecodeWait, // waiting for a layer file still being decoded
        Throttle,   // the pauses between records
        Finish,     // the end of the opening: undo history, restore point
        StepCount
    };
    static const char* stepName(int step);

    // Clears the totals and marks the start of an opening.
    void begin();
    void add(int step, int64_t ns);
    int64_t total(int step) const;

    // Wall time from begin() to the mark, or 0 while it is not set.
    void markLoaded();
    int64_t loadedNs() const;
    // The first frame composed after the layers were restored.
    void markFirstFrame();
    int64_t firstFrameNs() const;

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

    std::array<std::atomic<int64_t>, StepCount> m_ns{};
    std::atomic<int64_t> m_beginNs{0};
    std::atomic<int64_t> m_loadedNs{0};
    std::atomic<int64_t> m_firstFrameNs{0};
};
