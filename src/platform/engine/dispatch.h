#pragma once
// The one guard around every call the game's dispatch makes on its own
// (frame calls, physics calls, delayed calls, routines, tweens' callbacks,
// button bindings, completions queued for the game thread, the runner's
// `call`): an exception it throws is logged as an error line and play goes on.
#include <exception>
#include <string>
#include <utility>

namespace engine {

// Logs "<what> failed: <reason>" for the exception being handled.
void LogDispatchFailure(const std::string& what, const std::exception_ptr& failure) noexcept;

// Runs `fn`; if it throws, logs what `describe()` names and returns false.
// `describe` is only called on failure, so naming the call costs nothing.
template <typename Fn, typename Describe>
bool Guarded(Fn&& fn, Describe&& describe) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        std::exception_ptr failure = std::current_exception();
        try {
            LogDispatchFailure(describe(), failure);
        } catch (...) {
            LogDispatchFailure("A call", failure);
        }
        return false;
    }
}

}  // namespace engine
