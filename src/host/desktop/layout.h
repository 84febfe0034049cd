#pragma once
// Overlay layout maths: the letterboxed game area in the window and the
// mapping of window points into it (widget rectangles come from
// platform/engine/ui_layout.h). Pure and header-only so the unit tests can
// reach it. Rectangles have their origin at the bottom left.
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

namespace desktop {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    // Whether the two share any area (touching sides do not).
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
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

// How the overlay and the 3D view share a window. The overlay's canvas takes
// the window's shape at `scale` window pixels per reference pixel: the scale
// that fits the designed screen into the window, raised to `minScale` where
// the canvas still keeps the designed width and `designed.x` pixels of
// height (so 22-pixel labels show at 14 window pixels and more in any window
// of 480 x 480 or larger). It is never taller than the designed screen: a
// window taller than the designed shape letterboxes it, as before. The 3D
// view is the largest rectangle of the designed shape centred in the window.
struct UiFit {
    float scale = 1.0f;
    glm::vec2 canvas{720.0f, 1280.0f};  // the canvas, reference pixels
    Rect canvasArea;                    // the canvas in the window
    Rect viewArea;                      // the 3D view in the window
    Rect view;                          // the 3D view in the canvas, reference pixels
};
inline UiFit FitUi(int windowW, int windowH, glm::vec2 designed = {720.0f, 1280.0f},
                   float minScale = 2.0f / 3.0f) {
    const float ww = static_cast<float>(std::max(windowW, 1));
    const float wh = static_cast<float>(std::max(windowH, 1));
    UiFit fit;
    const float fitted = std::min(ww / designed.x, wh / designed.y);
    fit.scale = std::max(fitted, std::min({minScale, ww / designed.x, wh / designed.x}));
    fit.canvas = {std::max(designed.x, std::round(ww / fit.scale)),
                  std::min(designed.y, std::round(wh / fit.scale))};
    const float w = std::min(ww, std::round(fit.canvas.x * fit.scale));
    const float h = std::min(wh, std::round(fit.canvas.y * fit.scale));
    fit.canvasArea = {std::floor((ww - w) * 0.5f), std::floor((wh - h) * 0.5f), w, h};
    fit.viewArea = FitGameArea(windowW, windowH, designed.x, designed.y);
    const float sx = fit.canvas.x / w, sy = fit.canvas.y / h;
    fit.view = {(fit.viewArea.x - fit.canvasArea.x) * sx, (fit.viewArea.y - fit.canvasArea.y) * sy,
                fit.viewArea.w * sx, fit.viewArea.h * sy};
    return fit;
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
// reference pixels (origin bottom left) through the canvas's area.
inline glm::vec2 WindowToReference(glm::vec2 window, int windowH, const Rect& area,
                                   glm::vec2 reference) {
    float fromBottom = static_cast<float>(windowH) - window.y;
    return {(window.x - area.x) * reference.x / area.w,
            (fromBottom - area.y) * reference.y / area.h};
}

// The way back: a reference point (origin bottom left) in window pixels
// (origin top left), and a reference length along x or y in window pixels.
inline glm::vec2 ReferenceToWindow(glm::vec2 ref, int windowH, const Rect& area,
                                   glm::vec2 reference) {
    return {area.x + ref.x * area.w / reference.x,
            static_cast<float>(windowH) - (area.y + ref.y * area.h / reference.y)};
}
inline glm::vec2 ReferenceSizeToWindow(glm::vec2 size, const Rect& area, glm::vec2 reference) {
    return {size.x * area.w / reference.x, size.y * area.h / reference.y};
}

// The part of a rectangle an image with a linear fill shows.
inline Rect LinearFill(const Rect& r, bool horizontal, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (horizontal) return {r.x, r.y, r.w * amount, r.h};
    return {r.x, r.y, r.w, r.h * amount};
}

// What of `area` no rectangle of `covers` hides, as rectangles that do not
// overlap: the area cut into columns at every cover's sides, each column's
// open stretches, and the stretches of neighbouring columns that line up
// joined into one. Covers may overlap and reach outside the area.
inline std::vector<Rect> Uncovered(const Rect& area, const std::vector<Rect>& covers) {
    const float x0 = area.x, x1 = area.x + area.w, y0 = area.y, y1 = area.y + area.h;
    std::vector<Rect> inside;
    std::vector<float> xs{x0, x1};
    for (const Rect& c : covers) {
        const Rect r{std::max(c.x, x0), std::max(c.y, y0), 0, 0};
        const float r1 = std::min(c.x + c.w, x1), t1 = std::min(c.y + c.h, y1);
        if (r1 <= r.x || t1 <= r.y) continue;
        inside.push_back({r.x, r.y, r1 - r.x, t1 - r.y});
        xs.push_back(r.x);
        xs.push_back(r1);
    }
    std::vector<Rect> out;
    if (area.w <= 0 || area.h <= 0) return out;
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<size_t> open;  // rectangles of `out` that reach the last column's right side
    std::vector<std::pair<float, float>> spans;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const float a = xs[i], b = xs[i + 1];
        spans.clear();
        for (const Rect& c : inside)
            if (c.x <= a && c.x + c.w >= b) spans.emplace_back(c.y, c.y + c.h);
        std::sort(spans.begin(), spans.end());
        std::vector<size_t> next;
        float y = y0;
        auto emit = [&](float from, float to) {
            if (to <= from) return;
            for (size_t k : open)
                if (out[k].y == from && out[k].y + out[k].h == to) {
                    out[k].w = b - out[k].x;
                    next.push_back(k);
                    return;
                }
            next.push_back(out.size());
            out.push_back({a, from, b - a, to - from});
        };
        for (const auto& [lo, hi] : spans) {
            emit(y, lo);
            y = std::max(y, hi);
        }
        emit(y, y1);
        open.swap(next);
    }
    return out;
}

}  // namespace desktop
