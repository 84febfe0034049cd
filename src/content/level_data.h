#pragma once
// The designers' per-level values of the factory floor (assets/levels.json).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace content {

constexpr int kMachineTypes = 7;

struct LevelTable {
    std::string name;
    std::vector<int32_t> productPrices;  // one per machine type
};

// The built-in values, used where the file has none or a bad one.
LevelTable DefaultLevelTable(int level);

// Reads level `level` from the file; on a missing file or a bad entry writes
// an error naming the file and key and takes the built-in value instead.
LevelTable LoadLevelTable(const std::filesystem::path& file, int level);

// $CONFECTORY_ASSETS, else the source tree's assets folder.
std::filesystem::path AssetsDirectory();

}  // namespace content
