/*
 * Keeps a tree of owned objects whose world placement is worked out through the parents on each
 * call, while the active state is cached in each node. An object moves by being released from its
 * old owner and adopted by the new one, which sets parent, scene and cached flag for the subtree.
 * SetActive and SetParent then report a changed state to the current engine, if there is one. Code
 * that changes parent_ or activeSelf_ must call RefreshHierarchy afterwards, or the cached flags
 * go stale.
 */
#include "platform/engine/game_object.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/engine.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

void GameObject::RefreshHierarchy() {
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool now = activeSelf_ && parentActive;
    // The subtree below agrees with the old value, so an unchanged value ends the walk.
    if (now == activeInHierarchy_) return;
    // Stored before the loop over the children, because each child reads its parent's cached flag.
    activeInHierarchy_ = now;
    // Its components may run again: the engine's passes take them back.
    if (now)
        if (auto* e = Engine::CurrentOrNull())
            for (auto& c : components_) e->ComponentMayRun(c.get());
    for (auto& c : children_) c->RefreshHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    RefreshHierarchy();
    bool now = ActiveInHierarchy();
    // Under an inactive parent only activeSelf_ changes, so the engine hears nothing. Otherwise it
    // is told here for this object alone, not for each one below.
    if (was != now) {
        if (auto* e = Engine::CurrentOrNull()) e->ActivationChanged(this, now);
    }
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

int GameObject::GetSiblingIndex() const {
    if (parent_) {
        auto& sib = parent_->children_;
        for (size_t i = 0; i < sib.size(); ++i)
            if (sib[i].get() == this) return static_cast<int>(i);
    } else if (scene_) {
        auto& roots = scene_->Roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (GameObject* p = parent_) {  // ReleaseChild clears parent_
        auto self = p->ReleaseChild(this);
        // The index counts places after the removal: of A, B, C, moving A to 2 gives B, C, A.
        p->AdoptChild(std::move(self), index);
    } else if (scene_) {
        Scene* s = scene_;
        auto self = s->ReleaseRoot(this);
        s->AdoptRoot(std::move(self), index);
    }
}

std::unique_ptr<GameObject> GameObject::ReleaseChild(GameObject* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    assert(it != children_.end());
    // Ownership passes to the caller; dropping the result destroys the child and its subtree.
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    // The parent is set first, since the refresh below reads its flag.
    child->parent_ = this;
    child->SetScene(scene_);
    child->RefreshHierarchy();
    int n = ChildCount();
    if (index < 0 || index > n) index = n;
    children_.insert(children_.begin() + index, std::move(child));
}

void GameObject::SetScene(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetScene(scene);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // Read before the move, while the chain of old parents is still there to walk.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();
    bool wasActive = ActiveInHierarchy();

    std::unique_ptr<GameObject> self;
    Scene* scene = scene_;
    if (parent_) {
        self = parent_->ReleaseChild(this);
    } else if (scene) {
        self = scene->ReleaseRoot(this);
    } else {
        return;  // not in any tree
    }
    if (newParent) {
        newParent->AdoptChild(std::move(self));
    } else {
        scene->AdoptRoot(std::move(self));
    }
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        // LossyScale multiplies axis by axis, so division undoes it: world scale 6 under a parent
        // of 2 gives local 3. A parent axis of 0 cannot be divided out, so the world value becomes
        // the local one.
        localScale =
            glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                      ps.z != 0 ? scale.z / ps.z : scale.z);
    }
    // The engine hears last, once tree and placement are final.
    bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive)
        if (auto* e = Engine::CurrentOrNull()) e->ActivationChanged(this, nowActive);
}

GameObject* GameObject::CreateChild(std::string childName) {
    auto child = std::make_unique<GameObject>(std::move(childName));
    GameObject* raw = child.get();
    AdoptChild(std::move(child));
    return raw;
}

GameObject* GameObject::Find(const std::string& childName) const {
    // Each child's whole subtree is searched before the next sibling, so a deep match can win over
    // a shallower one later in the list.
    for (auto& c : children_) {
        if (c->name == childName) return c.get();
        if (auto* f = c->Find(childName)) return f;
    }
    return nullptr;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

glm::mat4 GameObject::LocalMatrix() const {
    // Translation × rotation × scale: a point is scaled first, then turned, then moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::toMat4(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 GameObject::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 GameObject::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

void GameObject::SetPosition(const glm::vec3& world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    localPosition = glm::vec3(glm::inverse(parent_->LocalToWorld()) * glm::vec4(world, 1.0f));
}

glm::quat GameObject::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation : localRotation;
}

void GameObject::SetRotation(const glm::quat& world) {
    // World rotation is parent × local, so the parent's inverse goes on the left; normalizing
    // keeps rounding error from building up.
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : world;
}

// A plain product of the axis scales; rotations between the levels are not taken into account.
glm::vec3 GameObject::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale : localScale;
}

glm::vec3 GameObject::LocalEulerAngles() const {
    return glm::degrees(glm::eulerAngles(localRotation));
}

void GameObject::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation = glm::quat(glm::radians(degrees));
}

glm::vec3 GameObject::EulerAngles() const {
    return glm::degrees(glm::eulerAngles(Rotation()));
}

glm::vec3 GameObject::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 GameObject::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 GameObject::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}

void GameObject::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - Position();
    // On top of the target there is no direction to normalize, so the rotation stays.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Within about 2.6 degrees of the up axis, the cross product that gives the sideways axis
    // nearly vanishes; with the default up this means looking straight up or down.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.999f) up = {0, 0, 1};
    SetRotation(glm::quatLookAtLH(dir, up));
}

glm::vec3 GameObject::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 GameObject::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->SetOwner(this);
    // Read here and again on detaching, so the flag must be set before Attach, as AddComponent
    // does, and stay unchanged while attached.
    if (raw->wantsContacts) ++contactListeners_;
    components_.push_back(std::move(component));
    if (auto* e = Engine::CurrentOrNull()) e->RegisterComponent(raw);
}

void GameObject::DetachComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](auto& c) { return c.get() == component; });
    if (it == components_.end()) return;
    // Counted before the erase, which destroys the component.
    if ((*it)->wantsContacts) --contactListeners_;
    components_.erase(it);
}

void GameObject::KillTree() {
    for (auto& c : children_) c->KillTree();
    Kill();
}

}  // namespace engine
