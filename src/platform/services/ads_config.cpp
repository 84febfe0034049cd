/*
 * Layers the advert settings from up to two JSON files onto one struct. LoadAdsSettings starts
 * with empty settings and applies the assets' file, then the data directory's, so the later file
 * wins key by key. Both go through ReadAdsSettings, which logs a failure, to ReadAdsSettingsFile,
 * which checks the whole file before it assigns anything.
 */
#include "platform/services/ads_config.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/safe_json.h"

namespace services {

engine::Status ReadAdsSettingsFile(const std::filesystem::path& file, AdsSettings& settings) {
    auto fail = [&](const std::string& reason) {
        return engine::Status(engine::Error{file.string() + ": " + reason});
    };
    auto text = engine::ReadAllText(file, engine::kJsonMaxBytes);
    if (!text) return engine::Status(engine::Error{text.error()});
    auto parsed = engine::ParseOutsideJson(*text);
    if (!parsed) return fail(parsed.error());
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return fail("the top level is not a JSON object");
    // Ties each JSON key to its field once, so the check and the copy below walk the same list; a
    // new setting is read only if it has a row here.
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
    // Given only "bannerAdUnitId", this changes that one field. A key set to null never gets here,
    // as null is not a string.
    for (auto& [key, member] : keys)
        if (j.contains(key)) settings.*member = j[key].get<std::string>();
    return engine::Status::Ok();
}

bool ReadAdsSettings(const std::filesystem::path& file, AdsSettings& settings) {
    if (!engine::FileExists(file)) return true;
    if (auto st = ReadAdsSettingsFile(file, settings); !st) {
        engine::Log::Error("ads.json: " + st.error() +
                           "; the advert settings keep their previous values");
        return false;
    }
    return true;
}

AdsSettings LoadAdsSettings(const std::filesystem::path& dataDir) {
    AdsSettings s;
    // The result can be dropped: a failure is already logged, and s keeps what it had.
    if (const auto& assets = engine::AssetsDirectory())
        (void)ReadAdsSettings(*assets / "ads.json", s);
    if (!dataDir.empty()) (void)ReadAdsSettings(dataDir / "ads.json", s);
    return s;
}

}  // namespace services
