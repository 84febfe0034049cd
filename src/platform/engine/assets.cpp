/*
 * Settles which folder the game's files are read from, and which font file to open.
 * AssetsDirectory decides on its first call: a folder handed to UseAssetsDirectory wins, otherwise
 * FindAssets tests for the marker file, in the environment's folder alone when one is named, else
 * in each of AssetsCandidates in turn. The candidates are built from ProgramFile, so they follow
 * the installed program. The answer is then fixed, so UseAssetsDirectory has no effect on it after
 * that first call.
 */
#include "platform/engine/assets.h"

#include <cstdlib>
#include <optional>
#include <system_error>

// The assets folder relative to the folder of the installed program.
#ifndef CONFECTORY_ASSETS_FROM_PROGRAM
#define CONFECTORY_ASSETS_FROM_PROGRAM "../share/confectory"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& GivenAssets() {
    static std::optional<fs::path> given;
    return given;
}

#if defined(CONFECTORY_SOURCE_DIR) && defined(CONFECTORY_BUILD_DIR)
// Compares the folders themselves, not their spelling, so a path through a symbolic link still
// matches. A folder that does not exist sets the error code and counts as different.
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}
#endif

}  // namespace

const fs::path& ProgramFile() {
    static const fs::path self = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : exe;
    }();
    return self;
}

std::vector<AssetsCandidate> AssetsCandidates() {
    std::vector<AssetsCandidate> out;
    if (const char* env = std::getenv("CONFECTORY_ASSETS"); env && *env)
        out.push_back({"$CONFECTORY_ASSETS", env});
    const fs::path& exe = ProgramFile();
    if (!exe.empty()) {
        // With the default setting, /usr/bin/confectory gives /usr/bin/../share/confectory,
        // shortened to /usr/share/confectory by text alone, without asking the disk.
        out.push_back({"beside the program",
                       (exe.parent_path() / CONFECTORY_ASSETS_FROM_PROGRAM).lexically_normal()});
    }
#if defined(CONFECTORY_SOURCE_DIR) && defined(CONFECTORY_BUILD_DIR)
    // Only a program that still sits in the build tree it was built in may
    // reach back into the sources: an installed copy must never depend on them.
    if (!exe.empty() && SameFolder(exe.parent_path(), CONFECTORY_BUILD_DIR))
        out.push_back({"the source tree", fs::path(CONFECTORY_SOURCE_DIR) / "assets"});
#endif
    return out;
}

Result<fs::path> FindAssets() {
    // A folder named outright must be the one: never passed over for another.
    if (const char* env = std::getenv("CONFECTORY_ASSETS"); env && *env) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(env) / kAssetsMarker, ec)) return fs::path(env);
        return Error{std::string("CONFECTORY_ASSETS=") + env +
                     ": not the game's assets folder (no " + kAssetsMarker + " in it)"};
    }
    // The variable is unset or empty from here on, so the list holds no entry for it.
    const std::vector<AssetsCandidate> candidates = AssetsCandidates();
    std::string looked;
    for (const AssetsCandidate& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c.path / kAssetsMarker, ec)) return c.path;
        looked += "\n  " + c.path.string() + " (" + c.origin + ")";
    }
    if (const char* env = std::getenv("CONFECTORY_ASSETS"); !env || !*env)
        looked += "\n  $CONFECTORY_ASSETS is not set";
    return Error{std::string("cannot find the game's assets (a folder holding ") + kAssetsMarker +
                 "); looked in:" + looked};
}

const Result<fs::path>& AssetsDirectory() {
    // A given folder is taken without looking for the marker. A failed search is kept too: later
    // calls return the same error and do not search again.
    static const Result<fs::path> found =
        GivenAssets() ? Result<fs::path>(*GivenAssets()) : FindAssets();
    return found;
}

void UseAssetsDirectory(fs::path dir) {
    GivenAssets() = std::move(dir);
}

fs::path FontFile(const fs::path& assets, const std::string& name) {
    std::error_code ec;
    fs::path shipped = assets / "fonts" / name;
    if (fs::is_regular_file(shipped, ec)) return shipped;
    fs::path system = fs::path(kSystemFontsDirectory) / name;
    if (fs::is_regular_file(system, ec)) return system;
    return shipped;
}

}  // namespace engine
