/*
 * Connects collider, body and force components to the engine's physics world and passes contact
 * events back to components. Enabling a collider or a Rigidbody creates the world if there is
 * none; the other hooks only look for one and otherwise do nothing. Events gathered by a step wait
 * in events_ until DeliverEvents hands them to both objects of each pair.
 */
#include "platform/engine/physics.h"

#include <string>

#include "platform/engine/dispatch.h"
#include "platform/engine/game_object.h"

namespace engine {

namespace {

// Calls fn on the active, enabled components of obj, each under its own Guarded call with a label
// for messages. The list is first copied into weak handles, because fn may add or destroy
// components while the loop runs: a destroyed one reads as null and is skipped, and one added
// meanwhile is not called for this event.
template <typename Fn>
void CallEach(GameObject* obj, const char* what, Fn fn) {
    if (!obj || !obj->IsAlive()) return;
    std::vector<Handle<Component>> comps;
    for (auto& c : obj->Components()) comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        Guarded([&] { fn(*c); },
                [&] {
                    return std::string(what) + " of " + c->Type().Name() + " on '" + obj->name +
                           "'";
                });
    }
}

}  // namespace

// --- components ----------------------------------------------------------------

const TypeInfo& BoxCollider::StaticType() {
    static const TypeInfo type{"BoxCollider"};
    return type;
}
const TypeInfo& SphereCollider::StaticType() {
    static const TypeInfo type{"SphereCollider"};
    return type;
}
const TypeInfo& Rigidbody::StaticType() {
    static const TypeInfo type{"Rigidbody"};
    return type;
}
const TypeInfo& ConstantForce::StaticType() {
    static const TypeInfo type{"ConstantForce"};
    return type;
}
const TypeInfo& ColliderPile::StaticType() {
    static const TypeInfo type{"ColliderPile"};
    return type;
}

// Takes the first match in component order. A Rigidbody that is switched off or already marked for
// destruction counts as absent.
Rigidbody* Collider::attachedRigidbody() const {
    GameObject* go = gameObject();
    if (!go) return nullptr;
    for (auto& c : go->Components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get());
            rb && rb->IsAlive() && rb->Enabled() && !rb->destroyRequested)
            return rb;
    return nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld::Of(Engine::Current()).AddCollider(this);
}
// Uses Find, not Of, so that switching a collider off never creates a world.
void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->RemoveCollider(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(Engine::Current()).RigidbodyChanged(gameObject());
}
void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->RigidbodyChanged(gameObject());
}

// Unlike a Rigidbody, a constant force does not bring a world into being by itself.
void ConstantForce::OnEnable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->ConstantForceChanged(gameObject());
}
void ConstantForce::OnDisable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->ConstantForceChanged(gameObject());
}

void ColliderPile::OnDisable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->PileGone(this);
}

// Without a world the velocity reads as zero, and SetVelocity and AddForce are dropped, not kept
// for later.
glm::vec3 Rigidbody::velocity() const {
    auto* w = PhysicsWorld::Find(Engine::Current());
    return w ? w->VelocityOf(this) : glm::vec3(0.0f);
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->SetVelocityOf(this, v);
}
void Rigidbody::AddForce(const glm::vec3& force) {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->ApplyForce(this, force);
}

// --- the world -------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (auto* w = engine.FindSystem<PhysicsWorld>()) return *w;
    return *engine.AddSystem(FrameStage::Physics, NewPhysicsWorld());
}

PhysicsWorld* PhysicsWorld::Find(Engine& engine) {
    return engine.FindSystem<PhysicsWorld>();
}

void PhysicsWorld::DeliverEvents() {
    std::vector<ContactEvent> events;
    // Emptying events_ before any call runs means each event is delivered once, and the loop walks
    // a local list that component code cannot change.
    events.swap(events_);
    for (const ContactEvent& ev : events) {
        // Tells self's object about other, and runs twice per event with the roles swapped. If
        // either collider is already destroyed the call is skipped, so the survivor gets no exit
        // call for that event.
        auto deliver = [&](Collider* self, Collider* other) {
            if (!self || !other) return;
            GameObject* obj = self->gameObject();
            if (ev.trigger) {
                CallEach(obj, ev.began ? "OnTriggerEnter" : "OnTriggerExit", [&](Component& c) {
                    if (ev.began)
                        c.OnTriggerEnter(*other);
                    else
                        c.OnTriggerExit(*other);
                });
            } else {
                Collision col{other->gameObject(), other};
                CallEach(obj, ev.began ? "OnCollisionEnter" : "OnCollisionExit", [&](Component& c) {
                    if (ev.began)
                        c.OnCollisionEnter(col);
                    else
                        c.OnCollisionExit(col);
                });
            }
        };
        // Each handle is read at its call: an earlier call may have destroyed it.
        deliver(ev.a.get(), ev.b.get());
        deliver(ev.b.get(), ev.a.get());
    }
}

}  // namespace engine
