#include "content/market.h"
#include "content/pictures.h"
#include "content/widgets.h"
#include "game/scene/srt_animation.h"
#include "game/shell/tutorial_manager.h"
#include "game/shell/tutorial_pointer.h"
#include "game/state/game_constants.h"

namespace content {

using engine::GameObject;
using namespace market_ui;

// Steps: buy a machine, sell the box, buy another, merge three.
void BuildTutorial(engine::Scene& scene, GameObject* hud, UI_Controller* ui, GameObject* shopBtn) {
    GameObject* fade = Cover(hud, "TutorialFade", {0.0f, 0.0f, 0.0f, 0.55f});
    fade->GetComponent<engine::Image>()->raycastTarget = true;
    fade->SetActive(false);
    // The tutorial's own hand marks when a step shows; the pointer below draws
    // the picture, on a canvas of its own so that it lies over everything.
    GameObject* hand = Panel(hud, "TutorialHand", {0.5f, 0.5f}, {90, 110}, {0, 0}, {0, 0, 0, 0});
    hand->GetComponent<engine::Image>()->raycastTarget = false;
    hand->SetActive(false);

    engine::Sprites::Register("hand", HandPicture(false));
    engine::Sprites::Register("handDown", HandPicture(true));
    GameObject* layer = scene.CreateObject("TutorialPointer");
    layer->AddComponent<engine::Canvas>()->sortingOrder = 5;
    Place(layer, {0, 0}, {1, 1}, {0, 0});
    GameObject* bubble =
        Panel(layer, "Bubble", {0.0f, 0.0f}, {470, 64}, {360, 640}, {1.0f, 1.0f, 1.0f, 0.95f});
    bubble->GetComponent<engine::Image>()->raycastTarget = false;
    bubble->GetComponent<engine::Image>()->cornerRadius = 32.0f;
    engine::Text* sentence = Label(bubble, "Sentence", "", {450, 50}, {0, 0}, 26);
    GameObject* picture =
        Panel(layer, "Hand", {0.0f, 0.0f}, TutorialPointer::kHandSize, {360, 640}, {1, 1, 1, 1});
    picture->GetComponent<engine::Image>()->sprite = "handDown";
    picture->GetComponent<engine::Image>()->raycastTarget = false;
    bubble->SetActive(false);
    picture->SetActive(false);

    engine::Engine::BuildScope scope(engine::Engine::Current());
    auto* pointer = layer->AddComponent<TutorialPointer>();
    pointer->picture = picture;
    pointer->bubble = bubble;
    pointer->sentence = sentence;
    pointer->sentences = {"Tap to buy your first machine", "Tap to sell the box of sweets",
                          "Buy another machine", "Merge three alike into a better one"};
    // The hand taps: a short bob towards the control, back and forth.
    auto* bob = picture->AddComponent<SRT_Animation>();
    bob->type = AnimationType::MoveTo;
    bob->value = {0.0f, -16.0f, 0.0f};
    bob->time = 0.3f;
    bob->easeType = SRT_Animation::EaseType::easeInOutSine;
    bob->loopType = SRT_Animation::LoopType::pingPong;
    bob->onStart = false;
    bob->onEnable = true;
    auto* tutorial = hud->AddComponent<TutorialManager>();
    tutorial->hand = hand->GetComponent<engine::Image>();
    tutorial->tutorialFadeScreen = fade;
    tutorial->shopBtn = shopBtn;
    GameObject* steps[4] = {ui->addmachineBtn.get(), ui->sellBtn.get(), ui->addmachineBtn.get(),
                            ui->mergeBtn.get()};
    // The tutorial hides the shop from its first step until its fourth shows
    // it: a run that starts part way through starts with it hidden as well.
    const int32_t step = GameConstants::Instance().tutorialIndex;
    if (shopBtn && step >= 0 && step < 4) shopBtn->SetActive(false);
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
