#pragma once
// Rigid-body physics on Bullet: colliders, bodies, constant forces and the
// contact calls. The world is a FrameSystem stepped by the engine in fixed
// 0.02 s steps of game time, so it follows the time scale.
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
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

class btCollisionShape;
class btDiscreteDynamicsWorld;
class btRigidBody;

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
    virtual std::unique_ptr<btCollisionShape> MakeShape() const = 0;
};

class BoxCollider : public Collider {
    CONFECTORY_COMPONENT(BoxCollider)
  public:
    glm::vec3 size{1.0f};
    std::unique_ptr<btCollisionShape> MakeShape() const override;
};

class SphereCollider : public Collider {
    CONFECTORY_COMPONENT(SphereCollider)
  public:
    float radius = 0.5f;
    std::unique_ptr<btCollisionShape> MakeShape() const override;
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
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of an engine (created and added on first use).
    static PhysicsWorld& Of(Engine& engine);
    static PhysicsWorld* Find(Engine& engine);

    // One fixed step: bodies from the scene, Bullet's step, bodies back to the
    // scene, and the step's contact and trigger events collected. No component
    // code runs in here.
    void Step(float gameDelta, float realDelta) override;
    // The collected events go to the components' contact and trigger calls.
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
    size_t ColliderCount() const { return entries_.size(); }
    size_t BodyCount() const;
    size_t DynamicBodyCount() const;
    size_t PiledCount() const;
    // Pairs of colliders touching after the last step, of those followed:
    // pairs where a component of either object has contact or trigger calls.
    size_t ContactPairCount() const { return touching_.size(); }
    btDiscreteDynamicsWorld& Bullet();
    // Wall time spent inside Bullet's own stepping, and the steps taken.
    int64_t BulletNs() const { return bulletNs_; }
    int64_t StepCount() const { return steps_; }

    // Internal: the components keep the world up to date.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void RigidbodyChanged(GameObject* obj);
    void ConstantForceChanged(GameObject* obj);
    void PileGone(ColliderPile* pile);
    void ApplyForce(const Rigidbody* rb, const glm::vec3& force);
    glm::vec3 VelocityOf(const Rigidbody* rb) const;
    void SetVelocityOf(const Rigidbody* rb, const glm::vec3& v);

    struct Entry;
    struct Pile;

  private:
    void Rebuild(Entry& e);
    void AddBody(Entry& e);
    void ForEachEntryOf(GameObject* obj, const std::function<void(Entry&)>& fn);
    Pile* PileFor(const Entry& e);
    void LeavePile(Entry& e);
    void UpdatePiles();
    void RebuildPile(Pile& p);
    void AddPart(Pile& p, Entry& e);
    void SetStaticTransform(btRigidBody& body, const glm::vec3& pos, const glm::quat& rot);
    void SyncFromScene();
    void SyncToScene();
    void CollectContacts();
    Entry* DynamicEntryOf(const Rigidbody* rb) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<Collider*, std::unique_ptr<Entry>> entries_;
    std::vector<Entry*> order_;  // insertion order, for stable contact calls
    std::unordered_map<uint64_t, Entry*> byId_;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Pile>> piles_;
    int64_t pileCheckStep_ = 0;
    // Pair keys (low id << 32 | high id), sorted: after the last step, and
    // this step's (kept to reuse its memory).
    std::vector<uint64_t> touching_;
    std::vector<uint64_t> touchingNow_;
    int64_t bulletNs_ = 0;
    glm::vec3 appliedGravity_{0.0f, 0.0f, 0.0f};  // what the Bullet world was last given
    int64_t steps_ = 0;
    std::vector<ContactEvent> events_;
    bool inStep_ = false;
};

}  // namespace engine
