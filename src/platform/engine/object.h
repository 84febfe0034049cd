#pragma once
// The base of everything that lives in a scene, and weak handles to it.
// A handle reads as empty once its target has been destroyed, so code can keep
// a reference to an object without owning it.
#include <memory>

namespace engine {

class Object {
  public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A destroyed object's token has expired.
    std::weak_ptr<void> Token() const { return alive_; }
    bool IsAlive() const { return alive_ != nullptr; }

  protected:
    // Called exactly once when the object is torn down.
    void Kill() { alive_.reset(); }

  private:
    std::shared_ptr<void> alive_ = std::make_shared<char>(0);
};

template <typename T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target) {
        if (target) token_ = target->Token();
    }
    template <typename U>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

}  // namespace engine
