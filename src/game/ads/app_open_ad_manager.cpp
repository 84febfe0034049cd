/*
 * Keeps an app-open advert in stock and shows it on request. InitializeAppOpenAds registers the
 * handlers and starts the first load, and AdsManager calls ShowAdIfReady when the app returns to
 * the foreground. Closing an advert asks for the next one.
 */
#include "game/ads/app_open_ad_manager.h"

#include "game/ads/ad_reporting.h"
#include "platform/services/services.h"

using services::Services;

const engine::TypeInfo& AppOpenAdManager::StaticType() {
    static const engine::TypeInfo type{
        "AppOpenAdManager",
        {engine::Op("InitializeAppOpenAds", &AppOpenAdManager::InitializeAppOpenAds),
         engine::Op("ShowAdIfReady", &AppOpenAdManager::ShowAdIfReady)}};
    return type;
}

void AppOpenAdManager::InitializeAppOpenAds() {
    // Copied into each callback, so one that outlives this object does nothing.
    engine::Handle<AppOpenAdManager> self(this);
    auto& cb = Services::Ads().Callbacks(services::AdFormat::AppOpen);
    cb.onHidden = [self](const std::string& unit, const services::AdInfo& info) {
        if (self) self->OnAppOpenDismissedEvent(unit, info);
    };
    cb.onRevenuePaid = [self](const std::string& unit, const services::AdInfo& info) {
        if (self) self->OnAppOpenRevenuePaidEvent(unit, info);
    };
    cb.onDisplayed = [self](const std::string& unit, const services::AdInfo& info) {
        if (self) self->AppOpen_OnAdDisplayedEvent(unit, info);
    };
    // Comes after the handlers are assigned, so they are in place before an advert can show.
    Services::Ads().LoadAppOpenAd(AppOpenAdUnitId);
}

// With no advert ready, nothing shows this time and the load serves a later call. That load also
// makes up for an earlier one that failed, since no load-failure handler is registered here.
void AppOpenAdManager::ShowAdIfReady() {
    if (Services::Ads().IsAppOpenAdReady(AppOpenAdUnitId))
        Services::Ads().ShowAppOpenAd(AppOpenAdUnitId);
    else
        Services::Ads().LoadAppOpenAd(AppOpenAdUnitId);
}

void AppOpenAdManager::OnAppOpenDismissedEvent(const std::string&, const services::AdInfo&) {
    Services::Ads().LoadAppOpenAd(AppOpenAdUnitId);
}

void AppOpenAdManager::AppOpen_OnAdDisplayedEvent(const std::string&, const services::AdInfo&) {
    // Always the mediation's own name, whatever network served the advert.
    ads::ReportAdInteraction(ads::interactions::kAppOpenDisplayed, "AppLovin");
}

void AppOpenAdManager::OnAppOpenRevenuePaidEvent(const std::string&,
                                                 const services::AdInfo& adInfo) {
    ads::ReportAdRevenue(adInfo);
}
