#pragma once
// The level HUD canvas: money texts, the purchase, sale, level and boost
// buttons bound to UI_Controller, the tap area and the camera drag.
#include "game/hud/ui_controller.h"
#include "platform/engine/engine.h"

namespace content {

// Builds the HUD as a root object of `scene` and returns its controller.
UI_Controller* BuildHud(engine::Scene& scene);

}  // namespace content
