#pragma once
// Turns a drag on the playing field into panning, and the scroll wheel into
// zoom: while one finger (or the mouse button) is down, this frame's pointer
// movement goes to the HUD's MoveCamera (or MoveEnvironment).
#include "game/hud/ui_controller.h"
#include "platform/engine/component.h"

class CameraDrag : public engine::Component {
    CONFECTORY_COMPONENT(CameraDrag)
  public:
    engine::Handle<UI_Controller> ui;
    float moveSpeed = 0.05f;       // world units per unit of pointer movement
    bool moveEnvironment = false;  // pan the factory instead of the camera
    bool zoomWithWheel = true;

    void Update() override;
};
