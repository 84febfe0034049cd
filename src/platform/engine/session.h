#pragma once
// One run of the game. Everything a run owns that code reaches from anywhere
// (the game-state record and its advert flags, the save state, the services,
// the random generator, the wall clock, the link opener, the sprites, the
// singletons' instances) lives in the engine's session, never in a
// process-wide static. A new engine is a new run; two engines on two threads
// are two runs that share nothing.
//
// The layers above keep their static names as thin accessors onto the current
// session: a per-run value of any type by type (Get<T>), or one reached
// through a static accessor object (SessionValue, SessionPointer).
#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class Session {
  public:
    Session() = default;
    // Per-run values go in the reverse order of their creation.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The current engine's session; with no engine running on this thread, a
    // message and a stop (per-run state used outside any run is a bug).
    static Session& Current();
    static Session* CurrentOrNull();

    // The run's one T, default-constructed on first use.
    template <typename T>
    T& Get() {
        static const size_t id = NewSlotId();
        return Made<T>(id, [] { return std::make_unique<Holder<T>>(); });
    }

    // The value of a numbered slot (see SessionValue), made from `initial` on first use.
    template <typename V>
    V& Slot(size_t id, const V& initial) {
        return Made<V>(id, [&] { return std::make_unique<Holder<V>>(initial); });
    }

    // A fresh slot number; numbers are shared by every session.
    static size_t NewSlotId();

  private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <typename V>
    struct Holder final : HolderBase {
        Holder() = default;
        explicit Holder(const V& v) : value(v) {}
        V value{};
    };

    // The value in slot `id`, made by `make` when the slot is empty.
    template <typename V, typename Make>
    V& Made(size_t id, Make&& make) {
        if (id < slots_.size() && slots_[id]) return static_cast<Holder<V>*>(slots_[id])->value;
        if (id >= slots_.size()) slots_.resize(id + 1, nullptr);
        owned_.push_back(make());
        slots_[id] = owned_.back().get();
        return static_cast<Holder<V>*>(slots_[id])->value;
    }

    std::vector<HolderBase*> slots_;                  // by slot number
    std::vector<std::unique_ptr<HolderBase>> owned_;  // in creation order
};

// A value every session has its own copy of, reached through a static object:
// `static SessionValue<bool> canShowAds{true};` reads and writes the current
// session's flag. Reached with no running engine on the thread it is a
// programming error: a message on standard error and the process stops
// (Session::Current).
template <typename V>
class SessionValue {
  public:
    SessionValue() : id_(Session::NewSlotId()) {}
    explicit SessionValue(V initial) : id_(Session::NewSlotId()), initial_(std::move(initial)) {}
    SessionValue(const SessionValue&) = delete;
    SessionValue& operator=(const SessionValue&) = delete;

    V& Value() const { return Session::Current().Slot<V>(id_, initial_); }
    operator V&() const { return Value(); }
    SessionValue& operator=(V v) {
        Value() = std::move(v);
        return *this;
    }

  private:
    size_t id_;
    V initial_{};
};

// A per-run pointer reached through a static, used as the pointer itself:
// `static SessionPointer<GameController> Instance;` then `Instance->AddMachine()`.
template <typename T>
class SessionPointer {
  public:
    T* get() const { return value_.Value(); }
    operator T*() const { return get(); }
    T* operator->() const {
        assert(get() && "no instance in this run");
        return get();
    }
    SessionPointer& operator=(T* p) {
        value_ = p;
        return *this;
    }

  private:
    SessionValue<T*> value_{nullptr};
};

// A per-run weak handle reached through a static, used as the handle itself.
template <typename T>
class SessionHandle {
  public:
    T* get() const { return value_.Value().get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    SessionHandle& operator=(T* p) {
        value_.Value() = Handle<T>(p);
        return *this;
    }
    void reset() { value_.Value().reset(); }

  private:
    SessionValue<Handle<T>> value_;
};

}  // namespace engine
