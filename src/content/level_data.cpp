#include "content/level_data.h"

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/safe_json.h"

namespace content {

namespace {
const std::array<std::array<int32_t, kMachineTypes>, 4> kDefaultPrices{{
    {5, 15, 45, 135, 400, 1200, 3600},
    {20, 60, 180, 540, 1600, 4800, 14400},
    {80, 240, 720, 2160, 6500, 19500, 58000},
    {300, 900, 2700, 8100, 24000, 72000, 216000},
}};
const std::array<const char*, 4> kDefaultNames{"Candy Corner", "Toffee Works", "Praline Palace",
                                               "Truffle Tower"};
}  // namespace

LevelTable DefaultLevelTable(int level) {
    size_t i = static_cast<size_t>(level < 0 ? 0 : (level > 3 ? 3 : level));
    LevelTable t;
    t.name = kDefaultNames[i];
    t.productPrices.assign(kDefaultPrices[i].begin(), kDefaultPrices[i].end());
    return t;
}

std::filesystem::path AssetsDirectory() {
    if (const char* env = std::getenv("CONFECTORY_ASSETS"); env && *env) return env;
    return std::filesystem::path(CONFECTORY_SOURCE_DIR) / "assets";
}

LevelTable LoadLevelTable(const std::filesystem::path& file, int level) {
    LevelTable table = DefaultLevelTable(level);
    const std::string where = file.string();
    auto text = engine::ReadAllText(file, engine::kJsonMaxBytes);
    if (!text) {
        engine::Log::Error(where + ": cannot read the level table (" + text.error() +
                           "); using built-in prices");
        return table;
    }
    auto parsed = engine::ParseOutsideJson(*text);
    if (!parsed) {
        engine::Log::Error(where + ": not valid JSON (" + parsed.error() +
                           "); using built-in prices");
        return table;
    }
    const nlohmann::json& doc = *parsed;
    const std::string key = "levels[" + std::to_string(level) + "]";
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array() || level < 0 ||
        static_cast<size_t>(level) >= doc["levels"].size() ||
        !doc["levels"][static_cast<size_t>(level)].is_object()) {
        engine::Log::Error(where + ": " + key +
                           " is missing or not an object; using built-in prices");
        return table;
    }
    const nlohmann::json& entry = doc["levels"][static_cast<size_t>(level)];
    if (entry.contains("name") && entry["name"].is_string())
        table.name = entry["name"].get<std::string>();
    if (!entry.contains("productPrices")) {
        engine::Log::Error(where + ": " + key + ".productPrices is missing; using built-in prices");
        return table;
    }
    const nlohmann::json& prices = entry["productPrices"];
    if (!prices.is_array() || prices.size() != kMachineTypes) {
        engine::Log::Error(where + ": " + key + ".productPrices must be an array of " +
                           std::to_string(kMachineTypes) + " whole numbers; using built-in prices");
        return table;
    }
    for (size_t i = 0; i < prices.size(); ++i) {
        const nlohmann::json& p = prices[i];
        bool ok = p.is_number_integer() && p.get<int64_t>() > 0 &&
                  p.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!ok) {
            engine::Log::Error(where + ": " + key + ".productPrices[" + std::to_string(i) +
                               "] = " + p.dump() +
                               " is not a positive 32-bit whole number; using the built-in " +
                               std::to_string(table.productPrices[i]));
            continue;
        }
        table.productPrices[i] = static_cast<int32_t>(p.get<int64_t>());
    }
    return table;
}

}  // namespace content
