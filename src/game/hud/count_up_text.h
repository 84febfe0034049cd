#pragma once
// The shown cash: counts up to the record's total over a moment when it
// grows (a sale pays out), and drops at once when it shrinks (a purchase).
// It only draws; the HUD's own cash text stays exact for everything that reads it.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ui.h"

class CountUpText : public engine::Component {
    CONFECTORY_COMPONENT(CountUpText)
  public:
    float seconds = 0.6f;  // real seconds a count takes

    void Start() override;
    void Update() override;

  private:
    double shown_ = 0.0, from_ = 0.0;
    int32_t target_ = 0;
    float elapsed_ = 0.0f;
};
