#pragma once
// Puts its object away when it first runs, after the components before it on
// the same object have had their first run: a screen that must set things up
// at level start (the settings push the saved levels to the mixer) but only
// shows when the player opens it.
#include "platform/engine/game_object.h"

class HideOnFirstRun : public engine::Component {
    CONFECTORY_COMPONENT(HideOnFirstRun)
  public:
    void Start() override { gameObject()->SetActive(false); }
};
