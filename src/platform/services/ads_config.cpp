#include "platform/services/ads_config.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/safe_json.h"

namespace services {

std::filesystem::path AssetsDirectory() {
    if (const char* env = std::getenv("CONFECTORY_ASSETS"); env && *env) return env;
#ifdef CONFECTORY_SOURCE_DIR
    return std::filesystem::path(CONFECTORY_SOURCE_DIR) / "assets";
#else
    return "assets";
#endif
}

bool ReadAdsSettings(const std::filesystem::path& file, AdsSettings& settings) {
    if (!engine::FileExists(file)) return true;
    auto fail = [&](const std::string& reason) {
        engine::Log::Error("ads.json: " + file.string() + ": " + reason +
                           "; the advert settings keep their previous values");
        return false;
    };
    auto text = engine::ReadAllText(file, engine::kJsonMaxBytes);
    if (!text) return fail(text.error());
    auto parsed = engine::ParseOutsideJson(*text);
    if (!parsed) return fail(parsed.error());
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("the top level is not a JSON object");
    const std::pair<const char*, std::string AdsSettings::*> keys[] = {
        {"sdkKey", &AdsSettings::sdkKey},
        {"bannerAdUnitId", &AdsSettings::bannerAdUnitId},
        {"mrecAdUnitId", &AdsSettings::mrecAdUnitId},
        {"interstitialAdUnitId", &AdsSettings::interstitialAdUnitId},
        {"rewardedAdUnitId", &AdsSettings::rewardedAdUnitId},
        {"appOpenAdUnitId", &AdsSettings::appOpenAdUnitId}};
    // Check every key first so a bad file changes nothing.
    for (auto& [key, member] : keys)
        if (j.contains(key) && !j[key].is_string())
            return fail(std::string("\"") + key + "\" is not a text");
    for (auto& [key, member] : keys)
        if (j.contains(key)) settings.*member = j[key].get<std::string>();
    return true;
}

AdsSettings LoadAdsSettings(const std::filesystem::path& dataDir) {
    AdsSettings s;
    (void)ReadAdsSettings(AssetsDirectory() / "ads.json", s);
    if (!dataDir.empty()) (void)ReadAdsSettings(dataDir / "ads.json", s);
    return s;
}

}  // namespace services
