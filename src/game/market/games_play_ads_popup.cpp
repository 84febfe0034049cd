#include "game/market/games_play_ads_popup.h"

#include <string>

#include "game/ads/ads_manager.h"
#include "game/ads/game_analytics.h"
#include "game/market/ad_free_dates.h"
#include "game/state/game_constants.h"

const engine::TypeInfo& GamesPlayAdsPopup::StaticType() {
    static const engine::TypeInfo type{
        "GamesPlayAdsPopup",
        {engine::Op("WatchAds", &GamesPlayAdsPopup::WatchAds)},
        {engine::Field("rAdsCounter", &GamesPlayAdsPopup::rAdsCounter)}};
    return type;
}

void GamesPlayAdsPopup::OnEnable() {
    UpdateCounter();
}

void GamesPlayAdsPopup::UpdateCounter() {
    if (rAdsCounter)
        rAdsCounter->text = std::to_string(GameConstants::Instance().gamePlay_rAds) + "/" +
                            std::to_string(numberOfAds);
}

void GamesPlayAdsPopup::WatchAds() {
    if (!AdsManager::Instance) return;
    engine::Handle<GamesPlayAdsPopup> self(this);
    AdsManager::Instance->ShowRewardedAds([self] {
        if (self) self->RewardGranted();
    });
}

void GamesPlayAdsPopup::RewardGranted() {
    GameConstants& gc = GameConstants::Instance();
    gc.gamePlay_rAds = OneMore(gc.gamePlay_rAds);
    UpdateCounter();
    if (gc.gamePlay_rAds < numberOfAds) return;

    // A longer period already granted (a store gift) is not cut short.
    ad_free::GrantUntil(ad_free::DaysFromNow(1));
    // Each day is earned by a fresh round of adverts: without this the count
    // would stay at its goal and every later advert would grant a day at once.
    gc.gamePlay_rAds = 0;
    GameConstants::canShowAds = false;
    if (AdsManager::Instance) AdsManager::Instance->HideBannerAds();
    game_analytics::SendAdFreeOfferCompleted();
    gameObject()->SetActive(false);
}
