#pragma once
// Navigation agents: an agent walks its object over the floor to a destination
// at a fixed speed and stops within its stopping distance. The floors here are
// open, so the path is the straight line; the agent stays at the height it
// was placed at.
#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace engine {

class NavMeshAgent : public Component {
    CONFECTORY_COMPONENT(NavMeshAgent)
  public:
    float speed = 1.5f;             // metres per game second
    float stoppingDistance = 0.0f;  // metres; arrival is within this distance
    bool updateRotation = true;     // face the way it walks

    // Sets the point to walk to; refused (false) while the agent is switched off.
    bool SetDestination(const glm::vec3& target);
    glm::vec3 destination() const { return destination_; }
    // Walking towards a destination it has not reached yet.
    bool hasPath() const { return hasPath_; }
    // Floor distance left to the destination (0 with no path).
    float remainingDistance() const;
    void ResetPath() { hasPath_ = false; }

    void Start() override;
    void Update() override;
    void OnDisable() override { hasPath_ = false; }

  private:
    glm::vec3 destination_{0.0f};
    bool hasPath_ = false;
    float floorHeight_ = 0.0f;  // the height it was placed at
};

}  // namespace engine
