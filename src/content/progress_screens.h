#pragma once
// The HUD's goals and statistics buttons and panels, and the "Welcome back"
// panel, with the designers' goals and away rules (assets/progress.json).
#include "game/hud/ui_controller.h"

namespace content {

// Adds them to the HUD of `ui`, over everything the HUD already holds; the
// market view puts the two buttons away with the factory's other controls.
void BuildProgressScreens(UI_Controller* ui);

}  // namespace content
