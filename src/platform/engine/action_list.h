#pragma once
// An editor-style list of bound calls: each names a component and one of its
// public operations (with the number an item button passes: its index, or a
// float for operations that take one). Buttons
// and relays run their lists through this.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/log.h"

namespace engine {

struct BoundCall {
    Handle<Component> target;
    std::string operation;
    std::optional<double> argument;
};

class ActionList {
  public:
    void Bind(Component* target, std::string operation,
              std::optional<double> argument = std::nullopt) {
        calls_.push_back({target, std::move(operation), argument});
    }
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    const std::vector<BoundCall>& Calls() const { return calls_; }
    bool Empty() const { return calls_.empty() && listeners_.empty(); }

    // Runs the bound calls in order, then the code-added listeners.
    void Invoke() const {
        auto calls = calls_;
        for (auto& call : calls) {
            Component* c = call.target.get();
            if (!c) continue;
            const Operation* op = c->Type().FindOperation(call.operation);
            if (!op) {
                Log::Error("Bound call to missing operation " + c->Type().Name() + "." +
                           call.operation);
                continue;
            }
            if (op->TakesInt())
                op->callInt(*c, static_cast<int>(call.argument.value_or(0.0)));
            else if (op->TakesFloat())
                op->callFloat(*c, static_cast<float>(call.argument.value_or(0.0)));
            else
                op->call(*c);
        }
        auto listeners = listeners_;
        for (auto& l : listeners) l();
    }

  private:
    std::vector<BoundCall> calls_;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
