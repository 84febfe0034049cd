/*
 * Turns the widget tree into screen rectangles and uses them to find what a tap hits and which
 * controls show, with their text and contrast. Rectangles and an accumulated scale pass from
 * parent to child through LayoutChild, starting from the canvas size. Canvases are listed in
 * sorting order and widgets in pre-order, so a later entry lies over an earlier one: tap lookup
 * therefore walks its list backwards, and colour blending walks forwards. Nothing is cached, so
 * results describe the tree as it is at the call, and returned object pointers last no longer than
 * their objects.
 */
#include "platform/engine/ui_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The smallest rectangle covering both, gap included: spans 0 to 10 and 20 to 25 give x 0 and
// width 25.
UiRect UiRect::Union(const UiRect& o) const {
    float x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    float x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

glm::vec2 CanvasSize(const Canvas& canvas) {
    const Engine* engine = Engine::CurrentOrNull();
    // Without an engine, or while either screen dimension is not positive, the reference
    // resolution stands in, so layout still has a usable size.
    if (!engine || engine->input.screenWidth <= 0 || engine->input.screenHeight <= 0)
        return canvas.referenceResolution;
    return {static_cast<float>(engine->input.screenWidth),
            static_cast<float>(engine->input.screenHeight)};
}

UiRect ViewRect(const Engine& engine) {
    const glm::vec4 v = engine.input.view;
    return {v.x, v.y, v.z, v.w};
}

glm::vec3 WorldToCanvas(const Camera& camera, const glm::vec3& world) {
    const Engine* engine = Engine::CurrentOrNull();
    const UiRect view = engine ? ViewRect(*engine) : UiRect{0, 0, 720.0f, 1280.0f};
    // The camera projects into a view of this size starting at zero; the view's corner is added
    // afterwards, and depth passes through unchanged.
    const glm::vec3 p = camera.WorldToScreenPoint(world, {view.w, view.h});
    return {view.x + p.x, view.y + p.y, p.z};
}

// Anchors are fractions of the parent, and sizeDelta is added to the span between them. In a 720
// by 1280 parent at the origin, anchors 0.5 and 0.5 with size 100 by 100 and a central pivot give
// a corner of (310, 590). Anchors 0 and 1 with sizeDelta -40 stretch to 680 by 1240 with a margin
// of 20 all round.
UiRect AnchorRect(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 position, glm::vec2 sizeDelta, glm::vec2 ownScale, glm::vec2 offset) {
    glm::vec2 pmin{parent.x, parent.y}, psize{parent.w, parent.h};
    glm::vec2 amin = pmin + anchorMin * psize;
    glm::vec2 amax = pmin + anchorMax * psize;
    glm::vec2 size = (amax - amin) + sizeDelta;
    glm::vec2 pivotPos = amin + (amax - amin) * pivot + position;
    pivotPos += offset;
    // The pivot point is already fixed, so scaling grows the widget around it: width 100 at scale
    // 2 with its pivot at x 360 and 0.5 spans 260 to 460.
    size *= ownScale;
    glm::vec2 min = pivotPos - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

// `scale` goes in as the product of the ancestors' scales and comes out with this widget's own
// included, ready for its children. A widget without a RectTransform takes the parent's rectangle
// and leaves the scale alone.
UiRect LayoutChild(const UiRect& parent, const GameObject& widget, glm::vec2& scale) {
    const auto* rt = widget.GetComponent<RectTransform>();
    if (!rt) return parent;
    // The transform's own position moves the widget too (tweens and code that
    // place a widget by its position rather than its anchors).
    const glm::vec2 offset = glm::vec2(widget.localPosition.x, widget.localPosition.y) * scale;
    const glm::vec2 own{widget.localScale.x, widget.localScale.y};
    UiRect r = AnchorRect(parent, rt->anchorMin, rt->anchorMax, rt->pivot,
                          rt->anchoredPosition * scale, rt->sizeDelta * scale, own, offset);
    // Has to follow the layout above: the widget's position and sizeDelta are measured in its
    // parent's scale, and its own scale is passed separately.
    scale *= own;
    return r;
}

std::optional<WidgetPlacement> PlaceWidget(const GameObject& widget) {
    std::vector<const GameObject*> chain;
    const GameObject* canvas = nullptr;
    // Climbs to the nearest enabled canvas. The canvas stays out of the chain because its
    // rectangle is the whole screen; with none above, the widget has no placement.
    for (const GameObject* go = &widget; go; go = go->Parent()) {
        if (auto* c = go->GetComponent<Canvas>(); c && c->Enabled()) {
            canvas = go;
            break;
        }
        chain.push_back(go);
    }
    if (!canvas) return std::nullopt;
    const glm::vec2 ref = CanvasSize(*canvas->GetComponent<Canvas>());
    WidgetPlacement out;
    out.canvas = canvas;
    out.rect = {0, 0, ref.x, ref.y};
    // The chain was gathered from the widget upwards, so it is walked in reverse to give each step
    // its parent's finished rectangle and scale.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        out.rect = LayoutChild(out.rect, **it, out.scale);
    return out;
}

// Estimates without a font, from a fixed average character width: "Tap" at size 100, not bold,
// gives 174 by 120.
glm::vec2 EstimateText(const std::string& line, float size, bool bold) {
    size_t chars = 0;
    for (char c : line)
        if ((static_cast<unsigned>(c) & 0xC0u) != 0x80u) ++chars;  // count code points, not bytes
    return {static_cast<float>(chars) * size * (bold ? 0.64f : 0.58f), size * 1.2f};
}

UiRect TextBox(const std::string& text, float size, bool bold, TextAlign align, const UiRect& rect,
               const TextMeasure& measure) {
    std::vector<glm::vec2> lines;
    size_t start = 0;
    // Runs one step past the last character to close the final line, so "a\n" gives two lines and
    // an empty text gives one, of zero width.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            std::string line = text.substr(start, i - start);
            lines.push_back(line.empty() ? glm::vec2(0.0f, size * 1.15f)
                                         : measure(line, size, bold));
            start = i + 1;
        }
    float total = 0, widest = 0;
    for (glm::vec2 l : lines) {
        total += l.y;
        widest = std::max(widest, l.x);
    }
    // Too wide: the host shrinks the text to the rectangle's width.
    float k = (rect.w > 1.0f && widest > rect.w) ? rect.w / widest : 1.0f;
    // Both sides shrink by the same factor: a block 900 wide and 120 high in a rectangle 720 wide
    // gets k = 0.8 and becomes 720 by 96. Height alone never causes shrinking.
    float w = widest * k, h = total * k;
    float x = align == TextAlign::Left    ? rect.x
              : align == TextAlign::Right ? rect.x + rect.w - w
                                          : rect.x + (rect.w - w) * 0.5f;
    return {x, rect.y + (rect.h - h) * 0.5f, w, h};
}

namespace {

struct Node {
    const GameObject* go;
    UiRect rect;
    glm::vec2 scale;
    size_t end = 0;  // one past the last node of its subtree
};

// Lists the active widgets of a subtree in drawing order. `scale` is a copy, so what LayoutChild
// does to it reaches the descendants but not the siblings.
void Collect(const GameObject* go, const UiRect& parent, glm::vec2 scale, bool isCanvas,
             std::vector<Node>& out) {
    if (!go->ActiveSelf()) return;
    UiRect rect = isCanvas ? parent : LayoutChild(parent, *go, scale);
    size_t index = out.size();
    out.push_back({go, rect, scale});
    for (auto& child : go->Children()) Collect(child.get(), rect, scale, false, out);
    // Uses the index, not a reference, because the recursion may have reallocated `out`. A root at
    // 0 with two leaf children gets end 3, and its first child gets end 2.
    out[index].end = out.size();
}

void FindCanvases(GameObject* go, std::vector<std::pair<int, GameObject*>>& out) {
    if (!go->ActiveSelf()) return;
    if (auto* c = go->GetComponent<Canvas>(); c && c->Enabled()) {
        out.push_back({c->sortingOrder, go});
        return;  // nested canvases draw with their parent
    }
    for (auto& ch : go->Children()) FindCanvases(ch.get(), out);
}

const Button* ShowingButton(const GameObject* go) {
    auto* b = go->GetComponent<Button>();
    return b && b->IsActiveAndEnabled() ? b : nullptr;
}

// Pre-order, as the overlay is drawn.
void CollectTargets(GameObject* go, const UiRect& parent, glm::vec2 scale, bool isCanvas,
                    std::vector<TapTarget>& out) {
    if (!go->ActiveSelf()) return;
    UiRect rect = isCanvas ? parent : LayoutChild(parent, *go, scale);
    auto* image = go->GetComponent<Image>();
    // An enabled image decides alone: with raycastTarget off, the widget is no target even if it
    // also carries a button. A button's own rectangle counts only where there is no enabled image.
    if (image && image->Enabled()) {
        if (image->raycastTarget) out.push_back({go, rect});
    } else if (auto* b = go->GetComponent<Button>(); b && b->Enabled()) {
        out.push_back({go, rect});
    }
    for (auto& child : go->Children()) CollectTargets(child.get(), rect, scale, false, out);
}

std::vector<GameObject*> SortedCanvases(Engine& engine) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (Scene* s : engine.LoadedScenes())
        for (auto& root : s->Roots()) FindCanvases(root.get(), canvases);
    // Stability matters: canvases of equal order keep their scene and tree order, which settles
    // which one lies on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GameObject*> out;
    out.reserve(canvases.size());
    for (auto& [order, go] : canvases) out.push_back(go);
    return out;
}

glm::vec2 Centre(const UiRect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// An object counts as within itself.
bool IsWithin(const GameObject* go, const GameObject* ancestor) {
    for (; go; go = go->Parent())
        if (go == ancestor) return true;
    return false;
}

// The part of a widget's rectangle its picture covers (a partly filled bar
// covers part of it; a radial fill counts only when full).
std::optional<UiRect> PictureRect(const Node& n, const Image& image) {
    UiRect r = n.rect;
    const float amount = image.FillAmount();
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            // The origin stays put, so the covered part starts at the rectangle's x: amount 0.25
            // of a width of 200 covers the first 50.
            r.w *= amount;
            break;
        case FillMethod::Vertical:
            r.h *= amount;
            break;
        case FillMethod::Radial360:
            if (amount < 1.0f) return std::nullopt;
            break;
        case FillMethod::None:
            break;
    }
    return r;
}

}  // namespace

glm::vec4 DimmedImageColor(const GameObject& widget, const Image& image) {
    glm::vec4 color = image.color;
    auto* button = widget.GetComponent<Button>();
    if (button && button->Enabled() && !button->interactable)
        color = {color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a * 0.8f};
    return color;
}

glm::vec4 DrawnImageColor(const GameObject& widget, const Image& image) {
    glm::vec4 color = DimmedImageColor(widget, image);
    // An unregistered sprite name leaves the image's colour as it is.
    if (!image.sprite.empty())
        if (const SpriteLook* look = Sprites::Find(image.sprite)) color *= look->fill;
    return color;
}

glm::vec4 DrawnTextColor(const GameObject& widget, const Text& text) {
    glm::vec4 c = text.color;
    auto* button = widget.GetComponent<Button>();
    if (button && button->Enabled() && !button->interactable) c.a *= 0.6f;
    return c;
}

glm::vec3 Over(glm::vec4 src, glm::vec3 dst) {
    // The clamp keeps the mix between the two colours. White at alpha 0.25 over black gives 0.25
    // in each channel.
    const float a = std::clamp(src.a, 0.0f, 1.0f);
    return glm::vec3(src) * a + dst * (1.0f - a);
}

// The WCAG contrast ratio: channels are made linear before weighting, and the order of the
// arguments does not matter. Equal colours give 1; black and white give 1.05 / 0.05 = 21.
float ContrastRatio(glm::vec3 a, glm::vec3 b) {
    auto luminance = [](glm::vec3 c) {
        auto lin = [](float v) {
            v = std::clamp(v, 0.0f, 1.0f);
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

namespace {

// Blends every picture of nodes [from, to) that lies under `at` over `color`;
// `filmsOnly` leaves out drawn pictures (a sprite: a pointing hand, say, which
// covers only part of its rectangle), keeping the plain rectangles.
glm::vec3 Blend(const std::vector<Node>& nodes, size_t from, size_t to, glm::vec2 at,
                glm::vec3 color, bool filmsOnly = false) {
    // Index order is paint order, so each picture must be laid over the result of those before it.
    for (size_t k = from; k < to; ++k) {
        auto* image = nodes[k].go->GetComponent<Image>();
        if (!image || !image->Enabled()) continue;
        if (filmsOnly && !image->sprite.empty()) continue;
        const glm::vec4 c = DrawnImageColor(*nodes[k].go, *image);
        if (c.a <= 0.0f) continue;
        auto r = PictureRect(nodes[k], *image);
        // Only the one point is tested, so a picture that covers the rest of a label but not `at`
        // has no effect.
        if (r && r->Contains(at)) color = Over(c, color);
    }
    return color;
}

}  // namespace

std::vector<TapTarget> TapTargets(Engine& engine) {
    std::vector<TapTarget> out;
    for (GameObject* canvas : SortedCanvases(engine)) {
        glm::vec2 ref = CanvasSize(*canvas->GetComponent<Canvas>());
        CollectTargets(canvas, {0, 0, ref.x, ref.y}, {1.0f, 1.0f}, true, out);
    }
    return out;
}

Button* ButtonUnder(const std::vector<TapTarget>& targets, glm::vec2 point) {
    // Starts from the end, where the topmost target is.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!it->rect.Contains(point)) continue;
        // The hit may be a picture inside a button, so the search climbs to the nearest active
        // one. Whether it is interactable is not asked here.
        for (GameObject* go = it->object; go; go = go->Parent())
            if (auto* b = go->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
        // The topmost target takes the tap even when no button owns it, so a plain panel blocks
        // the buttons beneath.
        return nullptr;
    }
    return nullptr;
}

std::vector<TapPoint> TappableButtons(Engine& engine) {
    const std::vector<TapTarget> targets = TapTargets(engine);
    std::vector<TapPoint> out;
    for (const TapTarget& t : targets) {
        auto* b = t.object->GetComponent<Button>();
        if (!b || !b->IsActiveAndEnabled()) continue;
        const glm::vec2 at = Centre(t.rect);
        // Drops a button whose centre is covered by something else. One that is merely not
        // interactable stays in the list, with its flag saying so.
        if (ButtonUnder(targets, at) != b) continue;
        out.push_back({b, t.object->name, at, b->interactable});
    }
    return out;
}

std::vector<Control> VisibleControls(Engine& engine, const TextMeasure& measure) {
    const std::vector<TapTarget> targets = TapTargets(engine);
    std::vector<Node> nodes;
    for (const GameObject* go : SortedCanvases(engine)) {
        glm::vec2 ref = CanvasSize(*go->GetComponent<Canvas>());
        Collect(go, {0, 0, ref.x, ref.y}, {1.0f, 1.0f}, true, nodes);
    }

    std::vector<Control> out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        const Button* button = ShowingButton(n.go);
        if (!button) continue;
        Control c;
        c.object = n.go;
        c.name = n.go->name;
        c.rect = n.rect;
        c.interactable = button->interactable;
        bool picture = false;
        // Covers the button's own node and its whole subtree, since a label is often a child of
        // the button.
        for (size_t j = i; j < n.end; ++j) {
            const GameObject* part = nodes[j].go;
            if (auto* image = part->GetComponent<Image>(); image && image->Enabled())
                picture |= image->color.a > 0.01f;
            auto* t = part->GetComponent<Text>();
            if (!t || !t->Enabled() || t->text.empty() || t->color.a <= 0.0f) continue;
            UiRect box = TextBox(t->text, t->fontSize * nodes[j].scale.y, t->bold, t->align,
                                 nodes[j].rect, measure);
            c.textRect = c.textRect ? c.textRect->Union(box) : box;
            c.text += (c.text.empty() ? "" : " ") + t->text;
            // As drawn: the pictures under the text up to its own widget's, the
            // text over them, then the films drawn later over both.
            const glm::vec2 at = Centre(box);
            // The range ends at j + 1 to take in the picture on the text's own widget, which lies
            // behind the text.
            glm::vec3 behind = Blend(nodes, 0, j + 1, at, kUiBackdrop);
            glm::vec3 ink = Over(DrawnTextColor(*part, *t), behind);
            // Later plain rectangles tint the text and its background alike, so a dimming film
            // lowers the measured contrast as it does on screen. One node at a time keeps both in
            // paint order.
            for (size_t k = j + 1; k < nodes.size(); ++k) {
                behind = Blend(nodes, k, k + 1, at, behind, true);
                ink = Blend(nodes, k, k + 1, at, ink, true);
            }
            // With several texts, the pair of lowest contrast is kept, so the control is judged by
            // its least readable label. Both colours are set together, so a set textColor means
            // fill is set too.
            if (!c.textColor || ContrastRatio(ink, behind) < ContrastRatio(*c.textColor, *c.fill)) {
                c.textColor = ink;
                c.fill = behind;
            }
        }
        // Buttons inside this one are parts of it.
        const size_t end = n.end;
        if (!picture && c.text.empty()) {
            // The loop's increment then lands on `end`, the first node outside this button, so
            // nested buttons get no entry of their own.
            i = end - 1;
            continue;  // a bare tap surface, not a control
        }
        // Under the finger at its centre: it, or a button that is part of it.
        const Button* reached = ButtonUnder(targets, Centre(n.rect));
        // A control whose centre is covered by something outside it is left out.
        if (reached && IsWithin(reached->gameObject(), n.go)) out.push_back(std::move(c));
        i = end - 1;
    }
    return out;
}

}  // namespace engine
