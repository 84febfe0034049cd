#include "content/scenes.h"

namespace content {

// Placeholder until the factory floor is laid out.
void BuildLevelScene(engine::Scene& scene, int level) {
    scene.CreateObject("Level " + std::to_string(level + 1));
}

}  // namespace content
