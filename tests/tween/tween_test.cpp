/*
 * Steps tweens through an engine in 10 ms frames and checks where objects stand after exact frame
 * counts. A call such as Move or Scale starts a tween on an object and returns a TweenRef, on
 * which easing, delay, loops and callbacks are chained before the next frame runs. Many end values
 * are compared with exact equality, while points on the way get a small tolerance. Other tests
 * cover how a tween stops early: by Kill, by destruction of its object, or from another tween's
 * callback.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/random.h"

using namespace tween;
using engine::Engine;
using engine::GameObject;

namespace {

// 10 ms is not exact in binary floating point: a float sum of these drifts short.
constexpr std::chrono::milliseconds kFrame{10};

// Steps by an integer duration, so 100 frames are exactly one second and a tween's last frame can
// be named by its count.
void StepFrames(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.Step(kFrame);
}

struct TweenTest : ::testing::Test {
    Engine e;
    Tweens& tweens = Tweens::Of(e);
    GameObject* go = e.CreateObject("go");
};

struct EaseCase {
    Ease ease;
    float mid;  // f(0.5)
};

}  // namespace

TEST(TweenEase, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    const EaseCase cases[] = {
        {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},      {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},    {Ease::InOutCubic, 0.5f},
        {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},   {Ease::InOutQuart, 0.5f},
        {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},  {Ease::InOutQuint, 0.5f},
        {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f}, {Ease::InOutSine, 0.5f},
        {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},   {Ease::InOutExpo, 0.5f},
        {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f}, {Ease::InOutCirc, 0.5f},
        {Ease::Linear, 0.5f},          {Ease::Spring, 1.0510158f},  {Ease::InBounce, 0.234375f},
        {Ease::OutBounce, 0.765625f},  {Ease::InOutBounce, 0.5f},   {Ease::InBack, -0.0876975f},
        {Ease::OutBack, 1.0876975f},   {Ease::InOutBack, 0.5f},     {Ease::InElastic, -0.015625f},
        {Ease::OutElastic, 1.015625f}, {Ease::InOutElastic, 0.5f},  {Ease::Punch, -0.0270633f},
    };
    // Fails when a curve has no row here, before the loop below could index past the end of the
    // table.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kEaseCount));
    for (int i = 0; i < kEaseCount; ++i) {
        const EaseCase& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(c.ease), i);  // the stored numbers
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        // Punch swings out and returns to where it started, so it ends at 0.
        EXPECT_EQ(Evaluate(c.ease, 1.0f), c.ease == Ease::Punch ? 0.0f : 1.0f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-5f);
        // Continuous up to the ends.
        EXPECT_NEAR(Evaluate(c.ease, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(c.ease, 1.0f - 1e-6f), c.ease == Ease::Punch ? 0.0f : 1.0f, 0.01f);
    }
}

TEST_F(TweenTest, OfCreatesOneFacilityOnTheEngine) {
    EXPECT_EQ(e.FindSystem<Tweens>(), &tweens);
    EXPECT_EQ(&Tweens::Of(e), &tweens);
    EXPECT_EQ(&Tweens::Current(), &tweens);
}

TEST_F(TweenTest, MoveEndsExactlyAtItsDurationInGameTime) {
    go->localPosition = {1.0f, 2.0f, 3.0f};
    const glm::vec3 to{0.3f, -7.1f, 2.9f};
    int completed = 0;
    TweenRef t = tweens.Move(go, to, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    StepFrames(e, 50);
    EXPECT_NEAR(go->Position().x, 0.65f, 1e-4f);
    // This makes 99 frames, or 0.99 s, so the move must still be short of its target. Time that
    // drifted could end it on the wrong frame.
    StepFrames(e, 49);
    EXPECT_TRUE(t.IsActive());
    EXPECT_NE(go->Position(), to);
    StepFrames(e, 1);  // the 100th frame: 1 s
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(go->Position(), to);
    EXPECT_EQ(completed, 1);
    StepFrames(e, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, MoveFollowsTheTimeScale) {
    // At half scale a 10 ms frame gives 5 ms of game time, so the 1 s move takes 200 frames: 100
    // to the middle, 99 more, then the last one.
    e.SetTimeScale(0.5f);
    tweens.Move(go, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    StepFrames(e, 100);  // 1 s real, 0.5 s game
    EXPECT_NEAR(go->Position().x, 5.0f, 1e-4f);
    StepFrames(e, 99);
    EXPECT_TRUE(tweens.IsTweening(go));
    StepFrames(e, 1);
    EXPECT_FALSE(tweens.IsTweening(go));
    EXPECT_EQ(go->Position().x, 10.0f);
}

TEST_F(TweenTest, MoveUnderAParentReachesTheWorldTarget) {
    GameObject* parent = e.CreateObject("parent");
    parent->localPosition = {5, 0, 0};
    parent->localScale = glm::vec3(2.0f);
    go->SetParent(parent, false);
    // With the parent at x 5 and scale 2, the world target (1, 1, 1) means a local position of
    // (-2, 0.5, 0.5). Going through the parent may round, hence a tolerance instead of equality.
    tweens.Move(go, {1, 1, 1}, 0.2f);
    StepFrames(e, 20);
    EXPECT_NEAR(glm::length(go->Position() - glm::vec3(1, 1, 1)), 0.0f, 1e-5f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndRunsTheStartActionOnce) {
    go->localPosition = {0, 0, 0};
    int starts = 0;
    tweens.Move(go, {1, 0, 0}, 0.5f).SetDelay(0.3f).OnStart([&] { ++starts; });
    // The 0.3 s delay ends on frame 30, so nothing may have started by frame 29.
    StepFrames(e, 29);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(go->Position().x, 0.0f);
    StepFrames(e, 1);
    EXPECT_EQ(starts, 1);
    StepFrames(e, 49);
    EXPECT_TRUE(tweens.IsTweening(go));
    StepFrames(e, 1);  // 0.3 + 0.5 s
    EXPECT_FALSE(tweens.IsTweening(go));
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, JumpLandsExactlyOnItsTargetWithApexNearPower) {
    struct Case {
        int jumps;
        bool snapping;
        Ease ease;
    };
    for (Case c : {Case{1, false, Ease::Linear}, Case{3, false, Ease::OutQuad},
                   Case{2, true, Ease::Linear}}) {
        SCOPED_TRACE(c.jumps);
        go->localPosition = {0, 0, 0};
        const glm::vec3 to{4.3f, 0.0f, -1.7f};
        int completed = 0;
        tweens.Jump(go, to, 2.0f, c.jumps, 1.0f, c.snapping).SetEase(c.ease).OnComplete([&] {
            ++completed;
        });
        float apex = 0.0f;
        // Counts each turn from not climbing to climbing, which gives one rise per jump.
        int rises = 0;
        float prevY = 0.0f;
        bool rising = false;
        for (int i = 0; i < 100; ++i) {
            e.Step(kFrame);
            glm::vec3 p = go->Position();
            // Snapping keeps the positions on the way at whole units. The hundredth frame (i = 99)
            // is left out because the landing is on the exact target, whose 4.3 and -1.7 are not
            // whole.
            if (c.snapping && i < 99) {
                EXPECT_EQ(p, glm::round(p));
            }
            apex = std::max(apex, p.y);
            if (p.y > prevY && !rising) ++rises;
            rising = p.y > prevY;
            prevY = p.y;
        }
        EXPECT_EQ(go->Position(), to);
        EXPECT_EQ(completed, 1);
        // With snapping the top rounds to exactly 2. Without it the true peak may fall between two
        // frames, and 0.05 covers that gap.
        EXPECT_NEAR(apex, 2.0f, c.snapping ? 0.0f : 0.05f);
        // Rounded heights stay level for some frames and then step up, so the climbs from 0 to 1
        // and from 1 to 2 would count as separate rises.
        if (!c.snapping) {
            EXPECT_EQ(rises, c.jumps);
        }
    }
}

TEST_F(TweenTest, ScaleToAndScaleFrom) {
    go->localScale = glm::vec3(2.0f);
    // The scale held at the time of the call becomes the end value: the object drops from 2 to 0
    // and grows back to 2.
    tweens.ScaleFrom(go, glm::vec3(0.0f), 0.5f);
    EXPECT_EQ(go->localScale, glm::vec3(0.0f));  // jumps to `from` at once
    StepFrames(e, 50);
    EXPECT_EQ(go->localScale, glm::vec3(2.0f));
    tweens.Scale(go, {1, 3, 5}, 0.5f);
    StepFrames(e, 50);
    EXPECT_EQ(go->localScale, glm::vec3(1, 3, 5));
}

TEST_F(TweenTest, PunchAndShakeReturnExactlyToTheStartScale) {
    const glm::vec3 start{1.3f, 0.7f, 1.1f};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        go->localScale = start;
        if (kind == 0)
            tweens.PunchScale(go, glm::vec3(0.5f), 0.6f, 10, 1.0f);
        else
            tweens.ShakeScale(go, 0.6f, glm::vec3(0.4f), 10, 90.0f, true);
        // Ending at the start scale would also hold for a tween that did nothing, so the largest
        // distance seen over the first 59 of 60 frames proves that the object moved.
        float most = 0.0f;
        for (int i = 0; i < 59; ++i) {
            e.Step(kFrame);
            most = std::max(most, glm::length(go->localScale - start));
        }
        EXPECT_GT(most, 0.1f);
        e.Step(kFrame);
        EXPECT_EQ(go->localScale, start);
        EXPECT_FALSE(tweens.IsTweening(go));
    }
}

TEST_F(TweenTest, ShakeIsReproducibleFromTheSeed) {
    auto run = [&] {
        // Seeding before each run makes the shake draw the same numbers twice. The scale is reset
        // so both runs start alike, and 50 frames use up the whole 0.5 s, so no tween is left to
        // mix into the second run.
        engine::Random::Seed(7);
        go->localScale = glm::vec3(1.0f);
        tweens.ShakeScale(go, 0.5f, {1, 1, 1});
        std::vector<glm::vec3> seen;
        for (int i = 0; i < 50; ++i) {
            e.Step(kFrame);
            seen.push_back(go->localScale);
        }
        return seen;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(TweenTest, RotateLocalTakesTheShortWay) {
    tweens.RotateLocal(go, glm::vec3(0, 350, 0), 1.0f).SetEase(Ease::Linear);
    StepFrames(e, 50);
    // Half of the 10 degree turn the short way round, not 175 degrees.
    float angle = glm::degrees(glm::angle(go->localRotation));
    EXPECT_NEAR(angle, 5.0f, 0.01f);
    StepFrames(e, 50);
    // A quaternion and its negative stand for the same rotation, so the sign of the dot product is
    // dropped and a value near 1 means equal.
    EXPECT_NEAR(
        std::abs(glm::dot(go->localRotation, glm::quat(glm::radians(glm::vec3(0, 350, 0))))), 1.0f,
        1e-6f);
}

TEST_F(TweenTest, RotateSetsTheWorldRotation) {
    GameObject* parent = e.CreateObject("parent");
    parent->SetLocalEulerAngles({0, 90, 0});
    go->SetParent(parent, false);
    // The parent is already turned 90 degrees about y, so reaching 45 in the world takes a local
    // turn of -45. A local 45 would end at 135.
    tweens.Rotate(go, {0, 45, 0}, 0.3f);
    StepFrames(e, 30);
    glm::quat want = glm::quat(glm::radians(glm::vec3(0, 45, 0)));
    EXPECT_NEAR(std::abs(glm::dot(go->Rotation(), want)), 1.0f, 1e-5f);
}

TEST_F(TweenTest, ValueTweenFeedsTheEasedValue) {
    std::vector<float> got;
    tweens.Value(go, 10.0f, 20.0f, 0.1f, [&](float v) { got.push_back(v); }).SetEase(Ease::Linear);
    StepFrames(e, 10);
    // One value arrives per frame and none for the start, so got[4] belongs to frame 5, halfway
    // from 10 to 20.
    ASSERT_EQ(got.size(), 10u);
    EXPECT_NEAR(got[4], 15.0f, 1e-4f);
    EXPECT_EQ(got.back(), 20.0f);
}

TEST_F(TweenTest, KillStopsWithOrWithoutCompleting) {
    go->localPosition = {0, 0, 0};
    int completed = 0;
    tweens.Move(go, {1, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    tweens.Scale(go, glm::vec3(3.0f), 1.0f).OnComplete([&] { ++completed; });
    StepFrames(e, 30);
    EXPECT_EQ(tweens.Kill(go), 2);
    glm::vec3 held = go->Position();
    StepFrames(e, 100);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(go->Position(), held);
    EXPECT_FALSE(tweens.IsTweening(go));

    tweens.Move(go, {5, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    TweenRef delayed = tweens.Scale(go, glm::vec3(3.0f), 1.0f).SetDelay(5.0f);
    StepFrames(e, 30);
    // With true, each tween jumps to its end before it stops. Only the move has a completion
    // action, so completed rises by one although two tweens are killed.
    EXPECT_EQ(tweens.Kill(go, true), 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(go->Position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(go->localScale, glm::vec3(3.0f));  // even one still waiting out its delay
    EXPECT_FALSE(delayed.IsActive());

    // An endless loop has no end to jump to and never completes.
    TweenRef endless =
        tweens.Move(go, {9, 0, 0}, 1.0f).SetLoops(-1).OnComplete([&] { ++completed; });
    StepFrames(e, 10);
    endless.Kill(true);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, CompletionMayKillAndStartTweensOfItsOwnObject) {
    go->localPosition = {0, 0, 0};
    int otherCompleted = 0, nextCompleted = 0;
    // This action runs within frame 50, while the engine is stepping. The move it starts must gain
    // nothing from that frame: x is still exactly 1 after it, and frames 51 to 100 carry it to 2.
    tweens.Move(go, {1, 0, 0}, 0.5f).OnComplete([&] {
        EXPECT_EQ(tweens.Kill(go), 1);  // the scale below, not the finished move
        tweens.Move(go, {2, 0, 0}, 0.5f).OnComplete([&] { ++nextCompleted; });
    });
    tweens.Scale(go, glm::vec3(2.0f), 2.0f).OnComplete([&] { ++otherCompleted; });
    StepFrames(e, 50);
    EXPECT_EQ(go->Position().x, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    StepFrames(e, 50);  // the new move has its whole half second
    EXPECT_EQ(go->Position().x, 2.0f);
    EXPECT_EQ(nextCompleted, 1);
    EXPECT_EQ(otherCompleted, 0);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndCountCycles) {
    struct Case {
        LoopType type;
        int loops;
        // An even number of yoyo cycles ends back at 0, an odd number at 1.
        float xAfterFinish;  // where a 0 -> 1 move rests
        // Taken 10 of 40 frames into the second cycle: 0.25 when restarting, 0.75 when going back
        // from 1.
        float xMidSecondCycle;
    };
    for (Case c : {Case{LoopType::Restart, 3, 1.0f, 0.25f}, Case{LoopType::Yoyo, 2, 0.0f, 0.75f},
                   Case{LoopType::Yoyo, 3, 1.0f, 0.75f}, Case{LoopType::None, 5, 1.0f, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loops);
        go->localPosition = {0, 0, 0};
        int completed = 0;
        int cyclesAtCompletion = 0;
        // Declared before the tween is built because the completion action captures t by reference
        // and reads it when the tween ends.
        TweenRef t;
        t = tweens.Move(go, {1, 0, 0}, 0.4f)
                .SetEase(Ease::Linear)
                .SetLoops(c.loops, c.type)
                .OnComplete([&] {
                    ++completed;
                    cyclesAtCompletion = t.CompletedLoops();
                });
        StepFrames(e, 40);
        // LoopType::None overrides the count: five loops are asked for, but the move ends after
        // one cycle.
        int cycles = c.type == LoopType::None ? 1 : c.loops;
        if (cycles > 1) {
            EXPECT_EQ(t.CompletedLoops(), 1);
            StepFrames(e, 10);
            EXPECT_NEAR(go->Position().x, c.xMidSecondCycle, 1e-4f);
            // Stops one frame short of the end. With 3 loops, 50 frames have run and 40 * 2 - 11 =
            // 69 more make 119, so the next is the 120th and last.
            StepFrames(e, 40 * (cycles - 1) - 11);
            EXPECT_EQ(completed, 0);
            StepFrames(e, 1);
        }
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(cyclesAtCompletion, cycles);
        EXPECT_EQ(go->Position().x, c.xAfterFinish);
    }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    int completed = 0;
    TweenRef t = tweens.Move(go, {1, 0, 0}, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        ++completed;
    });
    StepFrames(e, 1000);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(t.IsActive());
    // 1000 frames are 10 s, or 100 cycles of 0.1 s.
    EXPECT_EQ(t.CompletedLoops(), 100);
}

TEST_F(TweenTest, RunningFlagHoldsAndResumes) {
    go->localPosition = {0, 0, 0};
    TweenRef t = tweens.Move(go, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    StepFrames(e, 30);
    t.SetPlaying(false);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(tweens.FirstOf(go).lock(), t.lock());
    float held = go->Position().x;
    StepFrames(e, 200);
    EXPECT_EQ(go->Position().x, held);
    EXPECT_TRUE(t.IsActive());
    tweens.FirstOf(go).SetPlaying(true);
    EXPECT_TRUE(t.IsPlaying());
    // 30 frames ran before the pause and the 200 held ones do not count, so 70 of the 100 remain:
    // 69 here, then the last.
    StepFrames(e, 69);
    EXPECT_TRUE(t.IsActive());
    StepFrames(e, 1);
    EXPECT_EQ(go->Position().x, 1.0f);
}

TEST_F(TweenTest, DestroyedObjectDropsItsTweensWithoutCompleting) {
    int completed = 0;
    GameObject* child = go->CreateChild("child");
    tweens.Move(go, {1, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    tweens.PunchScale(child, glm::vec3(1.0f), 1.0f).OnComplete([&] { ++completed; });
    GameObject* other = e.CreateObject("other");
    tweens.Move(other, {1, 0, 0}, 1.0f);
    StepFrames(e, 10);
    // Destroying go takes its child along, so both of their tweens are dropped by the next frame
    // and only the move of other is left.
    e.Destroy(go);
    StepFrames(e, 1);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    StepFrames(e, 200);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tweens.IsTweening(other));
}

TEST_F(TweenTest, NullObjectsStartNothing) {
    EXPECT_FALSE(tweens.Move(nullptr, {1, 0, 0}, 1.0f).IsActive());
    EXPECT_FALSE(tweens.ScaleFrom(nullptr, {1, 0, 0}, 1.0f).IsActive());
    EXPECT_EQ(tweens.Kill(nullptr), 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}
