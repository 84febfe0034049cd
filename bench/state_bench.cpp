// Saving and loading the game-state record, and start-up to a level's first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "content/scenes.h"
#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"

namespace {

void BM_SaveRecordToText(benchmark::State& state) {
    engine::Engine run;  // the record belongs to a run
    GameConstants& g = GameConstants::Instance();
    g.totalCash = 123456;
    for (auto _ : state) benchmark::DoNotOptimize(ToJson(g).dump(2));
}
BENCHMARK(BM_SaveRecordToText);

void BM_LoadRecordFromText(benchmark::State& state) {
    engine::Engine run;
    std::string text = ToJson(GameConstants::Instance()).dump(2);
    for (auto _ : state) benchmark::DoNotOptimize(ParseSaveText(text).ok());
}
BENCHMARK(BM_LoadRecordFromText);

// The whole save as the game does it: text, temporary file, flush to disk, rename.
void BM_SaveDataToDisk(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    auto dir = std::filesystem::temp_directory_path() / "confectory-bench-save";
    std::filesystem::create_directories(dir);
    engine::Engine run;
    std::string text = ToJson(GameConstants::Instance()).dump(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::WriteAllTextAtomic(dir / "data.json", text).ok());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveDataToDisk)->Unit(benchmark::kMicrosecond);

// From a fresh engine to the first frame of a level with 14 machines.
void BM_StartupToFirstLevelFrame(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        auto e = std::make_unique<engine::Engine>();
        content::RegisterScenes(*e);
        GameConstants::Instance().Level().machineCounters = {14, 0, 0, 0, 0, 0, 0};
        e->LoadSceneNow(content::LevelScene(0));
        e->Step(engine::kFrame);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstLevelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
