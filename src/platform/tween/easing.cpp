// The easing curves, in the usual closed forms. Every curve maps 0 to 0 and 1
// to 1 exactly (Punch comes back to 0), so a finished tween lands on its end.
#include <cmath>
#include <numbers>

#include "platform/tween/tween.h"

namespace tween {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;  // the usual 10 % overshoot

// Four parabolas of one width factor, each touching 1 where it meets the next. n is d squared
// (2.75 * 2.75 = 7.5625), so the first arc reaches exactly 1 at t = 1/d. Each later arc shifts t
// to its own middle and adds the height of its lowest point: at t = 2/d the second gives 0.25 +
// 0.75 = 1. Changing n, d or one offset alone opens a jump between arcs.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InPow(float t, int p) {
    float r = 1.0f;
    for (int i = 0; i < p; ++i) r *= t;
    return r;
}
// InPow turned round in both time and value: t = 0.25 with p = 2 gives 1 - 0.5625 = 0.4375.
float OutPow(float t, int p) {
    return 1.0f - InPow(1.0f - t, p);
}
float InOutPow(float t, int p) {
    return t < 0.5f ? InPow(2.0f * t, p) / 2.0f : 1.0f - InPow(2.0f - 2.0f * t, p) / 2.0f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN too
    // The ends are answered before the switch because some closed forms miss them: InExpo at 0
    // would give 2^-10, about 0.001, and a tween would start with a small jump.
    if (t >= 1.0f) return ease == Ease::Punch ? 0.0f : 1.0f;
    switch (ease) {
        case Ease::InQuad:
            return InPow(t, 2);
        case Ease::OutQuad:
            return OutPow(t, 2);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return OutPow(t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return OutPow(t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InQuint:
            return InPow(t, 5);
        case Ease::OutQuint:
            return OutPow(t, 5);
        case Ease::InOutQuint:
            return InOutPow(t, 5);
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InExpo:
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f
                       ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                       : (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f) / 2.0f;
        case Ease::Linear:
            return t;
        case Ease::Spring:
            // Rings past the end a few times before settling.
            return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) *
                   (1.0f + 1.2f * (1.0f - t));
        case Ease::InBounce:
            // The bounce played backwards and upside down, so the small hops come first.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
        case Ease::InBack:
            // Dips below 0 before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088. Users of the
            // result must accept values outside 0..1.
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half size, so the pull has to be larger to look the same: this
            // c overshoots by about 20 %, halved to the same 10 % as kBack.
            constexpr float c = kBack * 1.525f;
            return t < 0.5f ? (4.0f * t * t * ((c + 1.0f) * 2.0f * t - c)) / 2.0f
                            : ((2.0f * t - 2.0f) * (2.0f * t - 2.0f) *
                                   ((c + 1.0f) * (2.0f * t - 2.0f) + c) +
                               2.0f) /
                                  2.0f;
        }
        case Ease::InElastic:
            // The sine repeats every 0.3 of t while its size doubles every 0.1, so the swings grow
            // towards the end.
            return -std::exp2(10.0f * t - 10.0f) *
                   std::sin((10.0f * t - 10.75f) * (2.0f * kPi / 3.0f));
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) +
                   1.0f;
        case Ease::InOutElastic: {
            constexpr float c = 2.0f * kPi / 4.5f;
            return t < 0.5f
                       ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) /
                             2.0f
                       : (std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c)) /
                                 2.0f +
                             1.0f;
        }
        // The swing repeats every 0.3 of t. A quarter of the way through the first one, at t =
        // 0.075, it stands at 2^-0.75, about 0.59, and by 0.225 it is on the negative side.
        case Ease::Punch:
            // A decaying swing that starts and ends at rest.
            return std::exp2(-10.0f * t) * std::sin(t * 2.0f * kPi / 0.3f);
    }
    // Every named ease returns above; a number outside the enum, cast from stored data, ends here
    // and runs linearly.
    return t;
}

}  // namespace tween
