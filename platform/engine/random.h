#pragma once
// The one seedable random source of the game. Range(min, max) is uniform on the half-open range
// [min, max); with max <= min it returns min. The sequence for a seed is the same on every
// platform (our own generator and reduction, not the standard library's distributions).

#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1)

private:
    static uint32_t Next();
};

}  // namespace engine
