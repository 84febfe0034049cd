/*
 * Finds the haptics service of the current engine session and falls back to one that does nothing.
 * Callers therefore get a usable reference even with no session or no installed service. The
 * session holds a plain pointer, so whoever installs a service keeps it alive until it is
 * replaced.
 */
#include "platform/services/haptics.h"

#include "platform/engine/session.h"

namespace services {
namespace {
class NullHaptics : public HapticsService {
  public:
    void Play(HapticKind) override {}
};
NullHaptics g_null;
// The run's haptics service.
struct RunHaptics {
    HapticsService* service = nullptr;
};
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
    engine::Session* s = engine::Session::CurrentOrNull();
    HapticsService* h = s ? s->Get<RunHaptics>().service : nullptr;
    return h ? *h : g_null;
}
void SetHaptics(HapticsService* service) {
    // Without a session there is nowhere to keep the pointer, and the call has no effect.
    if (engine::Session* s = engine::Session::CurrentOrNull())
        s->Get<RunHaptics>().service = service;
}

}  // namespace services
