/*
 * Picks a boost button's caption from the button's own child state on each late update, keeping no
 * state itself; a missing child counts as idle.
 */
#include "game/hud/boost_caption.h"

const engine::TypeInfo& BoostCaption::StaticType() {
    static const engine::TypeInfo type{"BoostCaption"};
    return type;
}

bool BoostCaption::Running() const {
    const engine::GameObject* mark = gameObject()->GetChild(1);
    return mark && !mark->ActiveSelf();
}

void BoostCaption::LateUpdate() {
    engine::Text* t = label.get();
    if (!t) return;
    const std::string& want = Running() ? runningText : idleText;
    if (t->text != want) t->text = want;
}
