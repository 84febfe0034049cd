#include "host/image/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace icon {
namespace {

struct Colour {
    float r, g, b, a;
};

constexpr Colour kClear{0, 0, 0, 0};
constexpr Colour kWrapper{0.98f, 0.42f, 0.62f, 1};      // pink foil
constexpr Colour kWrapperDark{0.80f, 0.24f, 0.45f, 1};  // its folds
constexpr Colour kSweet{0.99f, 0.90f, 0.93f, 1};        // the sweet
constexpr Colour kStripe{0.93f, 0.20f, 0.35f, 1};       // its red swirl
constexpr Colour kOutline{0.36f, 0.18f, 0.12f, 1};      // chocolate brown
constexpr float kPi = 3.14159265f;

// The colour of the icon at (x, y), both from -1 to 1 with y upwards.
Colour At(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float ball = 0.50f;
    if (r < ball) {
        // A swirl of three red stripes turning towards the middle.
        const float angle = std::atan2(y, x) + r * 7.0f;
        const float band = std::fmod(angle * 3.0f / (2.0f * kPi) + 30.0f, 1.0f);
        Colour c = band < 0.42f ? kStripe : kSweet;
        // A soft highlight towards the top left.
        const float light = std::max(0.0f, 1.0f - std::hypot(x + 0.18f, y - 0.2f) / 0.35f);
        c.r += (1 - c.r) * light * 0.6f;
        c.g += (1 - c.g) * light * 0.6f;
        c.b += (1 - c.b) * light * 0.6f;
        return c;
    }
    if (r < ball + 0.05f) return kOutline;
    // The wrapper's two twisted ends: fans opening away from the sweet.
    const float ax = std::fabs(x);
    if (ax > 0.52f && ax < 0.97f) {
        const float open = 0.10f + (ax - 0.52f) * 0.95f;
        if (std::fabs(y) < open) {
            const float edge = open - std::fabs(y);
            if (edge < 0.045f || ax > 0.925f) return kOutline;
            const float fold = std::fmod((y / open + 1.0f) * 2.5f, 1.0f);
            return fold < 0.5f ? kWrapper : kWrapperDark;
        }
    }
    // The knots where the ends meet the sweet.
    if (ax > 0.45f && ax < 0.62f && std::fabs(y) < 0.13f) return kOutline;
    return kClear;
}

// A maskable icon's ground: the browser page's own dark plum.
constexpr Colour kGround{0.118f, 0.102f, 0.141f, 1};

}  // namespace

std::vector<uint8_t> Draw(int size, bool maskable) {
    constexpr int kSamples = 4;  // per axis: 16 samples a pixel
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x =
                        ((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                         static_cast<float>(size)) *
                            2.0f -
                        1.0f;
                    const float y =
                        1.0f -
                        ((static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                         static_cast<float>(size)) *
                            2.0f;
                    // Tilted a little, as sweets lie on a table.
                    // Drawn a little smaller than the square, so the ends keep a margin.
                    // A maskable icon keeps inside the middle 80 %.
                    const float t = 0.35f, k = maskable ? 1.45f : 1.12f;
                    const Colour c = At(k * (x * std::cos(t) - y * std::sin(t)),
                                        k * (x * std::sin(t) + y * std::cos(t)));
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const size_t at =
                (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            const float n = kSamples * kSamples;
            if (maskable) {
                // Over the ground: opaque everywhere.
                const float cover = a / n;
                pixels[at + 0] = byte((a > 0 ? r / a : 0) * cover + kGround.r * (1 - cover));
                pixels[at + 1] = byte((a > 0 ? g / a : 0) * cover + kGround.g * (1 - cover));
                pixels[at + 2] = byte((a > 0 ? b / a : 0) * cover + kGround.b * (1 - cover));
                pixels[at + 3] = 255;
                continue;
            }
            // Colours are kept unpremultiplied, as PNG stores them.
            pixels[at + 0] = byte(a > 0 ? r / a : 0);
            pixels[at + 1] = byte(a > 0 ? g / a : 0);
            pixels[at + 2] = byte(a > 0 ? b / a : 0);
            pixels[at + 3] = byte(a / n);
        }
    return pixels;
}

namespace {

std::string Hex(const Colour& c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

std::string Point(double x, double y) {
    return Num(x) + "," + Num(y) + " ";
}

// The fans' half-height at distance u from the middle (see At).
double Open(double u) {
    return 0.10 + (u - 0.52) * 0.95;
}

}  // namespace

std::string Svg() {
    // The shapes of At, in its own coordinates (y upwards, the sweet's middle
    // at 0), turned and scaled as Draw samples them.
    const double degrees = -0.35 * 180.0 / static_cast<double>(kPi);
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "  <title>Confectory</title>\n"
        "  <defs>\n"
        "    <radialGradient id=\"light\" gradientUnits=\"userSpaceOnUse\" cx=\"-0.18\" "
        "cy=\"0.2\" r=\"0.35\">\n"
        "      <stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.6\"/>\n"
        "      <stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>\n"
        "    </radialGradient>\n";
    // The inside of each fan, where its folds show.
    for (int side : {-1, 1}) {
        s += std::string("    <clipPath id=\"fan") + (side < 0 ? "L" : "R") +
             "\"><polygon points=\"";
        for (double u : {0.52, 0.925}) s += Point(side * u, Open(u) - 0.045);
        for (double u : {0.925, 0.52}) s += Point(side * u, -(Open(u) - 0.045));
        s += "\"/></clipPath>\n";
    }
    s += "  </defs>\n  <g transform=\"translate(128 128) scale(128 -128) rotate(" + Num(degrees) +
         ") scale(" + Num(1.0 / 1.12) + ")\">\n";
    // The knots, under the fans.
    s += "    <rect x=\"-0.62\" y=\"-0.13\" width=\"0.17\" height=\"0.26\" fill=\"" +
         Hex(kOutline) +
         "\"/>\n    <rect x=\"0.45\" y=\"-0.13\" width=\"0.17\" height=\"0.26\" fill=\"" +
         Hex(kOutline) + "\"/>\n";
    for (int side : {-1, 1}) {
        const std::string clip = side < 0 ? "fanL" : "fanR";
        s += "    <polygon fill=\"" + Hex(kOutline) + "\" points=\"";
        for (double u : {0.52, 0.97}) s += Point(side * u, Open(u));
        for (double u : {0.97, 0.52}) s += Point(side * u, -Open(u));
        s += "\"/>\n    <g clip-path=\"url(#" + clip + ")\">\n      <polygon fill=\"" +
             Hex(kWrapper) + "\" points=\"";
        for (double u : {0.52, 0.97}) s += Point(side * u, Open(u));
        for (double u : {0.97, 0.52}) s += Point(side * u, -Open(u));
        s += "\"/>\n";
        // Ten bands across the fan, every other one in the darker fold colour.
        for (int band = 1; band < 10; band += 2) {
            const double a = -1.0 + 0.2 * band, b = a + 0.2;
            s += "      <polygon fill=\"" + Hex(kWrapperDark) + "\" points=\"" +
                 Point(side * 0.52, a * Open(0.52)) + Point(side * 0.97, a * Open(0.97)) +
                 Point(side * 0.97, b * Open(0.97)) + Point(side * 0.52, b * Open(0.52)) + "\"/>\n";
        }
        s += "    </g>\n";
    }
    // The sweet in its outline, the three stripes of its swirl, the highlight.
    s += "    <circle r=\"0.55\" fill=\"" + Hex(kOutline) + "\"/>\n    <circle r=\"0.5\" fill=\"" +
         Hex(kSweet) + "\"/>\n";
    constexpr int kSteps = 48;
    constexpr int kRimSteps = kSteps / 4;
    const double width = 0.42 * 2.0 * static_cast<double>(kPi) / 3.0;
    for (int k = 0; k < 3; ++k) {
        const double start = 2.0 * static_cast<double>(kPi) * k / 3.0;
        s += "    <polygon fill=\"" + Hex(kStripe) + "\" points=\"";
        for (int i = 0; i <= kSteps; ++i) {  // out along the stripe's leading edge
            const double r = 0.5 * i / kSteps, t = start - 7.0 * r;
            s += Point(r * std::cos(t), r * std::sin(t));
        }
        for (int i = 0; i <= kRimSteps; ++i) {  // along the rim
            const double t = start - 3.5 + width * i / kRimSteps;
            s += Point(0.5 * std::cos(t), 0.5 * std::sin(t));
        }
        for (int i = kSteps; i >= 0; --i) {  // back in along the trailing edge
            const double r = 0.5 * i / kSteps, t = start + width - 7.0 * r;
            s += Point(r * std::cos(t), r * std::sin(t));
        }
        s += "\"/>\n";
    }
    s += "    <circle r=\"0.5\" fill=\"url(#light)\"/>\n  </g>\n</svg>\n";
    return s;
}

}  // namespace icon
