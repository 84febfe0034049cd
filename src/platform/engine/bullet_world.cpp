// The physics world on Bullet. Linked into a program (physics_linked.cpp) or
// built alone as the physics module that the `confectory` command loads when
// it first needs a world: then Bullet's libraries are this module's, and
// the engine's code it calls is the program's own (exported for it).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/engine/game_object.h"
#include "platform/engine/physics.h"

namespace engine {

namespace {

constexpr float kStep = 0.02f;
// Points closer than this count as touching (Bullet keeps points a little apart).
constexpr float kTouchSlop = 0.01f;
// The user index that marks a pile's compound body (its user pointer is the pile).
constexpr int kPileMark = 0x5049;
constexpr int kSolverIterations = 5;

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

// An object's world placement (no matrices): its parent's placement, then its
// own local one on top. The world compares what it last wrote with what this
// gives, so every side of the sync uses it.
struct Placement {
    glm::vec3 pos{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

Placement Compose(const Placement& parent, const GameObject& obj) {
    return {parent.pos + parent.rot * (parent.scale * obj.localPosition),
            parent.rot * obj.localRotation, parent.scale * obj.localScale};
}

Placement WorldPlacement(const GameObject& obj) {
    if (const GameObject* p = obj.Parent()) return Compose(WorldPlacement(*p), obj);
    return {obj.localPosition, obj.localRotation, obj.localScale};
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

// A body that turns alike about every axis (a cube, a sphere) feels no
// gyroscopic torque: Bullet's per-step solve for it is left out.
void SetGyroscopic(btRigidBody& body, const btVector3& inertia) {
    int flags = body.getFlags();
    if (inertia.x() == inertia.y() && inertia.y() == inertia.z())
        flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    else
        flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    body.setFlags(flags);
}

uint64_t PairKey(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) | (b & 0xffffffffu);
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& col) {
    const Collider::Shape shape = col.ShapeOf();
    if (shape.kind == Collider::Shape::Kind::Sphere)
        return std::make_unique<btSphereShape>(std::max(std::abs(shape.radius), 1e-4f));
    glm::vec3 half = glm::max(glm::abs(shape.size) * 0.5f, glm::vec3(1e-4f));
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    box->setMargin(std::min(0.01f, 0.5f * std::min({half.x, half.y, half.z})));
    return box;
}

}  // namespace

class BulletWorld final : public PhysicsWorld {
  public:
    BulletWorld();
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void Step(float gameDelta, float realDelta) override;

    size_t ColliderCount() const override { return entries_.size(); }
    size_t BodyCount() const override;
    size_t DynamicBodyCount() const override;
    size_t PiledCount() const override;
    size_t ContactPairCount() const override { return touching_.size(); }

    void AddCollider(Collider* c) override;
    void RemoveCollider(Collider* c) override;
    void RigidbodyChanged(GameObject* obj) override;
    void ConstantForceChanged(GameObject* obj) override;
    void PileGone(ColliderPile* pile) override;
    void ApplyForce(const Rigidbody* rb, const glm::vec3& force) override;
    glm::vec3 VelocityOf(const Rigidbody* rb) const override;
    void SetVelocityOf(const Rigidbody* rb, const glm::vec3& v) override;

  private:
    struct Entry;
    struct Pile;

    void Rebuild(Entry& e);
    void AddBody(Entry& e);
    void ForEachEntryOf(GameObject* obj, const std::function<void(Entry&)>& fn);
    Pile* PileFor(const Entry& e);
    void LeavePile(Entry& e);
    void UpdatePiles();
    void RebuildPile(Pile& p);
    void AddPart(Pile& p, Entry& e);
    // An object's placement; within a step its parent's is worked out once
    // (bodies share parents: the products, the belt's segments).
    Placement PlacementOf(const GameObject& obj);
    const Placement& ParentPlacement(const GameObject& parent);
    void SetStaticTransform(btRigidBody& body, const glm::vec3& pos, const glm::quat& rot);
    void SyncFromScene();
    void SyncToScene();
    void CollectContacts();
    Entry* DynamicEntryOf(const Rigidbody* rb) const;
    void Unlink(Entry& e);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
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
    glm::vec3 appliedGravity_{0.0f, 0.0f, 0.0f};  // what the Bullet world was last given
    // Parents' placements worked out in this step (while `inStep_`).
    std::vector<std::pair<const GameObject*, Placement>> parentPlacements_;
};

struct BulletWorld::Entry {
    uint64_t id = 0;
    Collider* key = nullptr;  // in `entries_` (the collider itself, alive or not)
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
    Handle<ConstantForce> force;  // the object's enabled constant force, while dynamic
    Pile* pile = nullptr;         // set while a part of a pile (then `body` is empty)
    int part = -1;                // its child index in the pile's compound shape
    btTransform written;          // the body's placement as last put into the scene
    bool hasWritten = false;
};

// One compound static body per pile and surface (friction, bounciness): the
// parts' shapes placed relative to the pile object, unscaled; a change of the
// pile's own scale builds it again.
struct BulletWorld::Pile {
    Handle<ColliderPile> owner;
    Handle<GameObject> object;
    float friction = 0.5f;
    float bounciness = 0.0f;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::vector<Entry*> parts;    // by child index
    std::vector<Entry*> joining;  // join at the next step, in one change of the shape
    bool stale = false;           // a part left: build the shape again
    glm::vec3 pos{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

BulletWorld::BulletWorld() {
    // Bullet keeps these two rules process-wide: set once, before any world
    // steps, whichever thread makes the first world.
    static std::once_flag rulesSet;
    std::call_once(rulesSet, [] {
        // Friction of a pair: the mean of the two, as most engines do.
        gCalculateCombinedFrictionCallback = [](const btCollisionObject* a,
                                                const btCollisionObject* b) {
            return 0.5f * (a->getFriction() + b->getFriction());
        };
        gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a,
                                                   const btCollisionObject* b) {
            return std::max(a->getRestitution(), b->getRestitution());
        };
    });
    // Bounds are brought up to date for what moves: bodies the simulation
    // moves (active), and fixed ones when the game moves them (below).
    world_.setForceUpdateAllAabbs(false);
    // Five rounds of the contact solver instead of Bullet's ten: the game's
    // bodies slide, drop and come to rest one deep (a landed one joins the
    // pile), where the later rounds change next to nothing. The product flow
    // is the same (landings per minute, products lost); the step costs about
    // an eighth less.
    world_.getSolverInfo().m_numIterations = kSolverIterations;
}

BulletWorld::~BulletWorld() {
    for (auto& [c, e] : entries_) {
        Unlink(*e);
        if (e->body) world_.removeRigidBody(e->body.get());
    }
    for (auto& p : piles_)
        if (p->body) world_.removeRigidBody(p->body.get());
    entries_.clear();
    piles_.clear();
}

size_t BulletWorld::BodyCount() const {
    return static_cast<size_t>(world_.getNumCollisionObjects());
}

size_t BulletWorld::DynamicBodyCount() const {
    size_t n = 0;
    for (auto& [c, e] : entries_)
        if (e->dynamic) ++n;
    return n;
}

size_t BulletWorld::PiledCount() const {
    size_t n = 0;
    for (auto& p : piles_) n += p->parts.size() + p->joining.size();
    return n;
}

void BulletWorld::AddCollider(Collider* c) {
    if (!c || entries_.count(c)) return;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->key = c;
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

void BulletWorld::RemoveCollider(Collider* c) {
    auto it = entries_.find(c);
    if (it == entries_.end()) return;
    Entry* e = it->second.get();
    LeavePile(*e);
    Unlink(*e);
    if (e->body) world_.removeRigidBody(e->body.get());
    byId_.erase(e->id);
    order_.erase(std::find(order_.begin(), order_.end(), e));
    entries_.erase(it);
}

void BulletWorld::ForEachEntryOf(GameObject* obj, const std::function<void(Entry&)>& fn) {
    if (!obj) return;
    for (auto& comp : obj->Components())
        if (auto* col = dynamic_cast<Collider*>(comp.get())) {
            auto it = entries_.find(col);
            if (it != entries_.end()) fn(*it->second);
        }
}

void BulletWorld::RigidbodyChanged(GameObject* obj) {
    ForEachEntryOf(obj, [](Entry& e) { e.needsRebuild = true; });
}

void BulletWorld::ConstantForceChanged(GameObject* obj) {
    ConstantForce* cf = nullptr;
    for (auto& comp : obj->Components())
        if (auto* f = dynamic_cast<ConstantForce*>(comp.get());
            f && f->IsAlive() && f->enableCalled && !f->destroyRequested) {
            cf = f;
            break;
        }
    ForEachEntryOf(obj, [cf](Entry& e) { e.force = cf; });
}

BulletWorld::Pile* BulletWorld::PileFor(const Entry& e) {
    Collider* col = e.collider.get();
    GameObject* obj = e.object.get();
    if (!col || !obj || col->isTrigger) return nullptr;
    ColliderPile* owner = nullptr;
    for (GameObject* p = obj->Parent(); p && !owner; p = p->Parent())
        if (auto* cp = p->GetComponent<ColliderPile>();
            cp && cp->IsActiveAndEnabled() && !cp->destroyRequested && cp->enableCalled)
            owner = cp;
    if (!owner) return nullptr;
    for (auto& p : piles_)
        if (p->owner.get() == owner && p->friction == col->friction &&
            p->bounciness == col->bounciness)
            return p.get();
    auto pile = std::make_unique<Pile>();
    pile->owner = owner;
    pile->object = owner->gameObject();
    pile->friction = col->friction;
    pile->bounciness = col->bounciness;
    const Placement w = PlacementOf(*pile->object);
    pile->pos = w.pos;
    pile->rot = w.rot;
    pile->scale = w.scale;
    piles_.push_back(std::move(pile));
    return piles_.back().get();
}

void BulletWorld::LeavePile(Entry& e) {
    Pile* p = e.pile;
    if (!p) return;
    e.pile = nullptr;
    e.part = -1;
    if (auto j = std::find(p->joining.begin(), p->joining.end(), &e); j != p->joining.end()) {
        p->joining.erase(j);
        return;
    }
    std::replace(p->parts.begin(), p->parts.end(), &e, static_cast<Entry*>(nullptr));
    p->stale = true;
}

void BulletWorld::PileGone(ColliderPile* owner) {
    for (auto& p : piles_) {
        if (p->owner.get() != owner && p->owner) continue;
        // Its parts become bodies of their own again (or go with their objects).
        for (Entry* e : p->parts)
            if (e) {
                e->pile = nullptr;
                e->part = -1;
                e->needsRebuild = true;
            }
        for (Entry* e : p->joining) {
            e->pile = nullptr;
            e->needsRebuild = true;
        }
        p->parts.clear();
        p->joining.clear();
        p->owner = nullptr;
        p->stale = true;
    }
}

const Placement& BulletWorld::ParentPlacement(const GameObject& parent) {
    // A handful of parents: the last one asked for is the likeliest.
    for (auto it = parentPlacements_.rbegin(); it != parentPlacements_.rend(); ++it)
        if (it->first == &parent) return it->second;
    parentPlacements_.emplace_back(&parent, WorldPlacement(parent));
    return parentPlacements_.back().second;
}

Placement BulletWorld::PlacementOf(const GameObject& obj) {
    const GameObject* p = obj.Parent();
    if (!p) return {obj.localPosition, obj.localRotation, obj.localScale};
    if (!inStep_) return WorldPlacement(obj);
    return Compose(ParentPlacement(*p), obj);
}

void BulletWorld::SetStaticTransform(btRigidBody& body, const glm::vec3& pos,
                                     const glm::quat& rot) {
    btTransform t(ToBt(rot), ToBt(pos));
    body.setWorldTransform(t);
    if (body.getMotionState()) body.getMotionState()->setWorldTransform(t);
    // A fixed body's bounds are not refreshed by the step.
    if (body.isInWorld() && !body.isActive()) world_.updateSingleAabb(&body);
}

void BulletWorld::AddPart(Pile& p, Entry& e) {
    Collider* col = e.collider.get();
    GameObject* obj = e.object.get();
    if (!col || !obj) return;
    const Placement w = PlacementOf(*obj);
    e.scale = w.scale;
    e.lastPos = w.pos;
    e.lastRot = w.rot;
    e.shape = MakeShape(*col);
    e.shape->setLocalScaling(ToBt(glm::abs(e.scale)));
    glm::quat inv = glm::inverse(p.rot);
    glm::vec3 at = e.lastPos + e.lastRot * (col->center * e.scale);
    btTransform local(ToBt(inv * e.lastRot), ToBt(inv * (at - p.pos)));
    e.part = p.shape->getNumChildShapes();
    p.shape->addChildShape(local, e.shape.get());
    p.parts.push_back(&e);
}

void BulletWorld::RebuildPile(Pile& p) {
    if (p.body) world_.removeRigidBody(p.body.get());
    p.body.reset();
    std::vector<Entry*> keep;
    for (Entry* e : p.parts)
        if (e) keep.push_back(e);
    for (Entry* e : p.joining) keep.push_back(e);
    p.parts.clear();
    p.joining.clear();
    p.stale = false;
    GameObject* obj = p.object.get();
    if (!obj || !p.owner) {
        for (Entry* e : keep) {
            e->pile = nullptr;
            e->part = -1;
            e->needsRebuild = true;
        }
        return;
    }
    if (keep.empty()) return;
    const Placement w = PlacementOf(*obj);
    p.pos = w.pos;
    p.rot = w.rot;
    p.scale = w.scale;
    p.shape = std::make_unique<btCompoundShape>(true, static_cast<int>(keep.size()));
    for (Entry* e : keep) AddPart(p, *e);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, p.shape.get());
    info.m_friction = p.friction;
    info.m_restitution = p.bounciness;
    p.body = std::make_unique<btRigidBody>(info);
    p.body->setWorldTransform(btTransform(ToBt(p.rot), ToBt(p.pos)));
    p.body->setUserPointer(&p);
    p.body->setUserIndex(kPileMark);
    world_.addRigidBody(p.body.get());
    // Fixed: out of the per-step bounds update (moved explicitly).
    p.body->forceActivationState(ISLAND_SLEEPING);
}

void BulletWorld::UpdatePiles() {
    // Now and then every part's placement is checked, in case code moved one.
    bool check = steps_ - pileCheckStep_ >= 50;
    if (check) pileCheckStep_ = steps_;
    for (auto& pp : piles_) {
        Pile& p = *pp;
        GameObject* obj = p.object.get();
        if (!obj || !p.owner) {
            if (p.body || !p.parts.empty() || !p.joining.empty()) RebuildPile(p);
            continue;
        }
        if (check && !p.stale)
            for (Entry* e : p.parts) {
                GameObject* o = e ? e->object.get() : nullptr;
                if (!o) continue;
                const Placement w = PlacementOf(*o);
                if (!Near(w.pos, e->lastPos) || !Near(w.rot, e->lastRot) ||
                    !Near(w.scale, e->scale) || !o->IsChildOf(obj)) {
                    p.stale = true;
                    break;
                }
            }
        const Placement w = PlacementOf(*obj);
        const glm::vec3 pos = w.pos, scale = w.scale;
        const glm::quat rot = w.rot;
        if (!Near(scale, p.scale)) p.stale = true;
        if (p.stale || !p.body) {
            if (!p.parts.empty() || !p.joining.empty() || p.body) RebuildPile(p);
            continue;
        }
        if (!Near(pos, p.pos) || !Near(rot, p.rot)) {
            p.pos = pos;
            p.rot = rot;
            SetStaticTransform(*p.body, pos, rot);
        }
        if (!p.joining.empty()) {
            // One change of the shape for all that join this step.
            std::vector<Entry*> joining;
            joining.swap(p.joining);
            for (Entry* e : joining) AddPart(p, *e);
            world_.updateSingleAabb(p.body.get());
        }
    }
    std::erase_if(piles_, [&](const std::unique_ptr<Pile>& p) {
        return !p->body && p->parts.empty() && p->joining.empty();
    });
}

void BulletWorld::Rebuild(Entry& e) {
    Collider* col = e.collider.get();
    GameObject* obj = e.object.get();
    if (!col || !obj) return;
    LeavePile(e);
    if (e.body) world_.removeRigidBody(e.body.get());
    e.body.reset();
    e.needsRebuild = false;
    Unlink(e);

    Rigidbody* rb = col->attachedRigidbody();
    e.rigidbody = rb;
    e.dynamic = rb && !rb->isKinematic;
    if (e.dynamic) {
        // The body the Rigidbody answers for: its object's first collider's.
        Collider* first = nullptr;
        for (auto& comp : obj->Components())
            if ((first = dynamic_cast<Collider*>(comp.get()))) break;
        if (first == col) rb->worldEntry = &e;
    }
    e.force = nullptr;
    if (!rb) {
        if (Pile* p = PileFor(e)) {
            e.pile = p;
            p->joining.push_back(&e);
            return;
        }
    }
    if (e.dynamic) ConstantForceChanged(obj);
    const Placement w = PlacementOf(*obj);
    e.scale = w.scale;
    e.shape = MakeShape(*col);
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
    if (e.dynamic) SetGyroscopic(*e.body, inertia);
    e.lastPos = w.pos;
    e.lastRot = w.rot;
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
    }
    AddBody(e);
    if (e.dynamic) e.body->setGravity(rb->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    // A fixed body is out of the per-step bounds update; moving it updates them.
    if (!rb) e.body->forceActivationState(ISLAND_SLEEPING);
}

void BulletWorld::AddBody(Entry& e) {
    const Collider* col = e.collider.get();
    const int group = col ? col->apartGroup : 0;
    if (group < 1 || group > 8) {
        world_.addRigidBody(e.body.get());
        return;
    }
    // Above the world's own filter bits; a group's members skip each other.
    const int bit = 1 << (7 + group);
    world_.addRigidBody(e.body.get(), bit, btBroadphaseProxy::AllFilter & ~bit);
}

void BulletWorld::Unlink(Entry& e) {
    if (Rigidbody* rb = e.rigidbody.get(); rb && rb->worldEntry == &e) rb->worldEntry = nullptr;
}

BulletWorld::Entry* BulletWorld::DynamicEntryOf(const Rigidbody* rb) const {
    if (!rb) return nullptr;
    if (auto* e = static_cast<Entry*>(rb->worldEntry);
        e && e->dynamic && e->body && e->rigidbody.get() == rb)
        return e;
    GameObject* obj = rb->gameObject();
    if (!obj) return nullptr;
    for (auto& comp : obj->Components())
        if (auto* col = dynamic_cast<Collider*>(comp.get())) {
            auto it = entries_.find(col);
            if (it == entries_.end()) continue;
            Entry* e = it->second.get();
            if (e->dynamic && e->rigidbody.get() == rb && e->body) return e;
        }
    return nullptr;
}

void BulletWorld::ApplyForce(const Rigidbody* rb, const glm::vec3& force) {
    if (Entry* e = DynamicEntryOf(rb)) e->pendingForce += force;
}

glm::vec3 BulletWorld::VelocityOf(const Rigidbody* rb) const {
    Entry* e = DynamicEntryOf(rb);
    return e ? ToGlm(e->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void BulletWorld::SetVelocityOf(const Rigidbody* rb, const glm::vec3& v) {
    if (Entry* e = DynamicEntryOf(rb)) e->body->setLinearVelocity(ToBt(v));
}

void BulletWorld::SyncFromScene() {
    for (Entry* e : order_) {
        // A part of a pile: the pile looks after it (and after a dead one, Step).
        if (e->pile && !e->needsRebuild) continue;
        GameObject* obj = e->object.get();
        Collider* col = e->collider.get();
        if (!obj || !col) continue;
        // A Rigidbody that went away without a disable call (its object's tree died).
        if (e->rigidbody.get() == nullptr && e->body &&
            (e->dynamic || e->body->isKinematicObject()))
            e->needsRebuild = true;
        if (e->needsRebuild) {
            Rebuild(*e);
            continue;
        }
        if (!e->body) continue;  // a part of a pile
        const Placement w = PlacementOf(*obj);
        const glm::vec3& pos = w.pos;
        const glm::quat& rot = w.rot;
        const glm::vec3& scale = w.scale;
        if (!Near(scale, e->scale)) {
            e->scale = scale;
            world_.removeRigidBody(e->body.get());
            e->shape->setLocalScaling(ToBt(glm::abs(scale)));
            if (e->dynamic) {
                btVector3 inertia(0, 0, 0);
                float mass = 1.0f / e->body->getInvMass();
                e->shape->calculateLocalInertia(mass, inertia);
                e->body->setMassProps(mass, inertia);
                SetGyroscopic(*e->body, inertia);
            }
            AddBody(*e);
            if (e->dynamic)
                e->body->setGravity(ToBt(e->rigidbody->useGravity ? gravity : glm::vec3(0.0f)));
            if (!e->rigidbody) e->body->forceActivationState(ISLAND_SLEEPING);
        }
        if (!Near(pos, e->lastPos) || !Near(rot, e->lastRot)) {
            // Moved by code or a tween since the last step: the body follows.
            SetStaticTransform(*e->body, pos + rot * (col->center * e->scale), rot);
            e->lastPos = pos;
            e->lastRot = rot;
        }
        if (e->dynamic) {
            glm::vec3 f = e->pendingForce;
            e->pendingForce = glm::vec3(0.0f);
            if (ConstantForce* cf = e->force.get(); cf && cf->Enabled()) f += cf->force;
            if (f != glm::vec3(0.0f)) e->body->applyCentralForce(ToBt(f));
        }
    }
    UpdatePiles();
}

void BulletWorld::SyncToScene() {
    // Bodies share parents (the products one holder): each parent's world
    // placement and its inverse are worked out once per step.
    const GameObject* parent = nullptr;
    Placement parentW;
    glm::quat parentRotInverse(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 parentScaleInverse(1.0f);
    for (Entry* e : order_) {
        if (!e->dynamic || !e->body) continue;
        GameObject* obj = e->object.get();
        Collider* col = e->collider.get();
        if (!obj || !col) continue;
        const btTransform& t = e->body->getWorldTransform();
        // A body that did not move leaves its object as it is (set by the
        // scene since then or not: the next sync from the scene sees that).
        if (e->hasWritten && SameTransform(t, e->written)) continue;
        e->written = t;
        e->hasWritten = true;
        glm::quat rot = ToGlm(t.getRotation());
        glm::vec3 pos = ToGlm(t.getOrigin()) - rot * (col->center * e->scale);
        if (const GameObject* p = obj->Parent()) {
            if (p != parent) {
                parent = p;
                parentW = ParentPlacement(*p);
                parentRotInverse = glm::inverse(parentW.rot);
                // A flat parent (a zero scale) has no inverse: along such an axis
                // its children are put at its centre.
                parentScaleInverse =
                    glm::vec3(parentW.scale.x != 0.0f ? 1.0f / parentW.scale.x : 0.0f,
                              parentW.scale.y != 0.0f ? 1.0f / parentW.scale.y : 0.0f,
                              parentW.scale.z != 0.0f ? 1.0f / parentW.scale.z : 0.0f);
            }
            obj->localPosition = parentScaleInverse * (parentRotInverse * (pos - parentW.pos));
            obj->localRotation = glm::normalize(parentRotInverse * rot);
        } else {
            obj->localPosition = pos;
            obj->localRotation = rot;
        }
        // A body whose object carries others moved them too: their parents'
        // placements are worked out again.
        if (!obj->Children().empty()) {
            parentPlacements_.clear();
            parent = nullptr;
        }
        // Read back what the scene holds, the way the sync from the scene
        // reads it, so rounding is not taken for a move.
        const Placement w = PlacementOf(*obj);
        e->lastPos = w.pos;
        e->lastRot = w.rot;
    }
}

void BulletWorld::CollectContacts() {
    touchingNow_.clear();
    btDispatcher* d = world_.getDispatcher();
    int n = d->getNumManifolds();
    // The collider a manifold's body stands for: its own, or the pile's part
    // the contact point is on.
    auto entryOf = [](const btCollisionObject* o, int part) -> Entry* {
        if (o->getUserIndex() != kPileMark) return static_cast<Entry*>(o->getUserPointer());
        auto* p = static_cast<Pile*>(o->getUserPointer());
        if (!p || part < 0 || static_cast<size_t>(part) >= p->parts.size()) return nullptr;
        return p->parts[static_cast<size_t>(part)];
    };
    // Touches are followed only where a component of either collider's object
    // has contact or trigger calls: most pairs (product on product, product on
    // the pile) have none and cost nothing more here.
    auto listens = [](const Entry* e) {
        const GameObject* obj = e ? e->object.get() : nullptr;
        return obj && obj->HasContactListeners();
    };
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* b0 = m->getBody0();
        const btCollisionObject* b1 = m->getBody1();
        bool pile0 = b0->getUserIndex() == kPileMark, pile1 = b1->getUserIndex() == kPileMark;
        // Two bodies of their own, neither of which listens: nothing to follow.
        if (!pile0 && !pile1 && !listens(static_cast<Entry*>(b0->getUserPointer())) &&
            !listens(static_cast<Entry*>(b1->getUserPointer())))
            continue;
        bool piled = pile0 || pile1;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() >= kTouchSlop) continue;
            Entry* a = entryOf(b0, pt.m_index0);
            Entry* b = entryOf(b1, pt.m_index1);
            // Bodies of their own passed the test above; a pile's part asks for itself.
            if (a && b && (!piled || listens(a) || listens(b)))
                touchingNow_.push_back(PairKey(a->id, b->id));
            // A body of its own has one collider: one touching point tells.
            if (!piled) break;
        }
    }
    std::sort(touchingNow_.begin(), touchingNow_.end());
    touchingNow_.erase(std::unique(touchingNow_.begin(), touchingNow_.end()), touchingNow_.end());

    // Both lists are sorted: one merge finds what began and what ended.
    std::vector<std::pair<uint64_t, bool>> events;  // key, entered; in key order
    for (size_t i = 0, j = 0; i < touchingNow_.size() || j < touching_.size();) {
        if (j == touching_.size() || (i < touchingNow_.size() && touchingNow_[i] < touching_[j]))
            events.emplace_back(touchingNow_[i++], true);
        else if (i == touchingNow_.size() || touching_[j] < touchingNow_[i])
            events.emplace_back(touching_[j++], false);
        else
            ++i, ++j;
    }
    touching_.swap(touchingNow_);

    for (const auto& event : events) {
        // Named copies, not structured bindings: clang before 16 cannot capture those.
        const uint64_t key = event.first;
        const bool entered = event.second;
        uint64_t ida = key >> 32, idb = key & 0xffffffffu;
        auto ia = byId_.find(ida), ib = byId_.find(idb);
        if (ia == byId_.end() || ib == byId_.end()) continue;
        Handle<Collider> ca = ia->second->collider, cb = ib->second->collider;
        if (!ca || !cb) continue;
        events_.push_back({ca, cb, entered, ca->isTrigger || cb->isTrigger});
    }
}

void BulletWorld::Step(float gameDelta, float) {
    // Entries whose collider died without a disable call.
    std::vector<Collider*> dead;
    for (Entry* e : order_)
        if (!e->collider || !e->object) dead.push_back(e->key);
    for (Collider* c : dead) RemoveCollider(c);

    // The world's gravity is handed to every body when it changes, so set it
    // only then and put back the bodies that do without it.
    if (gravity != appliedGravity_) {
        world_.setGravity(ToBt(gravity));
        appliedGravity_ = gravity;
        for (auto& [c, e] : entries_)
            if (e->dynamic && e->body && e->rigidbody && !e->rigidbody->useGravity)
                e->body->setGravity(btVector3(0, 0, 0));
    }
    inStep_ = true;
    parentPlacements_.clear();
    SyncFromScene();
    auto t0 = std::chrono::steady_clock::now();
    world_.stepSimulation(gameDelta > 0.0f ? gameDelta : kStep, 0);
    bulletNs_ +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    ++steps_;
    SyncToScene();
    CollectContacts();
    inStep_ = false;
    parentPlacements_.clear();
}

std::unique_ptr<PhysicsWorld> NewBulletWorld() {
    return std::make_unique<BulletWorld>();
}

}  // namespace engine

#ifdef CONFECTORY_PHYSICS_MODULE
#include "physics_stamp.h"

// The physics module's entry points (see kPhysicsModuleEntry).
extern "C" const char* confectory_physics_stamp() {
    return CONFECTORY_PHYSICS_STAMP;
}
extern "C" engine::PhysicsWorld* confectory_new_physics_world() {
    return engine::NewBulletWorld().release();
}
#endif