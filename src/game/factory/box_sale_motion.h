#pragma once
// The packing box's sale animation, played while the box's animation
// controller is on: the full box lifts off and glides away down the line,
// shrinking, over 1.5 s of game time. It only changes how the box looks (a
// display pose over the box and what is in it); the box's collider is off by
// then and the box is destroyed when the sale ends.
#include <glm/glm.hpp>

#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/game_object.h"
#include "platform/engine/renderable.h"

class BoxSaleMotion : public engine::Component {
    CONFECTORY_COMPONENT(BoxSaleMotion)
  public:
    static constexpr float kSeconds = 1.5f;

    // Needs an Animator and a DisplayPose on the same object.
    void Update() override;

    // The pose `seconds` into the motion of a box standing at `origin`.
    static glm::mat4 PoseAt(float seconds, glm::vec3 origin);

  private:
    // Found once (looked for again should one go).
    engine::Handle<engine::DisplayPose> pose_;
    engine::Handle<engine::Animator> animator_;
};
