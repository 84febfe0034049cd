#include "platform/engine/random.h"

#include <algorithm>

#include "platform/engine/session.h"

namespace engine {
namespace {
struct RunRandom {
    std::mt19937_64 gen{20261222u};
};
}  // namespace

std::mt19937_64& Random::Generator() {
    return Session::Current().Get<RunRandom>().gen;
}

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
}

// The draws below use only the generator's raw 64-bit output, which the
// standard fixes bit for bit: the standard distributions are not specified
// that far and give other numbers on other standard libraries.

uint64_t Random::Below(uint64_t bound) {
    if (bound <= 1) return 0;
    // Reject the top partial run of outputs so every value is equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t r;
    do {
        r = Generator()();
    } while (r >= limit);
    return r % bound;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) -
                                            static_cast<int64_t>(minInclusive));
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(Below(span)));
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits spread over [0, 1], both ends included.
    const float unit = static_cast<float>(Generator()() >> 40) / 16777215.0f;
    return std::min(min + (max - min) * unit, max);
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
