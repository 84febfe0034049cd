/*
 * Runs the tutorial as a small state machine polled every frame. LateUpdate looks at the saved
 * tutorialIndex and, once that step's condition holds, ManageTutorial dims the screen, raises the
 * step's button and shows the hand. UpdateIndex undoes this and moves to the next step. The
 * isTutActive latch joins the two: a step opens once, and advances only after it was opened.
 */
#include "game/shell/tutorial_manager.h"

#include "game/state/game_constants.h"

using engine::GameObject;

const engine::TypeInfo& TutorialManager::StaticType() {
    static const engine::TypeInfo type{
        "TutorialManager",
        {engine::Op("UpdateIndex", &TutorialManager::UpdateIndex)},
        {engine::Field("hand", &TutorialManager::hand),
         engine::Field("tutorialFadeScreen", &TutorialManager::tutorialFadeScreen),
         engine::Field("selectedButton", &TutorialManager::selectedButton),
         engine::Field("shopBtn", &TutorialManager::shopBtn)}};
    return type;
}

namespace {
void SetAsLastSibling(GameObject* obj) {
    if (GameObject* parent = obj->Parent()) obj->SetSiblingIndex(parent->ChildCount() - 1);
}
}  // namespace

void TutorialManager::Awake() {
    Instance = this;
}

void TutorialManager::OnDestroy() {
    // The test keeps a component destroyed late from clearing an Instance that another one has
    // since set.
    if (Instance == this) Instance = nullptr;
}

bool TutorialManager::IsTutorialDone() const {
    return GameConstants::Instance().tutorialIndex >= static_cast<int32_t>(selectedButton.size());
}

void TutorialManager::ManageTutorial() {
    // LateUpdate calls this every frame. Without the latch a second pass would record the raised
    // position as previusSiblingIndex, and the button could not return to its place.
    if (isTutActive) return;
    const int32_t i = GameConstants::Instance().tutorialIndex;
    if (i < 0 || i >= static_cast<int32_t>(selectedButton.size())) return;
    GameObject* button = selectedButton[static_cast<size_t>(i)].get();
    // Leaves before the latch is set, so a missing button dims nothing and is looked for again
    // next frame.
    if (!button) return;
    isTutActive = true;
    if (tutorialFadeScreen) tutorialFadeScreen->SetActive(true);
    // Raise the button above the fade layer, remembering where it stood.
    previusSiblingIndex = button->GetSiblingIndex();
    SetAsLastSibling(button);
    if (!hand) return;
    GameObject* handObject = hand->gameObject();
    if (auto* image = button->GetComponent<engine::Image>())
        handObject->SetPosition(image->gameObject()->Position());
    // Moved after the button, so that under a shared parent the hand ends up above it.
    SetAsLastSibling(handObject);
    handObject->SetActive(true);
}

void TutorialManager::UpdateIndex() {
    // A call while no step is showing is ignored, so repeated taps cannot skip steps.
    if (!isTutActive) return;
    isTutActive = false;
    if (hand) hand->gameObject()->SetActive(false);
    if (tutorialFadeScreen) tutorialFadeScreen->SetActive(false);
    GameConstants& gc = GameConstants::Instance();
    // The index still names the raised button here, so its place must be restored before the
    // increment.
    if (gc.tutorialIndex >= 0 && gc.tutorialIndex < static_cast<int32_t>(selectedButton.size()))
        if (GameObject* button = selectedButton[static_cast<size_t>(gc.tutorialIndex)].get())
            button->SetSiblingIndex(previusSiblingIndex);
    gc.tutorialIndex = OneMore(gc.tutorialIndex);
}

void TutorialManager::PlaceHandLow() {
    if (!hand) return;
    if (auto* rect = hand->gameObject()->GetComponent<engine::RectTransform>())
        rect->anchoredPosition.y = kHandHeight;
}

void TutorialManager::ShowShopButton(bool show) {
    if (shopBtn) shopBtn->SetActive(show);
}

// The conditions only open a step. Once open it stays until UpdateIndex, even if the cash falls
// again. Step 1, for instance, opens at a totalCash of 5 or a sellCashAmount of 6.
void TutorialManager::LateUpdate() {
    const GameConstants& gc = GameConstants::Instance();
    switch (gc.tutorialIndex) {
        case 0:
            ManageTutorial();
            PlaceHandLow();
            ShowShopButton(false);
            break;
        case 1:
            if (gc.sellCashAmount > 5 || gc.totalCash > 4) ManageTutorial();
            break;
        case 2:
            if (gc.totalCash > 4) ManageTutorial();
            break;
        case 3:
            if (gc.GetMachineCount() >= 3) {
                ManageTutorial();
                PlaceHandLow();
                ShowShopButton(true);
            }
            break;
        default:
            break;
    }
}
