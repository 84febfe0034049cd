// The physics world built into the program (see physics.h).
#include "platform/engine/physics.h"

namespace engine {

std::unique_ptr<PhysicsWorld> NewPhysicsWorld() {
    return NewBulletWorld();
}

}  // namespace engine
