#pragma once
// The ad mediation service: SDK key and start-up, and the banner, MREC,
// interstitial, rewarded and app-open formats with their callbacks. Callbacks
// always reach the game on the game thread.
#include <functional>
#include <string>
#include <string_view>

namespace services {

enum class AdFormat { Banner, MRec, Interstitial, Rewarded, AppOpen };
// "banner", "mrec", "interstitial", "rewarded", "appopen"
std::string_view ToString(AdFormat format);
bool ParseAdFormat(std::string_view word, AdFormat& out);

// Where a banner or an MREC sits on the screen.
enum class AdViewPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
std::string_view ToString(AdViewPosition position);

struct AdInfo {
    std::string networkName;
    std::string adUnitIdentifier;
    std::string adFormat;  // the service's own name of the format
    double revenue = 0.0;  // US dollars
};

struct AdError {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
};

using AdEventCallback = std::function<void(const std::string& adUnitId, const AdInfo&)>;
using AdLoadFailedCallback = std::function<void(const std::string& adUnitId, const AdError&)>;
using AdDisplayFailedCallback =
    std::function<void(const std::string& adUnitId, const AdError&, const AdInfo&)>;
using AdRewardCallback =
    std::function<void(const std::string& adUnitId, const AdReward&, const AdInfo&)>;

// One format's callbacks; the game fills in those it listens to. Formats do not
// raise the events they lack (a banner is never "displayed").
struct AdCallbacks {
    AdEventCallback onLoaded;
    AdLoadFailedCallback onLoadFailed;
    AdEventCallback onDisplayed;
    AdEventCallback onClicked;
    AdEventCallback onHidden;
    AdDisplayFailedCallback onDisplayFailed;
    AdEventCallback onRevenuePaid;
    AdEventCallback onExpanded;
    AdEventCallback onCollapsed;
    AdRewardCallback onReceivedReward;
};

class AdMediationService {
  public:
    virtual ~AdMediationService() = default;

    // The callbacks of one format (registration writes into them).
    virtual AdCallbacks& Callbacks(AdFormat format) = 0;

    virtual void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;

    virtual void CreateBanner(const std::string& unit, AdViewPosition position) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
    virtual void UpdateBannerPosition(const std::string& unit, AdViewPosition position) = 0;

    virtual void CreateMRec(const std::string& unit, AdViewPosition position) = 0;
    virtual void LoadMRec(const std::string& unit) = 0;
    virtual void ShowMRec(const std::string& unit) = 0;
    virtual void HideMRec(const std::string& unit) = 0;
    virtual void UpdateMRecPosition(const std::string& unit, AdViewPosition position) = 0;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;

    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) = 0;
    virtual void ShowRewardedAd(const std::string& unit) = 0;

    virtual void LoadAppOpenAd(const std::string& unit) = 0;
    virtual bool IsAppOpenAdReady(const std::string& unit) = 0;
    virtual void ShowAppOpenAd(const std::string& unit) = 0;
};

}  // namespace services
