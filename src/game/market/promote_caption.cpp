/*
 * Turns the bar's fill into the button's caption on each LateUpdate, writing the label only when
 * the wording changes.
 */
#include "game/market/promote_caption.h"

#include <algorithm>
#include <cmath>
#include <string>

const engine::TypeInfo& PromoteCaption::StaticType() {
    static const engine::TypeInfo type{"PromoteCaption"};
    return type;
}

std::string PromoteCaption::TextFor(float fill) {
    if (fill >= 1.0f) return "Send a buyer!";
    // A fill of 0.5 gives lround(2.0) = 2, so "Promote 2/4"; the clamp keeps a negative fill at 0.
    const int done = std::clamp(static_cast<int>(std::lround(fill * kTaps)), 0, kTaps);
    return "Promote " + std::to_string(done) + "/" + std::to_string(kTaps);
}

void PromoteCaption::LateUpdate() {
    auto* image = bar.get();
    auto* text = label.get();
    if (!image || !text) return;
    std::string want = TextFor(image->FillAmount());
    if (text->text != want) text->text = std::move(want);
}
