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

// The income text: "$ " + rate + "/Sec", where the rate is twice the time
// scale times the level's cash per second (times the seconds per item while
// the scale is exactly 1).
std::string IncomeText(float timeScale, float cashPerSecond, float noOfSecPerItem);

}  // namespace hud
