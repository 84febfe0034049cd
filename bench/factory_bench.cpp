// One hour of game time of a level with 14 machines, selling every minute,
// beside the part of it spent inside Bullet's own stepping, with the share of
// the products made that landed in a box.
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
        size_t peakBodies = 0, peakDynamic = 0, peakColliders = 0;
        int64_t credited = 0, landed = 0;
        auto* world = &engine::PhysicsWorld::Of(*e);
        // Products in the box now: the holder's children.
        auto inBox = [] {
            GameController* gc = GameController::Instance;
            engine::GameObject* box = gc ? gc->Box.get() : nullptr;
            engine::GameObject* catcher = box ? box->GetChild(0) : nullptr;
            engine::GameObject* holder = catcher ? catcher->GetChild(2) : nullptr;
            return holder ? holder->ChildCount() : 0;
        };
        while (e->GameTime() < hour) {
            e->Step(frame);
            if (e->GameTime() >= nextSale) {
                if (GameController::Instance && !GameController::Instance->inSellProcess) {
                    landed += inBox();
                    credited += GameConstants::Instance().sellCashAmount;
                    GameConstants::Instance().sellCashAmount = 0;
                    GameController::Instance->Sell();
                }
                nextSale += 60.0;
            }
            peakBodies = std::max(peakBodies, world->BodyCount());
            peakColliders = std::max(peakColliders, world->ColliderCount());
            peakDynamic = std::max(peakDynamic, world->DynamicBodyCount());
        }
        // A sale in the last frame has counted the box already.
        if (GameController::Instance && !GameController::Instance->inSellProcess) landed += inBox();
        credited += GameConstants::Instance().sellCashAmount;
        // Still on the line at the end: made, not yet landed or lost.
        int64_t travelling = 0;
        if (GameController* g = GameController::Instance)
            for (auto& c : g->gameObject()->Children())
                travelling += c->CompareTag("Product") && !c->destroyRequested;
        // What one product is worth: the first machine type's price at the
        // level's investment step.
        GameController* gc = GameController::Instance;
        const double value = gc ? static_cast<double>(gc->productPrices[0]) *
                                      GameConstants::Instance().Level().investment_pointer *
                                      gc->price_2xMultiplyer
                                : 1.0;
        state.counters["bullet_s"] = static_cast<double>(world->BulletNs()) * 1e-9;
        state.counters["steps"] = static_cast<double>(world->StepCount());
        state.counters["peak_bodies"] = static_cast<double>(peakBodies);
        state.counters["peak_colliders"] = static_cast<double>(peakColliders);
        state.counters["peak_dynamic"] = static_cast<double>(peakDynamic);
        // Made: every product is valued when it is made (the box's cash).
        const double made = static_cast<double>(credited) / value;
        state.counters["made"] = made;
        state.counters["landed"] = static_cast<double>(landed);
        state.counters["travelling"] = static_cast<double>(travelling);
        const double arrived = made - static_cast<double>(travelling);
        state.counters["landed_pct"] =
            arrived > 0 ? 100.0 * static_cast<double>(landed) / arrived : 0;
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_FactoryHour)->Arg(3600)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
