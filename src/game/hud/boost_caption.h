#pragma once
// A boost button's caption: what the boost does, and while it runs (its
// button's child 1, the advert mark, is hidden then) what it is doing now.
// Presentation only.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

class BoostCaption : public engine::Component {
    CONFECTORY_COMPONENT(BoostCaption)
  public:
    engine::Handle<engine::Text> label;
    std::string idleText;
    std::string runningText;

    // Whether the boost of the button this caption sits on is running.
    bool Running() const;
    void LateUpdate() override;
};
