#pragma once
// Design analytics: design events by colon-separated id with an optional value,
// progression events, ad events and the impression-revenue subscription.
#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
enum class AdKind { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
std::string_view ToString(ProgressionStatus status);
std::string_view ToString(AdAction action);
std::string_view ToString(AdKind kind);

class DesignAnalyticsService {
  public:
    virtual ~DesignAnalyticsService() = default;
    virtual void Initialize() = 0;
    // Collects the ad mediation service's impression-level revenue by itself.
    virtual void SubscribeMaxImpressions() = 0;
    virtual void NewDesignEvent(const std::string& eventId, std::optional<float> value) = 0;
    void NewDesignEvent(const std::string& eventId) { NewDesignEvent(eventId, std::nullopt); }
    virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression,
                                     int score) = 0;
    virtual void NewAdEvent(AdAction action, AdKind kind, const std::string& network,
                            const std::string& placement) = 0;
};

}  // namespace services
