/*
 * Runs timed changes to scene objects and plain values. The facility keeps shared ownership of
 * each tween in one list while callers hold weak handles, so a handle goes empty once the tween
 * has been dropped. Each builder packs its work into two closures: one reads the start state when
 * the tween really begins, the other writes the state for a fraction of the cycle. Every step
 * measures the time since a tween was last advanced and passes it through the delay, the start,
 * the cycles and the completion. Ended tweens are only marked dead while a step is running and are
 * erased after it, because actions may add or kill tweens in the middle of the loop.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>
#include <utility>

#include "platform/engine/dispatch.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"

namespace tween {
namespace {

// A cycle that ends within this of the frame counts as ended (as engine waits do).
constexpr int64_t kSlackNs = 1000;

// Exact at both ends: lerp(a, b, 0) == a and lerp(a, b, 1) == b.
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float e) {
    // The shorter a + (b - a) * e can miss b through rounding: from 1e8 to 1 the difference rounds
    // to -1e8, and the result at e = 1 would be 0.
    return a * (1.0f - e) + b * e;
}
float Lerp(float a, float b, float e) {
    return a * (1.0f - e) + b * e;
}

// The caller's own actions (start, completion, value setter) all go through here. An empty one is
// skipped, since calling an empty std::function throws.
void RunSafely(const char* what, const std::function<void()>& fn) {
    if (!fn) return;
    engine::Guarded(fn, [&] { return std::string("Tween ") + what; });
}

// Oscillation cycles of punch and shake: `vibrato` per second, at least two.
int Segments(int vibrato, float duration) {
    // 10 per second over 0.25 s is 2.5, rounded to 3; over 0.05 s it is raised to 2, which leaves
    // a shake at least one offset between its two rests.
    return std::max(2, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
}

}  // namespace

// One running animation. It moves one way, from waiting to started to dead, and neither flag is
// ever cleared again. Handles change its settings directly, and they are read afresh on each
// advance.
class Tween {
  public:
    engine::GameObject* target = nullptr;
    // Watched because the raw pointer can't tell whether the object still exists, and a new object
    // may be given the same address.
    std::weak_ptr<void> token;
    // Needed beside the token: an empty weak_ptr also reads as expired, so a tween without an
    // object would otherwise look as if its object had gone.
    bool hasTarget = false;

    int64_t durationNs = 0;
    int64_t delayLeftNs = 0;
    int64_t elapsedNs = 0;  // within the current cycle
    int64_t lastNs = 0;     // facility clock when last advanced
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: for ever
    LoopType loopType = LoopType::None;
    // Also the number of the cycle now running, from 0, which decides the direction of a Yoyo.
    int64_t completedLoops = 0;
    bool ownerless = false;  // a value tween with no object
    bool playing = true;
    bool started = false;
    bool dead = false;

    std::function<void()> onStart;
    std::function<void()> onComplete;
    // Run at the start and not at creation, so a delayed tween sets out from where the object is
    // by then. Left empty when the start value is already known.
    std::function<void()> begin;                 // reads the start state
    std::function<void(float u, Ease e)> apply;  // u: fraction of the cycle, 0..1

    bool TargetGone() const { return hasTarget && token.expired(); }
    // A count of -1 alone is not enough: with LoopType::None the tween still plays once and
    // completes.
    bool Endless() const { return loops < 0 && loopType != LoopType::None; }
    int Cycles() const { return loopType == LoopType::None ? 1 : loops; }
    // Cycle 0 runs forwards, 1 backwards, 2 forwards again.
    bool Backwards(int64_t cycle) const { return loopType == LoopType::Yoyo && cycle % 2 == 1; }

    void Begin() {
        if (started) return;
        // Set before the actions run, so a start action that completes this same tween does not
        // start it a second time.
        started = true;
        if (begin) begin();
        RunSafely("start action", onStart);
    }
    void Apply(float u) {
        // Checked again here because a start action run just before may have destroyed the object
        // that apply writes to.
        if (apply && !TargetGone()) apply(u, ease);
    }
    // Puts it at the end of its final cycle and stops it; the caller runs the completion.
    void Finish() {
        // A tween completed while still in its delay has not read its start state yet; without
        // this a punch would end on the placeholder scale of 1 instead of the object's own.
        Begin();
        if (dead) return;  // the start action killed it
        // A Yoyo of 2 cycles has last = 1, which runs backwards, so it ends at fraction 0, where
        // it began; one of 3 cycles ends at fraction 1.
        int64_t last = std::max(1, Cycles()) - 1;
        Apply(Backwards(last) ? 0.0f : 1.0f);
        completedLoops = std::max(completedLoops, last + 1);
        dead = true;
    }
    // The action is taken out before it runs, so a further call finds nothing to run.
    void Complete() { RunSafely("completion", std::exchange(onComplete, nullptr)); }

    void Advance(int64_t dt) {
        if (dead) return;
        if (TargetGone()) {
            dead = true;
            return;
        }
        if (!playing) return;
        if (delayLeftNs > 0) {
            delayLeftNs -= dt;
            if (delayLeftNs > kSlackNs) return;
            // The part of the frame left after the delay goes to the animation: 5 ms of delay and
            // a 16 ms frame give it 11 ms. A delay that ended early within the slack gives 0.
            dt = std::max<int64_t>(0, -delayLeftNs);
            delayLeftNs = 0;
        }
        if (!started) {
            Begin();
            if (dead) return;
        }
        elapsedNs += dt;
        if (elapsedNs + kSlackNs >= durationNs) {
            // Whole cycles ended this frame (any number of them on a long frame).
            int64_t ended = durationNs > 0 ? (elapsedNs + kSlackNs) / durationNs : 1;
            // With 100 ms cycles and 250 ms elapsed, two cycles have ended: a tween of two loops
            // finishes here, an endless one goes on with 50 ms in its third.
            if (!Endless() && completedLoops + ended >= Cycles()) {
                // The end value is applied and the tween marked dead before the completion runs,
                // so that action sees the object in its final state and may start another tween on
                // it.
                Finish();
                Complete();
                return;
            }
            completedLoops += ended;
            // A cycle counted as ended up to 1000 ns early would leave a negative remainder, hence
            // the floor at 0.
            elapsedNs = durationNs > 0 ? std::max<int64_t>(0, elapsedNs - ended * durationNs) : 0;
        }
        // Divided as doubles: nanosecond counts soon pass the 24 bits a float holds exactly.
        float u = durationNs > 0 ? static_cast<float>(static_cast<double>(elapsedNs) /
                                                      static_cast<double>(durationNs))
                                 : 1.0f;
        u = std::clamp(u, 0.0f, 1.0f);
        Apply(Backwards(completedLoops) ? 1.0f - u : u);
    }
};

// --- handles -------------------------------------------------------------------------

TweenRef& TweenRef::SetEase(Ease ease) {
    // On an empty handle every setter does nothing and still returns itself, so a chain after a
    // refused tween is harmless. The ease is read at each apply, so a change in mid-flight shows
    // at the next step.
    if (auto t = lock()) t->ease = ease;
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    // Ignored once the tween has begun. A chained call comes in time, since adding a tween does
    // not advance it.
    if (auto t = lock(); t && !t->started)
        t->delayLeftNs = engine::SecondsToNs(std::max(0.0f, seconds));
    return *this;
}

TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
    if (auto t = lock()) {
        // Any negative count becomes -1, and 0 becomes 1.
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

TweenRef& TweenRef::OnStart(std::function<void()> fn) {
    if (auto t = lock()) t->onStart = std::move(fn);
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
    if (auto t = lock()) t->onComplete = std::move(fn);
    return *this;
}

bool TweenRef::IsActive() const {
    auto t = lock();
    // A dead tween can still be locked until the next sweep erases it, so the flags have to be
    // asked too.
    return t && !t->dead && !t->TargetGone();
}

int TweenRef::CompletedLoops() const {
    auto t = lock();
    return t ? static_cast<int>(std::min<int64_t>(t->completedLoops, INT32_MAX)) : 0;
}

bool TweenRef::IsPlaying() const {
    auto t = lock();
    return t && !t->dead && !t->TargetGone() && t->playing;
}

void TweenRef::SetPlaying(bool playing) {
    if (auto t = lock()) t->playing = playing;
}

void TweenRef::Kill(bool complete) {
    // The local shared pointer keeps the tween alive while its own actions run.
    auto t = lock();
    if (!t || t->dead) return;
    if (complete && !t->Endless() && !t->TargetGone()) {
        t->Finish();
        t->Complete();
    }
    t->dead = true;
}

// --- the facility ----------------------------------------------------------------------

Tweens& Tweens::Of(engine::Engine& engine) {
    if (auto* t = engine.FindSystem<Tweens>()) return *t;
    auto t = std::make_unique<Tweens>();
    // Set before anything is added: otherwise the tweens would be stamped from the private clock
    // and later measured against the engine's.
    t->engine_ = &engine;
    return *engine.AddSystem(engine::FrameStage::Tweens, std::move(t));
}

int64_t Tweens::NowNs() const {
    return engine_ ? engine_->GameTimeNs() : ownClockNs_;
}

TweenRef Tweens::Add(std::shared_ptr<Tween> t) {
    // A null object gives an empty handle instead of a tween, except for a value tween, which may
    // have no owner.
    if (!t->target && !t->ownerless) return {};
    // Stamped now, so time that passed before the tween existed is not counted.
    t->lastNs = NowNs();
    TweenRef ref(t);
    tweens_.push_back(std::move(t));
    return ref;
}

namespace {
std::shared_ptr<Tween> Make(engine::GameObject* obj, float duration) {
    auto t = std::make_shared<Tween>();
    t->target = obj;
    if (obj) {
        t->token = obj->Token();
        t->hasTarget = true;
    }
    // A negative length becomes 0, and such a tween reaches its end the first time it is advanced.
    t->durationNs = engine::SecondsToNs(std::max(0.0f, duration));
    return t;
}
}  // namespace

TweenRef Tweens::Move(engine::GameObject* obj, glm::vec3 to, float duration) {
    auto t = Make(obj, duration);
    // Shared because begin writes it and apply, a separate closure, reads it.
    auto from = std::make_shared<glm::vec3>(0.0f);
    t->begin = [obj, from] { *from = obj->Position(); };
    t->apply = [obj, from, to](float u, Ease e) {
        obj->SetPosition(Lerp(*from, to, Evaluate(e, u)));
    };
    return Add(std::move(t));
}

TweenRef Tweens::Jump(engine::GameObject* obj, glm::vec3 to, float power, int jumps, float duration,
                      bool snapping) {
    auto t = Make(obj, duration);
    auto from = std::make_shared<glm::vec3>(0.0f);
    int hops = std::max(1, jumps);
    t->begin = [obj, from] { *from = obj->Position(); };
    t->apply = [obj, from, to, power, hops, snapping](float u, Ease e) {
        // The ease shapes only the straight path; the hops below follow the plain fraction u, so
        // they all last equally long.
        glm::vec3 p = Lerp(*from, to, Evaluate(e, u));
        // Each hop is a parabola: up easing out, down easing in, apex at `power`.
        float phase = u * static_cast<float>(hops);
        // With 2 hops, u = 0.25 gives k = 0.5 and the full height, and u = 0.5 gives k = 0, back
        // on the path.
        float k = phase - std::floor(phase);
        p.y += power * (1.0f - (2.0f * k - 1.0f) * (2.0f * k - 1.0f));
        if (snapping) p = glm::round(p);
        if (u >= 1.0f) p = to;  // the landing is exact, snapped or not
        obj->SetPosition(p);
    };
    return Add(std::move(t));
}

TweenRef Tweens::Scale(engine::GameObject* obj, glm::vec3 to, float duration) {
    auto t = Make(obj, duration);
    auto from = std::make_shared<glm::vec3>(1.0f);
    t->begin = [obj, from] { *from = obj->localScale; };
    t->apply = [obj, from, to](float u, Ease e) {
        obj->localScale = Lerp(*from, to, Evaluate(e, u));
    };
    return Add(std::move(t));
}

TweenRef Tweens::ScaleFrom(engine::GameObject* obj, glm::vec3 from, float duration) {
    // Checked before Make because the scale is read and written right here, not at the start as in
    // the other builders.
    if (!obj) return {};
    auto t = Make(obj, duration);
    glm::vec3 to = obj->localScale;
    // Written at once, so the object shows the starting scale even during a delay. A second call
    // before the first has moved would take this value as its end.
    obj->localScale = from;
    t->apply = [obj, from, to](float u, Ease e) {
        obj->localScale = Lerp(from, to, Evaluate(e, u));
    };
    return Add(std::move(t));
}

TweenRef Tweens::PunchScale(engine::GameObject* obj, glm::vec3 punch, float duration, int vibrato,
                            float elasticity) {
    auto t = Make(obj, duration);
    auto start = std::make_shared<glm::vec3>(1.0f);
    float halfSwings = static_cast<float>(Segments(vibrato, duration));
    float back = std::clamp(elasticity, 0.0f, 1.0f);
    t->begin = [obj, start] { *start = obj->localScale; };
    t->apply = [obj, start, punch, halfSwings, back](float u, Ease) {
        if (u <= 0.0f || u >= 1.0f) {
            obj->localScale = *start;
            return;
        }
        // Whole half-swings, so the swing is at rest again at the end.
        float s = std::sin(std::numbers::pi_v<float> * halfSwings * u);
        // Elasticity shrinks only the swing against the punch; at 0 the scale never passes to the
        // other side of its rest.
        if (s < 0.0f) s *= back;
        // A punch of 0.2 with 10 half-swings reaches 0.2 * 0.95 = 0.19 at u = 0.05, and with full
        // elasticity -0.17 at u = 0.15.
        obj->localScale = *start + punch * (s * (1.0f - u));
    };
    return Add(std::move(t));
}

TweenRef Tweens::ShakeScale(engine::GameObject* obj, float duration, glm::vec3 strength,
                            int vibrato, float randomness, bool fadeOut) {
    auto t = Make(obj, duration);
    // The shake's stops are drawn now, from the seeded generator: rest, n-1 offsets, rest.
    int n = Segments(vibrato, duration);
    float mix = std::clamp(randomness, 0.0f, 180.0f) / 180.0f;
    auto stops = std::make_shared<std::vector<glm::vec3>>();
    stops->push_back(glm::vec3(0.0f));
    for (int i = 1; i < n; ++i) {
        float side = i % 2 == 1 ? 1.0f : -1.0f;
        glm::vec3 dir;
        // At 90 degrees mix is 0.5, so an odd stop falls between 0 and 1 and an even one between
        // -1 and 0: the sides still alternate. At 180 the direction is wholly random.
        for (int a = 0; a < 3; ++a)
            dir[a] = (1.0f - mix) * side + mix * engine::Random::Range(-1.0f, 1.0f);
        float amp = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
        stops->push_back(strength * dir * amp);
    }
    stops->push_back(glm::vec3(0.0f));
    auto start = std::make_shared<glm::vec3>(1.0f);
    t->begin = [obj, start] { *start = obj->localScale; };
    t->apply = [obj, start, stops, n](float u, Ease) {
        if (u <= 0.0f || u >= 1.0f) {
            obj->localScale = *start;
            return;
        }
        float x = u * static_cast<float>(n);
        // There are n + 1 stops. The cap keeps the following stop in range if x rounds up to n
        // just before the end.
        int i = std::min(n - 1, static_cast<int>(x));
        float k = Evaluate(Ease::OutQuad, x - static_cast<float>(i));
        auto at = static_cast<std::size_t>(i);
        obj->localScale = *start + Lerp((*stops)[at], (*stops)[at + 1], k);
    };
    return Add(std::move(t));
}

namespace {
// The rotation part of the way from `from` to `to` at eased time u, turning the
// short way; exactly `from` and `to` at the ends.
glm::quat EasedTurn(const glm::quat& from, const glm::quat& to, Ease e, float u) {
    float k = Evaluate(e, u);
    // Returning the ends untouched avoids the rounding of slerp and normalize. Eases that
    // overshoot give k outside 0..1 and turn past the target.
    if (k == 0.0f) return from;
    if (k == 1.0f) return to;
    return glm::normalize(glm::slerp(from, to, k));
}
}  // namespace

TweenRef Tweens::RotateLocal(engine::GameObject* obj, glm::vec3 eulerDegrees, float duration) {
    return RotateLocal(obj, glm::quat(glm::radians(eulerDegrees)), duration);
}

TweenRef Tweens::RotateLocal(engine::GameObject* obj, glm::quat to, float duration) {
    auto t = Make(obj, duration);
    auto from = std::make_shared<glm::quat>(1.0f, 0.0f, 0.0f, 0.0f);
    // slerp expects unit quaternions, and this one is also handed out unchanged as the final
    // rotation.
    to = glm::normalize(to);
    t->begin = [obj, from] { *from = obj->localRotation; };
    t->apply = [obj, from, to](float u, Ease e) {
        obj->localRotation = EasedTurn(*from, to, e, u);
    };
    return Add(std::move(t));
}

TweenRef Tweens::Rotate(engine::GameObject* obj, glm::vec3 eulerDegrees, float duration) {
    return Rotate(obj, glm::quat(glm::radians(eulerDegrees)), duration);
}

TweenRef Tweens::Rotate(engine::GameObject* obj, glm::quat to, float duration) {
    auto t = Make(obj, duration);
    auto from = std::make_shared<glm::quat>(1.0f, 0.0f, 0.0f, 0.0f);
    to = glm::normalize(to);
    t->begin = [obj, from] { *from = obj->Rotation(); };
    t->apply = [obj, from, to](float u, Ease e) { obj->SetRotation(EasedTurn(*from, to, e, u)); };
    return Add(std::move(t));
}

TweenRef Tweens::Value(engine::GameObject* owner, float from, float to, float duration,
                       std::function<void(float)> set) {
    auto t = Make(owner, duration);
    // Lets Add accept the missing owner. With an owner the tween stops when that object goes.
    t->ownerless = owner == nullptr;
    t->apply = [from, to, set = std::move(set)](float u, Ease e) {
        if (set) RunSafely("value setter", [&] { set(Lerp(from, to, Evaluate(e, u))); });
    };
    return Add(std::move(t));
}

int Tweens::Kill(engine::GameObject* obj, bool complete) {
    if (!obj) return 0;
    // Collected first, as shared pointers, because finishing a tween can run actions that add to
    // tweens_ while it is being walked.
    std::vector<std::shared_ptr<Tween>> hit;
    for (auto& t : tweens_)
        if (!t->dead && t->target == obj && !t->TargetGone()) hit.push_back(t);
    // Stop them all first: a completion may start new tweens on the same object.
    std::vector<std::shared_ptr<Tween>> toComplete;
    for (auto& t : hit) {
        if (complete && !t->Endless()) {
            t->Finish();
            toComplete.push_back(t);
        }
        t->dead = true;
    }
    for (auto& t : toComplete) t->Complete();
    // During a step the erasing is left to the end of that step: removing entries now would shift
    // the indices and make its loop skip tweens.
    if (!stepping_) std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->dead; });
    return static_cast<int>(hit.size());
}

TweenRef Tweens::FirstOf(engine::GameObject* obj) const {
    if (!obj) return {};
    for (auto& t : tweens_)
        if (!t->dead && t->target == obj && !t->TargetGone()) return TweenRef(t);
    return {};
}

bool Tweens::IsTweening(engine::GameObject* obj) const {
    return FirstOf(obj).IsActive();
}

size_t Tweens::ActiveCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                             [](auto& t) { return !t->dead && !t->TargetGone(); }));
}

// With an engine the elapsed time comes from its game clock and the passed delta is not used.
void Tweens::Step(float gameDelta, float) {
    if (!engine_) ownClockNs_ += engine::SecondsToNs(std::max(0.0f, gameDelta));
    int64_t now = NowNs();
    stepping_ = true;
    // By index: actions run here may add tweens (they start with no time behind them).
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // A copy, not a reference: an action that adds a tween can make the vector reallocate.
        std::shared_ptr<Tween> t = tweens_[i];
        int64_t dt = std::max<int64_t>(0, now - t->lastNs);
        // Moved on for a paused tween too, so the time spent paused is not made up when it plays
        // again.
        t->lastNs = now;
        t->Advance(dt);
    }
    stepping_ = false;
    std::erase_if(tweens_,
                  [](const std::shared_ptr<Tween>& t) { return t->dead || t->TargetGone(); });
}

void Tweens::OnObjectDestroyed(engine::GameObject* obj) {
    // Dropped without their completions: what they would call is going away.
    for (auto& t : tweens_)
        if (t->target == obj) t->dead = true;
    if (!stepping_) std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return t->dead; });
}

}  // namespace tween
