#include "platform/engine/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// libstdc++ and newer libc++ format floating point in to_chars; libc++ 13 has
// only the integer overloads.
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
#define CONFECTORY_FLOAT_TO_CHARS 1
#endif

namespace engine {

namespace {

// The shortest significant digits of v (no sign, no point) that read back as
// v, and the decimal exponent of the first digit.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits Shortest(float v) {
    char buf[48];
    for (int precision = 0; precision < 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v || precision == 8) break;
    }
    std::string_view text(buf);
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    const size_t e = text.find('e');
    Digits d;
    for (char c : text.substr(0, e))
        if (c != '.') d.digits += c;
    d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // printf pads to the precision it was asked for; trailing zeros are not needed.
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string Fixed(const Digits& d, float v) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0)
        return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    if (d.exponent >= n - 1) {
        // A whole number: every spelling of that length reads back, and the
        // exact value is the closest of them ("10000000272564224", not 1e16).
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(v)));
        return buf;
    }
    const size_t point = static_cast<size_t>(d.exponent) + 1;
    return d.digits.substr(0, point) + "." + d.digits.substr(point);
}

std::string Scientific(const Digits& d) {
    std::string s = d.digits.substr(0, 1);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    const int e = std::abs(d.exponent);
    s += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) s += '0';
    return s + std::to_string(e);
}

// Infinities, NaN and zeros, spelt as to_chars spells them; "" for the rest.
std::string Special(float v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0.0f) return std::signbit(v) ? "-0" : "0";
    return "";
}

}  // namespace

namespace detail {

std::string ShortestTextFallback(float v) {
    if (std::string s = Special(v); !s.empty()) return s;
    const Digits d = Shortest(v);
    std::string fixed = Fixed(d, v), scientific = Scientific(d);
    const std::string sign = std::signbit(v) ? "-" : "";
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::string ShortestFixedTextFallback(float v) {
    if (std::string s = Special(v); !s.empty()) return s;
    return (std::signbit(v) ? "-" : "") + Fixed(Shortest(v), v);
}

}  // namespace detail

std::string ShortestText(float v) {
#ifdef CONFECTORY_FLOAT_TO_CHARS
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
#else
    return detail::ShortestTextFallback(v);
#endif
}

std::string ShortestFixedText(float v) {
#ifdef CONFECTORY_FLOAT_TO_CHARS
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
#else
    return detail::ShortestFixedTextFallback(v);
#endif
}

std::string FixedText(double v, int decimals) {
    // printf rounds the exact binary value correctly, as to_chars does.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (n < 0) return "";
    return std::string(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace engine
