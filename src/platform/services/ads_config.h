#pragma once
// The ad mediation settings: the SDK key and the ad unit ids. They come from
// ads.json in the assets, and an ads.json in the data directory may override
// any of them. The SDK key is a secret: never log it.
#include <filesystem>
#include <string>

#include "platform/engine/result.h"

namespace services {

struct AdsSettings {
    std::string sdkKey;
    std::string bannerAdUnitId;
    std::string mrecAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string appOpenAdUnitId;
};

// Reads one settings file over `settings`: only the keys present change. On
// an unreadable or malformed file the error names the file and the reason,
// and nothing changes.
engine::Status ReadAdsSettingsFile(const std::filesystem::path& file, AdsSettings& settings);

// Reads one settings file over `settings`: only the keys present change. A
// missing file changes nothing; a malformed one logs an error line naming the
// file and the reason and changes nothing. Returns false on a malformed file.
bool ReadAdsSettings(const std::filesystem::path& file, AdsSettings& settings);

// The assets' ads.json (checked at start), then the data directory's.
AdsSettings LoadAdsSettings(const std::filesystem::path& dataDir);

}  // namespace services
