#pragma once
// The game's scenes by build index: 0 the first scene (start-up components and
// the loading screen), 1 to 4 the four factory levels.
#include "platform/engine/engine.h"

namespace content {

constexpr int kFirstScene = 0;
constexpr int kLevelCount = 4;
constexpr int LevelScene(int level) {
    return level + 1;
}

// Registers every scene of the build with the engine.
void RegisterScenes(engine::Engine& engine);

// Starts the engine's run as a fresh process start would (a new engine's
// session holds the game-state record and the advert flags at their start
// values): every scene registered, the first scene loaded. The engine's data
// directory must be set first.
void StartGame(engine::Engine& engine);

void BuildFirstScene(engine::Scene& scene);  // first_scene.cpp
// Called by BuildFirstScene: the advert and analytics start-up components.
void BuildStartupServices(engine::Scene& scene);  // startup_services.cpp
// Called by BuildFirstScene: the board of notices the player must see.
void BuildNoticeBoard(engine::Scene& scene);            // notice.cpp
void BuildLevelScene(engine::Scene& scene, int level);  // level_scene.cpp

}  // namespace content
