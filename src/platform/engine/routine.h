#pragma once
// Timed routines as C++20 coroutines. A routine belongs to the component that
// started it and ends with it (and when its object is deactivated).
//
//     engine::Routine Blink() {
//         co_await engine::WaitSeconds{0.05f};      // game time
//         co_await engine::WaitRealSeconds{1.0f};   // real time
//         co_await engine::NextFrame{};
//     }
//
// The awaitables are plain data on purpose: keep them that way (or give them a
// constructor) so a brace-initialised temporary is never destroyed twice.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/engine/coroutine.h"

namespace engine {

struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct NextFrame {};
// Resumes on the first frame on which the condition holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

enum class WakeKind { Now, NextFrame, GameTime, RealTime, Condition };

class Routine {
  public:
    struct promise_type;
    using HandleType = coro::coroutine_handle<promise_type>;

    struct Awaiter {
        promise_type* promise;
        WakeKind kind;
        int64_t at;
        bool await_ready() const noexcept { return false; }
        void await_suspend(HandleType) const noexcept {
            promise->wakeKind = kind;
            promise->wakeAt = at;
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        WakeKind wakeKind = WakeKind::Now;
        int64_t wakeAt = 0;
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        Awaiter await_transform(WaitSeconds w) noexcept;
        Awaiter await_transform(WaitRealSeconds w) noexcept;
        Awaiter await_transform(NextFrame) noexcept;
        Awaiter await_transform(WaitUntil w) noexcept;
    };

    Routine() = default;
    explicit Routine(HandleType h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine frame over to the scheduler.
    HandleType Release() { return std::exchange(handle_, {}); }

  private:
    HandleType handle_;
};

// Identifies a started routine, for StopCoroutine. Zero names none.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace engine
