#include "game/hud/ui_controller.h"

#include <string>

#include "game/factory/game_controller.h"
#include "game/state/game_constants.h"

const engine::TypeInfo& UI_Controller::StaticType() {
    static const engine::TypeInfo type{
        "UI_Controller",
        {engine::Op("UpdateAddMachinePrice", &UI_Controller::UpdateAddMachinePrice),
         engine::Op("UpdateButtons", &UI_Controller::UpdateButtons),
         engine::Op("UpdateCashPerSecondText", &UI_Controller::UpdateCashPerSecondText),
         engine::Op("UpdateSellCashAmount", &UI_Controller::UpdateSellCashAmount),
         engine::Op("ScreenTap", &UI_Controller::ScreenTap)},
        {engine::Field("tapToSpeedText", &UI_Controller::tapToSpeedText),
         engine::Field("addMachinePriceText", &UI_Controller::addMachinePriceText),
         engine::Field("cashPerSecondText", &UI_Controller::cashPerSecondText),
         engine::Field("sellCashText", &UI_Controller::sellCashText)}};
    return type;
}

void UI_Controller::Awake() { GameConstants::Instance().Level().cashPerSecond = 0.0f; }

void UI_Controller::UpdateAddMachinePrice() {
    if (auto* t = addMachinePriceText.get())
        t->text = std::to_string(GameConstants::Instance().GetAddMachineCash());
}

void UI_Controller::UpdateButtons() { ++buttonUpdates; }

void UI_Controller::UpdateCashPerSecondText() {
    ++cashPerSecondUpdates;
    if (auto* t = cashPerSecondText.get())
        t->text = std::to_string(static_cast<int64_t>(GameConstants::Instance().Level().cashPerSecond));
}

void UI_Controller::UpdateSellCashAmount() {
    ++sellCashUpdates;
    if (auto* t = sellCashText.get()) t->text = std::to_string(GameConstants::Instance().sellCashAmount);
}

void UI_Controller::ScreenTap() {
    if (GameController::Instance) GameController::Instance->ScreenTap();
}
