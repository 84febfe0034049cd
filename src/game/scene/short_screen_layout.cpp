/*
 * Both callbacks lead to Apply, which records the widgets' built values, picks a layout from the
 * current screen height and writes to the widgets only when that choice changes.
 */
#include "game/scene/short_screen_layout.h"

#include "platform/engine/engine.h"

const engine::TypeInfo& ShortScreenLayout::StaticType() {
    static const engine::TypeInfo type{"ShortScreenLayout"};
    return type;
}

void ShortScreenLayout::Apply() {
    if (built_.size() != places.size()) {
        // What each widget has as built, taken before the first switch.
        built_.clear();
        for (const Place& p : places) {
            Built b;
            if (p.widget)
                if (auto* rt = p.widget->GetComponent<engine::RectTransform>()) {
                    b.position = rt->anchoredPosition;
                    b.size = rt->sizeDelta;
                    b.scale = p.widget->localScale;
                }
            // Pushed even for a place with no widget or rectangle, so that built_[i] keeps
            // matching places[i].
            built_.push_back(b);
        }
        shown_ = 0;
    }
    // With minHeight 600, a height of 599 picks the short layout and 600 keeps the built one.
    const int wanted =
        static_cast<float>(engine::Engine::Current().input.screenHeight) < minHeight ? 1 : 0;
    if (wanted == shown_) return;
    shown_ = wanted;
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        auto* rt = p.widget ? p.widget->GetComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        const Built& b = built_[i];
        if (p.position) rt->anchoredPosition = shown_ ? *p.position : b.position;
        if (p.size) rt->sizeDelta = shown_ ? *p.size : b.size;
        if (p.scale) p.widget->localScale = shown_ ? *p.scale : b.scale;
    }
}
