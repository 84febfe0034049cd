#include "game/factory/box_controller.h"

#include "game/factory/game_controller.h"
#include "game/hud/ui_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"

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
        if (auto* cf = product->GetComponent<engine::ConstantForce>()) e.Destroy(cf, 1.0f);
        GameController* gc = GameController::Instance;
        if (gc && product->Parent() == gc->gameObject()) {
            if (engine::GameObject* holder = gameObject()->GetChild(2))
                product->SetParent(holder, true);
            if (auto* src = audiosSource.get()) src->PlayOneShot(biskutFallSound);
        }
        if (auto* rb = product->GetComponent<engine::Rigidbody>()) e.Destroy(rb, 2.0f);
        if (gc && gc->UI) gc->UI->UpdateSellCashAmount();
    } catch (...) {
    }
}
