#pragma once
// Rigid-body physics on Bullet: colliders, bodies, constant forces and the
// contact calls. The world is a FrameSystem stepped by the engine in fixed
// 0.02 s steps of game time, so it follows the time scale.
//
// Only the world (bullet_world.cpp) knows Bullet. A program either links it
// (physics_linked.cpp: the window, the tests, the browser build) or, as the
// headless `confectory` command does, loads it with Bullet's libraries when
// the first world is made (host/physics_module.cpp), so a script that never
// meets a collider does not load them at all.
//
// Each enabled collider is one body in the world. With an enabled Rigidbody
// on the same object it is dynamic (or kinematic) and the object follows it;
// without one it is a static collider that follows its object, so code and
// tweens can move it.
//
// Static colliders below an object with a ColliderPile are not bodies of
// their own: they join the pile's one compound body as fixed parts (a box's
// landed products), so a growing pile costs the simulation almost nothing
// while later bodies still land on every part of it.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
  public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // in the object's local axes
    float friction = 0.5f;
    float bounciness = 0.0f;
    // 0: meets every other collider. 1 to 8: a group whose colliders never meet
    // each other (walkers that pass through one another), and meet the rest.
    int apartGroup = 0;

    // The enabled Rigidbody on the same object, if any.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    // The shape at unit object scale; the world scales it by the object's scale.
    struct Shape {
        enum class Kind { Box, Sphere } kind = Kind::Box;
        glm::vec3 size{1.0f};  // a box's
        float radius = 0.5f;   // a sphere's
    };
    virtual Shape ShapeOf() const = 0;
};

class BoxCollider : public Collider {
    CONFECTORY_COMPONENT(BoxCollider)
  public:
    glm::vec3 size{1.0f};
    Shape ShapeOf() const override { return {Shape::Kind::Box, size, 0.0f}; }
};

class SphereCollider : public Collider {
    CONFECTORY_COMPONENT(SphereCollider)
  public:
    float radius = 0.5f;
    Shape ShapeOf() const override { return {Shape::Kind::Sphere, glm::vec3(0.0f), radius}; }
};

class Rigidbody : public Component {
    CONFECTORY_COMPONENT(Rigidbody)
  public:
    float mass = 1.0f;
    float drag = 0.0f;  // per second: the velocity loses drag x dt each step
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    // Force in world space, for the next physics step only.
    void AddForce(const glm::vec3& force);

    void OnEnable() override;
    void OnDisable() override;

    // Internal, kept by the physics world: its record of the body this moves,
    // while dynamic (so asking for the velocity need not look it up).
    void* worldEntry = nullptr;
};

// A world-space force applied to the object's body at every physics step.
class ConstantForce : public Component {
    CONFECTORY_COMPONENT(ConstantForce)
  public:
    glm::vec3 force{0.0f};
    void OnEnable() override;
    void OnDisable() override;
};

// Joins the static colliders of the subtree below into one compound body
// that follows this object. A part is taken as fixed relative to the pile; a
// part moved by code all the same is put right within a second of game time.
class ColliderPile : public Component {
    CONFECTORY_COMPONENT(ColliderPile)
  public:
    void OnDisable() override;
};

class PhysicsWorld : public FrameSystem {
  public:
    ~PhysicsWorld() override = default;

    // The world of an engine (created and added on first use).
    static PhysicsWorld& Of(Engine& engine);
    static PhysicsWorld* Find(Engine& engine);

    // Step (one fixed step, the world's own): bodies from the scene, Bullet's
    // step, bodies back to the scene, and the step's contact and trigger
    // events collected; no component code runs in there. DeliverEvents then
    // hands the collected events to the components' contact and trigger calls.
    void DeliverEvents() override;

    // A touch that began or ended in the last step, between two colliders;
    // `trigger` when either is a trigger volume. In body order, then pair order.
    // Only touches someone hears of are followed: those where a component of
    // either collider's object has contact or trigger calls of its own.
    struct ContactEvent {
        Handle<Collider> a, b;
        bool began = false;
        bool trigger = false;
    };
    // The last step's events, until they are delivered.
    const std::vector<ContactEvent>& Events() const { return events_; }
    bool InStep() const { return inStep_; }

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // Colliders now in the world (a pile's parts included), bodies in
    // Bullet's world (a pile is one), dynamic bodies, and parts of piles.
    virtual size_t ColliderCount() const = 0;
    virtual size_t BodyCount() const = 0;
    virtual size_t DynamicBodyCount() const = 0;
    virtual size_t PiledCount() const = 0;
    // Pairs of colliders touching after the last step, of those followed:
    // pairs where a component of either object has contact or trigger calls.
    virtual size_t ContactPairCount() const = 0;
    // Wall time spent inside Bullet's own stepping, and the steps taken.
    int64_t BulletNs() const { return bulletNs_; }
    int64_t StepCount() const { return steps_; }

    // Internal: the components keep the world up to date.
    virtual void AddCollider(Collider* c) = 0;
    virtual void RemoveCollider(Collider* c) = 0;
    virtual void RigidbodyChanged(GameObject* obj) = 0;
    virtual void ConstantForceChanged(GameObject* obj) = 0;
    virtual void PileGone(ColliderPile* pile) = 0;
    virtual void ApplyForce(const Rigidbody* rb, const glm::vec3& force) = 0;
    virtual glm::vec3 VelocityOf(const Rigidbody* rb) const = 0;
    virtual void SetVelocityOf(const Rigidbody* rb, const glm::vec3& v) = 0;

  protected:
    std::vector<ContactEvent> events_;
    bool inStep_ = false;
    int64_t bulletNs_ = 0;
    int64_t steps_ = 0;
};

// A new world on Bullet: the world built into the program, or the physics
// module's, loaded the first time (whichever of the two the program links).
std::unique_ptr<PhysicsWorld> NewPhysicsWorld();
// The world on Bullet itself (bullet_world.cpp). The physics module exports it
// as a C function of type PhysicsModuleEntry named kPhysicsModuleEntry, beside
// its build's stamp (a PhysicsModuleStamp named kPhysicsModuleStamp), which
// the program compares with its own before it makes a world.
std::unique_ptr<PhysicsWorld> NewBulletWorld();
using PhysicsModuleEntry = PhysicsWorld* (*)();
using PhysicsModuleStamp = const char* (*)();
inline constexpr const char* kPhysicsModuleEntry = "confectory_new_physics_world";
inline constexpr const char* kPhysicsModuleStamp = "confectory_physics_stamp";

}  // namespace engine
