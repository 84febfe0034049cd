// The desktop host's pure helpers: PNG files, overlay layout, sound
// synthesis, the unit meshes and what changed between frames.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "host/desktop/batching.h"
#include "host/desktop/damage.h"
#include "host/desktop/layout.h"
#include "host/desktop/mesh.h"
#include "host/desktop/shading.h"
#include "host/desktop/synth.h"
#include "host/image/png.h"
#include "platform/engine/renderable.h"
#include "platform/engine/ui_layout.h"

namespace {

using desktop::Rect;

// Decodes with stb_image's reader.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& file, int& w, int& h, int channels) {
    int n = 0;
    uint8_t* px =
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, channels);
    if (!px) return {};
    std::vector<uint8_t> out(
        px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
    stbi_image_free(px);
    return out;
}

TEST(Png, EncodesPixelsThatDecodeBackExactly) {
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        const int w = 300, h = 100;
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h * channels));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + i / 300);
        std::vector<uint8_t> file = png::Encode(pixels.data(), w, h, channels);
        ASSERT_GT(file.size(), 8u);
        EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        int dw = 0, dh = 0;
        EXPECT_EQ(Decode(file, dw, dh, channels), pixels);
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
    }
}

TEST(Png, CompressesAndRefusesWhatItCannotEncode) {
    // A screenshot is mostly flat colour: the file must be a small part of the pixels.
    std::vector<uint8_t> flat(size_t{720} * 1280 * 3, 200);
    EXPECT_LT(png::Encode(flat.data(), 720, 1280, 3).size(), flat.size() / 50);
    EXPECT_TRUE(png::Encode(flat.data(), 0, 10, 3).empty());
    EXPECT_TRUE(png::Encode(flat.data(), 10, 10, 2).empty());
    EXPECT_TRUE(png::Encode(nullptr, 10, 10, 3).empty());
    EXPECT_NE(png::Write("/nonexistent-folder/shot.png", flat.data(), 10, 10, 3), "");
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

// Whole numbers below n as floats, the same every run.
struct Dice {
    uint32_t seed;
    float operator()(int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % static_cast<uint32_t>(n));
    }
};

// Every pixel of the area is in exactly one uncovered rectangle unless a
// cover hides it, and then in none; checked on hand-picked and on random
// covers (overlapping, touching, outside the area).
TEST(DesktopLayout, UncoveredPartsTileWhatNoCoverHides) {
    const Rect area{2, 3, 24, 20};
    auto check = [&](const std::vector<Rect>& covers) -> size_t {
        const std::vector<Rect> parts = desktop::Uncovered(area, covers);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                auto in = [&](const Rect& r) {
                    return p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h;
                };
                const bool hidden = std::any_of(covers.begin(), covers.end(), in);
                const auto count = std::count_if(parts.begin(), parts.end(), in);
                if (count != (in(area) && !hidden ? 1 : 0) && wrong++ == 0)
                    ADD_FAILURE() << "pixel " << x << "," << y << " in " << count << " parts";
            }
        return parts.size();
    };
    EXPECT_EQ(check({}), 1u);
    EXPECT_EQ(check({area}), 0u);
    EXPECT_EQ(check({{10, 10, 4, 4}}), 4u);              // a hole: left, below, above, right
    EXPECT_EQ(check({{0, 0, 10, 40}}), 1u);              // a bar down the left side
    EXPECT_EQ(check({{5, 5, 4, 4}, {9, 5, 4, 4}}), 4u);  // side by side: one hole
    check({{5, 5, 6, 6}, {8, 8, 6, 6}, {-4, 20, 50, 9}, {30, 0, 5, 5}});
    Dice next{12345u};
    for (int round = 0; round < 200; ++round) {
        std::vector<Rect> covers(static_cast<size_t>(next(7)));
        for (Rect& c : covers) c = {next(30) - 2, next(30) - 2, next(12) + 1, next(12) + 1};
        check(covers);
    }
}

// Batched quads: each drawn once, every two that overlap in the order given,
// and a quad that may not move joins only the batch just before it.
TEST(DesktopBatches, KeepTheOrderWhereQuadsOverlap) {
    using desktop::BatchItem;
    auto check = [](const std::vector<BatchItem>& items) {
        const auto batches = desktop::Batches(items);
        std::vector<size_t> at(items.size(), items.size()), batchOf(items.size());
        size_t n = 0;
        for (size_t b = 0; b < batches.size(); ++b)
            for (size_t i : batches[b]) {
                EXPECT_EQ(items[i].key, items[batches[b].front()].key);
                EXPECT_EQ(at[i], items.size()) << "item " << i << " drawn twice";
                at[i] = n++;
                batchOf[i] = b;
            }
        EXPECT_EQ(n, items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Rect &p = items[i].bounds, &q = items[j].bounds;
                if (p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h) {
                    EXPECT_LT(at[i], at[j]) << "items " << i << " and " << j << " overlap";
                }
            }
            if (!items[i].mayMove && i > 0) {
                EXPECT_GE(batchOf[i],
                          *std::max_element(batchOf.begin(),
                                            batchOf.begin() + static_cast<std::ptrdiff_t>(i)))
                    << "item " << i << " moved";
            }
        }
        return batches.size();
    };
    // Panels with their labels: two draws, however many panels.
    std::vector<BatchItem> panels;
    for (int k = 0; k < 5; ++k) {
        const Rect r{static_cast<float>(k) * 100, 0, 90, 50};
        panels.push_back({0, r, true});
        panels.push_back({1, {r.x + 10, 10, 70, 30}, true});
    }
    EXPECT_EQ(check(panels), 2u);
    // A label over the next panel keeps that panel behind it.
    panels.push_back({0, {0, 20, 50, 50}, true});
    panels.push_back({1, {10, 30, 20, 10}, true});
    EXPECT_EQ(check(panels), 4u);
    // The same quads unable to move: one draw for each change of key.
    for (BatchItem& b : panels) b.mayMove = false;
    EXPECT_EQ(check(panels), panels.size());
    Dice next{99u};
    for (int round = 0; round < 200; ++round) {
        std::vector<BatchItem> items(static_cast<size_t>(next(20)));
        for (BatchItem& b : items)
            b = {static_cast<size_t>(next(3)),
                 {next(40), next(40), next(15) + 1, next(15) + 1},
                 next(4) > 0};
        check(items);
    }
}

TEST(DesktopLayout, TheOverlayTakesTheWindowsShapeAtTwoThirdsOrMore) {
    struct Case {
        int w, h;
        float scale;
        glm::vec2 canvas;
        Rect canvasArea, view;  // the view in canvas reference pixels
    };
    const float third = 2.0f / 3.0f;
    for (const Case& c : {
             // The designed window and portrait ones: the letterboxed 720 x 1280 as before.
             Case{720, 1280, 1.0f, {720, 1280}, {0, 0, 720, 1280}, {0, 0, 720, 1280}},
             Case{480, 854, third, {720, 1280}, {0, 0, 480, 853}, {0, 0, 720, 1280}},
             Case{360, 1000, 0.5f, {720, 1280}, {0, 180, 360, 640}, {0, 0, 720, 1280}},
             // Landscape: the whole window at 2/3, the view the centred strip.
             Case{1280, 720, third, {1920, 1080}, {0, 0, 1280, 720}, {655.5f, 0, 607.5f, 1080}},
             Case{1920,
                  1080,
                  1080.0f / 1280.0f,
                  {2276, 1280},
                  {0, 0, 1920, 1080},
                  {777.6f, 0, 720.7f, 1280}},
             // Square: 720 x 720 at 2/3, the view 270 px wide.
             Case{480, 480, third, {720, 720}, {0, 0, 480, 480}, {157.5f, 0, 405, 720}},
         }) {
        const desktop::UiFit fit = desktop::FitUi(c.w, c.h);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(fit.scale, c.scale, 1e-4) << at;
        EXPECT_EQ(fit.canvas, c.canvas) << at;
        EXPECT_EQ(fit.canvasArea, c.canvasArea) << at;
        EXPECT_NEAR(fit.view.x, c.view.x, 0.6f) << at;
        EXPECT_NEAR(fit.view.y, c.view.y, 0.6f) << at;
        EXPECT_NEAR(fit.view.w, c.view.w, 0.6f) << at;
        EXPECT_NEAR(fit.view.h, c.view.h, 0.6f) << at;
        EXPECT_EQ(fit.viewArea, desktop::FitGameArea(c.w, c.h)) << at;
    }
}

TEST(WidgetLayout, RectFromAnchorsPivotPositionAndSize) {
    const engine::UiRect screen{0, 0, 720, 1280};
    // Fixed size at the top right corner, pivot at its own top right, inset.
    engine::UiRect r = engine::AnchorRect(screen, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
    EXPECT_EQ(r, (engine::UiRect{500, 1150, 200, 100}));
    // Stretched across the bottom with margins (negative size delta).
    engine::UiRect bar = engine::AnchorRect(screen, {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-80, 120});
    EXPECT_EQ(bar, (engine::UiRect{40, 40, 640, 120}));
    // Nested: centred child of the bar.
    engine::UiRect child =
        engine::AnchorRect(bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50});
    EXPECT_EQ(child, (engine::UiRect{320, 75, 100, 50}));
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
    // And back: the dumps' window points are where a click finds the same place.
    for (glm::vec2 w : {glm::vec2{area.x, 0}, glm::vec2{area.x + 37, 811}}) {
        const glm::vec2 back = desktop::ReferenceToWindow(
            desktop::WindowToReference(w, 1000, area, {720, 1280}), 1000, area, {720, 1280});
        EXPECT_NEAR(back.x, w.x, 1e-3);
        EXPECT_NEAR(back.y, w.y, 1e-3);
    }
    const glm::vec2 size = desktop::ReferenceSizeToWindow({720, 1280}, area, {720, 1280});
    EXPECT_NEAR(size.x, area.w, 1e-3);
    EXPECT_NEAR(size.y, area.h, 1e-3);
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

namespace {

// The first window: the designed 720 x 1280 where the display holds it with a
// title bar, else the largest 9:16 that fits; centred in the usable area.
TEST(FirstWindowTest, FitsTheUsableAreaAtNineBySixteenCentred) {
    using desktop::WindowPlace;
    const struct {
        int x, y, w, h;
        WindowPlace place;
    } cases[] = {
        {0, 0, 1920, 1080, {672, 28, 576, 1024}},       // a full HD screen
        {0, 27, 1920, 1053, {681, 57, 558, 992}},       // with a panel at the top
        {0, 0, 2560, 1440, {920, 80, 720, 1280}},       // room for the designed size
        {1920, 0, 1080, 1920, {2100, 320, 720, 1280}},  // a second, portrait display
        {0, 0, 1280, 720, {451, 24, 378, 672}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::FitFirstWindow(c.x, c.y, c.w, c.h), c.place) << c.w << "x" << c.h;
}

}  // namespace

namespace {

// Which way each triangle winds about its surface's outward normal: +1 when
// counter-clockwise seen from outside, -1 when clockwise, 0 when degenerate.
std::vector<int> Windings(const desktop::mesh::Mesh& m) {
    std::vector<int> out;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]];
        const auto& b = m.vertices[m.indices[t + 1]];
        const auto& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) < 1e-7f) {
            out.push_back(0);
            continue;
        }
        const float along = glm::dot(face, a.normal + b.normal + c.normal);
        out.push_back(along > 0.0f ? 1 : -1);
    }
    return out;
}

}  // namespace

// Back faces are culled, so every shape's triangles must wind one way about
// their outward normals, at every tessellation.
TEST(DesktopMesh, EveryShapeWindsOneWaySeenFromOutside) {
    using namespace desktop::mesh;
    const std::vector<std::pair<const char*, Mesh>> shapes = {{"box", Box()},
                                                              {"plane", Plane()},
                                                              {"sphere", Sphere()},
                                                              {"coarse sphere", Sphere(8, 6)},
                                                              {"cylinder", Cylinder()},
                                                              {"coarse cylinder", Cylinder(8)},
                                                              {"cone", Cone()},
                                                              {"capsule", Capsule()},
                                                              {"coarse capsule", Capsule(8, 2)},
                                                              {"torus", Torus()},
                                                              {"coarse torus", Torus(12, 6)}};
    for (const auto& [name, m] : shapes) {
        int faces = 0, wrong = 0, flat = 0;
        for (int w : Windings(m)) {
            faces += w != 0;
            wrong += w == kOutwardWinding * -1;
            flat += w == 0;
        }
        EXPECT_GT(faces, 0) << name;
        EXPECT_EQ(wrong, 0) << name << ": " << wrong << " of " << faces
                            << " triangles wind the other way";
        // A triangle of no area costs its setup and never shows.
        EXPECT_EQ(flat, 0) << name << ": " << flat << " triangles of no area";
    }
}

// Round shapes are tessellated for their size on the screen: the outline of
// the tessellation picked strays from the true curve by at most half a pixel
// (or it is the finest there is), the next coarser one by more, and a larger
// shape never gets a coarser one.
TEST(DesktopMesh, RoundShapesAreTessellatedForTheirSizeOnTheScreen) {
    using namespace desktop::mesh;
    using engine::Shape;
    for (Shape shape :
         {Shape::Sphere, Shape::Cylinder, Shape::Cone, Shape::Capsule, Shape::Torus}) {
        const auto name = static_cast<int>(shape);
        size_t last = 0;
        for (float r = 0.0f; r <= 400.0f; r += 0.5f) {
            const size_t d = DetailFor(shape, r);
            ASSERT_LT(d, kDetails);
            EXPECT_GE(d, last) << name << " at " << r;
            last = d;
            if (d + 1 < kDetails) {
                EXPECT_LE(r * OutlineStray(shape, d), 0.5f) << name << " " << r;
            }
            if (d > 0) {
                EXPECT_GT(r * OutlineStray(shape, d - 1), 0.5f) << name << " " << r;
            }
        }
        EXPECT_EQ(DetailFor(shape, 2.0f), 0u) << name;              // a far sweet: the coarsest
        EXPECT_EQ(DetailFor(shape, 200.0f), kDetails - 1) << name;  // close up: the full detail
    }
    // The stray is measured on the polygons each shape is really made of.
    EXPECT_FLOAT_EQ(OutlineStray(Shape::Cylinder, 0), 1.0f - std::cos(kPi / 8.0f));
    EXPECT_FLOAT_EQ(OutlineStray(Shape::Torus, 3), 0.3f * (1.0f - std::cos(kPi / 12.0f)));  // tube
    EXPECT_FLOAT_EQ(OutlineStray(Shape::Box, 0), 0.0f);
    for (size_t d = 0; d + 1 < kDetails; ++d)
        EXPECT_LT(Sphere(kAround[d], kSphereRings[d]).indices.size(),
                  Sphere(kAround[d + 1], kSphereRings[d + 1]).indices.size());
}

// The radius that picks a round shape's tessellation is that of the round
// cross-section, not the placement's longest axis: a long thin post is as
// coarse as its thickness allows.
TEST(DesktopMesh, OutlineRadiusIsTheRoundCrossSection) {
    using desktop::mesh::OutlineRadius;
    using engine::Shape;
    const struct {
        Shape shape;
        glm::vec3 axes;  // lengths of the placement's local x, y, z
        float radius;
    } cases[] = {
        {Shape::Sphere, {1, 1, 1}, 0.5f},
        {Shape::Sphere, {0.95f, 0.95f, 0.3f}, 0.475f},  // a flattened candy: its widest
        {Shape::Sphere, {0.2f, 3.0f, 0.2f}, 1.5f},
        {Shape::Cylinder, {0.12f, 1.8f, 0.12f}, 0.06f},  // a lollipop's stick
        {Shape::Cylinder, {0.9f, 1.1f, 0.9f}, 0.45f},
        {Shape::Cylinder, {1.0f, 0.5f, 2.0f}, 1.0f},  // an oval disc: its wider side
        {Shape::Cone, {1.0f, 0.9f, 1.0f}, 0.5f},
        {Shape::Cone, {0.3f, 4.0f, 0.3f}, 0.15f},
        {Shape::Capsule, {0.35f, 1.0f, 0.35f}, 0.25f},  // its caps, a quarter of the length
        {Shape::Capsule, {0.6f, 1.0f, 0.6f}, 0.3f},
        {Shape::Torus, {1.25f, 0.5f, 1.25f}, 0.625f},  // a hoop: its ring
        {Shape::Torus, {0.2f, 1.0f, 0.2f}, 0.5f},      // stood tall: the tube's height
        {Shape::Box, {1, 1, 1}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(OutlineRadius(c.shape, c.axes), c.radius)
            << static_cast<int>(c.shape) << " " << c.axes.x << "x" << c.axes.y << "x" << c.axes.z;
}

// The highlight's squaring program raises to 16 and nothing else: any other
// shininess, near it or not, takes the general one; a solid left at its
// default shininess takes the squaring one.
TEST(DesktopShading, OnlyShininessSixteenIsRaisedBySquaring) {
    using desktop::kGeneralSpecular;
    using desktop::kSquaredSpecular;
    using desktop::SpecularForm;
    EXPECT_EQ(SpecularForm(engine::Renderable().shininess), kSquaredSpecular);
    EXPECT_EQ(SpecularForm(16.0f), kSquaredSpecular);
    for (float other : {0.0f, 1.0f, 8.0f, 15.999f, 16.001f, 32.0f, -16.0f, 1e30f,
                        std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(SpecularForm(other), kGeneralSpecular) << other;
}

TEST(DesktopDamage, WhatAppearsGoesOrChangesIsDamagedAndNothingElse) {
    using desktop::DamageLog;
    const Rect a{10, 10, 5, 5}, b{100, 50, 8, 4}, c{300, 300, 2, 2};
    struct Note {
        uintptr_t key;
        uint64_t look;
        Rect rect;
    };
    struct Case {
        const char* what;
        std::vector<Note> before, now;
        std::vector<Rect> damaged;
    };
    const std::vector<Case> cases = {
        {"unchanged", {{1, 7, a}, {2, 8, b}}, {{2, 8, b}, {1, 7, a}}, {}},
        {"changed look in place", {{1, 7, a}}, {{1, 9, a}}, {a, a}},
        {"moved: a new look and rectangle", {{1, 7, a}}, {{1, 9, b}}, {a, b}},
        {"same look elsewhere", {{1, 7, a}}, {{1, 7, b}}, {a, b}},
        {"appeared", {{1, 7, a}}, {{1, 7, a}, {2, 8, c}}, {c}},
        {"gone", {{1, 7, a}, {2, 8, c}}, {{1, 7, a}}, {c}},
        // Keyless notes (the overlay's quads) match by look: one of two
        // identical quads going damages that one's rectangle.
        {"one of two twins gone", {{0, 5, a}, {0, 5, a}, {0, 6, b}}, {{0, 6, b}, {0, 5, a}}, {a}},
        {"twins swap places", {{0, 5, a}, {0, 6, b}}, {{0, 6, b}, {0, 5, a}}, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        DamageLog log;
        for (const Note& n : t.before) log.Note(n.key, n.look, n.rect);
        log.Compare();
        for (const Note& n : t.now) log.Note(n.key, n.look, n.rect);
        std::vector<Rect> got = log.Compare();
        auto order = [](const Rect& l, const Rect& r) {
            return std::tie(l.x, l.y, l.w, l.h) < std::tie(r.x, r.y, r.w, r.h);
        };
        std::vector<Rect> want = t.damaged;
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want);
        // The frame compared becomes the one before: the same again is no damage.
        for (const Note& n : t.now) log.Note(n.key, n.look, n.rect);
        EXPECT_TRUE(log.Compare().empty());
    }
}

TEST(DesktopDamage, ProjectedBoundsAreWherePointsLandAndAllWhenUnbounded) {
    using desktop::ProjectedBounds;
    const Rect viewport{100, 50, 200, 400};
    // Clip space straight through: the unit square's corners land on the
    // viewport's quarter points.
    const glm::vec3 square[4] = {
        {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    EXPECT_EQ(ProjectedBounds(glm::mat4(1.0f), square, viewport), (Rect{150, 150, 100, 200}));
    // Partly outside: clipped to the viewport; wholly outside: nothing.
    const glm::mat4 right = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0, 0));
    EXPECT_EQ(ProjectedBounds(right, square, viewport), (Rect{250, 150, 50, 200}));
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 0, 0));
    EXPECT_EQ(ProjectedBounds(away, square, viewport), Rect{});
    // A corner at or behind the eye (w <= 0) spans without bound.
    glm::mat4 behind(1.0f);
    behind[3][3] = 0.0f;
    EXPECT_EQ(ProjectedBounds(behind, square, viewport), viewport);
    const glm::mat4 nan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ProjectedBounds(nan, square, viewport), viewport);
}

TEST(DesktopDamage, RectanglesUniteIntersectAndGrowToWholePixels) {
    using desktop::Grown;
    using desktop::Intersect;
    using desktop::Union;
    const Rect a{0, 0, 10, 10}, b{5, 5, 10, 10};
    EXPECT_EQ(Union(a, b), (Rect{0, 0, 15, 15}));
    EXPECT_EQ(Union(Rect{}, b), b);
    EXPECT_EQ(Union(a, Rect{}), a);
    EXPECT_EQ(Intersect(a, b), (Rect{5, 5, 5, 5}));
    EXPECT_EQ(Intersect(a, Rect{20, 20, 1, 1}), Rect{});
    EXPECT_EQ(Grown(Rect{1.5f, 2.25f, 3.0f, 1.0f}, 1.0f), (Rect{0, 1, 6, 4}));
    EXPECT_EQ(Grown(Rect{}, 5.0f), Rect{});
}
