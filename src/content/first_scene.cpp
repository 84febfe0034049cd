#include "content/scenes.h"

namespace content {

void BuildFirstScene(engine::Scene& scene) {
    scene.CreateObject("Start-up");
}

}  // namespace content
