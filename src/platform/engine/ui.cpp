#include "platform/engine/ui.h"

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

void Image::SetNativeSize() {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->sizeDelta = nativeSize;
}

bool Button::Click() {
    if (!interactable || !gameObject() || !gameObject()->ActiveInHierarchy()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
