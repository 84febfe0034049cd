#include "game/state/save_data_progress.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/wall_clock.h"

using nlohmann::ordered_json;

std::string SaveDataProgress::dataPath;
bool SaveDataProgress::isFirstTime = true;
bool SaveDataProgress::savePending = false;
bool SaveDataProgress::savedOnce = false;
int64_t SaveDataProgress::lastSaveNs = 0;
std::function<int64_t()> SaveDataProgress::spacingClock;

// Writes a save that waits for its turn (SaveSoon) once it is due.
class SaveScheduler : public engine::FrameSystem {
  public:
    void Step(float, float) override { SaveDataProgress::SaveIfDue(); }
};

namespace {

constexpr int kLevels = 4;
constexpr int kLastBoxIndex = 11;

// A float as the shortest decimal that reads back as the same float, so the
// file says 12.3 rather than 12.300000190734863.
ordered_json FloatJson(float f) {
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

ordered_json IntArray(const std::vector<int32_t>& v) {
    ordered_json a = ordered_json::array();
    for (int32_t x : v) a.push_back(x);
    return a;
}

std::string Join(const std::string& prefix, const std::string& key) {
    return prefix.empty() ? key : prefix + "." + key;
}

// What a value is, for error messages: short enough for one line.
std::string Shown(const ordered_json& j) {
    std::string s = j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

engine::Error Expected(const std::string& path, const std::string& what, const ordered_json& j) {
    return engine::Error{path + ": expected " + what + ", found " + Shown(j)};
}

engine::Status ReadInt(const ordered_json& j, const std::string& path, int32_t& out) {
    if (!j.is_number_integer()) return Expected(path, "a whole number", j);
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return Expected(path, "a 32-bit whole number", j);
        out = static_cast<int32_t>(v);
    } else {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return Expected(path, "a 32-bit whole number", j);
        out = static_cast<int32_t>(v);
    }
    return {};
}

engine::Status ReadFloat(const ordered_json& j, const std::string& path, float& out) {
    if (!j.is_number()) return Expected(path, "a number", j);
    double v = j.get<double>();
    if (!(std::fabs(v) <= static_cast<double>(FLT_MAX)))
        return Expected(path, "a 32-bit number", j);
    out = static_cast<float>(v);
    return {};
}

engine::Status ReadBool(const ordered_json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) return Expected(path, "true or false", j);
    out = j.get<bool>();
    return {};
}

// An array replaces the default whole, with the file's length; shorter than
// `minimum` is outside the data model.
engine::Status ReadIntArray(const ordered_json& j, const std::string& path, size_t minimum,
                            bool exact, std::vector<int32_t>& out) {
    if (!j.is_array()) return Expected(path, "an array", j);
    if (j.size() < minimum) {
        std::string want = exact ? std::to_string(minimum) : "at least " + std::to_string(minimum);
        want += minimum == 1 ? " entry" : " entries";
        return engine::Error{path + ": expected " + want + ", found " + std::to_string(j.size())};
    }
    std::vector<int32_t> values(j.size());
    for (size_t i = 0; i < j.size(); ++i)
        if (auto s = ReadInt(j[i], Join(path, std::to_string(i)), values[i]); !s) return s;
    out = std::move(values);
    return {};
}

engine::Status InRange(int32_t v, const std::string& path, int32_t lo, int32_t hi) {
    if (v < lo || v > hi)
        return engine::Error{path + ": expected " + std::to_string(lo) + " to " +
                             std::to_string(hi) + ", found " + std::to_string(v)};
    return {};
}

engine::Status AtLeast(int32_t v, const std::string& path, int32_t lo) {
    if (v < lo)
        return engine::Error{path + ": expected " + std::to_string(lo) + " or more, found " +
                             std::to_string(v)};
    return {};
}

// Reads the members of `json` that the record has, over the record's values.
// `Member` helpers look a key up and skip it when absent.
class ObjectReader {
  public:
    ObjectReader(const ordered_json& json, std::string prefix)
        : json_(json), prefix_(std::move(prefix)) {}

    // After the first error the rest is skipped; Result() tells.
    template <typename F>
    void Member(const char* key, F&& read) {
        if (!status_) return;
        auto it = json_.find(key);
        if (it != json_.end()) status_ = read(*it, Join(prefix_, key));
    }
    void Int(const char* key, int32_t& out) {
        return Member(
            key, [&](const ordered_json& j, const std::string& p) { return ReadInt(j, p, out); });
    }
    void Float(const char* key, float& out) {
        return Member(
            key, [&](const ordered_json& j, const std::string& p) { return ReadFloat(j, p, out); });
    }
    void Bool(const char* key, bool& out) {
        return Member(
            key, [&](const ordered_json& j, const std::string& p) { return ReadBool(j, p, out); });
    }
    void Ints(const char* key, size_t minimum, bool exact, std::vector<int32_t>& out) {
        Member(key, [&](const ordered_json& j, const std::string& p) {
            return ReadIntArray(j, p, minimum, exact, out);
        });
    }
    engine::Status Result() const { return status_; }

  private:
    const ordered_json& json_;
    std::string prefix_;
    engine::Status status_;
};

engine::Status ReadLevel(const ordered_json& j, const std::string& path, LevelsData& level) {
    if (!j.is_object()) return Expected(path, "an object", j);
    ObjectReader r(j, path);
    r.Int("total_machines", level.total_machines);
    r.Float("cashPerSecond", level.cashPerSecond);
    r.Int("userProgressCounter", level.userProgressCounter);
    r.Ints("machineCounters", LevelsData::kMachineTypes, true, level.machineCounters);
    // The price rules index the table's last entry, so one entry is the least.
    r.Ints("investment_cash", 1, false, level.investment_cash);
    r.Int("investment_pointer", level.investment_pointer);
    r.Ints("mergeMachine_cash", 1, false, level.mergeMachine_cash);
    r.Int("mergeMachine_pointer", level.mergeMachine_pointer);
    r.Ints("addmachine_cash", LevelsData::DefaultAddMachineTable().size(), true,
           level.addmachine_cash);
    r.Int("addmachineCash_pointer", level.addmachineCash_pointer);
    if (!r.Result()) return r.Result();

    // The pointers index the price tables from 0 up.
    if (auto s = AtLeast(level.investment_pointer, Join(path, "investment_pointer"), 0); !s)
        return s;
    if (auto s = AtLeast(level.mergeMachine_pointer, Join(path, "mergeMachine_pointer"), 0); !s)
        return s;
    const std::string counters = Join(path, "machineCounters");
    int64_t machines = 0;
    for (size_t i = 0; i < level.machineCounters.size(); ++i) {
        if (auto s = AtLeast(level.machineCounters[i], Join(counters, std::to_string(i)), 0); !s)
            return s;
        machines += level.machineCounters[i];
    }
    if (machines > LevelsData::kMachineSlots)
        return engine::Error{counters + ": " + std::to_string(machines) +
                             " machines, more than the " +
                             std::to_string(LevelsData::kMachineSlots) + " slots of a level"};
    return {};
}

}  // namespace

// --- JSON ------------------------------------------------------------------------

ordered_json ToJson(const LevelsData& level) {
    ordered_json j = ordered_json::object();
    j["total_machines"] = level.total_machines;
    j["cashPerSecond"] = FloatJson(level.cashPerSecond);
    j["userProgressCounter"] = level.userProgressCounter;
    j["machineCounters"] = IntArray(level.machineCounters);
    j["investment_cash"] = IntArray(level.investment_cash);
    j["investment_pointer"] = level.investment_pointer;
    j["mergeMachine_cash"] = IntArray(level.mergeMachine_cash);
    j["mergeMachine_pointer"] = level.mergeMachine_pointer;
    j["addmachine_cash"] = IntArray(level.addmachine_cash);
    j["addmachineCash_pointer"] = level.addmachineCash_pointer;
    return j;
}

ordered_json ToJson(const GameConstants& g) {
    ordered_json j = ordered_json::object();
    j["tutorialIndex"] = g.tutorialIndex;
    j["selectedLevel"] = g.selectedLevel;
    j["unlockedLevel"] = g.unlockedLevel;
    j["shopBoxCount"] = IntArray(g.shopBoxCount);
    j["nextLevelPrice"] = IntArray(g.nextLevelPrice);
    j["totalCash"] = g.totalCash;
    j["sellCashAmount"] = g.sellCashAmount;
    j["musicVol"] = FloatJson(g.musicVol);
    j["sfxVol"] = FloatJson(g.sfxVol);
    j["canVibrate"] = g.canVibrate;
    j["sellCalculateOnTrigger"] = g.sellCalculateOnTrigger;
    j["doubleSpeedBtn"] = g.doubleSpeedBtn;
    j["doublePriceBtn"] = g.doublePriceBtn;
    j["autoTapBtn"] = g.autoTapBtn;
    ordered_json levels = ordered_json::array();
    for (const auto& level : g.levelData) levels.push_back(ToJson(level));
    j["levelData"] = std::move(levels);
    j["selectedBoxIndex"] = g.selectedBoxIndex;
    j["sSweet_rAds"] = IntArray(g.sSweet_rAds);
    j["sLuxuary_rAds"] = IntArray(g.sLuxuary_rAds);
    j["sSpacial_rAds"] = IntArray(g.sSpacial_rAds);
    j["gamePlay_rAds"] = g.gamePlay_rAds;
    j["nextDate"] = g.nextDate;
    return j;
}

engine::Result<GameConstants> FromJson(const ordered_json& json) {
    if (!json.is_object()) return Expected("the save file", "an object", json);
    GameConstants g;
    ObjectReader r(json, "");
    r.Int("tutorialIndex", g.tutorialIndex);
    r.Int("selectedLevel", g.selectedLevel);
    r.Int("unlockedLevel", g.unlockedLevel);
    r.Ints("shopBoxCount", 4, true, g.shopBoxCount);
    r.Ints("nextLevelPrice", kLevels, true, g.nextLevelPrice);
    r.Int("totalCash", g.totalCash);
    r.Int("sellCashAmount", g.sellCashAmount);
    r.Float("musicVol", g.musicVol);
    r.Float("sfxVol", g.sfxVol);
    r.Bool("canVibrate", g.canVibrate);
    r.Bool("sellCalculateOnTrigger", g.sellCalculateOnTrigger);
    r.Bool("doubleSpeedBtn", g.doubleSpeedBtn);
    r.Bool("doublePriceBtn", g.doublePriceBtn);
    r.Bool("autoTapBtn", g.autoTapBtn);
    r.Member("levelData", [&](const ordered_json& j, const std::string& path) -> engine::Status {
        if (!j.is_array()) return Expected(path, "an array", j);
        if (j.size() < kLevels)
            return engine::Error{path + ": expected " + std::to_string(kLevels) +
                                 " entries, found " + std::to_string(j.size())};
        std::vector<LevelsData> levels(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (auto s = ReadLevel(j[i], Join(path, std::to_string(i)), levels[i]); !s) return s;
        g.levelData = std::move(levels);
        return {};
    });
    r.Int("selectedBoxIndex", g.selectedBoxIndex);
    r.Ints("sSweet_rAds", 6, true, g.sSweet_rAds);
    r.Ints("sLuxuary_rAds", 6, true, g.sLuxuary_rAds);
    r.Ints("sSpacial_rAds", 2, true, g.sSpacial_rAds);
    r.Int("gamePlay_rAds", g.gamePlay_rAds);
    r.Member("nextDate", [&](const ordered_json& j, const std::string& path) -> engine::Status {
        // An unreadable deadline costs only the ad-free decision at level
        // start (the flag keeps its value); the rest of the file still counts.
        if (!j.is_string()) {
            engine::Log::Error(path + ": expected a date and time text, found " + Shown(j) +
                               "; the default is kept");
            return {};
        }
        std::string text = j.get<std::string>();
        if (auto date = engine::WallClock::ParseDate(text)) {
            // Read in any of the forms a save may hold, kept in our own.
            g.nextDate = engine::WallClock::FormatDate(*date);
        } else {
            engine::Log::Error(path + ": " + Shown(j) +
                               " is not a date and time; adverts are not decided from it");
            g.nextDate = std::move(text);
        }
        return {};
    });
    if (!r.Result()) return engine::Error{r.Result().error()};

    for (auto s : {InRange(g.selectedLevel, "selectedLevel", 0, kLevels - 1),
                   InRange(g.unlockedLevel, "unlockedLevel", 0, kLevels - 1),
                   InRange(g.selectedBoxIndex, "selectedBoxIndex", 0, kLastBoxIndex)})
        if (!s) return engine::Error{s.error()};
    return g;
}

engine::Result<GameConstants> ParseSaveText(const std::string& text) {
    ordered_json json;
    try {
        json = ordered_json::parse(text);
    } catch (const std::exception& e) {
        return engine::Error{e.what()};
    }
    return FromJson(json);
}

engine::Status SetStatePath(const std::string& path, const nlohmann::json& value) {
    try {
        if (path.empty()) return engine::Error{"empty state path"};
        ordered_json doc = ToJson(GameConstants::Instance());
        ordered_json* node = &doc;
        std::string walked;
        size_t start = 0;
        while (true) {
            size_t dot = path.find('.', start);
            std::string key = path.substr(start, dot == std::string::npos ? dot : dot - start);
            std::string here = Join(walked, key);
            if (node->is_object()) {
                auto it = node->find(key);
                if (it == node->end()) return engine::Error{here + ": no such value in the record"};
                node = &*it;
            } else if (node->is_array()) {
                size_t index = 0;
                auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
                if (key.empty() || ec != std::errc() || end != key.data() + key.size())
                    return engine::Error{here + ": expected an entry number"};
                if (index >= node->size())
                    return engine::Error{here + ": no such entry (" + walked + " has " +
                                         std::to_string(node->size()) + ")"};
                node = &(*node)[index];
            } else {
                return engine::Error{here + ": " + walked + " holds no members"};
            }
            walked = here;
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        *node = ordered_json::parse(
            value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        auto record = FromJson(doc);
        if (!record) return engine::Error{record.error()};
        GameConstants::Instance() = std::move(*record);
        return {};
    } catch (const std::exception& e) {
        return engine::Error{path + ": " + e.what()};
    }
}

// --- the save file -----------------------------------------------------------------

namespace {
std::string Pretty(const GameConstants& record) {
    return ToJson(record).dump(4, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}
}  // namespace

const std::string& SaveDataProgress::Path() {
    if (dataPath.empty()) {
        engine::Engine* e = engine::Engine::CurrentOrNull();
        std::filesystem::path dir = e ? e->dataDirectory : std::filesystem::path();
        if (dir.empty()) dir = engine::DefaultDataDirectory();
        dataPath = (dir / "data.json").string();
    }
    return dataPath;
}

void SaveDataProgress::ResetForNewRun() {
    isFirstTime = true;
    savePending = false;
    savedOnce = false;
    lastSaveNs = 0;
    dataPath.clear();
    if (engine::Engine::CurrentOrNull()) Path();
}

void SaveDataProgress::LoadData() {
    if (!isFirstTime) return;
    try {
        const std::string& path = Path();
        if (engine::FileExists(path)) {
            auto text = engine::ReadAllText(path);
            if (!text) {
                engine::Log::Error("Data not loaded: " + text.error());
                return;
            }
            auto record = ParseSaveText(*text);
            if (!record) {
                engine::Log::Error("Data not loaded: " + path + ": " + record.error());
                return;
            }
            GameConstants::SetInstance(std::make_unique<GameConstants>(std::move(*record)));
            engine::Log::Info("Data Loaded.");
        } else {
            ResetData();
        }
        if (engine::Engine* e = engine::Engine::CurrentOrNull()) {
            e->OnUnloading(&SaveDataProgress::SaveData);
            e->OnQuitting(&SaveDataProgress::SaveData);
            e->OnFocusChanged(&SaveDataProgress::Application_focusChanged);
            e->AddSystem(engine::FrameStage::Tweens, std::make_unique<SaveScheduler>());
        }
        isFirstTime = false;
    } catch (const std::exception& ex) {
        engine::Log::Error(std::string("Data not loaded: ") + ex.what());
    }
}

void SaveDataProgress::SaveData() {
    try {
        // Before a successful load the file holds progress this run has not
        // read (or could not read): writing now would replace it.
        if (isFirstTime) {
            engine::Log::Error("Data not saved: " + Path() +
                               " has not been loaded in this run, so it is left as it is");
            return;
        }
        // Every write, whatever asked for it, starts the spacing of SaveSoon
        // again; a failed one is tried again when the spacing is over.
        if (auto now = SpacingNow()) lastSaveNs = *now;
        savedOnce = true;
        savePending = false;
        engine::Status s = engine::WriteAllTextAtomic(Path(), Pretty(GameConstants::Instance()));
        if (!s) {
            savePending = true;
            engine::Log::Error("Data not saved: " + s.error());
            return;
        }
        engine::Log::Info("Data Saved.");
    } catch (const std::exception& ex) {
        engine::Log::Error(std::string("Data not saved: ") + ex.what());
    }
}

void SaveDataProgress::ResetData() {
    try {
        GameConstants fresh;
        engine::Status s = engine::WriteAllTextAtomic(Path(), Pretty(fresh));
        if (!s) {
            engine::Log::Info(s.error());
            return;
        }
        engine::Log::Info("Data Reset Completed.");
    } catch (const std::exception& ex) {
        engine::Log::Info(ex.what());
    }
}

void SaveDataProgress::SetSpacingClock(std::function<int64_t()> clock) {
    spacingClock = std::move(clock);
}

std::optional<int64_t> SaveDataProgress::SpacingNow() {
    if (spacingClock) return spacingClock();
    if (engine::Engine* e = engine::Engine::CurrentOrNull()) return e->RealTimeNs();
    return std::nullopt;
}

void SaveDataProgress::SaveSoon() {
    if (isFirstTime) return;
    auto now = SpacingNow();
    if (!now || !savedOnce || *now - lastSaveNs >= kSaveSpacingNs) {
        SaveData();
        return;
    }
    savePending = true;
}

void SaveDataProgress::SaveIfDue() {
    if (!savePending || isFirstTime) return;
    auto now = SpacingNow();
    if (now && *now - lastSaveNs >= kSaveSpacingNs) SaveData();
}

void SaveDataProgress::Application_focusChanged(bool) {
    if (!isFirstTime) SaveData();
}
