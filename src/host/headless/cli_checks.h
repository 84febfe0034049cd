#pragma once
// Checks of numbers on the command line: decimal, finite and within a stated
// range, checked on the text before CLI11 converts it (it would take 0x10 or
// nan, and wrap -1 round to a huge seed).
#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/numbers.h"

namespace headless {

inline CLI::Validator DecimalIn(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            auto v = engine::ParseDecimal(text, lo, hi);
            return v ? std::string() : v.error();
        },
        "DECIMAL");
}

inline CLI::Validator SeedNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            auto v = engine::ParseDecimalUnsigned(text, std::numeric_limits<uint64_t>::max());
            return v ? std::string() : v.error();
        },
        "UINT64");
}

}  // namespace headless
