// One hour of game time of a level with 14 machines, selling every minute,
// beside the part of it spent inside Bullet's own stepping.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "content/scenes.h"
#include "game/factory/game_controller.h"
#include "game/state/game_constants.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"

namespace {

void BM_FactoryHour(benchmark::State& state) {
    const double hour = static_cast<double>(state.range(0));
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>();
        content::RegisterScenes(*e);
        GameConstants::Instance().selectedLevel = 0;
        GameConstants::Instance().Level().machineCounters = {14, 0, 0, 0, 0, 0, 0};
        e->LoadSceneNow(content::LevelScene(0));
        state.ResumeTiming();

        // 40 ms frames at time scale 0.5: one physics step a frame.
        const std::chrono::nanoseconds frame{40'000'000};
        double nextSale = 60.0;
        size_t peakBodies = 0, peakDynamic = 0;
        auto* world = &engine::PhysicsWorld::Of(*e);
        while (e->GameTime() < hour) {
            e->Step(frame);
            if (e->GameTime() >= nextSale) {
                if (GameController::Instance) GameController::Instance->Sell();
                nextSale += 60.0;
            }
            peakBodies = std::max(peakBodies, world->BodyCount());
            peakDynamic = std::max(peakDynamic, world->DynamicBodyCount());
        }
        state.counters["bullet_s"] = static_cast<double>(world->BulletNs()) * 1e-9;
        state.counters["steps"] = static_cast<double>(world->StepCount());
        state.counters["peak_bodies"] = static_cast<double>(peakBodies);
        state.counters["peak_dynamic"] = static_cast<double>(peakDynamic);
        state.counters["made"] = GameConstants::Instance().sellCashAmount / 5.0;
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_FactoryHour)->Arg(3600)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
