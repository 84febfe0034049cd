#pragma once
// The moment a level opens: its title card; the first time the level is ever
// opened, a burst of confetti at the box and a fanfare as well, then the card
// goes. Presentation only, besides noting the level as opened.
#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/game_object.h"

class LevelCelebration : public engine::Component {
    CONFECTORY_COMPONENT(LevelCelebration)
  public:
    engine::Handle<engine::GameObject> card;
    engine::Handle<engine::ParticleSystem> confetti;
    engine::Handle<engine::AudioSource> fanfare;
    engine::Handle<engine::GameObject> newBadge;  // "New level!" on the card, first time only
    float seconds = 2.6f;                         // real seconds the card stays

    void Start() override;
    void Update() override;
    // Whether this opening was the level's first.
    bool Celebrated() const { return celebrated_; }

  private:
    float shown_ = 0.0f;
    bool celebrated_ = false;
};
