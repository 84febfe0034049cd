#pragma once
// The analytics the HUD sends: each moment sends its event-analytics half when
// its gate holds and its design-analytics half always.
#include <string>

namespace hud::analytics {

// "UserAchivement" with "Cash" = text; gated on the splash manager being active.
void CashMilestone(const std::string& text);

// "UserProgression" with parameter = value; design event `designId` with the
// level number. Gated on analytics having loaded.
void Progression(const std::string& parameter, const std::string& value,
                 const std::string& designId);

// "LevelCompleted" with "LevelNo" and the matching progression event.
void LevelCompleted(int levelNo);

}  // namespace hud::analytics
