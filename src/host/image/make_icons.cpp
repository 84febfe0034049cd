// Draws the game's icon, a wrapped sweet, at the sizes the desktop menus use
// and writes them as PNG files: make_icons OUTDIR writes OUTDIR/SIZE.png for
// 48, 128 and 256. Run at build time, so no artwork file is kept.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/image/png.h"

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

std::vector<uint8_t> Draw(int size) {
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
                    const float t = 0.35f, k = 1.12f;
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
            // Colours are kept unpremultiplied, as PNG stores them.
            pixels[at + 0] = byte(a > 0 ? r / a : 0);
            pixels[at + 1] = byte(a > 0 ? g / a : 0);
            pixels[at + 2] = byte(a > 0 ? b / a : 0);
            pixels[at + 3] = byte(a / n);
        }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (int size : {48, 128, 256}) {
        const std::vector<uint8_t> pixels = Draw(size);
        const std::filesystem::path file = out / (std::to_string(size) + ".png");
        if (std::string err = png::Write(file, pixels.data(), size, size, 4); !err.empty()) {
            std::fprintf(stderr, "make_icons: %s\n", err.c_str());
            return 1;
        }
    }
    return 0;
}
