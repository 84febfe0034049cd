#include "game/factory/machine_controller.h"

#include <cstdio>

#include "game/factory/game_controller.h"
#include "game/hud/ui_controller.h"
#include "game/state/game_constants.h"
#include "platform/engine/effects.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/tween/tween.h"

using engine::Engine;
using engine::GameObject;

const engine::TypeInfo& MachineController::StaticType() {
    static const engine::TypeInfo type{
        "MachineController",
        {engine::Op("StartCreatingProduct", &MachineController::StartCreatingProduct),
         engine::Op("CreateProduct", &MachineController::CreateProduct),
         engine::Op("AddItemPrice_toCPS", &MachineController::AddItemPrice_toCPS)},
        {engine::Field("priceText", &MachineController::priceText)}};
    return type;
}

std::string MachineController::PriceLabel(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return std::string(buf) + "$";
}

float MachineController::CheckProductPrice() const {
    GameController* gc = GameController::Instance;
    if (!gc) return 0.0f;
    const LevelsData& level =
        GameConstants::Instance().levelData[static_cast<size_t>(gc->selectedLevel)];
    return productPrice * static_cast<float>(level.investment_pointer) *
           static_cast<float>(gc->price_2xMultiplyer);
}

void MachineController::Start() {
    GameController* gc = GameController::Instance;
    if (startAnimation) tween::Tweens::Current().ScaleFrom(gameObject(), glm::vec3(0.1f), 0.5f);
    float perItem = gc ? gc->noOfSec_PerItem : 4.0f;
    InvokeRepeating("StartCreatingProduct", 1.0f, perItem * 0.5f);
    if (gc) {
        GameConstants::Instance().Level().cashPerSecond +=
            CheckProductPrice() / gc->noOfSec_PerItem;
        shareAdded_ = true;
        // The income text follows the rate as each machine joins it.
        if (gc->UI) gc->UI->UpdateCashPerSecondText();
    }
}

void MachineController::OnDestroy() {
    GameController* gc = GameController::Instance;
    // While the scene is torn down the controller may be gone already; the next
    // level start resets the rate anyway.
    if (shareAdded_ && gc)
        GameConstants::Instance().Level().cashPerSecond -=
            CheckProductPrice() / gc->noOfSec_PerItem;
    engine::Log::Info("Machine Removed");
    if (gc && gc->UI) gc->UI->UpdateCashPerSecondText();
}

void MachineController::AddItemPrice_toCPS() {
    GameConstants::Instance().Level().cashPerSecond += CheckProductPrice();
}

void MachineController::StartCreatingProduct() {
    // The bounce is only something to look at: the economy-only mode skips it.
    if (GameObject* body = gameObject()->GetChild(0); body && !GameController::economyOnly)
        tween::Tweens::Current().PunchScale(body, {0.0f, 0.5f, 0.0f}, 0.4f);
    Invoke("CreateProduct", 0.5f);
}

void MachineController::CreateProduct() {
    GameController* gc = GameController::Instance;
    GameObject* body = gameObject()->GetChild(0);
    GameObject* outlet = body ? body->GetChild(1) : nullptr;
    if (!gc || !outlet || !productPrefab) {
        engine::Log::Error("Machine '" + gameObject()->name + "' has no outlet or product");
        return;
    }
    if (!GameController::economyOnly) {
        GameObject* product = Engine::Current().Instantiate(
            productPrefab, outlet->Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), gc->gameObject());
        product->AddComponent<engine::ConstantForce>()->force = gameObject()->Forward() * 8.0f;
    }
    // The price label is only something to look at: the economy-only mode skips it.
    if (!GameController::economyOnly) StartCoroutine(ShowProductPrice());
    GameConstants& state = GameConstants::Instance();
    if (!state.sellCalculateOnTrigger) {
        // The sell button shows what a sale would pay now, not what has landed
        // yet: the HUD's LateUpdate puts the new worth on it by the end of this
        // frame (once, however many products the frame makes).
        state.sellCashAmount = AddMoney(state.sellCashAmount, MoneyFromValue(CheckProductPrice()));
    }
}

engine::Routine MachineController::ShowProductPrice() {
    engine::Handle<GameObject> holder = gameObject()->GetChild(1);
    if (!holder) co_return;
    if (auto* cam = engine::Camera::main()) holder->LookAt(cam->gameObject()->Position());
    if (auto* t = priceText.get()) t->text = PriceLabel(CheckProductPrice());
    holder->SetActive(true);
    co_await engine::WaitSeconds{0.7f};
    if (holder) holder->SetActive(false);
}
