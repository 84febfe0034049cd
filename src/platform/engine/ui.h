#pragma once
// Screen-space user-interface widgets: rectangles, text labels, images and
// buttons. The engine keeps their state; a host back end draws them.
#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/action_list.h"
#include "platform/engine/game_object.h"

namespace engine {

// The rectangle of a widget, relative to its parent rectangle (or the screen).
class RectTransform final : public Component {
    CONFECTORY_COMPONENT(RectTransform)
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    void SetSizeWithCurrentAnchors(float width, float height) { sizeDelta = {width, height}; }
};

// The root of an overlay: widgets under it are drawn on the screen, over the
// 3D picture, scaled from the reference resolution.
class Canvas final : public Component {
    CONFECTORY_COMPONENT(Canvas)
  public:
    glm::vec2 referenceResolution{720.0f, 1280.0f};
    int sortingOrder = 0;
};

enum class TextAlign { Left, Center, Right };

class Text final : public Component {
    CONFECTORY_COMPONENT(Text)
  public:
    std::string text;
    float fontSize = 32.0f;
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// How a named picture looks: the game describes its pictures instead of
// shipping image files, and a host draws them from these descriptions: the
// image's rectangle in `fill` (unless `filled` is off), then each part over
// it in order, all tinted by the image's colour.
struct SpritePart {
    // Fractions of the image's rectangle (x0, y0, x1, y1; origin at the
    // bottom left), grown by `grow` reference pixels on each side.
    glm::vec4 box{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec2 grow{0.0f};
    float cornerRadius = 0.0f;  // reference pixels
    glm::vec4 color{1.0f};
    // When set, the part is the four-cornered shape through these points
    // (fractions of the rectangle) instead of a box.
    std::optional<std::array<glm::vec2, 4>> corners;
};
struct SpriteLook {
    glm::vec4 fill{1.0f};
    bool filled = true;
    std::vector<SpritePart> parts;
};
class Sprites {
  public:
    static void Register(const std::string& name, const SpriteLook& look);
    // nullptr for a name nobody registered (drawn as a plain rectangle).
    static const SpriteLook* Find(const std::string& name);
};

class Image final : public Component {
    CONFECTORY_COMPONENT(Image)
  public:
    std::string sprite;  // name of the picture; empty draws a plain rectangle
    glm::vec4 color{1.0f};
    FillMethod fillMethod = FillMethod::None;
    float cornerRadius = 0.0f;
    bool raycastTarget = true;

    float FillAmount() const { return fillAmount_; }
    // Kept within 0 to 1.
    void SetFillAmount(float v) { fillAmount_ = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
    // The picture's own size (the rectangle takes it on SetNativeSize).
    glm::vec2 nativeSize{100.0f, 100.0f};
    void SetNativeSize();

  private:
    float fillAmount_ = 1.0f;
};

class Button : public Component {
    CONFECTORY_COMPONENT(Button)
  public:
    bool interactable = true;
    ActionList onClick;
    // A tap: runs the bound actions when the button is showing and interactable.
    // Returns whether they ran.
    bool Click();
    void ClickOp() { Click(); }
};

}  // namespace engine
