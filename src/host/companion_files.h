#pragma once
// The files that come with `confectory` (the window program, the physics
// module), found from the real path of the running executable: in their
// installed folder, else beside it (a build tree).
#include <filesystem>
#include <system_error>

// The companions' folder relative to the folder of the installed `confectory`.
#ifndef CONFECTORY_WINDOW_FROM_PROGRAM
#define CONFECTORY_WINDOW_FROM_PROGRAM "../libexec/confectory"
#endif

namespace host {

// The running program's own file, links resolved (the kernel's name for it:
// one call, where a canonical path would ask for every folder on the way).
// Empty when it cannot be read.
inline std::filesystem::path ProgramFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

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
