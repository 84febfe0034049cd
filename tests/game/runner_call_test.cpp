// The runner's `call` passes a float to an operation that takes one.
#include <gtest/gtest.h>

#include <sstream>

#include "game/scene/srt_animation.h"
#include "host/headless/runner.h"
#include "platform/engine/files.h"
#include "platform/tween/tween.h"

namespace {

TEST(RunnerCallTest, AFloatArgumentReachesAnOperationThatTakesOne) {
    engine::TempDirectory dir;
    headless::RunnerOptions options;
    options.dataDir = dir.path();
    headless::Runner runner(options);
    std::ostringstream out;
    runner.Execute("frames 1", out);
    engine::Engine& e = runner.engine();
    engine::GameObject* go = nullptr;
    {
        engine::Engine::BuildScope scope(e);
        go = e.CreateObject("animated");
        auto* a = go->AddComponent<SRT_Animation>();
        a->time = 100.0f;
    }
    runner.Execute("frames 2", out);
    tween::Tweens& tweens = tween::Tweens::Of(e);
    // The tween must be running first, or the stopped check after the call would prove nothing.
    ASSERT_TRUE(tweens.FirstOf(go).IsPlaying());
    // Stops the tween for 0.5 s of game time, after which it has to resume by itself.
    runner.Execute("call SRT_Animation.StopIteweenForSecond 0.5", out);
    EXPECT_FALSE(tweens.FirstOf(go).IsPlaying());
    runner.Execute("frames 29", out);  // 0.483 s of game time at the scale 1
    EXPECT_FALSE(tweens.FirstOf(go).IsPlaying());
    // Two more frames make 31, about 0.517 s at 60 frames a second, which is past the 0.5 s.
    runner.Execute("frames 2", out);
    EXPECT_TRUE(tweens.FirstOf(go).IsPlaying());

    // A missing number, a word and a value too large for a float (the limit is about 3.4e38) must
    // each raise a script error.
    for (const char* bad :
         {"call SRT_Animation.StopIteweenForSecond", "call SRT_Animation.StopIteweenForSecond half",
          "call SRT_Animation.StopIteweenForSecond 1e40"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(runner.Execute(bad, out), headless::ScriptError);
    }
}

}  // namespace
