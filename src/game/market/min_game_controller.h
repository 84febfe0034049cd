#pragma once
// The market: four stalls with their box stacks, the promotion bar that draws
// buyers, and the diamond flight shown for every purchase.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/navigation.h"
#include "platform/engine/ui.h"

class MinGameController : public engine::Component {
    CONFECTORY_COMPONENT(MinGameController)
  public:
    // The market's controller; set when it is created.
    // The run's one MinGameController (none outside a level that has one).
    inline static engine::SessionPointer<MinGameController> Instance;

    // Editor-set.
    engine::Handle<engine::GameObject> canvas;
    std::vector<engine::ObjectTemplate> buyerPrefab;
    engine::ObjectTemplate diamond;
    std::vector<engine::Handle<engine::GameObject>> miniSaller;
    std::vector<engine::Handle<engine::GameObject>> shopBox;  // per stall, bottom box first
    std::vector<engine::ObjectTemplate> shopBoxPrefab;
    std::vector<engine::Handle<engine::GameObject>> spawnPoints;
    std::vector<engine::Handle<engine::GameObject>> target;
    engine::Handle<engine::GameObject> diamondTarget;
    std::vector<engine::Handle<engine::GameObject>>
        shop;  // first child open look, second locked look
    engine::Handle<engine::Image> promoFillImage;
    // The agent of the buyer that most recently started running.
    engine::Handle<engine::NavMeshAgent> buyer;

    static constexpr float kBoxHeight = 0.035f;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void SpawnBuyer();
    void SetBuyerTarget(int index);
    void GiveDiamonds(engine::GameObject* buyerObject, int shopIndex);

    int32_t TargetShopIndex() const { return targetShopIndex; }

  private:
    void SetBoxes(int shopIndex);
    void PromoteStall();

    int32_t targetShopIndex = 0;
};
