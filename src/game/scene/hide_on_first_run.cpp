#include "game/scene/hide_on_first_run.h"

#include "platform/engine/ui.h"

const engine::TypeInfo& HideOnFirstRun::StaticType() {
    static const engine::TypeInfo type{"HideOnFirstRun"};
    return type;
}

void HideOnFirstRun::Awake() {
    // The object stays active so that its components first run; its picture
    // and its children are put away until then.
    if (auto* image = gameObject()->GetComponent<engine::Image>()) {
        pictureWasOn_ = image->Enabled();
        image->SetEnabled(false);
    }
    for (auto& child : gameObject()->Children())
        if (child->ActiveSelf()) {
            putAway_.emplace_back(child.get());
            child->SetActive(false);
        }
}

void HideOnFirstRun::Start() {
    gameObject()->SetActive(false);
    if (auto* image = gameObject()->GetComponent<engine::Image>(); image && pictureWasOn_)
        image->SetEnabled(true);
    for (auto& child : putAway_)
        if (child) child->SetActive(true);
    putAway_.clear();
}
