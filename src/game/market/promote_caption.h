#pragma once
// The market's promote button says how far the promotion has come and what
// it does: each tap fills a quarter of the bar, and a full bar sends a buyer.
// Presentation only.
#include "platform/engine/component.h"
#include "platform/engine/ui.h"

class PromoteCaption : public engine::Component {
    CONFECTORY_COMPONENT(PromoteCaption)
  public:
    engine::Handle<engine::Image> bar;  // the promotion bar, 0.25 a tap
    engine::Handle<engine::Text> label;

    static constexpr int kTaps = 4;
    // The caption for a bar filled this far.
    static std::string TextFor(float fill);
    void LateUpdate() override;
};
