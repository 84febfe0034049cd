#pragma once
// A conveyor segment: a product touching it gets the segment's force.
#include <glm/glm.hpp>

#include "platform/engine/component.h"

class TrackController : public engine::Component {
    CONFECTORY_COMPONENT(TrackController)
  public:
    // World-space force given to a product that touches this segment; set in the level scene.
    glm::vec3 force_onProduct{0.0f};

    void OnCollisionEnter(const engine::Collision& collision) override;
};
