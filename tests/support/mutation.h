#pragma once

// Mutation tests of the readers of outside files: seeds are files the
// project itself writes (or its fixtures), mutants are made from them
// deterministically (cuts, byte changes, huge lengths and counts, repeated
// runs that nest deeper), and every mutant goes through the reader with a
// deadline and its memory measured. The reader must answer each with a
// clear error or a result that holds; a crash ends the test binary, a hang
// ends it once the deadline has passed, with the mutant saved for a rerun.
//
// The counts of each reader are printed as one line:
//   mutation <reader>: inputs N, accepted A, refused R, hangs 0, crashes 0, largest memory M MiB
// (crashes and hangs end the run, so a finished run has none).

#include "test_env.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace orv::test::mutation {

// What the reader made of one input.
struct Answer {
    bool accepted = false; // a result the reader stands by (checked by the caller)
    QString error;         // the reader's message when it refused
    // False when the answer is neither a clear error nor a result that
    // holds; detail says why.
    bool clear = true;
    QString detail;

    static Answer accept() { return {true, {}, true, {}}; }
    static Answer refuse(const QString& message)
    {
        return {false, message, !message.trimmed().isEmpty(), message.trimmed().isEmpty() ? QStringLiteral("refused without a message") : QString()};
    }
    static Answer unclear(const QString& why) { return {false, {}, false, why}; }
};

struct Limits {
    int mutantsPerSeed = 200;
    // A reader that takes longer than this on one input hangs.
    int deadlineMs = 20000;
    // Growth of the process's resident memory while reading one input.
    int64_t memoryBytes = int64_t(512) << 20;
    uint32_t seed = 0x5eed;
};

// A small deterministic generator (the same mutants on every machine).
class Rng {
public:
    explicit Rng(uint32_t seed) : m_state(seed ? seed : 1) {}
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); }

private:
    uint32_t m_state;
};

// Values that break lengths and counts read from files.
inline const std::vector<uint64_t>& hugeValues()
{
    static const std::vector<uint64_t> values{0xFFFFFFFFull, 0x7FFFFFFFull, 0x80000000ull, 0x7FFFFFF0ull,
                                              0x00FFFFFFull, 0x10000000ull, 0xFFFFFFFFFFFFFFFFull,
                                              0x7FFFFFFFFFFFFFFFull, 0x0000FFFFull, 0xFFFF0000ull};
    return values;
}

inline void putValue(QByteArray& bytes, int at, uint64_t value, int width, bool bigEndian)
{
    for (int i = 0; i < width && at + i < bytes.size(); ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        bytes[at + i] = char((value >> shift) & 0xFF);
    }
}

// One mutant of seed; kind picks the way, the generator the place.
inline QByteArray mutant(const QByteArray& seed, int kind, Rng& rng)
{
    QByteArray m = seed;
    const int size = int(seed.size());
    if (size == 0)
        return m;
    switch (kind % 8) {
    case 0: // cut short
        return seed.left(rng.below(size));
    case 1: { // one byte changed
        const int at = rng.below(size);
        static const char values[] = {char(0x00), char(0xFF), char(0x7F), char(0x80), char(0x01)};
        const char v = values[rng.below(5)];
        m[at] = m[at] == v ? char(m[at] ^ 0x40) : v;
        return m;
    }
    case 2: { // bits flipped here and there
        const int flips = 1 + rng.below(8);
        for (int i = 0; i < flips; ++i) {
            const int at = rng.below(size);
            m[at] = char(m[at] ^ (1 << rng.below(8)));
        }
        return m;
    }
    case 3: { // a huge length or count, 16, 32 or 64 bits, either byte order
        static const int widths[] = {2, 4, 8};
        const int width = widths[rng.below(3)];
        const uint64_t value = hugeValues()[size_t(rng.below(int(hugeValues().size())))];
        putValue(m, rng.below(size), value, width, rng.below(2) == 0);
        return m;
    }
    case 4: { // a huge length at a four-byte boundary, where most fields start
        const int at = (rng.below(size) / 4) * 4;
        putValue(m, at, hugeValues()[size_t(rng.below(int(hugeValues().size())))], 4, rng.below(4) != 0);
        return m;
    }
    case 5: { // a run repeated many times: nesting and lists beyond what was written
        const int from = rng.below(size);
        const int length = 1 + rng.below(std::min(64, size - from));
        const QByteArray run = seed.mid(from, length);
        const int times = 2 + rng.below(2000);
        QByteArray repeated;
        repeated.reserve(qsizetype(length) * times);
        for (int i = 0; i < times; ++i)
            repeated += run;
        return seed.left(from) + repeated + seed.mid(from);
    }
    case 6: { // a stretch taken out
        const int from = rng.below(size);
        const int length = 1 + rng.below(std::min(256, size - from));
        return seed.left(from) + seed.mid(from + length);
    }
    default: { // a stretch moved elsewhere
        const int from = rng.below(size);
        const int length = 1 + rng.below(std::min(256, size - from));
        const QByteArray piece = seed.mid(from, length);
        QByteArray rest = seed.left(from) + seed.mid(from + length);
        rest.insert(rng.below(int(rest.size()) + 1), piece);
        return rest;
    }
    }
}

inline std::vector<QByteArray> mutants(const QByteArray& seed, int count, uint32_t rngSeed)
{
    Rng rng(rngSeed);
    std::vector<QByteArray> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(mutant(seed, i, rng));
    return out;
}

// The process's resident memory now and its peak since the last reset,
// from /proc; the peak is reset by clear_refs.
inline int64_t statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Tally {
    std::string reader;
    int inputs = 0;
    int accepted = 0;
    int refused = 0;
    int64_t largestBytes = 0;

    std::string line() const
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "mutation %s: inputs %d, accepted %d, refused %d, hangs 0, crashes 0, largest memory %.1f MiB",
                      reader.c_str(), inputs, accepted, refused, double(largestBytes) / (1024.0 * 1024.0));
        return text;
    }
};

// Ends the process when one input takes longer than the deadline, after
// saving the input for a rerun: a reader stuck in a loop cannot be stopped
// from outside it.
class Deadline {
public:
    Deadline(std::string reader, int ms) : m_reader(std::move(reader)), m_ms(ms), m_thread([this] { watch(); }) {}
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void begin(const QByteArray* input, int index)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input = input;
        m_index = index;
        m_started = std::chrono::steady_clock::now();
        m_wake.notify_all();
    }
    void end()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input = nullptr;
        m_wake.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_input) {
                m_wake.wait(lock);
                continue;
            }
            const auto limit = m_started + std::chrono::milliseconds(m_ms);
            const int index = m_index;
            if (m_wake.wait_until(lock, limit) == std::cv_status::timeout && m_input && m_index == index) {
                const QString path = QDir(orv::test::binaryDir()).filePath(
                    QStringLiteral("artifacts/mutation-hang-%1-%2.bin").arg(QString::fromStdString(m_reader)).arg(index));
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write(*m_input);
                std::fprintf(stderr, "mutation %s: input %d took longer than %d ms; saved as %s\n", m_reader.c_str(),
                             index, m_ms, path.toLocal8Bit().constData());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const std::string m_reader;
    const int m_ms;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const QByteArray* m_input = nullptr;
    int m_index = -1;
    std::chrono::steady_clock::time_point m_started;
    bool m_stop = false;
    std::thread m_thread;
};

// Runs read on the seeds themselves (each must be accepted) and on
// limits.mutantsPerSeed mutants of each; every answer must be clear and no
// input may take more memory than the limit. Prints the reader's line.
inline Tally run(const std::string& reader, const std::vector<QByteArray>& seeds,
                 const std::function<Answer(const QByteArray&)>& read, const Limits& limits = {})
{
    Tally tally;
    tally.reader = reader;
    Deadline deadline(reader, limits.deadlineMs);
    const auto one = [&](const QByteArray& input, int index, const char* what) {
        const int64_t before = statusKiB("VmRSS");
        resetPeakMemory();
        deadline.begin(&input, index);
        const Answer answer = read(input);
        deadline.end();
        const int64_t grown = std::max<int64_t>(0, statusKiB("VmHWM") - before) * 1024;
        tally.largestBytes = std::max(tally.largestBytes, grown);
        ++tally.inputs;
        if (answer.accepted)
            ++tally.accepted;
        else
            ++tally.refused;
        EXPECT_TRUE(answer.clear) << reader << " " << what << " " << index << ": " << answer.detail.toStdString();
        EXPECT_LE(grown, limits.memoryBytes) << reader << " " << what << " " << index << " grew the process by "
                                             << grown / (1024 * 1024) << " MiB";
        return answer;
    };
    int index = 0;
    for (const QByteArray& seed : seeds) {
        const Answer answer = one(seed, index++, "seed");
        EXPECT_TRUE(answer.accepted) << reader << " refused its own seed: " << answer.error.toStdString() << " "
                                     << answer.detail.toStdString();
    }
    uint32_t rngSeed = limits.seed;
    for (const QByteArray& seed : seeds) {
        for (const QByteArray& m : mutants(seed, limits.mutantsPerSeed, rngSeed++))
            one(m, index++, "mutant");
        if (::testing::Test::HasFatalFailure())
            break;
    }
    std::printf("%s\n", tally.line().c_str());
    std::fflush(stdout);
    return tally;
}

// Writes bytes to path for a reader that takes a file; false when it
// cannot.
inline bool writeInput(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace orv::test::mutation
