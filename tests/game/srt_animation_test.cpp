/*
 * Drives the SRT_Animation component in a real engine stepped by hand, and checks where its object
 * ends up, how often it completes and what stays scheduled. Each test builds an object through the
 * fixture, sets its starting transform, then steps whole frames and compares the result. Timing is
 * counted in frames: the first frame after building only starts the tween, so a one-second
 * animation ends on frame 101. The fixture's object pointer and completion counter are shared by
 * every object a test builds, so tests that build several must allow for that.
 */
#include "game/scene/srt_animation.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/random.h"

using engine::Engine;
using engine::GameObject;

namespace {

// A hundred frames make one second, so the frame counts below read as hundredths of a second.
constexpr std::chrono::milliseconds kFrame{10};

struct SrtAnimationTest : ::testing::Test {
    // Must stay declared before the tweens reference, whose initializer uses it; members are
    // initialized in declaration order.
    Engine e;
    tween::Tweens& tweens = tween::Tweens::Of(e);
    // The object from the latest Make call. An earlier object is not destroyed when this is
    // replaced, so it lives on in the engine.
    GameObject* go = nullptr;
    // Counts onComplete for every object built in the test, not just the current one.
    int completions = 0;

    // Builds the object with the component set up by `setup` before it wakes.
    SRT_Animation* Make(const std::function<void(SRT_Animation&)>& setup = {}) {
        SRT_Animation* a;
        {
            // The inner block ends the scope before Make returns, so the caller gets a component
            // whose setup is finished. Transform changes made after Make but before the first
            // frame still count as the starting pose.
            Engine::BuildScope scope(e);
            go = e.CreateObject("animated");
            a = go->AddComponent<SRT_Animation>();
            a->onComplete.AddListener([this] { ++completions; });
            if (setup) setup(*a);
        }
        return a;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) e.Step(kFrame);
    }
};

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: rotations 90 degrees apart give about 0.707, acos gives 45, and the result is 90. The
// absolute value is needed because q and -q are the same rotation, and the cap at 1 keeps rounding
// from making acos return NaN.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

}  // namespace

TEST_F(SrtAnimationTest, DefaultsMoveByNothingOverOneSecondThenCompleteOnce) {
    SRT_Animation* a = Make([](SRT_Animation&) {});
    EXPECT_EQ(a->type, AnimationType::MoveTo);
    EXPECT_TRUE(a->isReletive);
    EXPECT_EQ(a->value, glm::vec3(0.0f));
    EXPECT_FALSE(a->targetObject);
    EXPECT_EQ(a->time, 1.0f);
    EXPECT_EQ(a->delay, 0.0f);
    EXPECT_TRUE(a->onStart);
    EXPECT_FALSE(a->onEnable);
    EXPECT_FALSE(a->randomPos);
    EXPECT_EQ(a->easeType, SRT_Animation::EaseType::easeInQuad);
    EXPECT_EQ(a->loopType, SRT_Animation::LoopType::none);
    EXPECT_TRUE(a->onComplete.Calls().empty());

    go->localPosition = {1, 2, 3};
    Frames(1);  // first run; the start call runs after 0 s, in the same frame
    EXPECT_TRUE(tweens.IsTweening(go));
    // Brings the total to 100 frames, which is 0.99 s of tween time after the starting frame, so
    // completion is still one frame away.
    Frames(99);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(go->Position(), glm::vec3(1, 2, 3));
    Frames(200);
    EXPECT_EQ(completions, 1);
}

TEST_F(SrtAnimationTest, EaseAndLoopNumbersMatchTheFacility) {
    for (int i = 0; i < tween::kEaseCount; ++i)
        EXPECT_EQ(static_cast<int>(SRT_Animation::ToEase(static_cast<SRT_Animation::EaseType>(i))),
                  i);
    EXPECT_EQ(static_cast<int>(SRT_Animation::EaseType::punch), 32);
    EXPECT_EQ(static_cast<int>(SRT_Animation::LoopType::pingPong), 2);
    EXPECT_EQ(static_cast<int>(AnimationType::RotateFrom), 5);
}

TEST_F(SrtAnimationTest, MoveVectorPriorities) {
    struct Case {
        bool targetObject, isReletive;
        // A target object wins even when the relative flag is set. Without one, relative adds
        // value to the start, (1, 0, 0) + (0, 2, 0) = (1, 2, 0), and absolute uses value as it is.
        glm::vec3 end;
    };
    // The object starts at (1, 0, 0); value is (0, 2, 0); the target stands at (5, 5, 5).
    for (Case c : {Case{true, true, {5, 5, 5}}, Case{false, true, {1, 2, 0}},
                   Case{false, false, {0, 2, 0}}}) {
        SCOPED_TRACE(c.targetObject * 10 + c.isReletive);
        GameObject* target = e.CreateObject("target");
        target->localPosition = {5, 5, 5};
        Make([&](SRT_Animation& a) {
            a.targetObject = c.targetObject;
            a.isReletive = c.isReletive;
            a.value = {0, 2, 0};
            a.targetPos = target;
            a.time = 0.5f;
        });
        go->localPosition = {1, 0, 0};
        // One starting frame plus 50 frames for the 0.5 s duration.
        Frames(51);
        EXPECT_EQ(go->Position(), c.end);
    }
}

TEST_F(SrtAnimationTest, RotateAndScaleIgnoreTheMoveFlags) {
    Make([](SRT_Animation& a) {
        a.type = AnimationType::RotateTo;
        a.isReletive = true;
        a.targetObject = true;
        a.value = {0, 90, 0};
    });
    // Starting at 30 degrees separates the two readings: an absolute turn ends at 90, a relative
    // one would end at 120.
    go->SetLocalEulerAngles({0, 30, 0});
    Frames(101);
    EXPECT_LT(AngleBetween(go->Rotation(), glm::quat(glm::radians(glm::vec3(0, 90, 0)))), 0.01f);

    Make([](SRT_Animation& a) {
        a.type = AnimationType::ScaleTo;
        a.value = {2, 3, 4};
    });
    Frames(101);
    EXPECT_EQ(go->localScale, glm::vec3(2, 3, 4));
}

TEST_F(SrtAnimationTest, FromFormsJumpToTheVectorAndComeBack) {
    for (AnimationType t :
         {AnimationType::MoveFrom, AnimationType::ScaleFrom, AnimationType::RotateFrom}) {
        SCOPED_TRACE(static_cast<int>(t));
        Make([&](SRT_Animation& a) {
            a.type = t;
            a.isReletive = false;
            a.value = {0, 60, 0};
            a.easeType = SRT_Animation::EaseType::linear;
        });
        go->localPosition = {1, 1, 1};
        go->localScale = {1, 1, 1};
        go->SetLocalEulerAngles({0, 10, 0});
        // Saved before the first frame, because the From form overwrites the rotation as soon as
        // it starts.
        const glm::quat rot = go->localRotation;
        Frames(1);
        if (t == AnimationType::MoveFrom) {
            EXPECT_EQ(go->Position(), glm::vec3(0, 60, 0));
        } else if (t == AnimationType::ScaleFrom) {
            EXPECT_EQ(go->localScale, glm::vec3(0, 60, 0));
        } else {
            EXPECT_LT(AngleBetween(go->Rotation(), glm::quat(glm::radians(glm::vec3(0, 60, 0)))),
                      0.01f);
        }
        Frames(100);
        EXPECT_EQ(go->Position(), glm::vec3(1, 1, 1));
        EXPECT_EQ(go->localScale, glm::vec3(1, 1, 1));
        EXPECT_LT(AngleBetween(go->localRotation, rot), 0.01f);
        EXPECT_EQ(completions, 1);
        // The counter belongs to the fixture, so without this reset the next pass would see 2.
        completions = 0;
    }
}

TEST_F(SrtAnimationTest, RandomVectorIsDrawnXYZAndMinEqualMaxGivesThatVector) {
    SRT_Animation* a = Make([](SRT_Animation& s) {
        s.randomPos = true;
        s.minPos = s.maxPos = {1.5f, -2.0f, 3.25f};
        // With no start call there is no tween, which shows that the draw does not depend on an
        // animation being started.
        s.onStart = false;
    });
    Frames(1);
    EXPECT_EQ(a->value, glm::vec3(1.5f, -2.0f, 3.25f));
    EXPECT_FALSE(tweens.IsTweening(go));

    engine::Random::Seed(11);
    glm::vec3 want;
    // Separate statements fix the draw order as x, y, z. The distinct ranges also expose a swapped
    // axis.
    want.x = engine::Random::Range(0.0f, 1.0f);
    want.y = engine::Random::Range(10.0f, 20.0f);
    want.z = engine::Random::Range(-5.0f, -4.0f);
    // Seeding again before Make lets the component replay the same sequence. Any other draw
    // between here and the component's own would shift the values.
    engine::Random::Seed(11);
    a = Make([](SRT_Animation& s) {
        s.randomPos = true;
        s.minPos = {0, 10, -5};
        s.maxPos = {1, 20, -4};
        s.onStart = false;
    });
    Frames(1);
    EXPECT_EQ(a->value, want);
    // Not drawn again on a later enable.
    a->onEnable = true;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(a->value, want);
}

TEST_F(SrtAnimationTest, EnableSchedulesAgainAndBothFlagsScheduleTwice) {
    SRT_Animation* a = Make([](SRT_Animation& s) {
        s.onEnable = true;
        s.type = AnimationType::ScaleTo;
        s.value = {2, 2, 2};
    });
    Frames(1);
    // onStart is true by default, so the start call and the enable call each add a tween, and both
    // later complete.
    EXPECT_EQ(tweens.ActiveCount(), 2u);
    Frames(100);
    EXPECT_EQ(completions, 2);
    // Leaves just the enable path active, so switching the object off and on adds a single tween.
    a->onStart = false;
    go->SetActive(false);
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(SrtAnimationTest, LoopKindsRunForEverWithoutCompleting) {
    for (auto loop : {SRT_Animation::LoopType::loop, SRT_Animation::LoopType::pingPong}) {
        Make([&](SRT_Animation& s) {
            s.loopType = loop;
            s.isReletive = false;
            s.value = {4, 0, 0};
            s.easeType = SRT_Animation::EaseType::linear;
        });
        go->localPosition = {0, 0, 0};
        // After the starting frame, 125 frames are 1.25 cycles. Linear easing over 4 units gives x
        // = 0.25 * 4 = 1 when restarted, or 4 - 1 = 3 on the way back.
        Frames(126);  // a quarter into the second cycle: restarted, or on its way back
        EXPECT_NEAR(go->Position().x, loop == SRT_Animation::LoopType::loop ? 1.0f : 3.0f, 1e-3f);
        Frames(100);  // a quarter into the third: forwards either way
        EXPECT_NEAR(go->Position().x, 1.0f, 1e-3f);
        EXPECT_EQ(completions, 0);
        // An endless tween would otherwise keep running while the next pass steps the same engine.
        tweens.Kill(go);
    }
}

TEST_F(SrtAnimationTest, DestroyGameObjectWaitsTimePlusDelayPlusOne) {
    SRT_Animation* a = Make([](SRT_Animation& s) {
        s.onStart = false;
        s.time = 2.0f;
        s.delay = 0.5f;
    });
    GameObject* victim = e.CreateObject("victim");
    engine::Handle<GameObject> h(victim);
    Frames(1);
    a->DestroyGameObject(victim);
    // The wait is 2.0 + 0.5 + 1 = 3.5 s, or 350 frames counted from the call, so the handle must
    // still be valid after 349.
    Frames(349);
    EXPECT_TRUE(h);
    Frames(1);  // 3.5 s
    EXPECT_FALSE(h);

    // The editor binding destroys the component's own object.
    engine::Handle<GameObject> own(go);
    const engine::Operation* destroyOwn = a->Type().FindOperation("DestroyGameObject");
    ASSERT_TRUE(destroyOwn && destroyOwn->call);
    destroyOwn->call(*a);
    Frames(350);
    EXPECT_FALSE(own);
}

TEST_F(SrtAnimationTest, RepeatedPausesExtendToSecondsAfterTheLastCall) {
    SRT_Animation* a = Make([](SRT_Animation& s) {
        s.isReletive = false;
        s.value = {10, 0, 0};
        s.time = 10.0f;
        s.easeType = SRT_Animation::EaseType::linear;
    });
    go->localPosition = {0, 0, 0};
    Frames(101);  // 1 s in
    a->StopIteweenForSecond(1.0f);
    // Exact equality with this value is a fair check later, since a paused tween does not move the
    // object at all.
    float held = go->Position().x;
    Frames(50);
    a->StopIteweenForSecond(1.0f);
    // The second call came 0.5 s after the first, so this also passes the 1.0 s mark where the
    // first pause alone would have ended.
    Frames(99);  // 1.49 s after the first call
    EXPECT_EQ(go->Position().x, held);
    EXPECT_FALSE(tweens.FirstOf(go).IsPlaying());
    Frames(1);  // 1.5 s: resumed
    EXPECT_TRUE(tweens.FirstOf(go).IsPlaying());
    Frames(10);
    EXPECT_GT(go->Position().x, held);

    // Called by name (a bound call), the pause keeps its fraction of a second.
    ASSERT_TRUE(a->Type().FindOperation("StopIteweenForSecond")->TakesFloat());
    // The tween lasts 10 s and stands still during each pause, so it is still there to query in
    // every pass. Cutting the argument to a whole number would turn 0.5 and 0.25 into no pause.
    for (double seconds : {2.0, 0.5, 0.25}) {
        SCOPED_TRACE(seconds);
        engine::ActionList pause;
        pause.Bind(a, "StopIteweenForSecond", seconds);
        pause.Invoke();
        // Adding 0.5 rounds to the nearest frame before the cast truncates: 0.25 s gives 25.5,
        // then 25 frames.
        const int frames = static_cast<int>(seconds * 100.0 + 0.5);
        EXPECT_FALSE(tweens.FirstOf(go).IsPlaying());
        Frames(frames - 1);
        EXPECT_FALSE(tweens.FirstOf(go).IsPlaying());
        Frames(1);
        EXPECT_TRUE(tweens.FirstOf(go).IsPlaying());
    }
}

TEST_F(SrtAnimationTest, PauseWithNoAnimationDoesNothing) {
    SRT_Animation* a = Make([](SRT_Animation& s) { s.onStart = false; });
    Frames(1);
    a->StopIteweenForSecond(0.5f);
    // Runs past the 0.5 s at which a resume would fall due.
    Frames(60);
    EXPECT_FALSE(tweens.IsTweening(go));
    EXPECT_FALSE(a->IsInvoking());
}

TEST_F(SrtAnimationTest, OperationsAreInvokableByName) {
    SRT_Animation* a = Make([](SRT_Animation& s) {
        s.onStart = false;
        s.value = {3, 3, 3};
    });
    Frames(1);
    // Zero delay still leaves the call to the next frame, so 101 frames cover the start and the
    // full second.
    a->Invoke("ScaleTo", 0.0f);
    Frames(101);
    EXPECT_EQ(go->localScale, glm::vec3(3, 3, 3));
    EXPECT_EQ(completions, 1);
    for (const char* op : {"MoveTo", "RotateTo", "ScaleTo", "MoveFrom", "RotateFrom", "ScaleFrom"})
        EXPECT_NE(a->Type().FindOperation(op), nullptr) << op;
}

TEST_F(SrtAnimationTest, AnEndlessAnimationStartedAtEachEnableReplacesTheLastOne) {
    Make([](SRT_Animation& s) {
        s.onStart = false;
        s.onEnable = true;
        s.loopType = SRT_Animation::LoopType::pingPong;
        s.value = {0, -16, 0};
        s.time = 0.3f;
    });
    // The first enable and these five start an endless tween six times. None ends by itself, so
    // they would pile up if a new start did not replace the last.
    for (int i = 0; i < 5; ++i) {
        Frames(3);
        go->SetActive(false);
        Frames(1);
        go->SetActive(true);
    }
    // The last enable only schedules its start; this frame lets it run before counting.
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}
