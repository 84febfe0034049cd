#pragma once
// An editor-style list of bound calls: each names a component and one of its
// public operations (with the number an item button passes: its index, or a
// float for operations that take one). Buttons and relays run their lists
// through this.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/dispatch.h"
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
            if (op->TakesInt()) {
                const double arg = call.argument.value_or(0.0);
                // Only whole numbers within the declared range reach the operation.
                const bool whole = arg >= op->minArg && arg <= op->maxArg &&
                                   arg == static_cast<double>(static_cast<int>(arg));
                if (!whole) {
                    char shown[32];
                    std::snprintf(shown, sizeof shown, "%g", arg);
                    Log::Error("Bound call " + c->Type().Name() + "." + call.operation + "(" +
                               shown + ") outside " + std::to_string(op->minArg) + " to " +
                               std::to_string(op->maxArg));
                    continue;
                }
                const int v = static_cast<int>(arg);
                Guarded([&] { op->callInt(*c, v); }, [&] { return Describe(*c, call.operation); });
            } else if (op->TakesFloat()) {
                const float v = static_cast<float>(call.argument.value_or(0.0));
                Guarded([&] { op->callFloat(*c, v); },
                        [&] { return Describe(*c, call.operation); });
            } else {
                Guarded([&] { op->call(*c); }, [&] { return Describe(*c, call.operation); });
            }
        }
        auto listeners = listeners_;
        for (auto& l : listeners) Guarded(l, [] { return std::string("A bound listener"); });
    }

  private:
    static std::string Describe(const Component& c, const std::string& operation) {
        return "Bound call " + c.Type().Name() + "." + operation;
    }
    std::vector<BoundCall> calls_;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
