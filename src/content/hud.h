#pragma once
// The level HUD canvas: money texts, the purchase, sale, level and boost
// buttons bound to UI_Controller, the tap area and the camera drag.
#include <string>

#include "game/hud/ui_controller.h"
#include "platform/engine/engine.h"

namespace content {

// The draw order of the layer the takings float up in: over the level's title
// card (4) and the tutorial (5).
inline constexpr int kTakingsLayerOrder = 6;

// Builds the HUD as a root object of `scene` and returns its controller.
UI_Controller* BuildHud(engine::Scene& scene);
// The HUD's layout for a screen less than 970 reference pixels high (a
// square window): the side columns shorter, two buttons moved inwards, the
// tap hint left out. Called once the market's and the progress screens'
// buttons are on the HUD too.
void AddShortHudLayout(engine::GameObject* hud);

// Plays one of the HUD's short sounds by name ("sell", "denied", ...).
void PlayCue(engine::GameObject* hud, const std::string& cue);
// A tap that can do nothing here: the denied sound, and the control shakes.
void DenyTap(engine::GameObject* hud, engine::GameObject* control);

}  // namespace content
