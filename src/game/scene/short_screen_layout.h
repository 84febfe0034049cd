#pragma once
// Two layouts of a panel: as built, and a shorter one for an overlay screen
// less than `minHeight` reference pixels high (a landscape window, a square
// one). It switches whenever the screen's height crosses that line, on the
// frame the panel shows and on every frame after.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

class ShortScreenLayout : public engine::Component {
    CONFECTORY_COMPONENT(ShortScreenLayout)
  public:
    // One widget's place on a short screen; what is not given stays as built.
    struct Place {
        engine::Handle<engine::GameObject> widget;
        std::optional<glm::vec2> position;  // anchored position
        std::optional<glm::vec2> size;      // size beyond the anchors
        std::optional<glm::vec3> scale;     // local scale
    };
    float minHeight = 0.0f;
    std::vector<Place> places;

    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
    // Whether the short layout is the one showing.
    bool Short() const { return shown_ == 1; }

  private:
    struct Built {
        glm::vec2 position{0.0f}, size{0.0f};
        glm::vec3 scale{1.0f};
    };
    void Apply();
    std::vector<Built> built_;
    int shown_ = 0;  // 0: as built, 1: short
};
