#pragma once
// The level's factory controller: rebuilds the machines from the saved
// counters, adds and merges machines, runs the tap speed-up, owns the packing
// box and the conveyor's texture scroll.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/state/game_constants.h"
#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderable.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"

class UI_Controller;

class GameController : public engine::Component {
    CONFECTORY_COMPONENT(GameController)
  public:
    // The run's one GameController (none outside a level that has one).
    inline static engine::SessionPointer<GameController> Instance;
    // Economy-only play (the balance simulator): products are made and valued
    // as usual, but no product object is created, so nothing rides the line.
    inline static engine::SessionValue<bool> economyOnly{false};

    engine::Handle<UI_Controller> UI;
    std::vector<engine::ObjectTemplate> machinesPrefab;  // one per machine type, index = type
    std::vector<int32_t> productPrices;                  // index = type
    std::vector<engine::ObjectTemplate> boxPrefab;       // by box number
    engine::Handle<engine::GameObject> machinesPosParent;
    engine::Handle<engine::GameObject> machinesContainer;
    engine::Handle<engine::ParticleSystem> machineMergeEffect;
    std::shared_ptr<engine::Material> trackMat;
    int32_t totalMachines = LevelsData::kMachineSlots;
    float noOfSec_PerItem = 4.0f;
    float machineJumpPower = 1.0f;
    int32_t machineJumpNumbers = 1;
    float machineJumpTime = 1.0f;
    tween::Ease jumpTransition = tween::kDefaultEase;
    int32_t price_2xMultiplyer = 1;
    float scaleStrength = 1.0f;
    bool canMergeMachines = true;
    engine::Handle<engine::GameObject> Box;
    float scrollSpeed = 0.5f;
    bool inTap = false;
    bool inSellProcess = false;
    int32_t selectedLevel = 0;
    float offset = 0.0f;
    // A travelling product that falls below this world height has missed the
    // box for good and is removed (its value was counted when it was made).
    float killHeight = -5.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Level start: interstitials and the ad-free period (from `nextDate`).
    // Runs once per level; the HUD asks for it before it shows the banner.
    void DecideAdvertFlags();
    void AddMachine();
    void MergeMachine(int machineType);
    void ReArangeMachines(int nextMachineIndex);
    void ScreenTap();
    void DoHyptics(services::HapticKind kind);
    void Sell();
    void UpdateBox();

  private:
    void CreateMachine(int machinePosIndex, int type, bool counterUp, bool canAnimate);
    engine::GameObject* CreateBox();
    engine::Routine InitMachines();
    void BuildNextSavedMachine();
    // Builds at once the saved machines the rebuild has not reached yet.
    void CompleteRebuild();
    engine::Routine TapOnScreen();
    engine::Routine SellProcess_Ruotine();
    void RemoveLostProducts();
    int64_t checkedAtStep_ = -1;

    bool advertFlagsDecided_ = false;
    // The saved machines' types in slot order, and the next one to build.
    std::vector<int> rebuildPlan_;
    size_t rebuildNext_ = 0;
    // Economy-only play sells a box every few seconds: the sold box is kept,
    // inactive, and made ready again for a later sale of the same design.
    engine::Handle<engine::GameObject> spareBox_;
};
