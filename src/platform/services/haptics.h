#pragma once
// Haptic feedback: play a pattern by kind. The game reaches the installed
// service through services::Haptics().
#include <string_view>

namespace services {

enum class HapticKind { Selection, Success, SoftImpact, MediumImpact };

// "selection", "success", "soft", "medium"
std::string_view ToString(HapticKind kind);

class HapticsService {
  public:
    virtual ~HapticsService() = default;
    // Plays the pattern of a kind; no fall-back to plain vibration, no controller rumble.
    virtual void Play(HapticKind kind) = 0;
};

// The installed service (a recording one until a host installs another).
HapticsService& Haptics();
void SetHaptics(HapticsService* service);  // nullptr: back to the built-in recorder

}  // namespace services
