// Numbers that must come out the same on every standard library: the float
// text of the save and the HUD, and the seeded random draws.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "platform/engine/engine.h"
#include "platform/engine/float_text.h"
#include "platform/engine/random.h"

namespace {

std::string ToChars(float v, bool fixed) {
    char buf[128];
    auto res = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(FloatText, FallbackWritesWhatToCharsWrites) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.1f,
                                 12.3f,
                                 12.8f,
                                 100.0f,
                                 1e7f,
                                 1e16f,
                                 1e20f,
                                 1e-5f,
                                 1.5e-7f,
                                 123456.7f,
                                 3.4e38f,
                                 1e-45f,
                                 0.5f,
                                 2.0f,
                                 1024.f,
                                 16777216.f,
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    // Powers of two (where the gap below is half the gap above) and a spread of bit patterns.
    for (int e = -140; e <= 127; e += 7) values.push_back(std::ldexp(1.0f, e));
    std::mt19937 gen(5);
    for (int i = 0; i < 20000; ++i) {
        float f = FromBits(static_cast<uint32_t>(gen()));
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float v : values) {
        ASSERT_EQ(engine::detail::ShortestTextFallback(v), ToChars(v, false)) << "bits of " << v;
        ASSERT_EQ(engine::detail::ShortestFixedTextFallback(v), ToChars(v, true)) << v;
        // And the save's promise: the text reads back as the same float.
        ASSERT_EQ(std::strtof(engine::detail::ShortestTextFallback(v).c_str(), nullptr), v);
    }
    EXPECT_EQ(engine::detail::ShortestTextFallback(std::nanf("")), "nan");
}

TEST(FloatText, FixedRoundsToTheGivenDecimals) {
    EXPECT_EQ(engine::FixedText(3.14159, 2), "3.14");
    EXPECT_EQ(engine::FixedText(2.5, 0), "2");  // exact ties go to even, as to_chars
    EXPECT_EQ(engine::FixedText(static_cast<double>(12.8f), 1), "12.8");
    EXPECT_EQ(engine::FixedText(-0.004, 2), "-0.00");
    EXPECT_EQ(engine::FixedText(1e20, 1), "100000000000000000000.0");
}

TEST(Random, DrawsComeFromTheRawGeneratorOnly) {
    engine::Engine run;  // the generator belongs to a run
    // The draws are the raw generator's numbers mapped by plain arithmetic:
    // the same on every standard library, since mt19937_64's output is fixed
    // by the standard.
    engine::Random::Seed(42);
    std::vector<int> ints;
    ints.reserve(6);
    for (int i = 0; i < 6; ++i) ints.push_back(engine::Random::Range(0, 10));
    engine::Random::Seed(42);
    std::mt19937_64 raw(42);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ints[static_cast<size_t>(i)], static_cast<int>(raw() % 10));
    engine::Random::Seed(42);
    raw.seed(42);
    EXPECT_EQ(engine::Random::Range(5.0f, 7.0f),
              5.0f + 2.0f * (static_cast<float>(raw() >> 40) / 16777215.0f));
}

TEST(Random, RangesStayInsideAndReachEveryValue) {
    engine::Engine run;
    engine::Random::Seed(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = engine::Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(5, 2), 5);
    EXPECT_GE(
        engine::Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
        std::numeric_limits<int>::min());
    for (int i = 0; i < 2000; ++i) {
        float f = engine::Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(engine::Random::Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
