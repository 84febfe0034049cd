#include "content/level_data.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/safe_json.h"

namespace content {

namespace {

engine::Result<LevelTable> ReadLevel(const nlohmann::json& entry, const std::string& key) {
    if (!entry.is_object()) return engine::Error{key + " is not an object"};
    LevelTable table;
    if (!entry.contains("name") || !entry["name"].is_string())
        return engine::Error{key + ".name is missing or not a text"};
    table.name = entry["name"].get<std::string>();
    if (!entry.contains("productPrices")) return engine::Error{key + ".productPrices is missing"};
    const nlohmann::json& prices = entry["productPrices"];
    if (!prices.is_array() || prices.size() != kMachineTypes)
        return engine::Error{key + ".productPrices must be an array of " +
                             std::to_string(kMachineTypes) + " whole numbers"};
    for (size_t i = 0; i < prices.size(); ++i) {
        const nlohmann::json& p = prices[i];
        bool ok = p.is_number_integer() && p.get<int64_t>() > 0 &&
                  p.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!ok)
            return engine::Error{key + ".productPrices[" + std::to_string(i) + "] = " + p.dump() +
                                 " is not a positive 32-bit whole number"};
        table.productPrices.push_back(static_cast<int32_t>(p.get<int64_t>()));
    }
    return table;
}

}  // namespace

engine::Result<std::vector<LevelTable>> ReadLevelTables(const std::filesystem::path& file) {
    const std::string where = file.string() + ": ";
    auto text = engine::ReadAllText(file, engine::kJsonMaxBytes);
    if (!text) return engine::Error{text.error()};
    auto parsed = engine::ParseOutsideJson(*text);
    if (!parsed) return engine::Error{where + "not valid JSON (" + parsed.error() + ")"};
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
        return engine::Error{where + "\"levels\" is missing or not an array"};
    const nlohmann::json& levels = doc["levels"];
    if (levels.size() != static_cast<size_t>(kLevelCount))
        return engine::Error{where + "\"levels\" must hold " + std::to_string(kLevelCount) +
                             " levels, not " + std::to_string(levels.size())};
    std::vector<LevelTable> tables;
    for (size_t i = 0; i < levels.size(); ++i) {
        auto level = ReadLevel(levels[i], "levels[" + std::to_string(i) + "]");
        if (!level) return engine::Error{where + level.error()};
        tables.push_back(std::move(*level));
    }
    return tables;
}

const engine::Result<DesignerData>& LoadDesignerData() {
    static const engine::Result<DesignerData> data = []() -> engine::Result<DesignerData> {
        const auto& assets = engine::AssetsDirectory();
        if (!assets) return engine::Error{assets.error()};
        DesignerData d;
        auto levels = ReadLevelTables(*assets / "levels.json");
        if (!levels) return engine::Error{levels.error()};
        d.levels = std::move(*levels);
        const std::filesystem::path ads = *assets / "ads.json";
        if (!engine::FileExists(ads)) return engine::Error{ads.string() + ": missing"};
        if (auto st = services::ReadAdsSettingsFile(ads, d.ads); !st)
            return engine::Error{st.error()};
        return d;
    }();
    return data;
}

const LevelTable& LevelTableOf(int level) {
    const auto& data = LoadDesignerData();
    if (!data) {
        // The hosts stop at start when the designer files are bad, so only a
        // program that skipped that check gets here.
        std::fprintf(stderr, "confectory: %s\n", data.error().c_str());
        std::exit(1);
    }
    const int last = static_cast<int>(data->levels.size()) - 1;
    return data->levels[static_cast<size_t>(level < 0 ? 0 : (level > last ? last : level))];
}

}  // namespace content
