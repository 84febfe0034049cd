#pragma once
// The runner's view of the game-state record and the advert flags.
#include <nlohmann/json.hpp>
#include <string>

namespace headless {

nlohmann::ordered_json StateJson();
nlohmann::ordered_json FlagsJson();
// Sets a value by the save file's key path; returns why not, or "" when done.
std::string SetState(const std::string& path, const nlohmann::json& value);
bool SetAdvertFlag(const std::string& name, bool value);

}  // namespace headless
