/*
 * Paints the user interface over the finished picture: it gathers the enabled canvases of the
 * loaded scenes, sorts them by order, and walks each one's tree depth first. A widget puts down
 * its image, then its text, then its children, so later drawing covers earlier drawing. Rectangles
 * stay in the canvas's reference pixels, origin at the bottom left, until ToWindow converts them
 * just before a draw. The canvas's reference size therefore has to reach the painter before its
 * widgets are visited.
 */
#include "host/desktop/overlay_painter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"

namespace desktop {

namespace {

// A picture's parts over `r` (reference pixels), tinted.
void DrawParts(FlatPainter& flat, const Rect& r, const engine::SpriteLook& look, glm::vec4 tint) {
    for (const engine::SpritePart& part : look.parts) {
        FlatDraw d;
        d.color = tint * part.color;
        // Corners are fractions of the whole rectangle and replace the box: the continue below
        // means such a part uses neither box, grow nor cornerRadius.
        if (part.corners) {
            const Rect w = flat.ToWindow(r);
            d.rectSize = {w.w, w.h};
            std::array<glm::vec3, 4> at{};
            for (size_t i = 0; i < at.size(); ++i)
                at[i] = {w.x + w.w * (*part.corners)[i].x, w.y + w.h * (*part.corners)[i].y, 0.0f};
            flat.Quad(flat.Screen(), at, d);
            continue;
        }
        // The box holds left, bottom, right and top as fractions of `r`, and grow widens it on
        // both sides in reference pixels. With r.x = 100, r.w = 200, a box from 0.25 to 0.75 and a
        // grow of 4, the part starts at 146 and is 108 wide.
        const glm::vec4 b = part.box;
        const Rect w = flat.ToWindow(
            Rect{r.x + r.w * b.x - part.grow.x, r.y + r.h * b.y - part.grow.y,
                 r.w * (b.z - b.x) + 2.0f * part.grow.x, r.h * (b.w - b.y) + 2.0f * part.grow.y});
        // Capped at half the shorter side, in window pixels: a radius of 30 on a 40 x 20 part
        // becomes 10.
        d.radius = std::min(part.cornerRadius * flat.ScaleY(), std::min(w.w, w.h) * 0.5f);
        flat.ScreenRect(w, d);
    }
}

struct OverlayPass {
    FlatPainter& flat;
    TextCache& texts;

    // `scale` is the product of the parents' local scales: a scaled widget
    // draws smaller or larger about its pivot, its children and texts with it.
    void DrawWidget(engine::GameObject* go, const Rect& parent, bool isCanvas,
                    glm::vec2 scale = {1.0f, 1.0f}) {
        // Children are reached only through this call, so an inactive widget hides its whole
        // subtree.
        if (!go->ActiveSelf()) return;
        // A canvas root, or a widget without a RectTransform, keeps the rectangle it was given and
        // hands it on to its children.
        Rect rect = parent;
        auto* rt = go->GetComponent<engine::RectTransform>();
        if (rt && !isCanvas) {
            // The one layout every host shares.
            engine::UiRect r =
                engine::LayoutChild({parent.x, parent.y, parent.w, parent.h}, *go, scale);
            rect = {r.x, r.y, r.w, r.h};
        }
        auto* image = go->GetComponent<engine::Image>();
        if (image && image->Enabled()) {
            const glm::vec4 color = engine::DimmedImageColor(*go, *image);
            FlatDraw d;
            d.color = color;
            // The cap is taken from the full rectangle, so the rounding does not change as a
            // linear fill grows.
            d.radius = std::min(image->cornerRadius * flat.ScaleY(),
                                std::min(rect.w * flat.ScaleX(), rect.h * flat.ScaleY()) * 0.5f);
            Rect shown = rect;
            switch (image->fillMethod) {
                case engine::FillMethod::Horizontal:
                    shown = LinearFill(rect, true, image->FillAmount());
                    break;
                case engine::FillMethod::Vertical:
                    shown = LinearFill(rect, false, image->FillAmount());
                    break;
                case engine::FillMethod::Radial360:
                    // A radial fill keeps the rectangle whole; the amount travels with the draw
                    // instead.
                    d.radial = image->FillAmount();
                    break;
                case engine::FillMethod::None:
                    break;
            }
            // Without a sprite, or when the lookup gives null, the image is a plain coloured
            // rectangle. A sprite gets that backdrop only if it is filled, and its parts take the
            // image's colour without the backdrop's fill tint.
            const engine::SpriteLook* look =
                image->sprite.empty() ? nullptr : engine::Sprites::Find(image->sprite);
            if (look) d.color = color * look->fill;
            if (!look || look->filled) flat.ScreenRect(flat.ToWindow(shown), d);
            if (look) DrawParts(flat, shown, *look, color);
        }
        if (auto* text = go->GetComponent<engine::Text>(); text && text->Enabled()) {
            const glm::vec4 c = engine::DrawnTextColor(*go, *text);
            flat.DrawText(texts, text->text, text->fontSize * scale.y, c, text->bold, text->align,
                          flat.ToWindow(rect));
        }
        for (auto& child : go->Children()) DrawWidget(child.get(), rect, false, scale);
    }
};

}  // namespace

namespace {

// `go` is borrowed from its scene; entries last for one DrawOverlay call.
struct CanvasEntry {
    int order;
    size_t seq;
    engine::GameObject* go;
    glm::vec2 reference;
};

// The enabled canvases in tree order; nested ones draw with their parent.
void FindCanvases(engine::GameObject* go, std::vector<CanvasEntry>& out) {
    if (!go->ActiveSelf()) return;
    if (auto* c = go->GetComponent<engine::Canvas>(); c && c->Enabled()) {
        out.push_back({c->sortingOrder, out.size(), go, engine::CanvasSize(*c)});
        // Stopping here keeps a nested canvas from being drawn twice. A disabled canvas falls
        // through, so enabled ones below it are still found.
        return;
    }
    for (auto& ch : go->Children()) FindCanvases(ch.get(), out);
}

}  // namespace

void DrawOverlay(FlatPainter& flat, TextCache& texts, engine::Engine& engine) {
    std::vector<CanvasEntry> canvases;
    for (engine::Scene* s : engine.LoadedScenes())
        for (auto& root : s->Roots()) FindCanvases(root.get(), canvases);
    // Higher orders draw later and so on top; the stable sort keeps equal orders in scene and tree
    // order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const CanvasEntry& a, const CanvasEntry& b) { return a.order < b.order; });
    OverlayPass pass{flat, texts};
    for (auto& c : canvases) {
        flat.SetReference(c.reference);
        pass.DrawWidget(c.go, Rect{0, 0, c.reference.x, c.reference.y}, true);
    }
}

}  // namespace desktop
