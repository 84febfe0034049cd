#include "content/market.h"
#include "game/market/games_play_ads_popup.h"
#include "game/scene/on_enable_disable.h"
#include "game/scene/srt_animation.h"

namespace content {

using engine::GameObject;
using namespace market_ui;

// The HUD lays out the popup's card and close control; this adds the offer.
void BuildAdFreePopup(GameObject* popup) {
    GameObject* card = popup->Find("Card");
    GameObject* parent = card ? card : popup;
    engine::Engine::BuildScope scope(engine::Engine::Current());
    if (card) {
        // Opening the popup drops its panel in from above.
        auto* drop = card->AddComponent<SRT_Animation>();
        drop->type = AnimationType::MoveFrom;
        drop->value = {0.0f, 260.0f, 0.0f};
        drop->time = 0.3f;
        drop->easeType = SRT_Animation::EaseType::easeOutBack;
        drop->onStart = false;
        auto* relay = popup->AddComponent<OnEnable_Disable>();
        relay->onEnable.Bind(drop, "MoveFrom");
    }
    auto* offer = popup->AddComponent<GamesPlayAdsPopup>();
    offer->rAdsCounter = Label(parent, "RAdsCounter", "0/3", {200, 50}, {0, 30}, 36);
    GameObject* watch =
        Panel(parent, "WatchAdsBtn", {0.5f, 0.5f}, {260, 80}, {0, -30}, {0.3f, 0.72f, 0.36f, 1});
    Label(watch, "Label", "Watch ad", {250, 40}, {0, 0}, 30);
    watch->AddComponent<engine::Button>()->onClick.Bind(offer, "WatchAds");
}

}  // namespace content
