// The desktop host's pure helpers: PNG encoding, overlay layout, sound
// synthesis and the unit meshes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/desktop/layout.h"
#include "host/desktop/mesh.h"
#include "host/desktop/png.h"
#include "host/desktop/synth.h"

namespace {

using desktop::Rect;

uint32_t Be32(const std::vector<uint8_t>& v, size_t at) {
    return (uint32_t{v[at]} << 24) | (uint32_t{v[at + 1]} << 16) | (uint32_t{v[at + 2]} << 8) |
           uint32_t{v[at + 3]};
}

TEST(DesktopPng, ChecksumsMatchTheirStandardCheckValues) {
    const char* digits = "123456789";
    EXPECT_EQ(desktop::png::Crc32(reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
    const char* word = "Wikipedia";
    EXPECT_EQ(desktop::png::Adler32(reinterpret_cast<const uint8_t*>(word), 9), 0x11E60398u);
}

// Walks the chunks, checks every CRC, and undoes the stored deflate blocks.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& file, uint32_t& w, uint32_t& h) {
    std::vector<uint8_t> idat;
    size_t at = 8;
    while (at < file.size()) {
        uint32_t len = Be32(file, at);
        std::string type(file.begin() + static_cast<long>(at) + 4,
                         file.begin() + static_cast<long>(at) + 8);
        uint32_t crc = Be32(file, at + 8 + len);
        EXPECT_EQ(desktop::png::Crc32(file.data() + at + 4, len + 4), crc) << type;
        if (type == "IHDR") {
            w = Be32(file, at + 8);
            h = Be32(file, at + 12);
        }
        if (type == "IDAT")
            idat.insert(idat.end(), file.begin() + static_cast<long>(at) + 8,
                        file.begin() + static_cast<long>(at) + 8 + len);
        at += 12 + len;
    }
    std::vector<uint8_t> raw;
    size_t p = 2;  // zlib header
    bool last = false;
    while (!last) {
        last = idat[p] & 1;
        EXPECT_EQ(idat[p] >> 1, 0) << "stored block expected";
        uint16_t n = static_cast<uint16_t>(idat[p + 1] | (idat[p + 2] << 8));
        uint16_t nn = static_cast<uint16_t>(idat[p + 3] | (idat[p + 4] << 8));
        EXPECT_EQ(static_cast<uint16_t>(~n), nn);
        raw.insert(raw.end(), idat.begin() + static_cast<long>(p) + 5,
                   idat.begin() + static_cast<long>(p) + 5 + n);
        p += 5 + n;
    }
    EXPECT_EQ(Be32(idat, p), desktop::png::Adler32(raw.data(), raw.size()));
    EXPECT_EQ(p + 4, idat.size());
    return raw;
}

TEST(DesktopPng, EncodesRowsThatDecodeBackToThePixels) {
    // Big enough for several stored blocks.
    const int w = 300, h = 100;
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 300);
    std::vector<uint8_t> file = desktop::png::Encode(pixels.data(), w, h, 3);
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(file[8 + 8 + 9], 2) << "colour type RGB";
    uint32_t dw = 0, dh = 0;
    std::vector<uint8_t> raw = Inflate(file, dw, dh);
    EXPECT_EQ(dw, 300u);
    EXPECT_EQ(dh, 100u);
    ASSERT_EQ(raw.size(), static_cast<size_t>(h * (w * 3 + 1)));
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * (w * 3 + 1);
        ASSERT_EQ(raw[row], 0) << "filter byte of row " << y;
        ASSERT_EQ(std::memcmp(raw.data() + row + 1, pixels.data() + static_cast<size_t>(y * w * 3),
                              static_cast<size_t>(w) * 3),
                  0)
            << "row " << y;
    }
}

TEST(DesktopLayout, GameAreaKeepsPortraitShapeCentred) {
    EXPECT_EQ(desktop::FitGameArea(720, 1280), (Rect{0, 0, 720, 1280}));
    // Wide window: bars left and right.
    Rect wide = desktop::FitGameArea(1200, 1000);
    EXPECT_FLOAT_EQ(wide.h, 1000);
    EXPECT_FLOAT_EQ(wide.w, 563);
    EXPECT_FLOAT_EQ(wide.x, 318);
    EXPECT_FLOAT_EQ(wide.y, 0);
    // Tall window: bars above and below.
    Rect tall = desktop::FitGameArea(360, 1000);
    EXPECT_FLOAT_EQ(tall.w, 360);
    EXPECT_FLOAT_EQ(tall.h, 640);
    EXPECT_FLOAT_EQ(tall.y, 180);
}

TEST(DesktopLayout, RectFromAnchorsPivotPositionAndSize) {
    const Rect screen{0, 0, 720, 1280};
    // Fixed size at the top right corner, pivot at its own top right, inset.
    Rect r = desktop::LayoutRect(screen, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
    EXPECT_EQ(r, (Rect{500, 1150, 200, 100}));
    // Stretched across the bottom with margins (negative size delta).
    Rect bar = desktop::LayoutRect(screen, {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-80, 120});
    EXPECT_EQ(bar, (Rect{40, 40, 640, 120}));
    // Nested: centred child of the bar.
    Rect child =
        desktop::LayoutRect(bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50});
    EXPECT_EQ(child, (Rect{320, 75, 100, 50}));
}

TEST(DesktopLayout, WindowPointsMapThroughTheLetterbox) {
    Rect area = desktop::FitGameArea(1200, 1000);
    // The window's top left of the game area is the reference top left.
    glm::vec2 p = desktop::WindowToReference({area.x, 0}, 1000, area, {720, 1280});
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 1280, 1e-3);
    glm::vec2 c = desktop::WindowToReference({area.x + area.w / 2, 500}, 1000, area, {720, 1280});
    EXPECT_NEAR(c.x, 360, 1e-3);
    EXPECT_NEAR(c.y, 640, 1e-3);
    EXPECT_EQ(desktop::LinearFill({10, 20, 100, 50}, true, 0.25f), (Rect{10, 20, 25, 50}));
    EXPECT_EQ(desktop::LinearFill({10, 20, 100, 50}, false, 2.0f), (Rect{10, 20, 100, 50}));
}

TEST(DesktopSynth, SoundsAreAudibleAndInRange) {
    for (const auto& s : {desktop::synth::Plop(), desktop::synth::Cash(), desktop::synth::Click(),
                          desktop::synth::MergeChime()}) {
        ASSERT_FALSE(s.empty());
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        EXPECT_LT(std::abs(s.back()), 0.01f) << "ends without a click";
    }
}

TEST(DesktopSynth, MusicLoopJoinsSmoothly) {
    auto s = desktop::synth::MusicPad(4.0);
    ASSERT_EQ(s.size(), static_cast<size_t>(4 * desktop::synth::kRate));
    float biggestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
    // Wrapping from the last sample to the first is no bigger a jump than any step inside.
    EXPECT_LE(std::abs(s.front() - s.back()), biggestStep * 1.01f);
}

TEST(DesktopSynth, WavHeaderDescribesTheSamples) {
    auto wav = desktop::synth::Wav(desktop::synth::Samples(100, 0.5f));
    ASSERT_EQ(wav.size(), 44u + 200u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    EXPECT_EQ(wav[40] | (wav[41] << 8), 200);
    EXPECT_EQ(static_cast<int16_t>(wav[44] | (wav[45] << 8)), 16384);
}

TEST(DesktopSynth, ClipNamesPickASound) {
    EXPECT_EQ(desktop::synth::SoundFor("ProductFall"), "plop");
    EXPECT_EQ(desktop::synth::SoundFor("cash_register"), "cash");
    EXPECT_EQ(desktop::synth::SoundFor("ButtonClick"), "click");
    EXPECT_EQ(desktop::synth::SoundFor("MergeSound"), "merge");
    EXPECT_EQ(desktop::synth::SoundFor("BG Music"), "music");
    EXPECT_EQ(desktop::synth::SoundFor("xyzzy"), "");
}

TEST(DesktopMesh, ShapesFitTheUnitBoxWithUnitNormals) {
    using namespace desktop::mesh;
    for (const Mesh& m : {Box(), Plane(), Sphere(), Cylinder(), Cone(), Capsule(), Torus()}) {
        ASSERT_FALSE(m.indices.empty());
        EXPECT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        for (const Vertex& v : m.vertices) {
            for (int a = 0; a < 3; ++a) ASSERT_LE(std::abs(v.position[a]), 0.5f + 1e-5f);
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
    }
    for (const Vertex& v : Sphere().vertices)
        if (glm::length(v.position) > 0.1f) {
            EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
        }
    for (const Vertex& v : Box().vertices) EXPECT_NEAR(glm::dot(v.normal, v.position), 0.5f, 1e-5f);
}

}  // namespace
