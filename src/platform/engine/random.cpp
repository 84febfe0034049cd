#include "platform/engine/random.h"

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

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(Generator());
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
