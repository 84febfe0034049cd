// The one frame loop of the runner, the simulator and the test fixtures:
// exact 1/60 s frames, paused frames that only let real time pass, and a set
// wall clock that runs on with the real time.
#include "platform/engine/frame_stepper.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/engine.h"
#include "platform/engine/wall_clock.h"

namespace {

using engine::Engine;
using engine::FrameStepper;
using engine::WallClock;

TEST(FrameStepperTest, SixtyFramesAreExactlyOneSecondAndNeverDrift) {
    Engine e;
    FrameStepper stepper;
    for (int second = 1; second <= 100; ++second) {
        for (int i = 0; i < engine::kFramesPerSecond; ++i) stepper.Frame(e, false);
        ASSERT_EQ(stepper.RealNs(), second * 1'000'000'000LL);
        ASSERT_EQ(e.RealTimeNs(), stepper.RealNs());
    }
    // At time scale 1 the game time follows (a frame's game time is its real time).
    EXPECT_EQ(e.GameTimeNs(), 100 * 1'000'000'000LL);
    // The hand-stepped frame is the longer of the two lengths.
    EXPECT_EQ(engine::kFrame.count(), 16'666'667);
}

TEST(FrameStepperTest, PausedFramesLetOnlyRealTimePassAndTheWallClockRunsOn) {
    Engine e;
    const auto start = *WallClock::ParseIso("2026-03-10T12:00:00");
    WallClock::Set(start);
    FrameStepper stepper;
    for (int i = 0; i < 30; ++i) stepper.Frame(e, false);
    for (int i = 0; i < 30; ++i) stepper.Frame(e, true);
    EXPECT_EQ(e.RealTimeNs(), 1'000'000'000LL);
    EXPECT_EQ(e.GameTimeNs(), 500'000'000LL);
    EXPECT_EQ(e.FrameCount(), 30);  // no frame ran while paused
    stepper.Frame(e, std::chrono::seconds(9), true);
    EXPECT_EQ(WallClock::Now() - start, std::chrono::seconds(10));
}

}  // namespace
