#pragma once
// The packing box's trigger volume: takes in each arriving product.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/effects.h"

class BoxController : public engine::Component {
    CONFECTORY_COMPONENT(BoxController)
  public:
    // Set in the box template.
    engine::Handle<engine::AudioSource> audiosSource;
    std::shared_ptr<engine::AudioClip> biskutFallSound;

    void OnTriggerEnter(engine::Collider& other) override;
};
