/*
 * Reads the game's shared GameConstants state and its static advert flags out as JSON, and writes
 * them by key path or by name, reporting failure through the return value.
 */
#include "host/headless/state_access.h"

#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"

namespace headless {

nlohmann::ordered_json StateJson() {
    return ToJson(GameConstants::Instance());
}

// The keys must match the names SetAdvertFlag accepts, so a new flag has to be added in both.
nlohmann::ordered_json FlagsJson() {
    return {{"canShowAppOpenAd", GameConstants::canShowAppOpenAd.Value()},
            {"canShowAds", GameConstants::canShowAds.Value()},
            {"sendAdmobeRevData", GameConstants::sendAdmobeRevData.Value()},
            {"canShowInterStitials", GameConstants::canShowInterStitials.Value()}};
}

std::string SetState(const std::string& path, const nlohmann::json& value) {
    engine::Status s = SetStatePath(path, value);
    return s.ok() ? std::string() : s.error();
}

// Takes the address of the live flag, so the write changes the game's own value; an unmatched
// name, even "canshowads", leaves the pointer null and changes nothing.
bool SetAdvertFlag(const std::string& name, bool value) {
    bool* flag = name == "canShowAppOpenAd"       ? &GameConstants::canShowAppOpenAd.Value()
                 : name == "canShowAds"           ? &GameConstants::canShowAds.Value()
                 : name == "sendAdmobeRevData"    ? &GameConstants::sendAdmobeRevData.Value()
                 : name == "canShowInterStitials" ? &GameConstants::canShowInterStitials.Value()
                                                  : nullptr;
    if (!flag) return false;
    *flag = value;
    return true;
}

}  // namespace headless
