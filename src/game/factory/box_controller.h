#pragma once
// The packing box's trigger volume: takes in each arriving product.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/effects.h"
#include "platform/engine/physics.h"

class BoxController : public engine::Component {
    CONFECTORY_COMPONENT(BoxController)
  public:
    // Set in the box template.
    engine::Handle<engine::AudioSource> audiosSource;
    std::shared_ptr<engine::AudioClip> biskutFallSound;

    void OnTriggerEnter(engine::Collider& other) override;
    // A landed product that is at rest once its push is over joins the box's
    // pile then (its body fixed), instead of two seconds after landing.
    void Update() override;

  private:
    struct Settling {
        engine::Handle<engine::GameObject> product;
        engine::Handle<engine::Rigidbody> body;  // its Rigidbody
        double landedAt = 0.0;                   // game seconds
        int stillFrames = 0;
    };
    std::vector<Settling> settling_;
};
