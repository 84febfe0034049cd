#pragma once
// The tweening facility: animations of scene objects in game time, stepped by
// the engine once per frame after the timed routines.
//
//     auto& t = tween::Tweens::Of(engine);
//     t.Jump(obj, target, power, jumps, duration, false).SetEase(tween::Ease::OutQuad)
//         .OnComplete([] { ... });
//     t.Kill(obj);   // stop every tween of obj without completing it
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"

namespace tween {

// The stored values are the designers' ease numbers.
enum class Ease : int32_t {
    InQuad = 0,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    Linear,
    Spring,
    InBounce,
    OutBounce,
    InOutBounce,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    Punch
};
constexpr int kEaseCount = 33;
// The facility's default ease for tweens that name none.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Maps t in [0, 1] through the curve. Punch and Spring return to 0 / overshoot as usual.
float Evaluate(Ease ease, float t);

enum class LoopType { None, Restart, Yoyo };

class Tween;
// A handle to a running tween; empty once it has finished or been killed.
class TweenRef {
  public:
    TweenRef() = default;
    explicit TweenRef(std::weak_ptr<Tween> t) : t_(std::move(t)) {}
    TweenRef& SetEase(Ease ease);
    TweenRef& SetDelay(float seconds);
    // `loops` cycles in all (-1: for ever); LoopType::None plays once whatever the count.
    TweenRef& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenRef& OnStart(std::function<void()> fn);
    TweenRef& OnComplete(std::function<void()> fn);
    // Completion runs once, after the final cycle; never for endless loops.
    bool IsActive() const;
    int CompletedLoops() const;     // cycles finished so far
    bool IsPlaying() const;         // the running flag
    void SetPlaying(bool playing);  // clear to hold it still, set to let it run on
    // With complete it jumps to its end and runs its completion (not for endless loops).
    void Kill(bool complete = false);
    std::shared_ptr<Tween> lock() const { return t_.lock(); }

  private:
    std::weak_ptr<Tween> t_;
};

class Tweens : public engine::FrameSystem {
  public:
    // The facility of an engine (created and added on first use).
    static Tweens& Of(engine::Engine& engine);
    static Tweens& Current() { return Of(engine::Engine::Current()); }

    // World position to `to`.
    TweenRef Move(engine::GameObject* obj, glm::vec3 to, float duration);
    // Jumps to a world position: `jumps` hops of height `power`; a sequence that
    // takes an ease and a completion action.
    TweenRef Jump(engine::GameObject* obj, glm::vec3 to, float power, int jumps, float duration,
                  bool snapping);
    TweenRef Scale(engine::GameObject* obj, glm::vec3 to, float duration);
    // From `from` back to the scale the object has now.
    TweenRef ScaleFrom(engine::GameObject* obj, glm::vec3 from, float duration);
    // Punch and shake draw their own curves over linear time; an ease set on them is ignored.
    // Adds a punch to the local scale that springs back to where it was.
    TweenRef PunchScale(engine::GameObject* obj, glm::vec3 punch, float duration, int vibrato = 10,
                        float elasticity = 1.0f);
    // Shakes the local scale; randomness in degrees; fadeOut lets it die away.
    TweenRef ShakeScale(engine::GameObject* obj, float duration, glm::vec3 strength,
                        int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    // Local rotation to Euler angles (degrees) the shortest way.
    TweenRef RotateLocal(engine::GameObject* obj, glm::vec3 eulerDegrees, float duration);
    TweenRef RotateLocal(engine::GameObject* obj, glm::quat to, float duration);
    // World rotation to Euler angles (degrees).
    TweenRef Rotate(engine::GameObject* obj, glm::vec3 eulerDegrees, float duration);
    TweenRef Rotate(engine::GameObject* obj, glm::quat to, float duration);
    // A plain value over time (UI fills, colours); `set` gets the eased value.
    TweenRef Value(engine::GameObject* owner, float from, float to, float duration,
                   std::function<void(float)> set);

    // Stops every tween of obj; with complete, they jump to their end first.
    int Kill(engine::GameObject* obj, bool complete = false);
    // The first tween found on obj (for running-flag control), or empty.
    TweenRef FirstOf(engine::GameObject* obj) const;
    bool IsTweening(engine::GameObject* obj) const;
    size_t ActiveCount() const;

    void Step(float gameDelta, float realDelta) override;
    void OnObjectDestroyed(engine::GameObject* obj) override;

  private:
    TweenRef Add(std::shared_ptr<Tween> t);
    int64_t NowNs() const;
    // Tweens advance by the engine's integer game clock, so they never drift.
    engine::Engine* engine_ = nullptr;
    int64_t ownClockNs_ = 0;  // used when stepped without an engine
    bool stepping_ = false;
    std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace tween
