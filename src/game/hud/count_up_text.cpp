/*
 * Eases the drawn cash toward the record's total, which is polled on each update, so code that
 * changes cash need not notify it.
 */
#include "game/hud/count_up_text.h"

#include <algorithm>
#include <cmath>

#include "game/hud/score_show.h"
#include "game/state/game_constants.h"
#include "platform/engine/engine.h"

const engine::TypeInfo& CountUpText::StaticType() {
    static const engine::TypeInfo type{"CountUpText"};
    return type;
}

void CountUpText::Start() {
    target_ = GameConstants::Instance().totalCash;
    shown_ = from_ = target_;
    elapsed_ = seconds;
    if (auto* t = gameObject()->GetComponent<engine::Text>()) t->text = hud::ScoreShow(target_);
}

void CountUpText::Update() {
    const int32_t cash = GameConstants::Instance().totalCash;
    // A change during a count starts a new one from the figure now shown. After a drop, from_
    // equals target_, so nothing is left to animate.
    if (cash != target_) {
        if (cash < target_) shown_ = cash;  // spending shows at once
        from_ = shown_;
        target_ = cash;
        elapsed_ = 0.0f;
    }
    if (elapsed_ < seconds) {
        elapsed_ += engine::Time::unscaledDeltaTime();
        float t = std::clamp(elapsed_ / seconds, 0.0f, 1.0f);
        // Fast at first, then slowing: halfway through the time, 0.75 of the distance is covered.
        float eased = 1.0f - (1.0f - t) * (1.0f - t);
        shown_ = from_ + (static_cast<double>(target_) - from_) * static_cast<double>(eased);
    } else {
        shown_ = target_;
    }
    if (auto* t = gameObject()->GetComponent<engine::Text>())
        t->text = hud::ScoreShow(static_cast<int32_t>(std::llround(shown_)));
}
