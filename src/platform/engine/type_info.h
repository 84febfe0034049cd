#pragma once
// The per-type table of a component's public operations and of the fields that
// name scene objects. One table serves delayed calls by name, button and action
// list bindings, the runner's `call` and `click`, and its `ui` dump.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class Component;

struct Operation {
    std::string name;
    std::function<void(Component&)> call;              // set when it takes no argument
    std::function<void(Component&, int)> callInt;      // set when it takes one integer
    std::function<void(Component&, float)> callFloat;  // set when it takes one float
    // The integers the operation is declared for; callInt with any other does
    // nothing, and the runner refuses it as a script error.
    int minArg = 0;
    int maxArg = 0;
    bool TakesInt() const { return static_cast<bool>(callInt); }
    bool TakesFloat() const { return static_cast<bool>(callFloat); }
    bool Accepts(int v) const { return v >= minArg && v <= maxArg; }
};

struct FieldInfo {
    std::string name;
    bool isArray = false;
    // The objects the field names now (empty handles read as nullptr).
    std::function<std::vector<Object*>(Component&)> get;
};

class TypeInfo {
  public:
    TypeInfo(std::string name, std::vector<Operation> operations = {},
             std::vector<FieldInfo> fields = {})
        : name_(std::move(name)), operations_(std::move(operations)), fields_(std::move(fields)) {}

    const std::string& Name() const { return name_; }
    const Operation* FindOperation(const std::string& name) const {
        for (auto& op : operations_)
            if (op.name == name) return &op;
        return nullptr;
    }
    const FieldInfo* FindField(const std::string& name) const {
        for (auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }
    const std::vector<Operation>& Operations() const { return operations_; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }

  private:
    std::string name_;
    std::vector<Operation> operations_;
    std::vector<FieldInfo> fields_;
};

template <typename T>
Operation Op(std::string name, void (T::*fn)()) {
    Operation op;
    op.name = std::move(name);
    op.call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
    return op;
}

// An operation taking one integer declares the integers it takes, [lo, hi].
template <typename T>
Operation Op(std::string name, void (T::*fn)(int), int lo, int hi) {
    Operation op;
    op.name = std::move(name);
    op.minArg = lo;
    op.maxArg = hi;
    op.callInt = [fn, lo, hi](Component& c, int v) {
        if (v >= lo && v <= hi) (static_cast<T&>(c).*fn)(v);
    };
    return op;
}

template <typename T>
Operation Op(std::string name, void (T::*fn)(float)) {
    Operation op;
    op.name = std::move(name);
    op.callFloat = [fn](Component& c, float v) { (static_cast<T&>(c).*fn)(v); };
    return op;
}

template <typename T, typename U>
FieldInfo Field(std::string name, Handle<U> T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.get = [member](Component& c) {
        return std::vector<Object*>{static_cast<Object*>((static_cast<T&>(c).*member).get())};
    };
    return f;
}

template <typename T, typename U>
FieldInfo Field(std::string name, std::vector<Handle<U>> T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.isArray = true;
    f.get = [member](Component& c) {
        std::vector<Object*> out;
        for (auto& h : static_cast<T&>(c).*member) out.push_back(static_cast<Object*>(h.get()));
        return out;
    };
    return f;
}

}  // namespace engine

// Declares a component type's name and its table; define StaticType() in the
// source file with the operations and fields.
#define CONFECTORY_COMPONENT(TypeName)                \
  public:                                             \
    static const ::engine::TypeInfo& StaticType();    \
    const ::engine::TypeInfo& Type() const override { \
        return StaticType();                          \
    }                                                 \
                                                      \
  private:
