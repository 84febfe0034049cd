/*
 * Holds the widgets' type tables, the run's sprite looks and the few widget operations that need
 * more than a field access. Each table is built once, on first use, and Button's is the only one
 * with an operation, which lets a click be called by name.
 */
#include "platform/engine/ui.h"

#include <map>

#include "platform/engine/session.h"

namespace engine {

const TypeInfo& RectTransform::StaticType() {
    static const TypeInfo type{"RectTransform"};
    return type;
}
const TypeInfo& Canvas::StaticType() {
    static const TypeInfo type{"Canvas"};
    return type;
}
const TypeInfo& Text::StaticType() {
    static const TypeInfo type{"Text"};
    return type;
}
const TypeInfo& Image::StaticType() {
    static const TypeInfo type{"Image"};
    return type;
}
const TypeInfo& Button::StaticType() {
    static const TypeInfo type{"Button", {Op("Click", &Button::ClickOp)}};
    return type;
}

namespace {
// The run's sprites.
struct SpriteTable {
    std::map<std::string, SpriteLook> table;
};
std::map<std::string, SpriteLook>& Table() {
    return Session::Current().Get<SpriteTable>().table;
}
}  // namespace

void Sprites::Register(const std::string& name, const SpriteLook& look) {
    Table()[name] = look;
}

const SpriteLook* Sprites::Find(const std::string& name) {
    auto& table = Table();
    auto it = table.find(name);
    // Map nodes stay put, so the pointer survives later registrations; registering the same name
    // again changes the look it points to.
    return it == table.end() ? nullptr : &it->second;
}

void Image::SetNativeSize() {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->sizeDelta = nativeSize;
}

bool Button::Click() {
    // A refused click runs nothing and reports false.
    if (!interactable || !gameObject() || !gameObject()->ActiveInHierarchy()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
