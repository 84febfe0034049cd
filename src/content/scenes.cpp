#include "content/scenes.h"

#include <string>

namespace content {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(kFirstScene, "Loading", [](engine::Scene& s) { BuildFirstScene(s); });
    for (int level = 0; level < kLevelCount; ++level) {
        engine.RegisterScene(LevelScene(level), "Level " + std::to_string(level + 1),
                             [level](engine::Scene& s) { BuildLevelScene(s, level); });
    }
}

void StartGame(engine::Engine& engine) {
    // A new engine is a new run: its session starts with the record and the
    // advert flags at their start values, and the save file not yet loaded.
    RegisterScenes(engine);
    engine.LoadSceneNow(kFirstScene);
}

}  // namespace content
