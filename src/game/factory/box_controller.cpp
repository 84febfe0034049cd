#include "game/factory/box_controller.h"

#include "game/factory/game_controller.h"
#include "game/hud/ui_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"

namespace {
// A landed product is pushed on for this long (game seconds), making room.
constexpr float kPushAfterLanding = 1.0f;
// After that, one slower than this for this many frames in a row is at rest.
constexpr float kRestSpeed = 0.05f;
constexpr int kRestFrames = 6;
}  // namespace

const engine::TypeInfo& BoxController::StaticType() {
    static const engine::TypeInfo type{
        "BoxController", {}, {engine::Field("audiosSource", &BoxController::audiosSource)}};
    return type;
}

void BoxController::OnTriggerEnter(engine::Collider& other) {
    // A landing that goes wrong is of no consequence: the value was counted already.
    try {
        engine::GameObject* product = other.gameObject();
        if (!product || !product->CompareTag("Product")) return;
        engine::Engine& e = engine::Engine::Current();
        if (auto* cf = product->GetComponent<engine::ConstantForce>())
            e.Destroy(cf, kPushAfterLanding);
        GameController* gc = GameController::Instance;
        if (gc && product->Parent() == gc->gameObject()) {
            if (engine::GameObject* holder = gameObject()->GetChild(2))
                product->SetParent(holder, true);
            if (auto* src = audiosSource.get()) src->PlayOneShot(biskutFallSound);
        }
        if (auto* rb = product->GetComponent<engine::Rigidbody>()) {
            e.Destroy(rb, 2.0f);
            settling_.push_back({product, rb, e.GameTime(), 0});
        }
        if (gc && gc->UI) gc->UI->UpdateSellCashAmount();
    } catch (...) {
    }
}

void BoxController::Update() {
    if (settling_.empty()) return;
    engine::Engine& e = engine::Engine::Current();
    std::erase_if(settling_, [&](Settling& s) {
        engine::Rigidbody* rb = s.product ? s.body.get() : nullptr;
        if (!rb || rb->destroyRequested) return true;
        // While it is pushed it makes room for the next ones: it rests only after.
        if (e.GameTime() - s.landedAt < kPushAfterLanding) return false;
        glm::vec3 v = rb->velocity();
        s.stillFrames = glm::dot(v, v) < kRestSpeed * kRestSpeed ? s.stillFrames + 1 : 0;
        if (s.stillFrames < kRestFrames) return false;
        // At rest in the box: its body becomes a fixed part of the pile, as it
        // would two seconds after landing.
        e.Destroy(rb);
        return true;
    });
}
