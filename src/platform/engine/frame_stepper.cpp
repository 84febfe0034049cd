/*
 * Turns frame counts into nanosecond lengths and moves the real-time total, the wall clock and the
 * engine by them together.
 */
#include "platform/engine/frame_stepper.h"

#include "platform/engine/engine.h"
#include "platform/engine/wall_clock.h"

namespace engine {

void FrameStepper::Frame(Engine& engine, bool paused) {
    // Frame ends round down to 16666666, 33333333 and 50000000 ns, so the lengths run 16666666,
    // 16666667, 16666667.
    const int64_t before = exactFrames_ * 1'000'000'000 / kFramesPerSecond;
    ++exactFrames_;
    const int64_t after = exactFrames_ * 1'000'000'000 / kFramesPerSecond;
    Frame(engine, std::chrono::nanoseconds(after - before), paused);
}

void FrameStepper::Frame(Engine& engine, std::chrono::nanoseconds realDelta, bool paused) {
    realNs_ += realDelta.count();
    WallClock::AdvanceReal(realDelta);
    if (paused)
        engine.AdvanceRealTimeOnly(realDelta);
    else
        engine.Step(realDelta);
}

}  // namespace engine
