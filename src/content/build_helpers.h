#pragma once
// Small helpers the scene and template builders share.
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/renderable.h"

namespace content {

// Gives an object a solid to draw: `size` in metres, moved by `offset`.
inline engine::Renderable* Draw(engine::GameObject& o, engine::Shape shape, glm::vec3 size,
                                glm::vec4 color, glm::vec3 offset = glm::vec3(0.0f)) {
    auto* r = o.AddComponent<engine::Renderable>();
    r->shape = shape;
    r->size = size;
    r->color = color;
    r->offset = offset;
    r->twoSided = shape == engine::Shape::Quad;  // a lone surface, seen from either side
    return r;
}

// A new child at a local position.
inline engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                                 glm::vec3 pos) {
    engine::GameObject* c = parent.CreateChild(name);
    c->localPosition = pos;
    return c;
}

}  // namespace content
