/*
 * Turns gameplay moments into calls on two analytics services. The public functions only pick the
 * strings; SendProgression, SendAchievement and SendAdBlock do the sending, while
 * SendLevelCompleted makes its own calls. A closed gate holds back the event-analytics half alone:
 * the design or progression event goes out regardless, and nothing is queued for later.
 */
#include "game/ads/game_analytics.h"

#include <string>

#include "game/shell/splash_manager.h"
#include "game/state/game_constants.h"
#include "platform/services/services.h"

namespace game_analytics {
namespace {

using services::Services;

// selectedLevel counts from 0, so the first level is reported as 1.
int LevelNumber() {
    return GameConstants::Instance().selectedLevel + 1;
}

bool Loaded() {
    return SplashManager::Instance()->firebaseLoaded;
}
// A different gate from Loaded(): it asks whether the SplashManager component is active and
// enabled, and does not look at firebaseLoaded.
bool Active() {
    return SplashManager::Instance()->IsActiveAndEnabled();
}

// A pair whose design event carries the level number.
void SendProgression(const char* param, const char* value, const std::string& designId) {
    if (Loaded()) Services::EventAnalytics().LogEvent("UserProgression", param, value);
    Services::DesignAnalytics().NewDesignEvent(designId, static_cast<float>(LevelNumber()));
}

// The same text is the event's parameter value and the last part of the design id. No level number
// is sent.
void SendAchievement(const std::string& value) {
    if (Active()) Services::EventAnalytics().LogEvent("UserAchivement", "Cash", value);
    Services::DesignAnalytics().NewDesignEvent("UserAchivement:Cash:" + value);
}

void SendAdBlock(const std::string& duration) {
    if (Active()) Services::EventAnalytics().LogEvent("AdBlock", "Duration", duration);
    Services::DesignAnalytics().NewDesignEvent("AdBlock:Duration:" + duration);
}

}  // namespace

// k = 4 gives "1/4 of LevelPrice".
void SendCashMilestone(int k) {
    SendAchievement("1/" + std::to_string(k) + " of LevelPrice");
}
void SendCashAboveLevelPrice() {
    SendAchievement("More then LevelPrice");
}

void SendMachineAddedWithCash() {
    SendProgression("MachineAdded", "CashBased", "MachineAdded:CashBased");
}
// The parameter says "RewardedAds" but the design id "RewardBased"; neither is derived from the
// other.
void SendMachineAddedByReward() {
    SendProgression("MachineAdded", "RewardedAds", "MachineAdded:RewardBased");
}
void SendMachineMergedWithCash() {
    SendProgression("MachineMerged", "CashBased", "MachineMerged:CashBased");
}
void SendMachineMergedByReward() {
    SendProgression("MachineMerged", "RewardedAds", "MachineMerged:RewardBased");
}
void SendInvestmentWithCash() {
    SendProgression("Investment", "CashBased", "Investment:CashBased");
}
// This one row says "RewardBased" in its parameter too.
void SendInvestmentByReward() {
    SendProgression("Investment", "RewardBased", "Investment:RewardBased");
}
void SendSpeedUpByReward() {
    SendProgression("SpeedUp_2x", "RewardedAds", "SpeedUp_2x:RewardBased");
}
void SendPriceUpByReward() {
    SendProgression("PriceUp_2x", "RewardedAds", "PriceUp_2x:RewardBased");
}
void SendAutoTapByReward() {
    SendProgression("AutoTap", "RewardedAds", "AutoTap:RewardBased");
}

// Buying the second level moves selectedLevel from 0 to 1 first, so 2 is sent.
void SendLevelCompleted() {
    if (Loaded())
        Services::EventAnalytics().LogEvent("LevelCompleted", "LevelNo", int32_t{LevelNumber()});
    Services::DesignAnalytics().NewProgressionEvent(services::ProgressionStatus::Complete,
                                                    "LevelCompleted", LevelNumber());
}

// Item 0 gives "7 Day", item 1 "14 Day".
void SendAdBlockStoreItem(int itemIndex) {
    SendAdBlock(std::to_string(7 * (itemIndex + 1)) + " Day");
}
void SendAdFreeOfferCompleted() {
    SendAdBlock("1 Day");
}

}  // namespace game_analytics
