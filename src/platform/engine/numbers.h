#pragma once
// Numbers from outside (script lines, the command line): decimal only, finite
// and within the caller's bounds. No hexadecimal, no "inf" or "nan", no blanks.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/result.h"

namespace engine {

// [-]digits[.digits][e[+-]digits] within [lo, hi]; the error says what was wanted.
Result<double> ParseDecimal(std::string_view text, double lo, double hi);
// [-]digits within [lo, hi].
Result<int64_t> ParseDecimalInteger(std::string_view text, int64_t lo, int64_t hi);
// digits within [0, hi].
Result<uint64_t> ParseDecimalUnsigned(std::string_view text, uint64_t hi);

}  // namespace engine
