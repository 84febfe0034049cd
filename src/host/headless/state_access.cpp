#include "host/headless/state_access.h"

#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"

namespace headless {

nlohmann::ordered_json StateJson() { return ToJson(GameConstants::Instance()); }

nlohmann::ordered_json FlagsJson() {
    return {{"canShowAppOpenAd", GameConstants::canShowAppOpenAd},
            {"canShowAds", GameConstants::canShowAds},
            {"sendAdmobeRevData", GameConstants::sendAdmobeRevData},
            {"canShowInterStitials", GameConstants::canShowInterStitials}};
}

std::string SetState(const std::string& path, const nlohmann::json& value) {
    engine::Status s = SetStatePath(path, value);
    return s.ok() ? std::string() : s.error();
}

bool SetAdvertFlag(const std::string& name, bool value) {
    if (name == "canShowAppOpenAd") GameConstants::canShowAppOpenAd = value;
    else if (name == "canShowAds") GameConstants::canShowAds = value;
    else if (name == "sendAdmobeRevData") GameConstants::sendAdmobeRevData = value;
    else if (name == "canShowInterStitials") GameConstants::canShowInterStitials = value;
    else return false;
    return true;
}

}  // namespace headless
