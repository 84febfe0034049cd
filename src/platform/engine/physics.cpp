#include "platform/engine/physics.h"

#include "platform/engine/dispatch.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

namespace engine {

namespace {

constexpr float kStep = 0.02f;
// Points closer than this count as touching (Bullet keeps points a little apart).
constexpr float kTouchSlop = 0.01f;

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// Per-step drag as Bullet's per-second damping factor: the same fraction lost per step.
float DampingFor(float drag) {
    float perStep = std::clamp(drag * kStep, 0.0f, 0.999f);
    return 1.0f - std::pow(1.0f - perStep, 1.0f / kStep);
}

bool Near(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-12f;
}
bool Near(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-7f;
}

uint64_t PairKey(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) | (b & 0xffffffffu);
}

template <typename Fn>
void CallEach(GameObject* obj, const char* what, Fn fn) {
    if (!obj || !obj->IsAlive()) return;
    std::vector<Handle<Component>> comps;
    for (auto& c : obj->Components()) comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        Guarded([&] { fn(*c); },
                [&] { return std::string(what) + " of " + c->Type().Name() + " on '" + obj->name + "'"; });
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
void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->RemoveCollider(this);
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape() const {
    glm::vec3 half = glm::max(glm::abs(size) * 0.5f, glm::vec3(1e-4f));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    shape->setMargin(std::min(0.01f, 0.5f * std::min({half.x, half.y, half.z})));
    return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape() const {
    return std::make_unique<btSphereShape>(std::max(std::abs(radius), 1e-4f));
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(Engine::Current()).RigidbodyChanged(gameObject());
}
void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Find(Engine::Current())) w->RigidbodyChanged(gameObject());
}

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

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

struct PhysicsWorld::Entry {
    uint64_t id = 0;
    Handle<Collider> collider;
    Handle<GameObject> object;
    Handle<Rigidbody> rigidbody;  // set while dynamic or kinematic
    bool dynamic = false;         // moved by the simulation
    bool needsRebuild = true;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    glm::vec3 scale{1.0f};
    glm::vec3 lastPos{0.0f};  // the object's world placement as last synced
    glm::quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 pendingForce{0.0f};
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    // Friction of a pair: the mean of the two, as most engines do.
    gCalculateCombinedFrictionCallback = [](const btCollisionObject* a,
                                            const btCollisionObject* b) {
        return 0.5f * (a->getFriction() + b->getFriction());
    };
    gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a,
                                               const btCollisionObject* b) {
        return std::max(a->getRestitution(), b->getRestitution());
    };
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [c, e] : entries_)
        if (e->body) impl_->world.removeRigidBody(e->body.get());
    entries_.clear();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (auto* w = engine.FindSystem<PhysicsWorld>()) return *w;
    return *engine.AddSystem(FrameStage::Physics, std::make_unique<PhysicsWorld>());
}

PhysicsWorld* PhysicsWorld::Find(Engine& engine) {
    return engine.FindSystem<PhysicsWorld>();
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() {
    return impl_->world;
}

size_t PhysicsWorld::DynamicBodyCount() const {
    size_t n = 0;
    for (auto& [c, e] : entries_)
        if (e->dynamic) ++n;
    return n;
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (!c || entries_.count(c)) return;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->collider = c;
    e->object = c->gameObject();
    byId_[e->id] = e.get();
    order_.push_back(e.get());
    Entry* raw = e.get();
    entries_.emplace(c, std::move(e));
    // Built at once so that a body exists before the first step (and its
    // placement is the object's placement now). With physics off nothing
    // steps, so the body waits for the first step that comes.
    Engine* engine = Engine::CurrentOrNull();
    if (!engine || engine->physicsEnabled) Rebuild(*raw);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    auto it = entries_.find(c);
    if (it == entries_.end()) return;
    Entry* e = it->second.get();
    if (e->body) impl_->world.removeRigidBody(e->body.get());
    byId_.erase(e->id);
    order_.erase(std::find(order_.begin(), order_.end(), e));
    entries_.erase(it);
}

void PhysicsWorld::RigidbodyChanged(GameObject* obj) {
    for (auto& [c, e] : entries_)
        if (e->object.get() == obj) e->needsRebuild = true;
}

void PhysicsWorld::Rebuild(Entry& e) {
    Collider* col = e.collider.get();
    GameObject* obj = e.object.get();
    if (!col || !obj) return;
    if (e.body) impl_->world.removeRigidBody(e.body.get());
    e.body.reset();

    Rigidbody* rb = col->attachedRigidbody();
    e.rigidbody = rb;
    e.dynamic = rb && !rb->isKinematic;
    e.scale = obj->LossyScale();
    e.shape = col->MakeShape();
    e.shape->setLocalScaling(ToBt(glm::abs(e.scale)));

    float mass = e.dynamic ? std::max(rb->mass, 1e-4f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (e.dynamic) e.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.shape.get(), inertia);
    info.m_friction = col->friction;
    info.m_restitution = col->bounciness;
    if (rb) {
        info.m_linearDamping = DampingFor(rb->drag);
        info.m_angularDamping = DampingFor(rb->angularDrag);
    }
    e.body = std::make_unique<btRigidBody>(info);
    e.lastPos = obj->Position();
    e.lastRot = obj->Rotation();
    btTransform t(ToBt(e.lastRot), ToBt(e.lastPos + e.lastRot * (col->center * e.scale)));
    e.body->setWorldTransform(t);
    e.body->setUserPointer(&e);
    int flags = e.body->getCollisionFlags();
    if (col->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rb && rb->isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    e.body->setCollisionFlags(flags);
    if (rb) {
        // Bodies pushed by forces must never fall asleep.
        e.body->setActivationState(DISABLE_DEACTIVATION);
        if (e.dynamic) e.body->setGravity(rb->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    }
    impl_->world.addRigidBody(e.body.get());
    if (e.dynamic) e.body->setGravity(rb->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    e.needsRebuild = false;
}

PhysicsWorld::Entry* PhysicsWorld::DynamicEntryOf(const Rigidbody* rb) const {
    if (!rb) return nullptr;
    for (auto& [c, e] : entries_)
        if (e->dynamic && e->rigidbody.get() == rb && e->body) return e.get();
    return nullptr;
}

void PhysicsWorld::ApplyForce(const Rigidbody* rb, const glm::vec3& force) {
    if (Entry* e = DynamicEntryOf(rb)) e->pendingForce += force;
}

glm::vec3 PhysicsWorld::VelocityOf(const Rigidbody* rb) const {
    Entry* e = DynamicEntryOf(rb);
    return e ? ToGlm(e->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocityOf(const Rigidbody* rb, const glm::vec3& v) {
    if (Entry* e = DynamicEntryOf(rb)) e->body->setLinearVelocity(ToBt(v));
}

void PhysicsWorld::SyncFromScene() {
    for (Entry* e : order_) {
        GameObject* obj = e->object.get();
        Collider* col = e->collider.get();
        if (!obj || !col) continue;
        // A Rigidbody that went away without a disable call (its object's tree died).
        if (e->rigidbody.get() == nullptr && (e->dynamic || e->body->isKinematicObject()))
            e->needsRebuild = true;
        if (e->needsRebuild) {
            Rebuild(*e);
            continue;
        }
        // One walk up the tree for the position and the rotation.
        glm::quat rot = obj->localRotation;
        glm::vec3 pos = obj->localPosition;
        glm::vec3 scale = obj->localScale;
        for (const GameObject* p = obj->Parent(); p; p = p->Parent()) {
            pos = p->localPosition + p->localRotation * (p->localScale * pos);
            rot = p->localRotation * rot;
            scale = p->localScale * scale;
        }
        if (!Near(scale, e->scale)) {
            e->scale = scale;
            impl_->world.removeRigidBody(e->body.get());
            e->shape->setLocalScaling(ToBt(glm::abs(scale)));
            if (e->dynamic) {
                btVector3 inertia(0, 0, 0);
                float mass = 1.0f / e->body->getInvMass();
                e->shape->calculateLocalInertia(mass, inertia);
                e->body->setMassProps(mass, inertia);
            }
            impl_->world.addRigidBody(e->body.get());
            if (e->dynamic)
                e->body->setGravity(ToBt(e->rigidbody->useGravity ? gravity : glm::vec3(0.0f)));
        }
        if (!Near(pos, e->lastPos) || !Near(rot, e->lastRot)) {
            // Moved by code or a tween since the last step: the body follows.
            btTransform t(ToBt(rot), ToBt(pos + rot * (col->center * e->scale)));
            e->body->setWorldTransform(t);
            if (e->body->getMotionState()) e->body->getMotionState()->setWorldTransform(t);
            e->lastPos = pos;
            e->lastRot = rot;
        }
        if (e->dynamic) {
            glm::vec3 f = e->pendingForce;
            e->pendingForce = glm::vec3(0.0f);
            if (auto* cf = obj->GetComponent<ConstantForce>(); cf && cf->Enabled()) f += cf->force;
            if (f != glm::vec3(0.0f)) e->body->applyCentralForce(ToBt(f));
        }
    }
}

void PhysicsWorld::SyncToScene() {
    for (Entry* e : order_) {
        if (!e->dynamic) continue;
        GameObject* obj = e->object.get();
        Collider* col = e->collider.get();
        if (!obj || !col) continue;
        const btTransform& t = e->body->getWorldTransform();
        glm::quat rot = ToGlm(t.getRotation());
        glm::vec3 pos = ToGlm(t.getOrigin()) - rot * (col->center * e->scale);
        obj->SetPosition(pos);
        obj->SetRotation(rot);
        // Read back what the scene holds, so rounding is not taken for a move.
        e->lastPos = obj->Position();
        e->lastRot = obj->Rotation();
    }
}

void PhysicsWorld::DispatchContacts() {
    std::unordered_set<uint64_t> now;
    btDispatcher* d = impl_->world.getDispatcher();
    int n = d->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        bool touching = false;
        for (int p = 0; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() < kTouchSlop) {
                touching = true;
                break;
            }
        if (!touching) continue;
        auto* a = static_cast<Entry*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<Entry*>(m->getBody1()->getUserPointer());
        if (!a || !b) continue;
        now.insert(PairKey(a->id, b->id));
    }

    std::vector<std::pair<uint64_t, bool>> events;  // key, entered
    for (uint64_t k : now)
        if (!touching_.count(k)) events.emplace_back(k, true);
    for (uint64_t k : touching_)
        if (!now.count(k)) events.emplace_back(k, false);
    touching_ = std::move(now);
    std::sort(events.begin(), events.end());

    for (auto& event : events) {
        // A plain copy: lambdas below use it, and not every compiler lets them
        // capture a structured binding.
        const uint64_t key = event.first;
        const bool entered = event.second;
        uint64_t ida = key >> 32, idb = key & 0xffffffffu;
        auto ia = byId_.find(ida), ib = byId_.find(idb);
        if (ia == byId_.end() || ib == byId_.end()) continue;
        Handle<Collider> ca = ia->second->collider, cb = ib->second->collider;
        if (!ca || !cb) continue;
        bool trigger = ca->isTrigger || cb->isTrigger;
        auto deliver = [&](Collider* self, Collider* other) {
            if (!self || !other) return;
            GameObject* obj = self->gameObject();
            if (trigger) {
                CallEach(obj, entered ? "OnTriggerEnter" : "OnTriggerExit", [&](Component& c) {
                    if (entered)
                        c.OnTriggerEnter(*other);
                    else
                        c.OnTriggerExit(*other);
                });
            } else {
                Collision col{other->gameObject(), other};
                CallEach(obj, entered ? "OnCollisionEnter" : "OnCollisionExit", [&](Component& c) {
                    if (entered)
                        c.OnCollisionEnter(col);
                    else
                        c.OnCollisionExit(col);
                });
            }
        };
        deliver(ca.get(), cb.get());
        deliver(cb.get(), ca.get());
    }
}

void PhysicsWorld::Step(float gameDelta, float) {
    // Entries whose collider died without a disable call.
    std::vector<Collider*> dead;
    for (auto& [c, e] : entries_)
        if (!e->collider || !e->object) dead.push_back(c);
    for (Collider* c : dead) RemoveCollider(c);

    // The world's gravity is handed to every body when it changes, so set it
    // only then and put back the bodies that do without it.
    if (gravity != appliedGravity_) {
        impl_->world.setGravity(ToBt(gravity));
        appliedGravity_ = gravity;
        for (auto& [c, e] : entries_)
            if (e->dynamic && e->rigidbody && !e->rigidbody->useGravity)
                e->body->setGravity(btVector3(0, 0, 0));
    }
    SyncFromScene();
    auto t0 = std::chrono::steady_clock::now();
    impl_->world.stepSimulation(gameDelta > 0.0f ? gameDelta : kStep, 0);
    bulletNs_ +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    ++steps_;
    SyncToScene();
    DispatchContacts();
}

}  // namespace engine
