#pragma once
// What changed on screen from one frame to the next, so that a software
// renderer redraws and presents only that part of the window. Each frame
// notes what it draws (a key, a hash of everything that decides its
// pixels, and the rectangle it covers); the rectangles of what is new,
// gone or changed since the frame before are its damage. Pure and
// header-only, for the unit tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <tuple>
#include <type_traits>
#include <vector>

#include "host/desktop/layout.h"

namespace desktop {

// FNV-1a over raw bytes: a frame's look, not a secret.
class LookHash {
  public:
    template <typename T>
    LookHash& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
        return *this;
    }
    uint64_t Value() const { return h_; }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

// The smallest rectangle holding both; an empty one (no area) holds nothing.
inline Rect Union(const Rect& a, const Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

inline Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Grown by `margin` on every side and rounded out to whole pixels.
inline Rect Grown(const Rect& r, float margin) {
    if (r.w <= 0 || r.h <= 0) return {};
    const float x0 = std::floor(r.x - margin), y0 = std::floor(r.y - margin);
    const float x1 = std::ceil(r.x + r.w + margin), y1 = std::ceil(r.y + r.h + margin);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The window rectangle that points through `clipFromLocal` land in, for a
// viewport at `viewport` (window pixels, origin bottom left). A point at or
// behind the eye makes it the whole viewport: what it spans is unbounded.
template <typename Points>  // any range of glm::vec3
Rect ProjectedBounds(const glm::mat4& clipFromLocal, const Points& points, const Rect& viewport) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : points) {
        const glm::vec4 c = clipFromLocal * glm::vec4(p, 1.0f);
        if (!(c.w > 1e-4f)) return viewport;
        const glm::vec2 ndc = glm::vec2(c) / c.w;
        if (!std::isfinite(ndc.x) || !std::isfinite(ndc.y)) return viewport;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    lo = glm::max(lo, glm::vec2(-1.0f));
    hi = glm::min(hi, glm::vec2(1.0f));
    if (hi.x <= lo.x || hi.y <= lo.y) return {};
    return {viewport.x + (lo.x * 0.5f + 0.5f) * viewport.w,
            viewport.y + (lo.y * 0.5f + 0.5f) * viewport.h, (hi.x - lo.x) * 0.5f * viewport.w,
            (hi.y - lo.y) * 0.5f * viewport.h};
}

// One frame's notes against the frame before's. Keys match things across
// frames (a solid's component); things without one (an overlay's quads)
// share key 0 and match by look alone.
class DamageLog {
  public:
    void Note(uintptr_t key, uint64_t look, const Rect& r) { now_.push_back({key, look, r}); }
    // Ends the frame: the rectangles of what appeared, went or changed, and
    // the frame's notes become the ones to compare against.
    std::vector<Rect> Compare() {
        auto order = [](const Item& a, const Item& b) {
            return std::tie(a.key, a.look) < std::tie(b.key, b.look);
        };
        std::sort(now_.begin(), now_.end(), order);
        std::vector<Rect> damage;
        auto add = [&](const Rect& r) {
            if (r.w > 0 && r.h > 0) damage.push_back(r);
        };
        size_t i = 0, j = 0;
        while (i < now_.size() || j < before_.size()) {
            if (j == before_.size() || (i < now_.size() && order(now_[i], before_[j]))) {
                add(now_[i++].rect);
            } else if (i == now_.size() || order(before_[j], now_[i])) {
                add(before_[j++].rect);
            } else {
                // The same thing with the same look: only a move shows.
                if (!(now_[i].rect == before_[j].rect)) {
                    add(now_[i].rect);
                    add(before_[j].rect);
                }
                ++i;
                ++j;
            }
        }
        before_.swap(now_);
        now_.clear();
        return damage;
    }
    void Forget() {
        before_.clear();
        now_.clear();
    }

  private:
    struct Item {
        uintptr_t key;
        uint64_t look;
        Rect rect;
    };
    std::vector<Item> now_, before_;
};

}  // namespace desktop
