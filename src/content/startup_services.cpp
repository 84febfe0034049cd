#include "content/scenes.h"
#include "game/ads/ads_manager.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/shell/splash_manager.h"
#include "platform/services/ads_config.h"

namespace content {

// The long-lived start-up components of the first scene (adverts, analytics).
// The SDK key and the ad unit ids are settings from ads.json, not code.
void BuildStartupServices(engine::Scene& scene) {
    const services::AdsSettings settings =
        services::LoadAdsSettings(engine::Engine::Current().dataDirectory);

    auto* adsManager = scene.CreateObject("AdsManager")->AddComponent<AdsManager>();
    adsManager->maxBannerAdsID = settings.bannerAdUnitId;
    adsManager->maxMRECsAdsID = settings.mrecAdUnitId;
    adsManager->SetEditorValues(settings.interstitialAdUnitId, settings.rewardedAdUnitId,
                                settings.sdkKey);

    scene.CreateObject("SplashManager")->AddComponent<SplashManager>();

    auto* appOpen = scene.CreateObject("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
    appOpen->AppOpenAdUnitId = settings.appOpenAdUnitId;
    // The app-open reports and reloads need their callbacks: register them as
    // soon as the ad mediation service is up.
    adsManager->onSdkInitialized.Bind(appOpen, "InitializeAppOpenAds");
}

}  // namespace content
