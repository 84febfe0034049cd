#pragma once
// What a scene object looks like, described for a host back end to draw. The
// engine itself draws nothing; the headless host ignores these.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/game_object.h"

namespace engine {

// A surface shared by several objects (the conveyor belt's scrolling texture).
class Material {
  public:
    explicit Material(std::string n = "material") : name(std::move(n)) {}
    std::string name;
    glm::vec4 color{1.0f};
    std::string texture;  // name of a procedural pattern the host knows ("belt", "stripes", ...)
    void SetTextureOffset(const std::string& property, const glm::vec2& offset) {
        offsets_[property] = offset;
    }
    glm::vec2 GetTextureOffset(const std::string& property) const {
        auto it = offsets_.find(property);
        return it == offsets_.end() ? glm::vec2(0.0f) : it->second;
    }

  private:
    std::map<std::string, glm::vec2> offsets_;
};

enum class Shape { Box, Sphere, Cylinder, Cone, Capsule, Torus, Quad };

// A solid drawn at the object's world placement, scaled by `size` (metres, in
// the object's local axes) and offset by `offset`.
class Renderable final : public Component {
    CONFECTORY_COMPONENT(Renderable)
  public:
    Shape shape = Shape::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 color{1.0f};
    std::shared_ptr<Material> material;  // when set, its colour and texture win
    float shininess = 16.0f;
    bool visible = true;
    // Drawn from both sides. Closed solids are seen only from outside, so a
    // host may skip their back faces; a lone surface (a quad) seen from
    // behind is marked two-sided. See-through solids always are.
    bool twoSided = false;
};

// A pose laid over how an object and everything under it look, in world
// space, without moving the object: its colliders, physics and children stay
// where the game put them. For motions that are only seen (a sold box
// leaving the line).
class DisplayPose final : public Component {
    CONFECTORY_COMPONENT(DisplayPose)
  public:
    glm::mat4 matrix{1.0f};
};

// A text drawn in the world (price labels), facing the camera.
class WorldText final : public Component {
    CONFECTORY_COMPONENT(WorldText)
  public:
    std::string text;
    float height = 0.3f;  // metres
    glm::vec4 color{1.0f};
};

}  // namespace engine
