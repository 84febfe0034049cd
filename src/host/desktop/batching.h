#pragma once
// Which quads of a frame may share a draw. Pure and header-only so the unit
// tests can reach it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "host/desktop/layout.h"

namespace desktop {

struct BatchItem {
    size_t key = 0;        // items of one key can be drawn together
    Rect bounds;           // where it draws
    bool mayMove = false;  // may be drawn before items it does not overlap
};

// The items in batches, each batch in drawing order: an item joins the last
// batch of its key when no item in a later batch overlaps it (an item that
// may not move joins only the batch just before it), so every two items
// that overlap are drawn in the order given.
inline std::vector<std::vector<size_t>> Batches(const std::vector<BatchItem>& items) {
    std::vector<std::vector<size_t>> batches;
    std::vector<size_t> keys;  // each batch's key
    for (size_t i = 0; i < items.size(); ++i) {
        std::vector<size_t>* home = nullptr;
        for (size_t k = batches.size(); k-- > 0;) {
            if (keys[k] == items[i].key) {
                home = &batches[k];
                break;
            }
            if (!items[i].mayMove ||
                std::any_of(batches[k].begin(), batches[k].end(),
                            [&](size_t j) { return items[i].bounds.Overlaps(items[j].bounds); }))
                break;
        }
        if (!home) {
            keys.push_back(items[i].key);
            home = &batches.emplace_back();
        }
        home->push_back(i);
    }
    return batches;
}

// A rounded rectangle in pieces: the inside, a cross of three rectangles on
// whole pixels whose every pixel the rounded shape covers wholly (drawn
// plainly), and the rim around it, its rounded corners and its edges' soft
// pixels (drawn as the whole rectangle's part). Together the pieces tile the
// rectangle once; pieces may be empty. False when no pixel is wholly inside.
struct RoundedPieces {
    std::array<Rect, 3> inside;
    std::array<Rect, 8> rim;
};
inline bool SplitRounded(const Rect& r, float radius, RoundedPieces& out) {
    // A pixel is covered wholly where its centre lies half a pixel inside the
    // straight edges, and off the corner squares (of side `radius`); kept a
    // little further in, so rounding in the shader cannot reach it.
    constexpr float kSafe = 1.0f / 64.0f;
    const float right = r.x + r.w, top = r.y + r.h;
    const float x0 = std::ceil(r.x + kSafe), x1 = std::floor(right - kSafe);
    const float y0 = std::ceil(r.y + kSafe), y1 = std::floor(top - kSafe);
    if (x1 <= x0 || y1 <= y0) return false;
    const float cx0 = std::clamp(std::ceil(r.x + radius - 0.5f + kSafe), x0, x1);
    const float cx1 = std::clamp(std::floor(right - radius + 0.5f - kSafe), cx0, x1);
    const float cy0 = std::clamp(std::ceil(r.y + radius - 0.5f + kSafe), y0, y1);
    const float cy1 = std::clamp(std::floor(top - radius + 0.5f - kSafe), cy0, y1);
    if (cx1 <= cx0 && cy1 <= cy0) return false;  // a circle: corners all round
    auto span = [](float ax, float ay, float bx, float by) {
        return Rect{ax, ay, bx - ax, by - ay};
    };
    out.inside = {span(x0, cy0, x1, cy1), span(cx0, y0, cx1, cy0), span(cx0, cy1, cx1, y1)};
    // The strips along the bottom and the top keep the rectangle's own
    // corners, to the bit.
    out.rim = {Rect{r.x, r.y, r.w, y0 - r.y}, Rect{r.x, y1, r.w, top - y1}, span(r.x, y0, x0, y1),
               span(x1, y0, right, y1),       span(x0, y0, cx0, cy0),       span(cx1, y0, x1, cy0),
               span(x0, cy1, cx0, y1),        span(cx1, cy1, x1, y1)};
    return true;
}

}  // namespace desktop
