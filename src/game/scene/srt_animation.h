#pragma once
// Moves, rotates or scales its scene object once or in a loop, with every
// parameter set in the editor; runs `onComplete` when the animation ends.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/action_list.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/tween/tween.h"

// Each value names the operation of the same name.
enum class AnimationType : int32_t {
    MoveTo = 0,
    ScaleTo = 1,
    RotateTo = 2,
    MoveFrom = 3,
    ScaleFrom = 4,
    RotateFrom = 5
};

class SRT_Animation : public engine::Component {
    CONFECTORY_COMPONENT(SRT_Animation)
  public:
    // The stored numbers are the tweening facility's ease numbers.
    enum class EaseType : int32_t {
        easeInQuad = 0,
        easeOutQuad,
        easeInOutQuad,
        easeInCubic,
        easeOutCubic,
        easeInOutCubic,
        easeInQuart,
        easeOutQuart,
        easeInOutQuart,
        easeInQuint,
        easeOutQuint,
        easeInOutQuint,
        easeInSine,
        easeOutSine,
        easeInOutSine,
        easeInExpo,
        easeOutExpo,
        easeInOutExpo,
        easeInCirc,
        easeOutCirc,
        easeInOutCirc,
        linear,
        spring,
        easeInBounce,
        easeOutBounce,
        easeInOutBounce,
        easeInBack,
        easeOutBack,
        easeInOutBack,
        easeInElastic,
        easeOutElastic,
        easeInOutElastic,
        punch
    };
    enum class LoopType : int32_t { none = 0, loop = 1, pingPong = 2 };

    // Editor-set, in declaration order.
    AnimationType type = AnimationType::MoveTo;
    bool isReletive = true;
    glm::vec3 value{0.0f};
    bool targetObject = false;
    engine::Handle<engine::GameObject> targetPos;
    float time = 1.0f;
    float delay = 0.0f;
    bool onStart = true;
    bool onEnable = false;
    bool randomPos = false;
    glm::vec3 minPos{0.0f};
    glm::vec3 maxPos{0.0f};
    EaseType easeType = EaseType::easeInQuad;
    LoopType loopType = LoopType::none;
    engine::ActionList onComplete;

    void Start() override;
    void OnEnable() override;

    void MoveTo();
    void RotateTo();
    void ScaleTo();
    void MoveFrom();
    void RotateFrom();
    void ScaleFrom();

    // Destroys `obj` once this animation has had time to play out (time + delay + 1 s).
    void DestroyGameObject(engine::GameObject* obj);
    // The editor binding's form: destroys this component's own object.
    void DestroyGameObject();
    // Holds the animation still and lets it run on `seconds` after the last call.
    void StopIteweenForSecond(float seconds);

    static const char* OperationName(AnimationType t);
    static tween::Ease ToEase(EaseType e);

  private:
    void tweenComplete();
    void ResetItween();

    glm::vec3 MoveVector() const;
    // Applies the shared settings and the completion hook.
    void Configure(tween::TweenRef ref);
    // The endless animation this component started last: each enable would
    // otherwise add one more that never ends.
    tween::TweenRef endless_;
};
