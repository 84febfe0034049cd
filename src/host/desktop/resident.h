#pragma once
// The window's resident memory, split between the graphics driver and the
// game, from /proc/self/smaps (Linux; zeros elsewhere).
#include <cstdint>
#include <fstream>
#include <string>

namespace desktop {

struct Resident {
    int64_t totalKb = 0;
    int64_t anonymousKb = 0;    // not backed by a file (heaps, the driver's buffers, JIT code)
    int64_t driverFilesKb = 0;  // the driver's own libraries (Mesa, LLVM, GL dispatch, DRM)
};

inline bool IsDriverFile(const std::string& path) {
    for (const char* part : {"dri", "gallium", "LLVM", "libGL", "libEGL", "libOpenGL", "libglapi",
                             "libepoxy", "libdrm", "libgbm", "libxcb-glx", "libwayland-egl",
                             "libvulkan", "libelf", "libz3", "libsensors"})
        if (path.find(part) != std::string::npos) return true;
    return false;
}

inline Resident ReadResident() {
    Resident r;
    std::ifstream in("/proc/self/smaps");
    std::string line, path;
    bool driver = false, anonymous = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // A mapping's header: "start-end perms offset dev inode [path]".
        if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
            auto slash = line.find('/');
            path = slash == std::string::npos ? std::string() : line.substr(slash);
            driver = !path.empty() && IsDriverFile(path);
            anonymous = path.empty();
            continue;
        }
        if (line.rfind("Rss:", 0) == 0) {
            int64_t kb = std::stoll(line.substr(4));
            r.totalKb += kb;
            if (driver) r.driverFilesKb += kb;
            if (anonymous) r.anonymousKb += kb;
        }
    }
    return r;
}

}  // namespace desktop
