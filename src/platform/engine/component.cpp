/*
 * Passes a component's requests on to the engine current on this thread, which keeps the routines
 * and delayed calls under the component's pointer. Only the enabled flag is held here. The timer
 * and routine calls need a current engine, whereas SetEnabled also works without one.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    // An unchanged value stops here; otherwise the flag is stored first, because
    // ComponentEnabledChanged reads it back to choose OnEnable or OnDisable.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (auto* e = Engine::CurrentOrNull()) e->ComponentEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->ActiveInHierarchy() && IsAlive();
}

RoutineId Component::StartCoroutine(Routine routine) {
    return Engine::Current().StartRoutine(this, std::move(routine));
}
void Component::StopCoroutine(RoutineId id) {
    Engine::Current().StopRoutine(id);
}
void Component::StopAllCoroutines() {
    Engine::Current().StopRoutines(this);
}

void Component::Invoke(const std::string& operation, float delaySeconds) {
    // A negative interval means the call runs once.
    Engine::Current().ScheduleInvoke(this, operation, delaySeconds, -1.0f);
}
void Component::InvokeRepeating(const std::string& operation, float firstDelay, float interval) {
    Engine::Current().ScheduleInvoke(this, operation, firstDelay, interval);
}
bool Component::IsInvoking(const std::string& operation) const {
    return Engine::Current().IsInvoking(this, &operation);
}
bool Component::IsInvoking() const {
    return Engine::Current().IsInvoking(this, nullptr);
}
void Component::CancelInvoke(const std::string& operation) {
    Engine::Current().CancelInvoke(this, &operation);
}
void Component::CancelInvoke() {
    Engine::Current().CancelInvoke(this, nullptr);
}

}  // namespace engine
