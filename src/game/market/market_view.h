#pragma once
// While the market's overlay is open: the camera looks at the market area and
// the factory's controls are out of the way; closing it puts both back.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/engine/game_object.h"

class UI_Controller;

class MarketView : public engine::Component {
    CONFECTORY_COMPONENT(MarketView)
  public:
    engine::Handle<engine::GameObject> camera;
    glm::vec3 viewPosition{0.0f};
    glm::vec3 lookAt{0.0f, 0.0f, 1.0f};
    // Hidden while the market is open (the factory's buttons and tap area).
    std::vector<engine::Handle<engine::GameObject>> hidden;
    engine::Handle<UI_Controller> ui;

    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    bool saved_ = false;
    glm::vec3 savedPosition_{0.0f};
    glm::quat savedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<bool> wasActive_;
};
