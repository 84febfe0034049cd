#pragma once
// The designers' values shipped in the assets: the per-level values of the
// factory floor (levels.json) and the advert settings (ads.json). They come
// from the assets only; the game does not start without them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/state/game_constants.h"
#include "game/state/progress.h"
#include "platform/engine/result.h"
#include "platform/services/ads_config.h"

namespace content {

// The record's count, stated once there.
constexpr int kMachineTypes = LevelsData::kMachineTypes;

struct LevelTable {
    std::string name;
    std::vector<int32_t> productPrices;  // one per machine type
};

// Reads and checks every level of a levels.json; the error names the file
// and the key that is wrong.
engine::Result<std::vector<LevelTable>> ReadLevelTables(const std::filesystem::path& file);

// The goals and the rules of the earnings while away (progress.json).
struct ProgressRules {
    progress::AwayRules away;
    std::vector<progress::GoalDef> goals;
};
engine::Result<ProgressRules> ReadProgressRules(const std::filesystem::path& file);

struct DesignerData {
    std::vector<LevelTable> levels;  // one per factory level
    services::AdsSettings ads;       // as shipped, before the data directory's overrides
    ProgressRules progress;
};

// Reads the designer files from the assets folder once; later calls return
// the same outcome. Every host checks it at start and stops on an error.
const engine::Result<DesignerData>& LoadDesignerData();

// Level `level`'s table (clamped to the levels there are). Only valid once
// LoadDesignerData succeeded; on failure it ends the process with the error.
const LevelTable& LevelTableOf(int level);
// The goals and away rules; the same conditions as LevelTableOf.
const ProgressRules& ProgressRulesOf();

}  // namespace content
