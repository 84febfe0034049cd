#pragma once
// One machine: makes a product at a fixed interval of game time, shows its
// price and keeps its share of the level's cash-per-second sum.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderable.h"

class MachineController : public engine::Component {
    CONFECTORY_COMPONENT(MachineController)
  public:
    float productPrice = 1.0f;
    int32_t machineType = 0;
    engine::ObjectTemplate productPrefab;
    engine::Handle<engine::WorldText> priceText;
    bool startAnimation = false;

    void Start() override;
    void OnDestroy() override;
    // Adds the undivided product value to the level's rate (no caller in the game).
    void AddItemPrice_toCPS();

    // The label text of a product value: "150$".
    static std::string PriceLabel(float value);

  private:
    void StartCreatingProduct();
    void CreateProduct();
    float CheckProductPrice() const;
    engine::Routine ShowProductPrice();
    bool shareAdded_ = false;
};
