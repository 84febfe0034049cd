/*
 * Walks an object in a straight line across the floor plane, one step per Update, with height left
 * out of every distance. SetDestination stores the target and decides whether there is anything to
 * walk, and Update clears hasPath_ on arrival. Start records the height that Update restores
 * before each step.
 */
#include "platform/engine/navigation.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace engine {

const TypeInfo& NavMeshAgent::StaticType() {
    static const TypeInfo type{"NavMeshAgent"};
    return type;
}

namespace {
// The floor-plane offset from `from` to `to`.
glm::vec3 FloorOffset(const glm::vec3& from, const glm::vec3& to) {
    return {to.x - from.x, 0.0f, to.z - from.z};
}
}  // namespace

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!IsActiveAndEnabled()) return false;
    destination_ = target;
    // A target already within stoppingDistance is accepted (true) but leaves no path.
    hasPath_ = glm::length(FloorOffset(gameObject()->Position(), target)) > stoppingDistance;
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0.0f;
    return glm::length(FloorOffset(gameObject()->Position(), destination_));
}

void NavMeshAgent::Start() {
    floorHeight_ = gameObject()->Position().y;
}

void NavMeshAgent::Update() {
    GameObject* go = gameObject();
    glm::vec3 pos = go->Position();
    // An agent stands on its floor whatever else pushes its body.
    if (pos.y != floorHeight_) {
        pos.y = floorHeight_;
        go->SetPosition(pos);
    }
    if (!hasPath_) return;
    glm::vec3 offset = FloorOffset(pos, destination_);
    float distance = glm::length(offset);
    float left = distance - stoppingDistance;
    if (left <= 0.0f) {
        hasPath_ = false;
        return;
    }
    // With stoppingDistance at zero or more, left > 0 means distance > 0, so this never divides by
    // zero.
    glm::vec3 dir = offset / distance;
    float step = speed * Time::deltaTime();
    // The last step is cut short to avoid overshooting: distance 2, stoppingDistance 0.5 and step
    // 1.6 give left 1.5, so it walks 1.5.
    if (step >= left) {
        step = left;
        hasPath_ = false;
    }
    go->SetPosition(pos + dir * step);
    if (updateRotation) go->LookAt(go->Position() + dir);
}

}  // namespace engine
