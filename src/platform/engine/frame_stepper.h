#pragma once
// The fixed frame of the headless hosts and of the tests, and the one loop
// that steps it: the scenario runner, the balance simulator and the test
// fixtures all play their frames through a FrameStepper, so they agree on
// frame lengths, paused frames and the wall clock.
#include <chrono>
#include <cstdint>

namespace engine {

class Engine;

inline constexpr int64_t kFramesPerSecond = 60;
// One 1/60 s frame, rounded up to the nanosecond: the length a test that
// steps an engine by hand uses. A FrameStepper's frames alternate between
// this and one nanosecond less, so that 60 of them make exactly one second.
inline constexpr std::chrono::nanoseconds kFrame{(1'000'000'000 + kFramesPerSecond - 1) /
                                                 kFramesPerSecond};

class FrameStepper {
  public:
    // One exact 1/60 s frame: the n-th frame ends at n × 1e9 / 60 ns of real
    // time, so real time never drifts from the frame count.
    void Frame(Engine& engine, bool paused);
    // One frame that took `realDelta` (the simulator's long frames). A set wall
    // clock moves with the real time; while `paused` (the application paused,
    // a full-screen advert on screen) no frame runs and only real time passes.
    void Frame(Engine& engine, std::chrono::nanoseconds realDelta, bool paused);

    int64_t RealNs() const { return realNs_; }

  private:
    int64_t exactFrames_ = 0;  // 1/60 s frames run, for exact real time
    int64_t realNs_ = 0;
};

}  // namespace engine
