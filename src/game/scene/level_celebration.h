#pragma once
// The moment a level opens: its title card, a burst of confetti and a
// fanfare, then the card goes. Presentation only.
#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/game_object.h"

class LevelCelebration : public engine::Component {
    CONFECTORY_COMPONENT(LevelCelebration)
  public:
    engine::Handle<engine::GameObject> card;
    engine::Handle<engine::ParticleSystem> confetti;
    engine::Handle<engine::AudioSource> fanfare;
    float seconds = 2.6f;  // real seconds the card stays

    void Start() override;
    void Update() override;

  private:
    float shown_ = 0.0f;
};
