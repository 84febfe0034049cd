#include "platform/engine/session.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/engine.h"

namespace engine {
namespace {
// Slot numbers only: the values themselves are per session.
constinit std::atomic<size_t> g_nextSlot{0};
}  // namespace

Session::~Session() {
    while (!owned_.empty()) owned_.pop_back();
}

Session& Session::Current() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) {
        // Per-run state reached with no run on this thread: a programming error.
        std::fputs("confectory: per-run state used outside any run (no engine on this thread)\n",
                   stderr);
        std::abort();
    }
    return e->session;
}

Session* Session::CurrentOrNull() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->session : nullptr;
}

size_t Session::NewSlotId() {
    return g_nextSlot.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
