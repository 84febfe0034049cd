#pragma once
// The HUD's number formats: the compact money text and the income rate.
#include <cstdint>
#include <string>

namespace hud {

// Whole cash units as a short text with a magnitude suffix ("12.3k", "2.1B").
// Each step drops the digits below the tenth, never rounding up, so the text
// never promises more cash than the player has.
std::string ScoreShow(int32_t p_coins);

// A rate to the nearest tenth, at least one integer digit ("0.0", "12.8").
std::string FormatTenths(float value);

// The income text: "$ " + rate + "/Sec", where the rate is what the factory
// really earns per real second: twice the time scale times the level's cash
// per second (which is the rate at the idle scale 0.5).
std::string IncomeText(float timeScale, float cashPerSecond);

// The first text the income shows, before its first refresh, in the same spelling.
inline constexpr const char* kIncomeTextAtStart = "$ 0.0/Sec";

}  // namespace hud
