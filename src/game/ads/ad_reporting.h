#pragma once
// Reports of advert revenue and advert interactions, sent from the advert
// callbacks of AdsManager and AppOpenAdManager.
#include <string>

#include "platform/services/ad_mediation.h"
#include "platform/services/design_analytics.h"

namespace ads {

// "ad_impression" (and, for rewarded adverts, "RewardedRevenue" with the given
// unit id). Nothing is sent for a network whose name contains "AdMob" while
// GameConstants::sendAdmobeRevData is false.
void ReportAdRevenue(const services::AdInfo& adInfo, const std::string* rewardedUnitId = nullptr);

struct Interaction {
    const char* eventName;  // event analytics
    const char* parameter;
    const char* value;
    services::AdAction action;  // design analytics
    services::AdKind kind;
    const char* placement;
};

// The event-analytics half once analytics is loaded; the design-analytics half always.
void ReportAdInteraction(const Interaction& row, const std::string& network);

namespace interactions {
inline constexpr Interaction kMRecClicked{
    "MaxAds",   "OnClicked", "MRECs_Ads", services::AdAction::Clicked, services::AdKind::Banner,
    "MRECs_Ads"};
inline constexpr Interaction kBannerClicked{
    "MaxAds",    "OnClicked", "BannerAds", services::AdAction::Clicked, services::AdKind::Banner,
    "Banner_Ads"};
inline constexpr Interaction kInterstitialClicked{"MaxAds",
                                                  "OnClicked",
                                                  "InterstitialsAds",
                                                  services::AdAction::Clicked,
                                                  services::AdKind::Interstitial,
                                                  "InterstitialAds"};
inline constexpr Interaction kInterstitialDisplayed{"MaxAds",
                                                    "OnDisplay",
                                                    "InterstitialsAds",
                                                    services::AdAction::Show,
                                                    services::AdKind::Interstitial,
                                                    "InterstitialAds"};
inline constexpr Interaction kRewardedClicked{"MaxAds",
                                              "OnClicked",
                                              "RewardedAds",
                                              services::AdAction::Clicked,
                                              services::AdKind::RewardedVideo,
                                              "RewardedAds"};
inline constexpr Interaction kRewardedDisplayed{"MaxAds",
                                                "OnDisplay",
                                                "RewardedAds",
                                                services::AdAction::Show,
                                                services::AdKind::RewardedVideo,
                                                "RewardedAds"};
inline constexpr Interaction kAppOpenDisplayed{
    "Ads_Impression", "AdsType", "AppOpen", services::AdAction::Show, services::AdKind::Undefined,
    "AppOpen"};
}  // namespace interactions

}  // namespace ads
