/*
 * Turns a whole string into a number, or fails with a message giving the accepted range and the
 * quoted input. Doubles must pass a hand-written grammar check before strtod sees them, while the
 * integer parsers rely on from_chars and then check that it used up the text.
 */
#include "platform/engine/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/safe_json.h"

namespace engine {
namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Skips digits from i; returns how many.
size_t Digits(std::string_view s, size_t& i) {
    size_t start = i;
    while (i < s.size() && Digit(s[i])) ++i;
    return i - start;
}

bool IsDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    size_t whole = Digits(s, i);
    size_t fraction = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        fraction = Digits(s, i);
    }
    // One side of the point may be empty but not both: "5." and ".5" pass, "-" and "." fail.
    if (whole + fraction == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (Digits(s, i) == 0) return false;
    }
    return i == s.size();
}

std::string Shown(double v) {
    char buf[32];
    // 17 significant digits identify a double exactly, so a bound of 0.1 shows as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string Quoted(std::string_view text) {
    // The limit of 40 counts raw bytes, before escaping.
    std::string s = EscapeBytes(text.substr(0, 40));
    if (text.size() > 40) s += "...";
    return "'" + s + "'";
}

}  // namespace

Result<double> ParseDecimal(std::string_view text, double lo, double hi) {
    const std::string want = "a decimal number from " + Shown(lo) + " to " + Shown(hi);
    if (!IsDecimal(text)) return Error{"expected " + want + ", got " + Quoted(text)};
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    double v = std::strtod(copy.c_str(), nullptr);
    // "1e999" fits the grammar but overflows to infinity, so it is refused here.
    if (!std::isfinite(v) || v < lo || v > hi)
        return Error{"expected " + want + ", got " + Quoted(text)};
    return v;
}

Result<int64_t> ParseDecimalInteger(std::string_view text, int64_t lo, int64_t hi) {
    const std::string want =
        "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    int64_t v = 0;
    // from_chars stops at the first character it cannot use: "12x" yields 12 with end short of the
    // text's end, which the next check refuses. Overflow is reported through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        return Error{"expected " + want + ", got " + Quoted(text)};
    return v;
}

Result<uint64_t> ParseDecimalUnsigned(std::string_view text, uint64_t hi) {
    const std::string want = "a whole number from 0 to " + std::to_string(hi);
    uint64_t v = 0;
    // For an unsigned type from_chars accepts no minus sign, so "-1" is refused instead of
    // wrapping round.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v > hi)
        return Error{"expected " + want + ", got " + Quoted(text)};
    return v;
}

}  // namespace engine
