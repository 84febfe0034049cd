#pragma once
// A scene object: a node of a scene's tree with a name, a tag, an active flag,
// a transform (local position, rotation, scale; world placement derived),
// ordered children and components.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace engine {

class Component;
class Scene;

class GameObject final : public Object {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    // --- active flag -------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    // Active and every parent active (kept up to date, so asking is cheap).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    // --- tree ----------------------------------------------------------------
    GameObject* Parent() const { return parent_; }
    Scene* OwnerScene() const { return scene_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // nullptr when out of range.
    GameObject* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Moves this object under `parent` (nullptr: the root of its scene), as the
    // last child. With worldPositionStays the world placement is kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // Creates a child object (as the last child).
    GameObject* CreateChild(std::string childName);
    // Depth-first search of the subtree below (not including this object).
    GameObject* Find(const std::string& childName) const;
    bool IsChildOf(const GameObject* ancestor) const;
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }

    // --- transform -------------------------------------------------------------
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LossyScale() const;
    // Euler angles in degrees (x, y, z), as an editor shows them.
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 EulerAngles() const;
    glm::vec3 Forward() const;
    glm::vec3 Up() const;
    glm::vec3 Right() const;
    // Turns so that the forward axis points at `target`.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    // --- components --------------------------------------------------------------
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->wantsUpdate = FramePassesOf<T>::update;
        raw->wantsLateUpdate = FramePassesOf<T>::lateUpdate;
        raw->wantsContacts = FramePassesOf<T>::contacts;
        raw->wantsAppEvents = FramePassesOf<T>::appEvents;
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentAs<T>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Whether a component here has contact or trigger calls (kept as they come and go).
    bool HasContactListeners() const { return contactListeners_ > 0; }

    // Internal: called by the engine.
    void Attach(std::unique_ptr<Component> component);
    void DetachComponent(Component* component);
    void SetScene(Scene* scene);
    void SetParentRaw(GameObject* parent) { parent_ = parent; }
    std::unique_ptr<GameObject> ReleaseChild(GameObject* child);
    void AdoptChild(std::unique_ptr<GameObject> child, int index = -1);
    bool destroyRequested = false;
    void KillTree();
    // Works out the cached hierarchy flag again for this object and below it.
    void RefreshHierarchy();

  private:
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    size_t contactListeners_ = 0;
};

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (auto& c : components_)
        if (auto* t = ComponentAs<T>(c.get()); t && c->IsAlive()) out.push_back(t);
    for (auto& ch : children_) {
        auto sub = ch->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace engine
