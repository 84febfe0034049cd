#include "platform/services/haptics.h"

namespace services {
namespace {
class NullHaptics : public HapticsService {
  public:
    void Play(HapticKind) override {}
};
NullHaptics g_null;
HapticsService* g_haptics = nullptr;
}  // namespace

std::string_view ToString(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return "selection";
        case HapticKind::Success:
            return "success";
        case HapticKind::SoftImpact:
            return "soft";
        case HapticKind::MediumImpact:
            return "medium";
    }
    return "unknown";
}

HapticsService& Haptics() {
    return g_haptics ? *g_haptics : g_null;
}
void SetHaptics(HapticsService* service) {
    g_haptics = service;
}

}  // namespace services
