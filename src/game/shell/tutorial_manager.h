#pragma once
// The first-run tutorial: a pointing hand over a dimmed screen leads through
// four taps of the HUD. The step reached is saved, so it resumes where it
// stopped; it also keeps the shop button hidden until its step.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/session.h"
#include "platform/engine/ui.h"

class TutorialManager : public engine::Component {
    CONFECTORY_COMPONENT(TutorialManager)
  public:
    // The run's one TutorialManager (none outside a level that has one).
    inline static engine::SessionPointer<TutorialManager> Instance;

    // Editor-set.
    engine::Handle<engine::Image> hand;
    engine::Handle<engine::GameObject> tutorialFadeScreen;
    std::vector<engine::Handle<engine::GameObject>> selectedButton;  // one per step
    engine::Handle<engine::GameObject> shopBtn;

    static constexpr float kHandHeight = -1054.0f;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    bool IsTutorialDone() const;
    void UpdateIndex();

    bool IsTutActive() const { return isTutActive; }

  private:
    void ManageTutorial();
    void PlaceHandLow();
    void ShowShopButton(bool show);

    int32_t previusSiblingIndex = 0;
    bool isTutActive = false;
};
