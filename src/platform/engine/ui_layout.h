#pragma once
// Where the overlay's widgets stand on the screen, worked out from their rect
// transforms exactly as a host draws them, and the list of the controls a
// player can see and tap. Every host (the desktop window, a browser build, the
// tests) asks here, so they all agree on one layout.
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

namespace engine {

// Reference pixels of the widget's canvas, origin at the bottom left.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    // Whether `inner` lies inside this rectangle, `margin` pixels clear of each edge.
    bool Holds(const UiRect& inner, float margin = 0.0f) const {
        return inner.x >= x + margin && inner.y >= y + margin &&
               inner.x + inner.w <= x + w - margin && inner.y + inner.h <= y + h - margin;
    }
    bool Overlaps(const UiRect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    UiRect Union(const UiRect& o) const;
    bool operator==(const UiRect&) const = default;
};

// The size every canvas lays its widgets out in: the overlay's screen as
// the host set it (`Input::screenWidth` x `screenHeight` of the running
// engine), or with no engine running the canvas's reference resolution.
glm::vec2 CanvasSize(const Canvas& canvas);
// The 3D view's rectangle on the overlay's screen (`Input::view`).
UiRect ViewRect(const Engine& engine);
// Where a camera shows a world point on the overlay's screen: reference
// pixels inside the 3D view's rectangle; z is the distance in front. Every
// mark that follows the 3D picture (takings, confetti, the tutorial's
// pointer at a world object, flying diamonds) is placed through this.
glm::vec3 WorldToCanvas(const Camera& camera, const glm::vec3& world);

// A rectangle in its parent's from anchors, pivot, position and size, as a
// rect transform lays it out; `ownScale` scales it about its pivot and
// `offset` moves it further.
UiRect AnchorRect(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 position, glm::vec2 sizeDelta, glm::vec2 ownScale = {1, 1},
                  glm::vec2 offset = {0, 0});

// A child's rectangle in its parent's, as a rect transform lays it out:
// anchors, pivot, anchored position and size, all multiplied by `scale` (the
// parents' local scales), then the widget's own local scale about its pivot
// and its local position as a further offset.
UiRect LayoutChild(const UiRect& parent, const GameObject& widget, glm::vec2& scale);

// The canvas rectangle and text scale of a widget: nullopt when it is not under
// an active canvas. Inactive widgets are placed too (where they would show).
struct WidgetPlacement {
    UiRect rect;
    glm::vec2 scale{1.0f};
    const GameObject* canvas = nullptr;
};
std::optional<WidgetPlacement> PlaceWidget(const GameObject& widget);

// Width and height of one line of text at a font size in reference pixels.
using TextMeasure = std::function<glm::vec2(const std::string& line, float size, bool bold)>;
// A rough measure for hosts without fonts: 0.6 em per character, 1.2 em high.
glm::vec2 EstimateText(const std::string& line, float size, bool bold);

// The box a text takes inside its widget's rectangle, as a host draws it: each
// line measured, shrunk to the rectangle's width when too wide, centred
// vertically and placed by its alignment.
UiRect TextBox(const std::string& text, float size, bool bold, TextAlign align, const UiRect& rect,
               const TextMeasure& measure);

// What is under the finger. A tap lands on the topmost tap target holding its
// point, in draw order: a widget with an enabled image that is a raycast
// target, or a showing button with no image. It belongs to the first showing
// button on that widget or above it, if any. Taps, the dump's lists of
// buttons and controls, the browser and the tests all use this one rule.
struct TapTarget {
    GameObject* object = nullptr;
    UiRect rect;
};
// The tap targets of every loaded scene, in draw order (canvases by sorting order).
std::vector<TapTarget> TapTargets(Engine& engine);
// The showing button a tap at `point` (reference pixels) reaches, interactable
// or not; nullptr when the topmost target there belongs to no button, or
// there is none.
Button* ButtonUnder(const std::vector<TapTarget>& targets, glm::vec2 point);
// Where a tap reaches a showing button: the centre of its rectangle, when a
// tap there lands on it.
struct TapPoint {
    Button* button = nullptr;
    std::string name;
    glm::vec2 point{0.0f};
    bool interactable = true;
};
// Every showing button a tap at its centre reaches, in draw order.
std::vector<TapPoint> TappableButtons(Engine& engine);

// One control a player can see: a showing button with a picture or a text
// that a tap at its centre reaches, by the rule above. A button inside
// another (an advert overlay over its purchase button) counts as part of the
// outer one, so a tap that lands on it reaches the control too. `text` joins the control's showing
// texts with spaces, in draw order; `textRect` covers them all.
//
// `textColor` and `fill` are the colours, as drawn, of the control's text that
// stands out least and of what is behind that text: every picture under it
// (and the backdrop under them all) blended in draw order, then every film
// drawn over it blended over both. A control without text has neither.
struct Control {
    const GameObject* object = nullptr;
    std::string name;
    UiRect rect;
    std::string text;
    std::optional<UiRect> textRect;
    bool interactable = true;
    std::optional<glm::vec3> textColor;
    std::optional<glm::vec3> fill;
};

// What is behind every widget: the scene, taken as a mid grey.
inline constexpr glm::vec3 kUiBackdrop{0.5f, 0.5f, 0.5f};

// The controls of every loaded scene, in draw order.
std::vector<Control> VisibleControls(Engine& engine, const TextMeasure& measure);

// The colours a host draws a widget's picture and text in: a button that is
// not interactable dims both. DimmedImageColor is the picture's colour before
// its sprite's fill tints it (what a sprite's parts are drawn in).
glm::vec4 DimmedImageColor(const GameObject& widget, const Image& image);
glm::vec4 DrawnImageColor(const GameObject& widget, const Image& image);
glm::vec4 DrawnTextColor(const GameObject& widget, const Text& text);
// `src` blended over the opaque `dst` by its alpha.
glm::vec3 Over(glm::vec4 src, glm::vec3 dst);
// The contrast ratio of two colours (sRGB, 0 to 1), from 1 (none) to 21.
float ContrastRatio(glm::vec3 a, glm::vec3 b);

}  // namespace engine
