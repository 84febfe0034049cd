#pragma once
// Runs editor-set actions when its scene object is shown or hidden, and logs
// each change with the object's name.
#include "platform/engine/action_list.h"
#include "platform/engine/component.h"

class OnEnable_Disable : public engine::Component {
    CONFECTORY_COMPONENT(OnEnable_Disable)
  public:
    // Editor-set, in declaration order.
    engine::ActionList onEnable;
    engine::ActionList onDisable;

    void OnEnable() override;
    void OnDisable() override;
};
