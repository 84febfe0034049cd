/*
 * Start and OnEnable turn the chosen type into an operation name and invoke it. The operation
 * creates a tween on the object and hands it to Configure, which adds looping, delay, easing and
 * the completion callback that ends in onComplete. The To forms animate towards the configured
 * value, the From forms start there and return to where the object was.
 */
#include "game/scene/srt_animation.h"

#include "platform/engine/engine.h"
#include "platform/engine/random.h"

const engine::TypeInfo& SRT_Animation::StaticType() {
    using engine::Op;
    // Invoke finds operations by these names, so each string from OperationName, and
    // "ResetItween", has to stay listed here exactly as spelled there.
    static const engine::TypeInfo type{
        "SRT_Animation",
        {Op("MoveTo", &SRT_Animation::MoveTo), Op("RotateTo", &SRT_Animation::RotateTo),
         Op("ScaleTo", &SRT_Animation::ScaleTo), Op("MoveFrom", &SRT_Animation::MoveFrom),
         Op("RotateFrom", &SRT_Animation::RotateFrom), Op("ScaleFrom", &SRT_Animation::ScaleFrom),
         Op<SRT_Animation>("DestroyGameObject", &SRT_Animation::DestroyGameObject),
         Op("StopIteweenForSecond", &SRT_Animation::StopIteweenForSecond),
         Op("tweenComplete", &SRT_Animation::tweenComplete),
         Op("ResetItween", &SRT_Animation::ResetItween)},
        {engine::Field("targetPos", &SRT_Animation::targetPos)}};
    return type;
}

const char* SRT_Animation::OperationName(AnimationType t) {
    switch (t) {
        case AnimationType::MoveTo:
            return "MoveTo";
        case AnimationType::ScaleTo:
            return "ScaleTo";
        case AnimationType::RotateTo:
            return "RotateTo";
        case AnimationType::MoveFrom:
            return "MoveFrom";
        case AnimationType::ScaleFrom:
            return "ScaleFrom";
        case AnimationType::RotateFrom:
            return "RotateFrom";
    }
    return "MoveTo";
}

tween::Ease SRT_Animation::ToEase(EaseType e) {
    int n = static_cast<int>(e);
    // A number outside the list (bad editor data) falls back to the default curve.
    if (n < 0 || n >= tween::kEaseCount) return tween::Ease::InQuad;
    return static_cast<tween::Ease>(n);
}

void SRT_Animation::Start() {
    // The drawn point overwrites `value`, so it acts as an offset when isReletive is set, and
    // rotations and scales use it too.
    if (randomPos) {
        // Drawn in the order x, y, z.
        float x = engine::Random::Range(minPos.x, maxPos.x);
        float y = engine::Random::Range(minPos.y, maxPos.y);
        float z = engine::Random::Range(minPos.z, maxPos.z);
        value = {x, y, z};
    }
    if (onStart) Invoke(OperationName(type), 0.0f);
}

void SRT_Animation::OnEnable() {
    if (onEnable) Invoke(OperationName(type), 0.0f);
}

// An object at (1, 0, 0) with value (0, 2, 0) gets (1, 2, 0) when relative and (0, 2, 0)
// otherwise. A target's position is read once here, so a target that moves later is not followed.
glm::vec3 SRT_Animation::MoveVector() const {
    if (targetObject) {
        if (engine::GameObject* t = targetPos.get()) return t->Position();
        // No target to aim at: fall through to `value` rather than fail.
    }
    if (isReletive) return gameObject()->Position() + value;
    return value;
}

void SRT_Animation::Configure(tween::TweenRef ref) {
    if (loopType != LoopType::none) {
        // One endless animation per component: a new one replaces the last.
        if (endless_.IsActive()) endless_.Kill();
        endless_ = ref;
    }
    switch (loopType) {
        case LoopType::loop:
            ref.SetLoops(-1, tween::LoopType::Restart);
            break;
        case LoopType::pingPong:
            ref.SetLoops(-1, tween::LoopType::Yoyo);
            break;
        default:
            ref.SetLoops(1, tween::LoopType::None);
            break;
    }
    // The callback holds a handle rather than `this`, because the component may be destroyed
    // before the tween completes; the handle is then empty and nothing runs.
    engine::Handle<SRT_Animation> self(this);
    ref.SetDelay(delay).SetEase(ToEase(easeType)).OnComplete([self] {
        if (SRT_Animation* s = self.get()) s->tweenComplete();
    });
}

void SRT_Animation::MoveTo() {
    engine::GameObject* go = gameObject();
    Configure(tween::Tweens::Current().Move(go, MoveVector(), time));
}

void SRT_Animation::MoveFrom() {
    engine::GameObject* go = gameObject();
    // Read before the jump, or the tween would end where it starts. From (1, 0, 0) with a relative
    // value of (0, 5, 0), the object jumps to (1, 5, 0) and moves back to (1, 0, 0).
    glm::vec3 back = go->Position();
    go->SetPosition(MoveVector());
    Configure(tween::Tweens::Current().Move(go, back, time));
}

void SRT_Animation::RotateTo() {
    Configure(tween::Tweens::Current().Rotate(gameObject(), value, time));
}

void SRT_Animation::RotateFrom() {
    engine::GameObject* go = gameObject();
    glm::quat back = go->Rotation();
    // `value` holds Euler angles in degrees, while glm builds the quaternion from radians.
    go->SetRotation(glm::quat(glm::radians(value)));
    Configure(tween::Tweens::Current().Rotate(go, back, time));
}

void SRT_Animation::ScaleTo() {
    Configure(tween::Tweens::Current().Scale(gameObject(), value, time));
}

void SRT_Animation::ScaleFrom() {
    Configure(tween::Tweens::Current().ScaleFrom(gameObject(), value, time));
}

void SRT_Animation::DestroyGameObject(engine::GameObject* obj) {
    if (!obj) return;
    // With time 1 and delay 0.5 the object goes after 2.5 seconds.
    engine::Engine::Current().Destroy(obj, time + delay + 1.0f);
}

void SRT_Animation::DestroyGameObject() {
    DestroyGameObject(gameObject());
}

void SRT_Animation::StopIteweenForSecond(float seconds) {
    tween::Tweens::Current().FirstOf(gameObject()).SetPlaying(false);
    // A pending resume is dropped first, so the latest call decides: holds of 2 s made at 0 s and
    // at 1 s resume at 3 s, not at 2 s.
    if (IsInvoking("ResetItween")) CancelInvoke("ResetItween");
    Invoke("ResetItween", seconds);
}

void SRT_Animation::tweenComplete() {
    onComplete.Invoke();
}

void SRT_Animation::ResetItween() {
    tween::Tweens::Current().FirstOf(gameObject()).SetPlaying(true);
}
