#pragma once
// The `confectory` command's physics module (see physics_module.cpp).
#include <filesystem>

namespace host {

inline constexpr const char* kPhysicsModuleName = "confectory-physics.so";

// The module this program loads (empty: there is none), looked for once per
// process, and where it belongs.
const std::filesystem::path& PhysicsModule();
std::filesystem::path ExpectedPhysicsModule();

}  // namespace host
