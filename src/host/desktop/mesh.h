#pragma once
// Unit meshes of the solid shapes, generated in code. Each fits the box from
// -0.5 to 0.5 on every axis (a renderable's size scales it to metres); round
// shapes stand along y. Header-only so the unit tests can reach it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/renderable.h"

namespace desktop::mesh {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

constexpr float kPi = 3.14159265358979f;

// Seen from outside, every triangle of every shape winds this way: +1
// counter-clockwise about its outward normal, -1 clockwise. The renderer's
// back-face culling relies on it.
constexpr int kOutwardWinding = 1;

inline void Quad(Mesh& m, glm::vec3 origin, glm::vec3 u, glm::vec3 v, glm::vec3 n) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, n, {0, 0}});
    m.vertices.push_back({origin + u, n, {1, 0}});
    m.vertices.push_back({origin + u + v, n, {1, 1}});
    m.vertices.push_back({origin + v, n, {0, 1}});
    // Counter-clockwise about n (u x v points against n).
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
}

inline Mesh Box() {
    Mesh m;
    const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    Quad(m, {-0.5f, -0.5f, -0.5f}, X, Y, -Z);  // front (faces -z, towards a camera behind)
    Quad(m, {0.5f, -0.5f, 0.5f}, -X, Y, Z);
    Quad(m, {-0.5f, -0.5f, 0.5f}, Z * -1.0f, Y, -X);
    Quad(m, {0.5f, -0.5f, -0.5f}, Z, Y, X);
    Quad(m, {-0.5f, 0.5f, -0.5f}, X, Z, Y);
    Quad(m, {-0.5f, -0.5f, 0.5f}, X, -Z, -Y);
    return m;
}

// A flat square in the x-y plane facing -z.
inline Mesh Plane() {
    Mesh m;
    Quad(m, {-0.5f, -0.5f, 0.0f}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    return m;
}

// A surface of revolution about y from a profile of (radius, y, normal r, normal y).
inline Mesh Lathe(const std::vector<glm::vec4>& profile, int segments) {
    Mesh m;
    for (size_t p = 0; p < profile.size(); ++p) {
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            glm::vec4 q = profile[p];
            glm::vec3 n = glm::vec3(q.z * c, q.w, q.z * sn);
            float len = glm::length(n);
            m.vertices.push_back(
                {{q.x * c, q.y, q.x * sn},
                 len > 0 ? n / len : glm::vec3(0, 1, 0),
                 {static_cast<float>(s) / static_cast<float>(segments),
                  static_cast<float>(p) / static_cast<float>(profile.size() - 1)}});
        }
    }
    // No triangle of no area: a band between two profile points at the same
    // place (where a cap's normal turns into the side's) has none, a band from
    // or to the axis one per segment. Each would cost a software renderer its
    // vertices and its setup and never cover a pixel.
    auto ring = static_cast<uint32_t>(segments + 1);
    for (uint32_t p = 0; p + 1 < profile.size(); ++p) {
        const glm::vec4 from = profile[p], to = profile[p + 1];
        constexpr float kSame = 1e-6f;  // cos(pi / 2) is not quite 0
        if (std::abs(from.x - to.x) < kSame && std::abs(from.y - to.y) < kSame) continue;
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = p * ring + s, b = a + 1, c = a + ring, d = c + 1;
            if (std::abs(from.x) >= kSame)
                for (uint32_t i : {a, c, b}) m.indices.push_back(i);
            if (std::abs(to.x) >= kSame)
                for (uint32_t i : {b, c, d}) m.indices.push_back(i);
        }
    }
    return m;
}

inline Mesh Sphere(int segments = 24, int rings = 16) {
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= rings; ++r) {
        float phi = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back(
            {0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return Lathe(profile, segments);
}

inline Mesh Cylinder(int segments = 24) {
    return Lathe({{0, -0.5f, 0, -1},
                  {0.5f, -0.5f, 0, -1},
                  {0.5f, -0.5f, 1, 0},
                  {0.5f, 0.5f, 1, 0},
                  {0.5f, 0.5f, 0, 1},
                  {0, 0.5f, 0, 1}},
                 segments);
}

inline Mesh Cone(int segments = 24) {
    const float slope = 0.5f;  // normal of the side: (height, radius) normalised
    return Lathe(
        {{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}, {0.5f, -0.5f, 1, slope}, {0.0f, 0.5f, 1, slope}},
        segments);
}

// Hemispherical caps (squashed to half height) on a short cylinder.
inline Mesh Capsule(int segments = 24, int capRings = 8) {
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= capRings; ++r) {
        float phi = -kPi / 2 + kPi / 2 * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back({0.5f * std::cos(phi), -0.25f + 0.25f * std::sin(phi), std::cos(phi),
                           2.0f * std::sin(phi)});
    }
    for (int r = 0; r <= capRings; ++r) {
        float phi = kPi / 2 * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back({0.5f * std::cos(phi), 0.25f + 0.25f * std::sin(phi), std::cos(phi),
                           2.0f * std::sin(phi)});
    }
    return Lathe(profile, segments);
}

// A ring lying in the x-z plane: outer radius 0.5, tube radius 0.15.
inline Mesh Torus(int segments = 32, int sides = 12) {
    std::vector<glm::vec4> profile;
    for (int s = 0; s <= sides; ++s) {
        float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
        profile.push_back(
            {0.35f + 0.15f * std::cos(a), 0.15f * std::sin(a), std::cos(a), std::sin(a)});
    }
    return Lathe(profile, segments);
}

// Round shapes come in kDetails tessellations, coarsest first; the finest is
// each shape's full detail. Segments around for each:
constexpr size_t kDetails = 4;
constexpr std::array<int, kDetails> kAround = {8, 12, 16, 24};
constexpr std::array<int, kDetails> kSphereRings = {4, 6, 8, 12};
constexpr std::array<int, kDetails> kCapRings = {2, 3, 4, 6};
constexpr std::array<int, kDetails> kTorusAround = {12, 16, 20, 24};
constexpr std::array<int, kDetails> kTorusSides = {6, 8, 10, 12};

// How far, per unit of its outline radius (below), the outline of a shape's
// tessellation `detail` strays from the true curve at most: a polygon of n
// sides strays from its circle of radius r by r (1 - cos(pi / n)). Each round
// shape's outline follows the polygons around (the segments) and along its
// profile (a sphere's meridian of 2 x rings, a capsule cap's quarter of caps
// rings, a torus tube's circle of sides at 0.3 of the ring's radius).
inline float OutlineStray(engine::Shape shape, size_t detail) {
    auto stray = [](float n) { return 1.0f - std::cos(kPi / n); };
    const auto around = static_cast<float>(kAround[detail]);
    switch (shape) {
        case engine::Shape::Sphere:
            return stray(std::min(around, 2.0f * static_cast<float>(kSphereRings[detail])));
        case engine::Shape::Cylinder:
        case engine::Shape::Cone:
            return stray(around);
        case engine::Shape::Capsule:
            return stray(std::min(around, 4.0f * static_cast<float>(kCapRings[detail])));
        case engine::Shape::Torus:
            return std::max(stray(static_cast<float>(kTorusAround[detail])),
                            0.3f * stray(static_cast<float>(kTorusSides[detail])));
        case engine::Shape::Box:
        case engine::Shape::Quad:
            break;
    }
    return 0.0f;  // flat-sided: exact at any size
}

// The radius, in the placement's units, of the round outline whose stray
// picks a shape's tessellation, from the lengths of its placement's local
// axes (the unit mesh scaled). A sphere's is its largest half-axis; a
// cylinder's, cone's or capsule's the round cross-section across its own
// axis (local y), however long it is (a capsule's caps also reach a quarter
// of its length); a torus's its ring (x-z), or its tube when stood tall.
inline float OutlineRadius(engine::Shape shape, glm::vec3 axes) {
    const float across = 0.5f * std::max(axes.x, axes.z);
    switch (shape) {
        case engine::Shape::Sphere:
        case engine::Shape::Torus:
            return std::max(across, 0.5f * axes.y);
        case engine::Shape::Cylinder:
        case engine::Shape::Cone:
            return across;
        case engine::Shape::Capsule:
            return std::max(across, 0.25f * axes.y);
        case engine::Shape::Box:
        case engine::Shape::Quad:
            break;
    }
    return 0.0f;
}

// The tessellation for a round shape whose outline radius is `pixels` on the
// screen: the coarsest whose outline strays from the true curve by at most
// half a pixel, else the finest there is.
inline size_t DetailFor(engine::Shape shape, float pixels) {
    for (size_t i = 0; i + 1 < kDetails; ++i)
        if (std::max(pixels, 0.0f) * OutlineStray(shape, i) <= 0.5f) return i;
    return kDetails - 1;
}

}  // namespace desktop::mesh
