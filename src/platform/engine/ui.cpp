#include "platform/engine/ui.h"

#include <map>
#include <mutex>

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
std::mutex g_spriteMutex;
std::map<std::string, SpriteLook>& SpriteTable() {
    static std::map<std::string, SpriteLook> table;
    return table;
}
}  // namespace

void Sprites::Register(const std::string& name, const SpriteLook& look) {
    std::lock_guard lock(g_spriteMutex);
    SpriteTable()[name] = look;
}

const SpriteLook* Sprites::Find(const std::string& name) {
    std::lock_guard lock(g_spriteMutex);
    auto it = SpriteTable().find(name);
    return it == SpriteTable().end() ? nullptr : &it->second;
}

void Image::SetNativeSize() {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->sizeDelta = nativeSize;
}

bool Button::Click() {
    if (!interactable || !gameObject() || !gameObject()->ActiveInHierarchy()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
