#pragma once

// The engine's pseudo-random generator: the published 48-bit linear
// congruential generator (multiplier 0x5DEECE66D, addend 11). Strokes store
// seeds in drafts and replay must reproduce their jitter, so the recurrence
// and the conversions are part of the draft format.

#include <atomic>
#include <cstdint>

class Random {
public:
    static constexpr int64_t Multiplier = 0x5DEECE66DLL;
    static constexpr int64_t Addend = 11;
    static constexpr int64_t Mask = (int64_t(1) << 48) - 1;

    // Seeded from the steady clock; two generators made within one clock
    // tick start in the same state.
    Random();
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    // Advances once and returns the top `bits` (1 to 32) of the new state.
    // Safe to call from several threads: each call is one atomic step.
    int next(int bits);
    // In [0, 1), a multiple of 2^-24.
    float nextFloat();

    // State = (seed XOR multiplier) AND mask.
    void setSeed(int64_t seed);
    // The state, for setRawSeed to restore a position later.
    int64_t getSeed() const;
    // Sets the state exactly, without scrambling.
    void setRawSeed(int64_t state);

private:
    std::atomic<int64_t> m_seedUniquifier{8682522807148012LL};
    std::atomic<int64_t> m_seed{0};
};

// One-off values from a freshly seeded generator.
float randomFloat();
// In [0, 2147483646].
int randomInt();
