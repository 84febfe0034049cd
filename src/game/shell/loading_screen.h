#pragma once
// The first scene's loading screen: loads the save file, waits, fills its bar
// in small steps and then opens the scene of the saved level.
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ui.h"

class LoadingScreen : public engine::Component {
    CONFECTORY_COMPONENT(LoadingScreen)
  public:
    // Set by the scene that holds the screen.
    engine::Handle<engine::Text> percentageText;
    engine::Handle<engine::Image> loadingBaar;  // its rectangle's size follows the progress
    glm::vec2 imageSize{0.0f};                  // the bar's full width and its height
    float waitInSeconds = 3.0f;

    void Start() override;

    // "05 %", "100 %": the progress in whole percent, at least two digits.
    static std::string PercentText(float progress);

  private:
    engine::Routine LoadScene();
};
