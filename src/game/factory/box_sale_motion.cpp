/*
 * Each frame, turns the time since the Animator was enabled into a matrix for the DisplayPose, so
 * enabling the Animator is what starts the motion.
 */
#include "game/factory/box_sale_motion.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.h"

const engine::TypeInfo& BoxSaleMotion::StaticType() {
    static const engine::TypeInfo type{"BoxSaleMotion"};
    return type;
}

// Time outside 0 to kSeconds is clamped, so the last pose holds. At 0.75 s, k = 0.5 and e = 0.25:
// 1.0 along z, about 0.64 up, scale 0.8875. The rightmost translate makes the box shrink about its
// own origin, not the world's.
glm::mat4 BoxSaleMotion::PoseAt(float seconds, glm::vec3 origin) {
    const float k = std::clamp(seconds / kSeconds, 0.0f, 1.0f);
    const float e = k * k;
    const glm::vec3 away{0.0f, 0.9f * std::sin(k * 1.5708f), 4.0f * e};
    const float shrink = 1.0f - 0.45f * e;
    return glm::translate(glm::mat4(1.0f), origin + away) *
           glm::scale(glm::mat4(1.0f), glm::vec3(shrink)) *
           glm::translate(glm::mat4(1.0f), -origin);
}

void BoxSaleMotion::Update() {
    auto* pose = pose_.get();
    if (!pose) pose_ = pose = gameObject()->GetComponent<engine::DisplayPose>();
    if (!pose) return;
    auto* anim = animator_.get();
    if (!anim) animator_ = anim = gameObject()->GetComponent<engine::Animator>();
    // The identity matrix clears any pose left from an earlier sale when a box is reused.
    if (!anim || !anim->Enabled() || anim->EnabledSinceNs() < 0) {
        pose->matrix = glm::mat4(1.0f);
        return;
    }
    const int64_t since = engine::Engine::Current().GameTimeNs() - anim->EnabledSinceNs();
    pose->matrix =
        PoseAt(static_cast<float>(static_cast<double>(since) * 1e-9), gameObject()->Position());
}
