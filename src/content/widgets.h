#pragma once
// The one set of helpers that build overlay widgets: the first scene, the HUD,
// the market and store screens and the level's title card all use these.
// Sizes are pixels of the 720 x 1280 portrait reference screen.
#include <string>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

namespace content {

// The dark brown of the screens' labels.
constexpr glm::vec4 kInk{0.20f, 0.12f, 0.10f, 1.0f};

// Gives an existing object its rect: anchored between anchorMin and anchorMax
// of its parent, `size` beyond the anchors, at `position` from them.
inline engine::RectTransform* Place(engine::GameObject* obj, glm::vec2 anchorMin,
                                    glm::vec2 anchorMax, glm::vec2 size,
                                    glm::vec2 position = {0.0f, 0.0f},
                                    glm::vec2 pivot = {0.5f, 0.5f}) {
    auto* rt = obj->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    rt->pivot = pivot;
    return rt;
}

// A new child widget, placed as Place does.
inline engine::GameObject* Widget(engine::GameObject* parent, const std::string& name,
                                  glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 size,
                                  glm::vec2 position = {0.0f, 0.0f},
                                  glm::vec2 pivot = {0.5f, 0.5f}) {
    engine::GameObject* obj = parent->CreateChild(name);
    Place(obj, anchorMin, anchorMax, size, position, pivot);
    return obj;
}

// A new child widget anchored at one point of its parent.
inline engine::GameObject* At(engine::GameObject* parent, const std::string& name, glm::vec2 anchor,
                              glm::vec2 size, glm::vec2 position = {0.0f, 0.0f}) {
    return Widget(parent, name, anchor, anchor, size, position);
}

// A new child widget stretched over the whole parent.
inline engine::GameObject* Cover(engine::GameObject* parent, const std::string& name) {
    return Widget(parent, name, {0, 0}, {1, 1}, {0, 0});
}

// A coloured picture; it blocks taps only when `raycast`.
inline engine::Image* Paint(engine::GameObject* obj, glm::vec4 color, float cornerRadius = 0.0f,
                            bool raycast = false) {
    auto* img = obj->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    img->raycastTarget = raycast;
    return img;
}

// A text label, centred (the text's own default).
inline engine::Text* Write(engine::GameObject* obj, std::string text, float size, glm::vec4 color,
                           bool bold = true) {
    auto* t = obj->AddComponent<engine::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    return t;
}

// A new child label anchored at one point of its parent.
inline engine::Text* Caption(engine::GameObject* parent, const std::string& name, std::string text,
                             glm::vec2 anchor, glm::vec2 size, float fontSize, glm::vec4 color,
                             glm::vec2 position = {0, 0}) {
    return Write(At(parent, name, anchor, size, position), std::move(text), fontSize, color);
}

}  // namespace content
