/*
 * Reports HUD moments to two analytics services, each function making one gated call and one
 * ungated call. The gates are read at the moment of the call, and an event that meets a closed
 * gate is dropped here, not kept for later.
 */
#include "game/hud/hud_analytics.h"

#include <cstdint>

#include "game/shell/splash_manager.h"
#include "game/state/game_constants.h"
#include "platform/services/services.h"

using services::Services;

namespace hud::analytics {

namespace {

bool Loaded() {
    return SplashManager::Instance()->firebaseLoaded.load();
}
bool Active() {
    return SplashManager::Instance()->IsActiveAndEnabled();
}
float LevelNumber() {
    // selectedLevel counts from 0 and the reported number from 1, so the first level is sent as 1.
    return static_cast<float>(GameConstants::Instance().selectedLevel + 1);
}

}  // namespace

void CashMilestone(const std::string& text) {
    if (Active()) Services::EventAnalytics().LogEvent("UserAchivement", "Cash", text);
    Services::DesignAnalytics().NewDesignEvent("UserAchivement:Cash:" + text);
}

void Progression(const std::string& parameter, const std::string& value,
                 const std::string& designId) {
    if (Loaded()) Services::EventAnalytics().LogEvent("UserProgression", parameter, value);
    Services::DesignAnalytics().NewDesignEvent(designId, LevelNumber());
}

// levelNo is sent as given, with no 1 added, so the caller chooses the numbering.
void LevelCompleted(int levelNo) {
    if (Loaded())
        Services::EventAnalytics().LogEvent("LevelCompleted", "LevelNo",
                                            static_cast<int32_t>(levelNo));
    Services::DesignAnalytics().NewProgressionEvent(services::ProgressionStatus::Complete,
                                                    "LevelCompleted", levelNo);
}

}  // namespace hud::analytics
