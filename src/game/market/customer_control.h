#pragma once
// One buyer's visit: it walks to its stall, stands while it takes the top box
// (when one is left), pays out diamonds and walks off to be removed.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/effects.h"

class CustomerControl : public engine::Component {
    CONFECTORY_COMPONENT(CustomerControl)
  public:
    // Editor-set: drives the walk; its flag "hasPath" is set while walking.
    engine::Handle<engine::Animator> buyerAnim;
    // The stall this buyer was sent to.
    int32_t shopIndex = 0;

    static constexpr float kLeaveSeconds = 10.0f;
    static constexpr float kStandSeconds = 2.0f;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

  private:
    void Visit(engine::GameObject& volume);
    void Leave(engine::GameObject& leavePoint, bool buys);
    void PerchaseDone();
};
