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

// One place the lookup tries, and what it found there.
struct AssetsCandidate {
    std::string origin;  // why this place is tried, for the error message
    std::filesystem::path path;
};

// The places tried, in order: $CONFECTORY_ASSETS; ../share/confectory from
// the real path of the running program (so an installed tree can move to
// another prefix); and, for a program run from its own build tree only, the
// source tree's assets.
std::vector<AssetsCandidate> AssetsCandidates();

// The first candidate that holds the marker, or an error naming every place
// looked in.
Result<std::filesystem::path> FindAssets();

// FindAssets, looked up on first use and kept for the rest of the process.
const Result<std::filesystem::path>& AssetsDirectory();

}  // namespace engine
