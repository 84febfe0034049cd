#pragma once
// The market and store screens of a level: the store behind the shop button,
// the ad-free offer, the tutorial, the settings screen and the market area.
#include <string>

#include "game/hud/ui_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace content {

// Places every screen below in the level scene; the HUD must be built first.
void BuildMarketScreens(engine::Scene& scene, UI_Controller* ui);

// Each builds its screen under the HUD canvas `hud` (inactive where it opens on a tap).
engine::GameObject* BuildStore(engine::GameObject* hud);  // store.cpp
void BuildAdFreePopup(engine::GameObject* popup);         // popup.cpp
void BuildTutorial(engine::Scene& scene, engine::GameObject* hud, UI_Controller* ui,
                   engine::GameObject* shopBtn);             // tutorial.cpp
engine::GameObject* BuildSettings(engine::GameObject* hud);  // settings.cpp
// The market area in the world and its overlay; returns the overlay.
engine::GameObject* BuildMarket(engine::Scene& scene, engine::GameObject* hud);  // market.cpp

namespace market_ui {
// Makes `panel` spring in from small each time it is shown.
void SpringIn(engine::GameObject* panel);
// Small widget helpers shared by these screens.
engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, glm::vec2 anchor,
                          glm::vec2 size, glm::vec2 position, glm::vec4 color);
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text,
                    glm::vec2 size, glm::vec2 position, float fontSize);
// A button that shows or hides `target` when tapped.
engine::Button* Toggle(engine::GameObject* button, engine::GameObject* target, bool show);
engine::GameObject* Cover(engine::GameObject* parent, const std::string& name, glm::vec4 color);
}  // namespace market_ui

}  // namespace content
