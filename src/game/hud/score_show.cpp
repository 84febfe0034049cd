#include "game/hud/score_show.h"

#include <array>
#include <cmath>

#include "platform/engine/float_text.h"

namespace hud {

namespace {

constexpr std::array<const char*, 5> kSuffix{"", "k", "M", "B", "T"};

// A float from 0 to below 1000 with one decimal, as "%.1f" writes it: ten
// times a float is exact in a double, and rounding that to the nearest
// integer with ties to even is printf's rounding of the exact value. The HUD
// writes these many times a frame; printf's general path costs ten times more.
std::string Tenths(float x) {
    if (!(x >= 0.0f && x < 1000.0f)) return engine::FixedText(static_cast<double>(x), 1);
    auto tenths = static_cast<int64_t>(std::nearbyint(static_cast<double>(x) * 10.0));
    return std::to_string(tenths / 10) + '.' + static_cast<char>('0' + tenths % 10);
}

}  // namespace

std::string ScoreShow(int32_t p_coins) {
    float x = static_cast<float>(p_coins);
    size_t i = 0;
    if (p_coins >= 999) {
        do {
            // Single precision throughout: the tenths come out as the float shows them.
            float hundreds = std::floor(x / 100.0f);
            x = std::fabs(hundreds / 10.0f);
            ++i;
        } while (!(x < 999.0f) && i < 4);
    }
    std::string text;
    if (x != std::floor(x)) {
        text = Tenths(x);
    } else {
        text = std::to_string(static_cast<int64_t>(x));
    }
    return text + kSuffix[i];
}

std::string FormatTenths(float value) {
    if (!std::isfinite(value))
        return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // Round the shortest decimal that reads back as this float, half away from
    // zero, so 12.8f shows as 12.8 rather than by its binary tail.
    std::string s = engine::ShortestFixedText(value);
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    auto dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    char tenth = frac.empty() ? '0' : frac[0];
    bool roundUp = frac.size() > 1 && frac[1] >= '5';
    std::string digits = intPart + tenth;  // the value in tenths
    if (roundUp) {
        size_t k = digits.size();
        while (k > 0) {
            --k;
            if (digits[k] == '9') {
                digits[k] = '0';
                if (k == 0) digits.insert(digits.begin(), '1');
            } else {
                ++digits[k];
                break;
            }
        }
    }
    std::string out = digits.substr(0, digits.size() - 1) + "." + digits.back();
    if (out.front() == '.') out.insert(out.begin(), '0');
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

std::string IncomeText(float timeScale, float cashPerSecond) {
    // cashPerSecond is the income at the idle scale 0.5, so twice the scale
    // gives the real income per real second at any scale, a tap's 1.0 included.
    return "$ " + FormatTenths((timeScale + timeScale) * cashPerSecond) + "/Sec";
}

}  // namespace hud
