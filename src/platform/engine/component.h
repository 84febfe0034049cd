#pragma once
// The base of every behaviour attached to a scene object, with its life-cycle
// calls. The engine calls them in the frame order of docs/architecture.md.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_info.h"

namespace engine {

class GameObject;
class Collider;

// What a contact call is told about the other body.
struct Collision {
    GameObject* gameObject = nullptr;  // the other object
    Collider* collider = nullptr;      // the other collider
};

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    virtual const TypeInfo& Type() const = 0;

    GameObject* gameObject() const { return owner_; }
    // The scene object's transform is the scene object itself here.
    GameObject* transform() const { return owner_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // --- life cycle ------------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component takes part in the every-frame and after-updates passes when
    // its class overrides these: GameObject::AddComponent<T> sees it at
    // compile time (FramePassesOf<T>). Others leave the passes after starting.
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

    // --- timed routines ----------------------------------------------------------
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // --- delayed calls of a public operation by name (game time) ------------------
    void Invoke(const std::string& operation, float delaySeconds);
    void InvokeRepeating(const std::string& operation, float firstDelay, float interval);
    bool IsInvoking(const std::string& operation) const;
    bool IsInvoking() const;
    void CancelInvoke(const std::string& operation);
    void CancelInvoke();

    // Internal state, managed by the engine.
    void SetOwner(GameObject* owner) { owner_ = owner; }
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;  // OnEnable has run more recently than OnDisable
    bool destroyRequested = false;
    size_t registryIndex = static_cast<size_t>(-1);  // slot in the engine's component list
    uint64_t serial = 0;  // the order it was registered in (the passes' order)
    // Whether it is on the Start, Update and LateUpdate passes' lists now.
    bool inStartList = false;
    bool inUpdateList = false;
    bool inLateUpdateList = false;
    bool inAppEventList = false;
    // The passes it takes part in (set when added; both for a class unknown then).
    bool wantsUpdate = true;
    bool wantsLateUpdate = true;
    // Whether it has contact or trigger calls of its own (the physics world
    // follows touches only where someone hears of them).
    bool wantsContacts = true;
    // Whether it has application pause, focus or quit calls of its own.
    bool wantsAppEvents = true;
    void MarkDead() { Kill(); }

  private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
};

// Which per-frame passes a component class takes part in: those whose call it
// overrides (an override anywhere between Component and T counts).
template <typename T>
struct FramePassesOf {
    static constexpr bool update = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    static constexpr bool lateUpdate =
        !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    static constexpr bool contacts =
        !std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)> ||
        !std::is_same_v<decltype(&T::OnCollisionExit), void (Component::*)(const Collision&)> ||
        !std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
        !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>;
    static constexpr bool appEvents =
        !std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)> ||
        !std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)> ||
        !std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>;
};

// The component as a T, or nullptr. A component class nothing derives from
// (declared final) is told by its type table, one call, where a
// dynamic_cast would walk the class tree; the frame asks this of every
// component it draws.
template <typename T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T>)
        return &c->Type() == &T::StaticType() ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

}  // namespace engine
