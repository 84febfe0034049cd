#include "game/market/market_view.h"

#include "game/hud/ui_controller.h"

const engine::TypeInfo& MarketView::StaticType() {
    static const engine::TypeInfo type{"MarketView"};
    return type;
}

void MarketView::OnEnable() {
    if (engine::GameObject* cam = camera.get()) {
        savedPosition_ = cam->localPosition;
        savedRotation_ = cam->localRotation;
        saved_ = true;
        cam->SetPosition(viewPosition);
        cam->LookAt(lookAt);
    }
    wasActive_.clear();
    for (auto& h : hidden) {
        wasActive_.push_back(h && h->ActiveSelf());
        if (h) h->SetActive(false);
    }
}

void MarketView::LateUpdate() {
    // The HUD shows its buttons again as cash changes; keep them away meanwhile.
    for (auto& h : hidden)
        if (h && h->ActiveSelf()) h->SetActive(false);
}

void MarketView::OnDisable() {
    if (engine::GameObject* cam = camera.get(); cam && saved_) {
        cam->localPosition = savedPosition_;
        cam->localRotation = savedRotation_;
    }
    saved_ = false;
    for (size_t i = 0; i < hidden.size() && i < wasActive_.size(); ++i)
        if (hidden[i] && wasActive_[i]) hidden[i]->SetActive(true);
    // Cash may have changed meanwhile: the HUD decides which buttons show now.
    if (UI_Controller* u = ui.get()) u->UpdateButtons();
}
