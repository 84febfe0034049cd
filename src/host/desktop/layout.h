#pragma once
// Overlay layout maths: the letterboxed game area in the window and the
// mapping of window points into it (widget rectangles come from
// platform/engine/ui_layout.h). Pure and header-only so the unit tests can
// reach it. Rectangles have their origin at the bottom left.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace desktop {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    bool operator==(const Rect&) const = default;
};

// The largest rectangle of aspect `aspectW`:`aspectH` centred in the window.
inline Rect FitGameArea(int windowW, int windowH, float aspectW = 9.0f, float aspectH = 16.0f) {
    float ww = static_cast<float>(std::max(windowW, 1));
    float wh = static_cast<float>(std::max(windowH, 1));
    float w = ww, h = ww * aspectH / aspectW;
    if (h > wh) {
        h = wh;
        w = wh * aspectW / aspectH;
    }
    w = std::round(w);
    h = std::round(h);
    return {std::floor((ww - w) * 0.5f), std::floor((wh - h) * 0.5f), w, h};
}

// The first window's place in a display's usable area (origin top left, as
// the window system counts): the designed size when it fits, else the largest
// 9:16 window that does with room for a title bar, centred either way.
struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowPlace&) const = default;
};
inline WindowPlace FitFirstWindow(int areaX, int areaY, int areaW, int areaH, int designedW = 720,
                                  int designedH = 1280, int titleBar = 48) {
    int w = designedW, h = designedH;
    if (w > areaW || h + titleBar > areaH) {
        // Whole steps of 9 x 16 pixels keep the ratio exact.
        int step = std::max(1, std::min(areaW / 9, (areaH - titleBar) / 16));
        w = 9 * step;
        h = 16 * step;
    }
    return {areaX + (areaW - w) / 2, areaY + std::max(0, (areaH - h) / 2), w, h};
}

// Window pixels (origin top left, as the window system reports them) to game
// reference pixels (origin bottom left) through the letterboxed area.
inline glm::vec2 WindowToReference(glm::vec2 window, int windowH, const Rect& area,
                                   glm::vec2 reference) {
    float fromBottom = static_cast<float>(windowH) - window.y;
    return {(window.x - area.x) * reference.x / area.w,
            (fromBottom - area.y) * reference.y / area.h};
}

// The part of a rectangle an image with a linear fill shows.
inline Rect LinearFill(const Rect& r, bool horizontal, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (horizontal) return {r.x, r.y, r.w * amount, r.h};
    return {r.x, r.y, r.w, r.h * amount};
}

}  // namespace desktop
