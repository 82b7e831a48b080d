/*
 * Produces the game's random numbers from one global state. Each integer or float draw goes
 * through Next, so every draw shifts the sequence for all later callers. The state has no lock.
 */
#include "platform/engine/random.h"

namespace engine {

namespace {
// PCG32 (O'Neill), a small generator with a fixed, documented output for each seed.
uint64_t g_state = 0x853c49e6748fea9bULL;
// The increment must be odd for the generator to reach its full period.
constexpr uint64_t kIncrement = 0xda3e39cb94b95bdbULL;
}  // namespace

void Random::Seed(uint64_t seed) {
    // The seed is added between two steps, so it is mixed before the first number is drawn.
    g_state = 0;
    Next();
    g_state += seed;
    Next();
}

uint32_t Random::Next() {
    uint64_t old = g_state;
    g_state = old * 6364136223846793005ULL + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The subtraction is done in 64 bits, as it could overflow int. For a span of 10, limit is
    // 2^32 mod 10 = 6: draws 0 to 5 are repeated, leaving 4294967290 values, a multiple of 10.
    auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps every value equally likely.
    uint32_t limit = static_cast<uint32_t>(-span) % span;
    uint32_t r;
    do r = Next();
    while (r < limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

// The 24 bits kept fit a float exactly, so the result stays below 1.
float Random::Value() { return static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace engine
