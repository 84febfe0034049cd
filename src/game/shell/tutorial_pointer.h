#pragma once
// The picture of the tutorial's pointing hand and its sentence. The tutorial
// decides when its hand shows; this draws a hand whose fingertip lies inside
// the highlighted control, wherever that control is laid out (an overlay
// widget, or an object in the world seen through the main camera), and says
// in one sentence what to do.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"

class TutorialPointer : public engine::Component {
    CONFECTORY_COMPONENT(TutorialPointer)
  public:
    // The hand picture (anchored at the canvas's bottom left, pivot centred),
    // its sentence bubble and text; one sentence per step.
    engine::Handle<engine::GameObject> picture;
    engine::Handle<engine::GameObject> bubble;
    engine::Handle<engine::Text> sentence;
    std::vector<std::string> sentences;

    void LateUpdate() override;

    // The fingertip in the canvas's reference pixels while the hand shows.
    std::optional<glm::vec2> Tip() const;
    // Where a target control stands on the screen, in reference pixels.
    static std::optional<engine::UiRect> TargetRect(const engine::GameObject& target);

    static constexpr glm::vec2 kHandSize{92.0f, 120.0f};

  private:
    static glm::vec2 Screen();
    bool pointingDown_ = true;
};
