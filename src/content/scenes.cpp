#include "content/scenes.h"

#include <string>

#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"

namespace content {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(kFirstScene, "Loading", [](engine::Scene& s) { BuildFirstScene(s); });
    for (int level = 0; level < kLevelCount; ++level) {
        engine.RegisterScene(LevelScene(level), "Level " + std::to_string(level + 1),
                             [level](engine::Scene& s) { BuildLevelScene(s, level); });
    }
}

void StartGame(engine::Engine& engine) {
    GameConstants::ResetProcessState();
    SaveDataProgress::ResetForNewRun();
    RegisterScenes(engine);
    engine.LoadSceneNow(kFirstScene);
}

}  // namespace content
