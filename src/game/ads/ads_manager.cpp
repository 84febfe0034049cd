/*
 * Runs the life cycle of the banner, MREC, interstitial and rewarded adverts on top of the
 * mediation service. Awake starts the service, whose initialised callback then creates or loads
 * each format and registers handlers that lead back into this component. Interstitial and rewarded
 * adverts keep themselves stocked: a closed advert asks for the next one, and a failed load is
 * tried again after a growing delay. The flags in GameConstants are the shared state that decides
 * what may show, and delayed calls by name switch two of them back on.
 */
#include "game/ads/ads_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "game/ads/ad_reporting.h"
#include "game/ads/app_open_ad_manager.h"
#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/dispatch.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/services/services.h"

using engine::Log;
using services::AdFormat;
using services::AdInfo;
using services::Services;

namespace {

// A button passes a position as its one integer argument.
engine::Operation PositionOp(std::string name, void (AdsManager::*fn)(services::AdViewPosition)) {
    engine::Operation op;
    op.name = std::move(name);
    op.minArg = 0;
    op.maxArg = static_cast<int>(services::AdViewPosition::BottomRight);
    // The cast takes c to be an AdsManager without a check, so this operation belongs only in this
    // class's own table. The value is clamped here as well, so a call that ignores minArg and
    // maxArg still gives a position in range: -3 becomes 0.
    op.callInt = [fn](engine::Component& c, int v) {
        int p = std::clamp(v, 0, static_cast<int>(services::AdViewPosition::BottomRight));
        (static_cast<AdsManager&>(c).*fn)(static_cast<services::AdViewPosition>(p));
    };
    return op;
}

// Doubles the wait with each failure in a row and stops growing at the sixth: attempt 1 gives 2,
// attempt 3 gives 8, attempt 6 and later give 64. The callers raise their counter first, so they
// do not get the wait of 1 that attempt 0 would give.
float RetryDelay(int32_t attempt) {
    return std::pow(2.0f, static_cast<float>(std::min(6, attempt)));
}

}  // namespace

const engine::TypeInfo& AdsManager::StaticType() {
    using engine::Op;
    // Built once, on the first call. Delayed calls find their target by these strings,
    // ResetInterstitialAdsCheck included, so a name changed here must change in the matching
    // Invoke as well.
    static const engine::TypeInfo type{
        "AdsManager",
        {Op("ShowInterstitialAds", &AdsManager::ShowInterstitialAds),
         Op("ShowBannerAds", &AdsManager::ShowBannerAds),
         Op("HideBannerAds", &AdsManager::HideBannerAds),
         PositionOp("UpdateAdsPosition", &AdsManager::UpdateAdsPosition),
         PositionOp("ShowMRECsAds", &AdsManager::ShowMRECsAds),
         Op("HideMRECsAds", &AdsManager::HideMRECsAds),
         Op("ResetInterstitialAdsCheck", &AdsManager::ResetInterstitialAdsCheck),
         Op("InitializeMaxBannerAds", &AdsManager::InitializeMaxBannerAds),
         Op("InitializeMRecAds", &AdsManager::InitializeMRecAds),
         Op("InitializeMaxInterstitialAds", &AdsManager::InitializeMaxInterstitialAds),
         Op("InitializeMaxRewardedAds", &AdsManager::InitializeMaxRewardedAds),
         Op("Debugging", &AdsManager::Debugging),
         // Targets of delayed calls by name.
         Op("LoadInterstitial", &AdsManager::LoadInterstitial),
         Op("LoadRewardedAd", &AdsManager::LoadRewardedAd),
         Op("EnableCanShowAppOpenCheck", &AdsManager::EnableCanShowAppOpenCheck)}};
    return type;
}

// Has to run before Awake, which passes the key to the service at once; a key set later is not
// handed over again.
void AdsManager::SetEditorValues(std::string interstitialAdsID, std::string rewardedAdsID,
                                 std::string sdkKey) {
    maxInterstitialAdsID = std::move(interstitialAdsID);
    maxRewardedAdsID = std::move(rewardedAdsID);
    maxSDK_key = std::move(sdkKey);
}

void AdsManager::Awake() {
    // Set before the service starts, so code reached from the service's callbacks can already find
    // this component.
    Instance = this;
    InitMaxSdk();
    // Keeps the object across scene changes, since the service's callbacks and the pending delayed
    // calls lead to it.
    engine::Engine::Current().DontDestroyOnLoad(gameObject());
}

void AdsManager::Start() {
    // Turns on the flag that OnApplicationPause tests, 2.0 after start-up instead of at once.
    Invoke("EnableCanShowAppOpenCheck", 2.0f);
}

void AdsManager::InitMaxSdk() {
    // The callback holds a handle and not a bare this: it can outlive the component, and the
    // handle then tests false and the call is dropped.
    engine::Handle<AdsManager> self(this);
    auto& sdk = Services::Ads();
    // Registered before InitializeSdk, so the report cannot arrive with nobody listening. The four
    // formats are set up before onSdkInitialized runs, so actions bound to it find their callbacks
    // in place.
    sdk.SetSdkInitializedCallback([self](const services::SdkConfiguration&) {
        if (!self) return;
        self->InitializeMaxBannerAds();
        self->InitializeMRecAds();
        self->InitializeMaxInterstitialAds();
        self->InitializeMaxRewardedAds();
        self->onSdkInitialized.Invoke();
    });
    // The key has to be in place before InitializeSdk needs it.
    sdk.SetSdkKey(maxSDK_key);
    sdk.InitializeSdk();
}

// --- show and hide -------------------------------------------------------------------

void AdsManager::ShowRewardedAds(std::function<void()> callBackFn) {
    // Kept until the service reports the reward, when Rewarded_OnAdReceivedRewardEvent runs it; a
    // second request replaces the action of the first.
    _onRewardRecived = std::move(callBackFn);
    if (Services::Ads().IsRewardedAdReady(maxRewardedAdsID))
        Services::Ads().ShowRewardedAd(maxRewardedAdsID);
    GameConstants::canShowInterStitials = false;
}

// Does nothing unless adverts are allowed, the interstitial gate is open and an advert is loaded.
// A refused request is not remembered for later.
void AdsManager::ShowInterstitialAds() {
    if (GameConstants::canShowAds && GameConstants::canShowInterStitials &&
        Services::Ads().IsInterstitialReady(maxInterstitialAdsID))
        Services::Ads().ShowInterstitial(maxInterstitialAdsID);
}

// HideBannerAds has no such check, so a banner already on screen can still be taken down after
// canShowAds goes false.
void AdsManager::ShowBannerAds() {
    if (GameConstants::canShowAds) Services::Ads().ShowBanner(maxBannerAdsID);
}

void AdsManager::HideBannerAds() {
    Services::Ads().HideBanner(maxBannerAdsID);
}

void AdsManager::UpdateAdsPosition(services::AdViewPosition maxBannerPos) {
    Services::Ads().UpdateBannerPosition(maxBannerAdsID, maxBannerPos);
}

void AdsManager::ShowMRECsAds(services::AdViewPosition MrecPosition) {
    // The position is set even when adverts are off, and before ShowMRec, so the advert appears in
    // its new place instead of jumping there.
    Services::Ads().UpdateMRecPosition(maxMRECsAdsID, MrecPosition);
    if (GameConstants::canShowAds) {
        Log::Info("MRECs Show");
        Services::Ads().ShowMRec(maxMRECsAdsID);
    }
}

void AdsManager::HideMRECsAds() {
    Log::Info("MRECs Hide");
    Services::Ads().HideMRec(maxMRECsAdsID);
    // Asks for new content while the advert is out of sight, ahead of the next ShowMRECsAds.
    Services::Ads().LoadMRec(maxMRECsAdsID);
}

// Reopens the interstitial gate that ShowRewardedAds closes. The reward handler runs it by name
// after a wait of 20.
void AdsManager::ResetInterstitialAdsCheck() {
    GameConstants::canShowInterStitials = true;
}

// Reached by name from Start and from the interstitial and rewarded hidden handlers.
void AdsManager::EnableCanShowAppOpenCheck() {
    Log::Info("Enabling AppOpen Ads");
    GameConstants::canShowAppOpenAd = true;
}

void AdsManager::Debugging() {
    Log::Error("Hello World");
}

void AdsManager::OnApplicationPause(bool pause) {
    Log::Info(std::string("Application Pause =") + (pause ? "True" : "False"));
    // Only a return to the foreground counts. The flag is switched off when an interstitial or
    // rewarded advert is displayed, because such an advert can itself pause and resume the app and
    // could otherwise be followed at once by an app-open one.
    if (!pause && GameConstants::canShowAppOpenAd) AppOpenAdManager::Instance()->ShowAdIfReady();
}

// --- set-up of the formats -----------------------------------------------------------------

#define ADS_FORWARD(method)                               \
    [self](const std::string& unit, const AdInfo& info) { \
        if (self) self->method(unit, info);               \
    }
// Like the macro above, this expects a local handle named self where it is expanded and copies it
// into the lambda. The macros differ by signature: a failed load carries an error without advert
// details, and a failed display carries both.
#define ADS_FORWARD_ERROR(method)                                     \
    [self](const std::string& unit, const services::AdError& error) { \
        if (self) self->method(unit, error);                          \
    }
#define ADS_FORWARD_DISPLAY_FAILED(method)                                                \
    [self](const std::string& unit, const services::AdError& error, const AdInfo& info) { \
        if (self) self->method(unit, error, info);                                        \
    }

// Creates the banner at the bottom centre but leaves showing it to ShowBannerAds. No load is
// requested here, unlike in the other three set-up methods.
void AdsManager::InitializeMaxBannerAds() {
    engine::Handle<AdsManager> self(this);
    Services::Ads().CreateBanner(maxBannerAdsID, services::AdViewPosition::BottomCenter);
    auto& cb = Services::Ads().Callbacks(AdFormat::Banner);
    cb.onLoaded = ADS_FORWARD(Banner_OnAdLoadedEvent);
    cb.onLoadFailed = ADS_FORWARD_ERROR(Banner_OnAdLoadFailedEvent);
    cb.onClicked = ADS_FORWARD(Banner_OnAdClickedEvent);
    cb.onRevenuePaid = ADS_FORWARD(Banner_OnAdRevenuePaidEvent);
    cb.onExpanded = ADS_FORWARD(Banner_OnAdExpandedEvent);
    cb.onCollapsed = ADS_FORWARD(Banner_OnAdCollapsedEvent);
}

void AdsManager::InitializeMRecAds() {
    engine::Handle<AdsManager> self(this);
    Services::Ads().CreateMRec(maxMRECsAdsID, services::AdViewPosition::TopCenter);
    auto& cb = Services::Ads().Callbacks(AdFormat::MRec);
    cb.onLoaded = ADS_FORWARD(OnMRecAdLoadedEvent);
    cb.onLoadFailed = ADS_FORWARD_ERROR(OnMRecAdLoadFailedEvent);
    cb.onClicked = ADS_FORWARD(OnMRecAdClickedEvent);
    cb.onRevenuePaid = ADS_FORWARD(OnMRecAdRevenuePaidEvent);
    cb.onExpanded = ADS_FORWARD(OnMRecAdExpandedEvent);
    cb.onCollapsed = ADS_FORWARD(OnMRecAdCollapsedEvent);
    // Requested last, so that the result of this first load already finds its handlers.
    Services::Ads().LoadMRec(maxMRECsAdsID);
}

// No view is created for this full-screen format. The load at the end starts a cycle that the
// handlers keep going: a closed advert leads to the next load, a failed load to a delayed one.
void AdsManager::InitializeMaxInterstitialAds() {
    engine::Handle<AdsManager> self(this);
    auto& cb = Services::Ads().Callbacks(AdFormat::Interstitial);
    cb.onLoaded = ADS_FORWARD(Interstitial_OnAdLoadedEvent);
    cb.onLoadFailed = ADS_FORWARD_ERROR(Interstitial_OnAdLoadFailedEvent);
    cb.onDisplayed = ADS_FORWARD(Interstitial_OnAdDisplayedEvent);
    cb.onClicked = ADS_FORWARD(Interstitial_OnAdClickedEvent);
    cb.onHidden = ADS_FORWARD(Interstitial_OnAdHiddenEvent);
    cb.onDisplayFailed = ADS_FORWARD_DISPLAY_FAILED(Interstitial_OnAdDisplayFailedEvent);
    cb.onRevenuePaid = ADS_FORWARD(Interstitial_OnAdRevenuePaidEvent);
    LoadInterstitial();
}

void AdsManager::InitializeMaxRewardedAds() {
    engine::Handle<AdsManager> self(this);
    auto& cb = Services::Ads().Callbacks(AdFormat::Rewarded);
    cb.onLoaded = ADS_FORWARD(Rewarded_OnAdLoadedEvent);
    cb.onLoadFailed = ADS_FORWARD_ERROR(Rewarded_OnAdLoadFailedEvent);
    cb.onDisplayed = ADS_FORWARD(Rewarded_OnAdDisplayedEvent);
    cb.onClicked = ADS_FORWARD(Rewarded_OnAdClickedEvent);
    cb.onRevenuePaid = ADS_FORWARD(Rewarded_OnAdRevenuePaidEvent);
    cb.onHidden = ADS_FORWARD(Rewarded_OnAdHiddenEvent);
    cb.onDisplayFailed = ADS_FORWARD_DISPLAY_FAILED(Rewarded_OnAdDisplayFailedEvent);
    // Written out by hand because this callback carries an AdReward, a signature none of the
    // macros covers.
    cb.onReceivedReward = [self](const std::string& unit, const services::AdReward& reward,
                                 const AdInfo& info) {
        if (self) self->Rewarded_OnAdReceivedRewardEvent(unit, reward, info);
    };
    LoadRewardedAd();
}

#undef ADS_FORWARD
#undef ADS_FORWARD_ERROR
#undef ADS_FORWARD_DISPLAY_FAILED

// Called at set-up, after an advert closes and, by name, from the retry after a failed load.
void AdsManager::LoadInterstitial() {
    Services::Ads().LoadInterstitial(maxInterstitialAdsID);
}
void AdsManager::LoadRewardedAd() {
    Services::Ads().LoadRewardedAd(maxRewardedAdsID);
}

// --- banner and MREC callbacks ------------------------------------------------------------

void AdsManager::Banner_OnAdLoadedEvent(const std::string&, const AdInfo&) {}
void AdsManager::Banner_OnAdLoadFailedEvent(const std::string&, const services::AdError&) {}
// The click goes out with the fixed banner row; only the network name comes from the advert
// itself.
void AdsManager::Banner_OnAdClickedEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdInteraction(ads::interactions::kBannerClicked, adInfo.networkName);
}
// No unit id is passed, so RewardedRevenue is not sent for this format.
void AdsManager::Banner_OnAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdRevenue(adInfo);
}
void AdsManager::Banner_OnAdExpandedEvent(const std::string&, const AdInfo&) {}
void AdsManager::Banner_OnAdCollapsedEvent(const std::string&, const AdInfo&) {}

void AdsManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {
    Log::Info("MRECs Loaded");
}
void AdsManager::OnMRecAdLoadFailedEvent(const std::string&, const services::AdError&) {}
void AdsManager::OnMRecAdClickedEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdInteraction(ads::interactions::kMRecClicked, adInfo.networkName);
}
void AdsManager::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdRevenue(adInfo);
}
void AdsManager::OnMRecAdExpandedEvent(const std::string&, const AdInfo&) {}
void AdsManager::OnMRecAdCollapsedEvent(const std::string&, const AdInfo&) {}

// --- interstitial callbacks -------------------------------------------------------------------

void AdsManager::Interstitial_OnAdLoadedEvent(const std::string&, const AdInfo&) {
    // A success ends the run of failures, so the next failure waits 2 again and not up to 64.
    retryInterstitialAttempt = 0;
}

void AdsManager::Interstitial_OnAdLoadFailedEvent(const std::string&, const services::AdError&) {
    // Raised before the delay is worked out: the first failure gives 2, the second 4.
    ++retryInterstitialAttempt;
    Invoke("LoadInterstitial", RetryDelay(retryInterstitialAttempt));
}

void AdsManager::Interstitial_OnAdDisplayedEvent(const std::string&, const AdInfo& adInfo) {
    // Closes the app-open gate so that a resume caused by this advert does not bring up another;
    // the hidden handler schedules its reopening.
    GameConstants::canShowAppOpenAd = false;
    ads::ReportAdInteraction(ads::interactions::kInterstitialDisplayed, adInfo.networkName);
}

void AdsManager::Interstitial_OnAdClickedEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdInteraction(ads::interactions::kInterstitialClicked, adInfo.networkName);
}

void AdsManager::Interstitial_OnAdHiddenEvent(const std::string&, const AdInfo&) {
    // The gate opens after a wait and not at once, as the app's resume may arrive around the time
    // the advert closes.
    Invoke("EnableCanShowAppOpenCheck", 5.0f);
    LoadInterstitial();
}

void AdsManager::Interstitial_OnAdDisplayFailedEvent(const std::string&, const services::AdError&,
                                                     const AdInfo&) {}

void AdsManager::Interstitial_OnAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdRevenue(adInfo);
}

// --- rewarded callbacks
// ----------------------------------------------------------------------------

void AdsManager::Rewarded_OnAdLoadedEvent(const std::string&, const AdInfo&) {
    retryRewardedAttempt = 0;
}

void AdsManager::Rewarded_OnAdLoadFailedEvent(const std::string&, const services::AdError&) {
    // Same doubling as for interstitials but with a counter of its own, so failures in one format
    // do not slow the other.
    ++retryRewardedAttempt;
    Invoke("LoadRewardedAd", RetryDelay(retryRewardedAttempt));
}

void AdsManager::Rewarded_OnAdDisplayedEvent(const std::string&, const AdInfo& adInfo) {
    GameConstants::canShowAppOpenAd = false;
    ads::ReportAdInteraction(ads::interactions::kRewardedDisplayed, adInfo.networkName);
}

void AdsManager::Rewarded_OnAdClickedEvent(const std::string&, const AdInfo& adInfo) {
    ads::ReportAdInteraction(ads::interactions::kRewardedClicked, adInfo.networkName);
}

void AdsManager::Rewarded_OnAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    // The unit id makes ReportAdRevenue send RewardedRevenue as well as ad_impression, unless its
    // network filter stops both.
    ads::ReportAdRevenue(adInfo, &maxRewardedAdsID);
}

void AdsManager::Rewarded_OnAdHiddenEvent(const std::string&, const AdInfo&) {
    Invoke("EnableCanShowAppOpenCheck", 5.0f);
    LoadRewardedAd();
}

void AdsManager::Rewarded_OnAdDisplayFailedEvent(const std::string&, const services::AdError&,
                                                 const AdInfo&) {}

// Completes what ShowRewardedAds began: counts the advert, runs the stored action, asks for a save
// and for the next advert, then sets the timer that lets interstitials show again.
void AdsManager::Rewarded_OnAdReceivedRewardEvent(const std::string&, const services::AdReward&,
                                                  const AdInfo&) {
    // An empty action skips the count and the save too, but the reload and the timer below still
    // happen.
    if (_onRewardRecived) {
        auto& stats = GameConstants::Instance().stats;
        stats.advertsWatched = progress::AddStat(stats.advertsWatched, 1);
        // The action is another screen's code: a failure there must not stop
        // the reload and the interstitial reset below.
        engine::Guarded(_onRewardRecived, [] { return std::string("Reward action"); });
        // Whatever the reward granted reaches the save file within two seconds.
        SaveDataProgress::SaveSoon();
    }
    LoadRewardedAd();
    // Restarts the wait instead of keeping an older one: with rewards at 0 and 15, the
    // interstitial gate reopens at 35, not at 20.
    if (IsInvoking("ResetInterstitialAdsCheck")) CancelInvoke("ResetInterstitialAdsCheck");
    Invoke("ResetInterstitialAdsCheck", 20.0f);
}
