#include "OrvRandom.h"

#include <QtGlobal>

#include <chrono>

namespace {
constexpr int64_t kUniquifierFactor = 181783497276652981LL;

// 64-bit products wrap around; computed unsigned to keep that defined.
int64_t wrapMul(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}
} // namespace

Random::Random()
{
    const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    int64_t current = m_seedUniquifier.load();
    int64_t advanced = 0;
    do {
        advanced = wrapMul(current, kUniquifierFactor);
    } while (!m_seedUniquifier.compare_exchange_weak(current, advanced));
    m_seed.store((advanced ^ nanos ^ Multiplier) & Mask);
}

int Random::next(int bits)
{
    Q_ASSERT(bits >= 1 && bits <= 32);
    int64_t current = m_seed.load();
    int64_t following = 0;
    do {
        following = (wrapMul(current, Multiplier) + Addend) & Mask;
    } while (!m_seed.compare_exchange_weak(current, following));
    return int(uint32_t(uint64_t(following) >> (48 - bits)));
}

float Random::nextFloat()
{
    return float(next(24)) / float(1 << 24);
}

void Random::setSeed(int64_t seed)
{
    m_seed.store((seed ^ Multiplier) & Mask);
}

int64_t Random::getSeed() const
{
    return m_seed.load();
}

void Random::setRawSeed(int64_t state)
{
    m_seed.store(state);
}

float randomFloat()
{
    return Random().nextFloat();
}

int randomInt()
{
    return int(double(Random().nextFloat()) * 2147483647.0);
}
