// The simulator's pace (game seconds per wall second, full and economy-only)
// and the cost of one frame of a full level, split by part of the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "content/scenes.h"
#include "game/factory/game_controller.h"
#include "game/state/game_constants.h"
#include "host/headless/simulate.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"

namespace {

void SimulateFor(benchmark::State& state, bool fast, double hours) {
    engine::Log::SetStderrEnabled(false);
    // As `simulate` does with its throwaway data folder, the saves are held in
    // memory and written once at the end (the folder is on tmpfs besides).
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto dir = base / (fast ? "confectory-bench-fast" : "confectory-bench-full");
    double game = 0, wall = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        headless::SimulateOptions o;
        o.strategy = "greedy";
        o.hours = hours;
        o.fast = fast;
        // The economy mode as a player would run it: with adverts, whose
        // focus changes save the record each time.
        o.ads = fast;
        o.holdSaves = true;
        auto t0 = std::chrono::steady_clock::now();
        auto r = headless::Simulate(o, dir, nullptr);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += r.gameSeconds;
    }
    std::filesystem::remove_all(dir);
    state.counters["game_s_per_wall_s"] = game / wall;
}

void BM_SimulateFull(benchmark::State& state) {
    SimulateFor(state, false, 0.25);
}
BENCHMARK(BM_SimulateFull)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SimulateEconomyOnly(benchmark::State& state) {
    SimulateFor(state, true, 100.0);
}
BENCHMARK(BM_SimulateEconomyOnly)->Unit(benchmark::kSecond)->Iterations(1);

// A level with 14 machines in full production, measured over ten minutes of
// game time after a minute to fill the line.
void BM_FullLevelFrame(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        auto e = std::make_unique<engine::Engine>();
        content::RegisterScenes(*e);
        GameConstants::Instance().Level().machineCounters = {2, 2, 2, 2, 2, 2, 2};
        e->LoadSceneNow(content::LevelScene(0));
        const std::chrono::nanoseconds frame = engine::kFrame;
        double nextSale = 60.0;
        auto run = [&](double until) {
            while (e->GameTime() < until) {
                e->Step(frame);
                if (e->GameTime() >= nextSale) {
                    if (GameController::Instance) GameController::Instance->Sell();
                    nextSale += 60.0;
                }
            }
        };
        run(60.0);
        auto before = e->Cost();
        auto* world = &engine::PhysicsWorld::Of(*e);
        int64_t bulletBefore = world->BulletNs();
        run(660.0);
        auto after = e->Cost();
        double frames = static_cast<double>(after.frames - before.frames);
        auto per = [&](int64_t a, int64_t b) {
            return static_cast<double>(a - b) / frames / 1000.0;
        };
        double physics = per(after.physicsNs, before.physicsNs);
        double bullet = static_cast<double>(world->BulletNs() - bulletBefore) / frames / 1000.0;
        state.counters["physics_us"] = physics;
        state.counters["bullet_us"] = bullet;
        state.counters["components_us"] = per(after.componentsNs, before.componentsNs);
        state.counters["timers_us"] = per(after.timersNs, before.timersNs);
        state.counters["tweens_us"] = per(after.tweensNs, before.tweensNs);
        state.counters["saving_us"] = per(after.savingNs, before.savingNs);
        state.counters["teardown_us"] = per(after.teardownNs, before.teardownNs);
        double total = physics + per(after.componentsNs, before.componentsNs) +
                       per(after.timersNs, before.timersNs) + per(after.tweensNs, before.tweensNs) +
                       per(after.savingNs, before.savingNs) +
                       per(after.teardownNs, before.teardownNs);
        state.counters["frame_us"] = total;
        state.counters["frame_over_bullet"] = bullet > 0 ? total / bullet : 0;
        state.counters["bodies"] = static_cast<double>(world->BodyCount());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullLevelFrame)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
