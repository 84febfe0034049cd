/*
 * Builds small pictures from filled shapes laid over one another, so the order of the draw calls
 * is part of each picture. Positions are fractions of the caller's rectangle, turned into window
 * coordinates before drawing, so a picture stretches with its rectangle. The tint multiplies the
 * look's own colours, which lets one value colour or fade the layers together.
 */
#include "host/desktop/sprite_pictures.h"

#include <algorithm>

namespace desktop {

namespace {

// A rounded part of a picture, in fractions of its rectangle (y up).
void Part(FlatPainter& flat, const Rect& r, float x0, float y0, float x1, float y1, glm::vec4 color,
          float radius, bool flip) {
    // Mirrors the part about the rectangle's middle and swaps its edges so that y1 stays the
    // larger: 0.12 to 0.62 becomes 0.38 to 0.88.
    if (flip) {
        float t = y0;
        y0 = 1.0f - y1;
        y1 = 1.0f - t;
    }
    FlatDraw d;
    d.color = color;
    Rect w = flat.ToWindow(Rect{r.x + r.w * x0, r.y + r.h * y0, r.w * (x1 - x0), r.h * (y1 - y0)});
    // Held to half the shorter side, so a part 10 by 30 in the window rounds by at most 5.
    d.radius = std::min(radius * flat.ScaleY(), std::min(w.w, w.h) * 0.5f);
    flat.ScreenRect(w, d);
}

}  // namespace

// A packing box seen from the front: its colour, a ribbon across in the
// trim colour and a darker lid.
void DrawGiftBox(FlatPainter& flat, const Rect& r, const engine::SpriteLook& look, glm::vec4 tint) {
    FlatDraw d;
    d.color = tint * glm::vec4(glm::vec3(look.fill) * 0.75f, look.fill.a);
    flat.ScreenRect(
        flat.ToWindow(Rect{r.x + r.w * 0.12f, r.y + r.h * 0.62f, r.w * 0.76f, r.h * 0.12f}), d);
    // The upright band spans 0.18 to 0.82 of the height and crosses the lid, so it must come after
    // it.
    d.color = tint * look.accent;
    flat.ScreenRect(
        flat.ToWindow(Rect{r.x + r.w * 0.44f, r.y + r.h * 0.18f, r.w * 0.12f, r.h * 0.64f}), d);
    flat.ScreenRect(
        flat.ToWindow(Rect{r.x + r.w * 0.12f, r.y + r.h * 0.40f, r.w * 0.76f, r.h * 0.10f}), d);
}

bool DrawPicture(FlatPainter& flat, const Rect& r, const engine::SpriteLook& look, glm::vec4 tint) {
    using P = engine::SpritePattern;
    if (look.pattern == P::Hand || look.pattern == P::HandDown) {
        const bool flip = look.pattern == P::HandDown;
        const glm::vec4 line = tint * glm::vec4(0.30f, 0.18f, 0.12f, 1.0f);
        const glm::vec4 skin = tint * look.fill;
        const glm::vec4 cuff = tint * look.accent;
        // Three reference pixels as a fraction of each side, 0.03 for a side of 100; the floor of
        // 1 avoids dividing by zero.
        const float o = 3.0f / std::max(r.w, 1.0f), oy = 3.0f / std::max(r.h, 1.0f);
        // Outline first, then the hand over it: finger, palm, thumb, knuckles, cuff.
        Part(flat, r, 0.38f - o, 0.46f, 0.62f + o, 1.0f, line, 12.0f, flip);
        Part(flat, r, 0.16f - o, 0.12f - oy, 0.90f + o, 0.62f + oy, line, 18.0f, flip);
        Part(flat, r, 0.02f - o, 0.26f - oy, 0.34f + o, 0.50f + oy, line, 12.0f, flip);
        // The finger's outline already ends at the rectangle's edge, so here the skin shrinks by
        // oy instead of the outline growing.
        Part(flat, r, 0.40f, 0.46f + oy, 0.60f, 1.0f - oy, skin, 10.0f, flip);
        Part(flat, r, 0.18f, 0.12f, 0.88f, 0.62f, skin, 16.0f, flip);
        Part(flat, r, 0.04f, 0.28f, 0.32f, 0.48f, skin, 10.0f, flip);
        for (int k = 0; k < 2; ++k) {
            float x0 = 0.62f + 0.13f * static_cast<float>(k);
            Part(flat, r, x0, 0.50f, x0 + 0.12f, 0.66f, line, 6.0f, flip);
            Part(flat, r, x0 + 0.01f, 0.51f, x0 + 0.11f, 0.65f, skin, 5.0f, flip);
        }
        // Drawn last to cover the palm's lower edge, which starts at 0.12.
        Part(flat, r, 0.20f, 0.0f, 0.86f, 0.16f, cuff, 6.0f, flip);
        return true;
    }
    if (look.pattern == P::Diamond) {
        Rect w = flat.ToWindow(r);
        glm::vec3 c{w.x + w.w * 0.5f, w.y + w.h * 0.5f, 0.0f};
        auto gem = [&](float k, glm::vec4 color) {
            FlatDraw d;
            d.color = color;
            d.rectSize = {w.w, w.h};
            flat.Quad(flat.Screen(),
                      {glm::vec3{c.x, c.y - w.h * 0.5f * k, 0},
                       {c.x + w.w * 0.5f * k, c.y, 0},
                       {c.x, c.y + w.h * 0.5f * k, 0},
                       {c.x - w.w * 0.5f * k, c.y, 0}},
                      d);
        };
        // The smaller gem leaves an accent rim: at 100 pixels wide the side tips lie 50 and 39
        // from the centre.
        gem(1.0f, tint * look.accent);
        gem(0.78f, tint * look.fill);
        FlatDraw hi;
        // Stays white under a coloured tint and takes only its alpha.
        hi.color = glm::vec4(1.0f, 1.0f, 1.0f, 0.7f * tint.a);
        hi.rectSize = {w.w, w.h};
        flat.Quad(flat.Screen(),
                  {glm::vec3{c.x - w.w * 0.2f, c.y + w.h * 0.05f, 0},
                   {c.x, c.y + w.h * 0.05f, 0},
                   {c.x - w.w * 0.05f, c.y + w.h * 0.3f, 0},
                   {c.x - w.w * 0.18f, c.y + w.h * 0.2f, 0}},
                  hi);
        return true;
    }
    return false;
}

}  // namespace desktop
