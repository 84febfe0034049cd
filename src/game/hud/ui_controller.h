#pragma once
// The level's HUD component. This is the part the factory floor calls: the
// text and button refreshes, the tap hint and the boost flags.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

class UI_Controller : public engine::Component {
    CONFECTORY_COMPONENT(UI_Controller)
public:
    // The hint that tapping speeds production up.
    engine::Handle<engine::GameObject> tapToSpeedText;
    engine::Handle<engine::Text> addMachinePriceText;
    engine::Handle<engine::Text> cashPerSecondText;
    engine::Handle<engine::Text> sellCashText;

    bool isSpeedUp = false;  // the double-speed boost runs
    bool isAutoTap = false;  // the auto-tap boost runs

    // A new level starts its rate from 0; its machines add their shares when they run.
    void Awake() override;

    void UpdateAddMachinePrice();
    void UpdateButtons();
    void UpdateCashPerSecondText();
    void UpdateSellCashAmount();
    // A tap on the playing field.
    void ScreenTap();

    // How often each refresh ran (the HUD's own texts follow them).
    int32_t buttonUpdates = 0;
    int32_t cashPerSecondUpdates = 0;
    int32_t sellCashUpdates = 0;
};
