#include "content/market.h"
#include "game/shell/tutorial_manager.h"

namespace content {

using engine::GameObject;
using namespace market_ui;

// Steps: buy a machine, sell the box, buy another, merge three.
void BuildTutorial(GameObject* hud, UI_Controller* ui, GameObject* shopBtn) {
    GameObject* fade = Cover(hud, "TutorialFade", {0.0f, 0.0f, 0.0f, 0.55f});
    fade->GetComponent<engine::Image>()->raycastTarget = true;
    fade->SetActive(false);
    GameObject* hand =
        Panel(hud, "TutorialHand", {0.5f, 0.5f}, {90, 110}, {0, 0}, {1.0f, 0.9f, 0.8f, 1});
    hand->GetComponent<engine::Image>()->sprite = "hand";
    hand->GetComponent<engine::Image>()->raycastTarget = false;
    hand->SetActive(false);

    engine::Engine::BuildScope scope(engine::Engine::Current());
    auto* tutorial = hud->AddComponent<TutorialManager>();
    tutorial->hand = hand->GetComponent<engine::Image>();
    tutorial->tutorialFadeScreen = fade;
    tutorial->shopBtn = shopBtn;
    GameObject* steps[4] = {ui->addmachineBtn.get(), ui->sellBtn.get(), ui->addmachineBtn.get(),
                            ui->mergeBtn.get()};
    for (GameObject* button : steps) {
        tutorial->selectedButton.push_back(button);
        if (!button) continue;
        auto* b = button->GetComponent<engine::Button>();
        // One binding per button, even when two steps share it.
        if (!b) continue;
        bool bound = false;
        for (auto& call : b->onClick.Calls()) bound |= call.operation == "UpdateIndex";
        if (!bound) b->onClick.Bind(tutorial, "UpdateIndex");
    }
}

}  // namespace content
