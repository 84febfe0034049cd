/*
 * Turns the designers' JSON files into plain structs, testing values before storing them and
 * stopping at the first bad one. The readers are nested: an inner one reports the key's path and
 * the outer one puts the file's path before it. LoadDesignerData runs the readers on first use and
 * keeps the outcome in a function static. LevelTableOf and ProgressRulesOf hand out references
 * into that static, so these stay valid for the rest of the run.
 */
#include "content/level_data.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "content/scenes.h"
#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/safe_json.h"

namespace content {

namespace {

// A designer file read whole and parsed; errors name the file.
engine::Result<nlohmann::json> ReadDesignerJson(const std::filesystem::path& file) {
    auto text = engine::ReadAllText(file, engine::kJsonMaxBytes);
    if (!text) return engine::Error{text.error()};
    auto parsed = engine::ParseOutsideJson(*text);
    if (!parsed) return engine::Error{file.string() + ": not valid JSON (" + parsed.error() + ")"};
    return std::move(*parsed);
}

// `key` is the entry's path within the file, such as levels[2]; the caller adds the file's path.
// Presence and type are tested before a field is read, because operator[] on a const json needs
// the key to exist and get throws on a wrong type.
engine::Result<LevelTable> ReadLevel(const nlohmann::json& entry, const std::string& key) {
    if (!entry.is_object()) return engine::Error{key + " is not an object"};
    LevelTable table;
    if (!entry.contains("name") || !entry["name"].is_string())
        return engine::Error{key + ".name is missing or not a text"};
    table.name = entry["name"].get<std::string>();
    if (!entry.contains("productPrices")) return engine::Error{key + ".productPrices is missing"};
    const nlohmann::json& prices = entry["productPrices"];
    // The count must match exactly, since a price's index is its machine type.
    if (!prices.is_array() || prices.size() != kMachineTypes)
        return engine::Error{key + ".productPrices must be an array of " +
                             std::to_string(kMachineTypes) + " whole numbers"};
    for (size_t i = 0; i < prices.size(); ++i) {
        const nlohmann::json& p = prices[i];
        // 5.0 is a float to the parser and is refused. An unsigned value beyond int64_t wraps to a
        // negative one in get, so the > 0 test refuses it too: 2147483647 passes, 2147483648 and
        // 9223372036854775808 do not.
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
    auto parsed = ReadDesignerJson(file);
    if (!parsed) return engine::Error{parsed.error()};
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
        return engine::Error{where + "\"levels\" is missing or not an array"};
    const nlohmann::json& levels = doc["levels"];
    // An exact count again, so that levels[i] in the file is level i in the game and the result is
    // not empty.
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

namespace {

// A whole number of a designer file within [lo, hi].
engine::Status ReadWhole(const nlohmann::json& obj, const std::string& key, const std::string& at,
                         int64_t lo, int64_t hi, bool required, int64_t& out) {
    // A missing optional key succeeds and leaves `out` alone, so the caller's starting value is
    // the default.
    if (!obj.contains(key)) {
        if (required) return engine::Error{at + "." + key + " is missing"};
        return {};
    }
    const nlohmann::json& v = obj[key];
    // The tests run left to right and stop at the first that refuses. Unsigned values above 2^62
    // are turned away before the signed reads, which would wrap them: 18446744073709551615 would
    // read as -1. Both ends of the range are allowed.
    if (!v.is_number_integer() ||
        (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t{1} << 62) ||
        v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        return engine::Error{at + "." + key + " = " + v.dump() + " is not a whole number from " +
                             std::to_string(lo) + " to " + std::to_string(hi)};
    out = v.get<int64_t>();
    return {};
}

engine::Result<progress::GoalDef> ReadGoal(const nlohmann::json& e, const std::string& at) {
    if (!e.is_object()) return engine::Error{at + " is not an object"};
    progress::GoalDef g;
    for (const char* key : {"id", "text", "kind"}) {
        if (!e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty())
            return engine::Error{at + "." + key + " is missing or not a text"};
    }
    g.id = e["id"].get<std::string>();
    g.text = e["text"].get<std::string>();
    g.kind = e["kind"].get<std::string>();
    if (!progress::IsGoalKind(g.kind))
        return engine::Error{at + ".kind \"" + g.kind + "\" is not a kind of goal"};
    // Level and type are optional and stay 0 when left out; target and reward must be there,
    // though a reward of 0 is allowed.
    int64_t level = 0, type = 0, target = 0, reward = 0;
    if (auto s = ReadWhole(e, "level", at, 0, kLevelCount - 1, false, level); !s)
        return engine::Error{s.error()};
    if (auto s = ReadWhole(e, "type", at, 0, kMachineTypes - 1, false, type); !s)
        return engine::Error{s.error()};
    if (auto s = ReadWhole(e, "target", at, 1, progress::kStatMax, true, target); !s)
        return engine::Error{s.error()};
    if (auto s = ReadWhole(e, "reward", at, 0, std::numeric_limits<int32_t>::max(), true, reward);
        !s)
        return engine::Error{s.error()};
    // The ranges checked above fit in int32_t, so these casts lose nothing. The target can run up
    // to kStatMax and is stored without a cast.
    g.level = static_cast<int32_t>(level);
    g.type = static_cast<int32_t>(type);
    g.target = target;
    g.reward = static_cast<int32_t>(reward);
    return g;
}

}  // namespace

engine::Result<ProgressRules> ReadProgressRules(const std::filesystem::path& file) {
    const std::string where = file.string() + ": ";
    auto parsed = ReadDesignerJson(file);
    if (!parsed) return engine::Error{parsed.error()};
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("away") || !doc["away"].is_object())
        return engine::Error{where + "\"away\" is missing or not an object"};
    ProgressRules rules;
    const nlohmann::json& away = doc["away"];
    if (!away.contains("factor") || !away["factor"].is_number() ||
        !(away["factor"].get<double>() >= 0.0 && away["factor"].get<double>() <= 10.0))
        return engine::Error{where + "away.factor is missing or not a number from 0 to 10"};
    rules.away.factor = away["factor"].get<double>();
    int64_t capHours = 0, minMinutes = 0;
    if (auto s = ReadWhole(away, "capHours", "away", 0, int64_t{24} * 365, true, capHours); !s)
        return engine::Error{where + s.error()};
    if (auto s = ReadWhole(away, "minMinutes", "away", 0, int64_t{24} * 60, true, minMinutes); !s)
        return engine::Error{where + s.error()};
    // The file gives hours and minutes, the rules hold seconds: capHours 8 becomes 28800 and
    // minMinutes 5 becomes 300. The limits above, 8760 hours and 1440 minutes, keep the products
    // from overflowing.
    rules.away.capSeconds = capHours * 3600;
    rules.away.minSeconds = minMinutes * 60;
    if (!doc.contains("goals") || !doc["goals"].is_array())
        return engine::Error{where + "\"goals\" is missing or not an array"};
    const nlohmann::json& goals = doc["goals"];
    // The goals panel has a row for each; its claim operation takes up to 64.
    if (goals.size() > 64) return engine::Error{where + "more than 64 goals"};
    for (size_t i = 0; i < goals.size(); ++i) {
        auto goal = ReadGoal(goals[i], "goals[" + std::to_string(i) + "]");
        if (!goal) return engine::Error{where + goal.error()};
        // Runs before the new goal is added, so the second of two equal ids is the one reported.
        // An empty goals array passes and gives no goals.
        for (const auto& g : rules.goals)
            if (g.id == goal->id)
                return engine::Error{where + "goals[" + std::to_string(i) + "].id \"" + g.id +
                                     "\" is used twice"};
        rules.goals.push_back(std::move(*goal));
    }
    return rules;
}

const engine::Result<DesignerData>& LoadDesignerData() {
    // The lambda runs once, on the first call, even if several threads arrive together. A failure
    // is kept just like a success, so a corrected file is seen only after a restart.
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
        auto rules = ReadProgressRules(*assets / "progress.json");
        if (!rules) return engine::Error{rules.error()};
        d.progress = std::move(*rules);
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
    // Clamps rather than fails: with four tables last is 3, so -1 gives table 0 and 9 gives table
    // 3. The list is not empty here, because ReadLevelTables accepts kLevelCount levels and no
    // other number.
    const int last = static_cast<int>(data->levels.size()) - 1;
    return data->levels[static_cast<size_t>(level < 0 ? 0 : (level > last ? last : level))];
}

}  // namespace content

namespace content {

const ProgressRules& ProgressRulesOf() {
    const auto& data = LoadDesignerData();
    // Ends the process with status 1 on an error, as LevelTableOf does, since there would be no
    // rules to return a reference to.
    if (!data) {
        std::fprintf(stderr, "confectory: %s\n", data.error().c_str());
        std::exit(1);
    }
    return data->progress;
}

}  // namespace content
