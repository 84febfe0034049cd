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
    RegisterScenes(engine);
    engine.LoadSceneNow(kFirstScene);
}

}  // namespace content
