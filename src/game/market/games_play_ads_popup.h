#pragma once
// The ad-free offer: watching `numberOfAds` rewarded adverts switches adverts
// off until the same time tomorrow.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ui.h"

class GamesPlayAdsPopup : public engine::Component {
    CONFECTORY_COMPONENT(GamesPlayAdsPopup)
  public:
    // Editor-set.
    engine::Handle<engine::Text> rAdsCounter;
    int32_t numberOfAds = 3;

    void OnEnable() override;
    void WatchAds();

  private:
    void RewardGranted();
    void UpdateCounter();
};
