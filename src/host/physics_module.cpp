// The physics world of the `confectory` command: Bullet's libraries are the
// physics module's (confectory-physics.so, a companion of the program), loaded
// the first time a world is made, so that a script that never meets a
// collider does not load them, and does not pay for their symbols, at all.
#include "host/physics_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/companion_files.h"
#include "physics_stamp.h"
#include "platform/engine/assets.h"
#include "platform/engine/physics.h"

namespace host {

namespace {

engine::PhysicsModuleEntry LoadEntry() {
    const std::filesystem::path& module = PhysicsModule();
    const char* problem = "it is missing";
    if (!module.empty()) {
        // The module stays loaded for the rest of the process.
        if (void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            void* stamp = ::dlsym(handle, engine::kPhysicsModuleStamp);
            void* entry = ::dlsym(handle, engine::kPhysicsModuleEntry);
            if (!stamp || !entry)
                problem = "it is not a physics module of this game";
            else if (std::strcmp(reinterpret_cast<engine::PhysicsModuleStamp>(stamp)(),
                                 CONFECTORY_PHYSICS_STAMP) != 0)
                problem = "it belongs to another build of the game (install the two together)";
            else
                return reinterpret_cast<engine::PhysicsModuleEntry>(entry);
        } else {
            problem = ::dlerror();
        }
    }
    // Nothing can step without it, and a component's call must not go on
    // without a world: the installation is broken, so stop here.
    std::fprintf(stderr, "confectory: cannot load the physics module %s: %s\n",
                 (module.empty() ? ExpectedPhysicsModule() : module).c_str(),
                 problem ? problem : "unknown error");
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

const std::filesystem::path& PhysicsModule() {
    static const std::filesystem::path module = [] {
        const std::filesystem::path& self = engine::ProgramFile();
        return self.empty() ? self : CompanionFile(self, kPhysicsModuleName);
    }();
    return module;
}

std::filesystem::path ExpectedPhysicsModule() {
    return InstalledCompanion(engine::ProgramFile(), kPhysicsModuleName);
}

}  // namespace host

namespace engine {

std::unique_ptr<PhysicsWorld> NewPhysicsWorld() {
    static const PhysicsModuleEntry entry = host::LoadEntry();
    return std::unique_ptr<PhysicsWorld>(entry());
}

}  // namespace engine
