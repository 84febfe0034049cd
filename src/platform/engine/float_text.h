#pragma once
// Numbers as text, the same on every standard library: std::to_chars where it
// formats floating point, a printf-based fallback with the same results where
// it does not (older libc++).
#include <string>

namespace engine {

// The shortest decimal that reads back as the same float, fixed or scientific
// whichever is shorter ("12.3", "1e+20"), as std::to_chars(float) writes it.
std::string ShortestText(float v);
// Fixed notation with the fewest decimals that read back as the same float ("0.0001").
std::string ShortestFixedText(float v);
// Fixed notation rounded to `decimals` places ("3.14").
std::string FixedText(double v, int decimals);

namespace detail {
// The fallbacks, built everywhere so the tests can hold them to std::to_chars.
std::string ShortestTextFallback(float v);
std::string ShortestFixedTextFallback(float v);
}  // namespace detail

}  // namespace engine
