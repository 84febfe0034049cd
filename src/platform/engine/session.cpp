#include "platform/engine/session.h"

#include <atomic>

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
    return Engine::Current().session;
}

Session* Session::CurrentOrNull() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->session : nullptr;
}

size_t Session::NewSlotId() {
    return g_nextSlot.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
