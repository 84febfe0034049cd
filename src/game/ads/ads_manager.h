/*
 * Declares the component that carries requests from the game to the mediation service and the
 * service's replies back. The unit ids and the key are filled in first, Awake starts the service,
 * and the Initialize methods run once it reports that it is ready. From then on the show and hide
 * methods pass requests on, while the private event handlers report to analytics, reload adverts
 * and run the reward action.
 */
#pragma once
// The one long-lived component through which the game uses the ad mediation
// service: start-up, the banner, MREC, interstitial and rewarded formats, load
// retries, the reward hand-off and the app-open and interstitial gates.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/action_list.h"
#include "platform/engine/component.h"
#include "platform/engine/session.h"
#include "platform/services/ad_mediation.h"

// Methods that buttons or delayed calls reach by name are listed in StaticType, private ones
// included; a new one must be added there before a name can find it.
class AdsManager : public engine::Component {
    CONFECTORY_COMPONENT(AdsManager)

  public:
    // The running instance; other code tests it before asking for an advert.
    inline static engine::SessionHandle<AdsManager> Instance;

    // Filled in from outside and read when the service reports that it is initialised, so both
    // must be set by then. The two private ids below come through SetEditorValues instead.
    std::string maxBannerAdsID;
    std::string maxMRECsAdsID;

    // Editor-set event run right after the service reports it is initialised
    // (the first scene binds AppOpenAdManager.InitializeAppOpenAds here).
    engine::ActionList onSdkInitialized;

    // The first scene's designer values for the private editor-set fields.
    void SetEditorValues(std::string interstitialAdsID, std::string rewardedAdsID,
                         std::string sdkKey);

    void Awake() override;
    void Start() override;
    // A false value means a return to the foreground, the one case in which an app-open advert may
    // be shown.
    void OnApplicationPause(bool pause) override;

    // The action runs on the reward event, not on closing, so an advert shut without a reward does
    // not call it.
    void ShowRewardedAds(std::function<void()> callBackFn);
    void ShowInterstitialAds();
    void ShowBannerAds();
    void HideBannerAds();
    // Buttons pass this position, like the MREC one, as an integer that is clamped to the enum's
    // range on the way.
    void UpdateAdsPosition(services::AdViewPosition maxBannerPos);
    void ShowMRECsAds(services::AdViewPosition MrecPosition);
    void HideMRECsAds();
    void ResetInterstitialAdsCheck();
    // Each of the four set-up methods assigns its format's callbacks, replacing handlers set there
    // before.
    void InitializeMaxBannerAds();
    void InitializeMRecAds();
    void InitializeMaxInterstitialAds();
    void InitializeMaxRewardedAds();
    void Debugging();

    void OnMRecAdLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnMRecAdLoadFailedEvent(const std::string& adUnitId, const services::AdError& error);
    void OnMRecAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnMRecAdExpandedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnMRecAdCollapsedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);

    // Read-only views for diagnostics and tests.
    int32_t RetryInterstitialAttempt() const { return retryInterstitialAttempt; }
    int32_t RetryRewardedAttempt() const { return retryRewardedAttempt; }

  private:
    void InitMaxSdk();
    // This and the next two methods take no arguments, as the delayed calls that start them give
    // only a name and a wait.
    void LoadInterstitial();
    void LoadRewardedAd();
    void EnableCanShowAppOpenCheck();

    // The handlers are given the unit id but ignore it, since each format here has a single unit.
    void Banner_OnAdLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Banner_OnAdLoadFailedEvent(const std::string& adUnitId, const services::AdError& error);
    void Banner_OnAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Banner_OnAdRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Banner_OnAdExpandedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Banner_OnAdCollapsedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);

    void Interstitial_OnAdLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Interstitial_OnAdLoadFailedEvent(const std::string& adUnitId,
                                          const services::AdError& error);
    void Interstitial_OnAdDisplayedEvent(const std::string& adUnitId,
                                         const services::AdInfo& adInfo);
    void Interstitial_OnAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Interstitial_OnAdHiddenEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Interstitial_OnAdDisplayFailedEvent(const std::string& adUnitId,
                                             const services::AdError& error,
                                             const services::AdInfo& adInfo);
    void Interstitial_OnAdRevenuePaidEvent(const std::string& adUnitId,
                                           const services::AdInfo& adInfo);

    void Rewarded_OnAdLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Rewarded_OnAdLoadFailedEvent(const std::string& adUnitId, const services::AdError& error);
    void Rewarded_OnAdDisplayedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Rewarded_OnAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Rewarded_OnAdRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Rewarded_OnAdHiddenEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void Rewarded_OnAdDisplayFailedEvent(const std::string& adUnitId,
                                         const services::AdError& error,
                                         const services::AdInfo& adInfo);
    void Rewarded_OnAdReceivedRewardEvent(const std::string& adUnitId,
                                          const services::AdReward& reward,
                                          const services::AdInfo& adInfo);

    std::string maxInterstitialAdsID;
    std::string maxRewardedAdsID;
    // Read in InitMaxSdk, before the service is started.
    std::string maxSDK_key;
    // Failed loads in a row, 0 after a success; RetryDelay turns it into a wait between 2 and 64.
    int32_t retryInterstitialAttempt = 0;
    int32_t retryRewardedAttempt = 0;
    // Replaced by each ShowRewardedAds call. It may be empty, and the reward handler tests for
    // that.
    std::function<void()> _onRewardRecived;
};
