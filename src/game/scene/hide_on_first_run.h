#pragma once
// Puts its object away when it first runs, after the components before it on
// the same object have had their first run: a screen that must set things up
// at level start (the settings push the saved levels to the mixer) but only
// shows when the player opens it. Until then nothing of it is drawn: a new
// scene's first frame is drawn before its components first run.
#include <vector>

#include "platform/engine/game_object.h"

class HideOnFirstRun : public engine::Component {
    CONFECTORY_COMPONENT(HideOnFirstRun)
  public:
    void Awake() override;
    void Start() override;

  private:
    std::vector<engine::Handle<engine::GameObject>> putAway_;
    bool pictureWasOn_ = false;
};
