#pragma once
// Where the game's shipped files (designer values, fonts, sounds) are. One
// lookup, made once per process, so every part of the game reads the same
// folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/result.h"

namespace engine {

// The file whose presence marks a folder as the assets folder.
inline constexpr const char* kAssetsMarker = "levels.json";

// The running program's own file, links resolved (the kernel's name for it:
// one call, where a canonical path would ask for every folder on the way),
// read once per process. Empty when it cannot be read.
const std::filesystem::path& ProgramFile();

// One place the lookup tries, and what it found there.
struct AssetsCandidate {
    std::string origin;  // why this place is tried, for the error message
    std::filesystem::path path;
};

// The places tried, in order: $CONFECTORY_ASSETS; the installed assets
// folder from the real path of the running program (../share/confectory, or
// ../share/games/confectory in a games layout: the build says), so an
// installed tree can move to another prefix; and, for a program run from its
// own build tree only, the source tree's assets.
std::vector<AssetsCandidate> AssetsCandidates();

// The first candidate that holds the marker, or an error naming every place
// looked in. A $CONFECTORY_ASSETS without the marker is an error of its own:
// the folder named is never passed over for another.
Result<std::filesystem::path> FindAssets();

// FindAssets, looked up on first use and kept for the rest of the process.
const Result<std::filesystem::path>& AssetsDirectory();

// A program started by one that already found the assets is told where they
// are (before its first AssetsDirectory call) rather than looking again.
void UseAssetsDirectory(std::filesystem::path dir);

// The system's DejaVu fonts (fonts-dejavu-core), for an installation that
// ships no copy of its own.
inline constexpr const char* kSystemFontsDirectory = "/usr/share/fonts/truetype/dejavu";

// A font of the game: `assets`/fonts/NAME when the game ships it, else the
// system's copy when there is one, else the shipped path (for the message).
std::filesystem::path FontFile(const std::filesystem::path& assets, const std::string& name);

}  // namespace engine
