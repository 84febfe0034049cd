#pragma once
// The files that come with `confectory` (the window program, the physics
// module), found from the real path of the running executable
// (engine::ProgramFile): in their installed folder, else beside it (a build
// tree).
#include <filesystem>
#include <system_error>

// The companions' folder relative to the folder of the installed `confectory`.
#ifndef CONFECTORY_WINDOW_FROM_PROGRAM
#define CONFECTORY_WINDOW_FROM_PROGRAM "../libexec/confectory"
#endif

namespace host {

// Where the companion `name` is installed for the program `self`.
inline std::filesystem::path InstalledCompanion(const std::filesystem::path& self,
                                                const char* name) {
    return (self.parent_path() / CONFECTORY_WINDOW_FROM_PROGRAM / name).lexically_normal();
}

// The companion `name` of the program `self`: installed, or beside it. Empty
// when there is none.
inline std::filesystem::path CompanionFile(const std::filesystem::path& self, const char* name) {
    std::error_code ec;
    for (const std::filesystem::path& p :
         {InstalledCompanion(self, name), self.parent_path() / name})
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

}  // namespace host
