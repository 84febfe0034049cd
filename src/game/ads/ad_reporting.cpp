/*
 * Turns advert callbacks into analytics calls: revenue goes to event analytics alone, while a
 * click or display can go to both event and design analytics. Callers pass a constant row from the
 * header and add the network name at run time.
 */
#include "game/ads/ad_reporting.h"

#include "game/shell/splash_manager.h"
#include "game/state/game_constants.h"
#include "platform/services/services.h"

namespace ads {

void ReportAdRevenue(const services::AdInfo& adInfo, const std::string* rewardedUnitId) {
    // Case-sensitive on purpose: only the network's own spelling is filtered.
    if (adInfo.networkName.find("AdMob") != std::string::npos && !GameConstants::sendAdmobeRevData)
        return;
    auto& analytics = services::Services::EventAnalytics();
    analytics.LogEvent("ad_impression", {
                                            {"ad_platform", std::string("AppLovin")},
                                            {"ad_source", adInfo.networkName},
                                            {"ad_unit_name", adInfo.adUnitIdentifier},
                                            {"ad_format", adInfo.adFormat},
                                            {"value", adInfo.revenue},
                                            {"currency", std::string("USD")},
                                        });
    // A null pointer, the default, marks a format that is not rewarded, so only the first event
    // goes out.
    if (rewardedUnitId) analytics.LogEvent("RewardedRevenue", "RewardedUnitId", *rewardedUnitId);
}

void ReportAdInteraction(const Interaction& row, const std::string& network) {
    // An interaction that arrives before this flag is set is dropped from event analytics, not
    // queued.
    if (SplashManager::Instance()->firebaseLoaded)
        services::Services::EventAnalytics().LogEvent(row.eventName, row.parameter, row.value);
    services::Services::DesignAnalytics().NewAdEvent(row.action, row.kind, network, row.placement);
}

}  // namespace ads
