#include "host/headless/state_access.h"

#include "game/state/game_constants.h"
#if __has_include("game/state/save_data_progress.h")
#include "game/state/save_data_progress.h"
#define CONFECTORY_HAVE_SAVE 1
#endif

namespace headless {

nlohmann::ordered_json StateJson() {
#ifdef CONFECTORY_HAVE_SAVE
    return ToJson(GameConstants::Instance());
#else
    return nlohmann::ordered_json::object();
#endif
}

nlohmann::ordered_json FlagsJson() {
#ifndef CONFECTORY_HAVE_SAVE
    return nlohmann::ordered_json::object();
#else
    return {{"canShowAppOpenAd", GameConstants::canShowAppOpenAd},
            {"canShowAds", GameConstants::canShowAds},
            {"sendAdmobeRevData", GameConstants::sendAdmobeRevData},
            {"canShowInterStitials", GameConstants::canShowInterStitials}};
#endif
}

std::string SetState(const std::string& path, const nlohmann::json& value) {
#ifdef CONFECTORY_HAVE_SAVE
    engine::Status s = SetStatePath(path, value);
    return s.ok() ? std::string() : s.error();
#else
    (void)value;
    return "cannot set " + path + " in this build";
#endif
}

bool SetAdvertFlag(const std::string& name, bool value) {
#ifndef CONFECTORY_HAVE_SAVE
    (void)name;
    (void)value;
    return false;
#else
    if (name == "canShowAppOpenAd") GameConstants::canShowAppOpenAd = value;
    else if (name == "canShowAds") GameConstants::canShowAds = value;
    else if (name == "sendAdmobeRevData") GameConstants::sendAdmobeRevData = value;
    else if (name == "canShowInterStitials") GameConstants::canShowInterStitials = value;
    else return false;
    return true;
#endif
}

}  // namespace headless
