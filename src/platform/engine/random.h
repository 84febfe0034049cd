#pragma once
// Seeded random numbers for the game. One generator per run (in the current
// engine's session); the runner and the tests seed it so a run is reproducible.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void Seed(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [min, max].
    static float Range(float min, float max);
    // Float in [0, 1].
    static float Value();
    // A whole number in [0, bound), evenly spread; 0 when bound is 0 or 1.
    static uint64_t Below(uint64_t bound);
    static std::mt19937_64& Generator();
};

}  // namespace engine
