/*
 * Hands the segment's force to a touching object tagged "Product" by overwriting the force of that
 * object's ConstantForce. Nothing is added up, so the segment touched last decides where the
 * product is pushed.
 */
#include "game/factory/track_controller.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"

const engine::TypeInfo& TrackController::StaticType() {
    static const engine::TypeInfo type{"TrackController"};
    return type;
}

void TrackController::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag("Product")) return;
    if (auto* cf = other->GetComponent<engine::ConstantForce>())
        cf->force = force_onProduct;
    else
        engine::Log::Error("Product '" + other->name + "' on the conveyor has no constant force");
}
