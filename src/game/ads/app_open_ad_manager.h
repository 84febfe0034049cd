#pragma once
// The one app-open ad unit: shown on return to the game when the ad service's
// gate allows it, reloaded after each one closes.
#include <string>

#include "game/scene/generic_singleton.h"
#include "platform/services/ad_mediation.h"

class AppOpenAdManager : public GenericSingletonClass<AppOpenAdManager> {
    CONFECTORY_COMPONENT(AppOpenAdManager)

  public:
    std::string AppOpenAdUnitId;

    void InitializeAppOpenAds();
    void ShowAdIfReady();
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);

  private:
    void AppOpen_OnAdDisplayedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnAppOpenRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
};
