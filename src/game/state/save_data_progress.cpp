#include "game/state/save_data_progress.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>

#include "game/shell/notice_board.h"
#include "game/state/progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/float_text.h"
#include "platform/engine/log.h"
#include "platform/engine/safe_json.h"
#include "platform/engine/wall_clock.h"

using nlohmann::ordered_json;

// Writes a save that waits for its turn (SaveSoon) once it is due.
// Also counts the time played into the statistics, in whole seconds of the
// engine's real time.
class SaveScheduler : public engine::FrameSystem {
  public:
    void Step(float, float) override {
        if (engine::Engine* e = engine::Engine::CurrentOrNull()) {
            const int64_t now = e->RealTimeNs();
            if (last_ >= 0 && now > last_) carry_ += now - last_;
            last_ = now;
            constexpr int64_t kSecond = 1'000'000'000;
            if (carry_ >= kSecond) {
                auto& stats = GameConstants::Instance().stats;
                stats.secondsPlayed = progress::AddStat(stats.secondsPlayed, carry_ / kSecond);
                carry_ %= kSecond;
            }
        }
        SaveDataProgress::SaveIfDue();
    }

  private:
    int64_t last_ = -1;
    int64_t carry_ = 0;
};

namespace {

constexpr int kLevels = 4;
constexpr int kLastBoxIndex = 11;
// A save file is about 6 KiB; anything past this is not one and is not read.
constexpr size_t kSaveMaxBytes = size_t{1} << 20;

// A float as the shortest decimal that reads back as the same float, so the
// file says 12.3 rather than 12.300000190734863.
ordered_json FloatJson(float f) {
    if (!std::isfinite(f)) return 0.0;
    return std::strtod(engine::ShortestText(f).c_str(), nullptr);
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
    // Everything below the midpoint between the largest float and the next
    // power of two rounds to the largest float: the shortest text of ±FLT_MAX
    // (3.4028235e+38) is a little above it and must read back.
    constexpr double kFloatEdge = static_cast<double>(FLT_MAX) + 0x1p103;
    if (!(std::fabs(v) < kFloatEdge)) return Expected(path, "a 32-bit number", j);
    out = static_cast<float>(v);
    return {};
}

engine::Status ReadBool(const ordered_json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) return Expected(path, "true or false", j);
    out = j.get<bool>();
    return {};
}

engine::Status InRange(int32_t v, const std::string& path, int32_t lo, int32_t hi) {
    if (v >= lo && v <= hi) return {};
    if (hi == std::numeric_limits<int32_t>::max())
        return engine::Error{path + ": expected " + std::to_string(lo) + " or more, found " +
                             std::to_string(v)};
    return engine::Error{path + ": expected " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", found " + std::to_string(v)};
}

// What a whole number of the record may hold.
struct Range {
    int32_t lo;
    int32_t hi = std::numeric_limits<int32_t>::max();
};
constexpr Range kNotNegative{0};

// How long an array of the record is: exactly `length` entries, or (where a
// later version may add entries) at least that many, kept whole.
struct Length {
    size_t length;
    bool exact;
};

engine::Status ReadIntArray(const ordered_json& j, const std::string& path, Length len, Range range,
                            std::vector<int32_t>& out) {
    if (!j.is_array()) return Expected(path, "an array", j);
    if (j.size() < len.length || (len.exact && j.size() != len.length)) {
        std::string want =
            len.exact ? std::to_string(len.length) : "at least " + std::to_string(len.length);
        want += len.length == 1 ? " entry" : " entries";
        return engine::Error{path + ": expected " + want + ", found " + std::to_string(j.size())};
    }
    std::vector<int32_t> values(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = Join(path, std::to_string(i));
        if (auto s = ReadInt(j[i], at, values[i]); !s) return s;
        if (auto s = InRange(values[i], at, range.lo, range.hi); !s) return s;
    }
    out = std::move(values);
    return {};
}

// An unreadable deadline costs only the ad-free decision at level start (the
// flag keeps its value); the rest of the file still counts, so this never fails.
engine::Status ReadDateText(const ordered_json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) {
        engine::Log::Error(path + ": expected a date and time text, found " + Shown(j) +
                           "; the default is kept");
        return {};
    }
    std::string text = j.get<std::string>();
    if (auto date = engine::WallClock::ParseDate(text)) {
        // Read in any of the forms a save may hold, kept in our own.
        out = engine::WallClock::FormatDate(*date);
    } else {
        engine::Log::Error(path + ": " + Shown(j) +
                           " is not a date and time; adverts are not decided from it");
        out = std::move(text);
    }
    return {};
}

// --- the record's fields -----------------------------------------------------------
//
// The one list of the record's fields, in the save file's key order, with what
// each may hold. The writer (save file and dump) and the reader (save file and
// the runner's `set`) both walk it, so they cannot disagree.

template <typename Level, typename Visitor>
void VisitLevelFields(Level& l, Visitor&& v) {
    const size_t prices = 1;  // the price rules index the table's last entry
    v.Int("total_machines", l.total_machines, kNotNegative);
    v.Float("cashPerSecond", l.cashPerSecond);
    // Milestones towards the level price: 1/4, 1/3, 1/2, 1/1.
    v.Int("userProgressCounter", l.userProgressCounter, Range{0, 4});
    v.Ints("machineCounters", l.machineCounters, Length{LevelsData::kMachineTypes, true},
           Range{0, LevelsData::kMachineSlots});
    v.Ints("investment_cash", l.investment_cash, Length{prices, false}, kNotNegative);
    // Every product's value is its price times this step, so it starts at 1.
    v.Int("investment_pointer", l.investment_pointer, Range{1});
    v.Ints("mergeMachine_cash", l.mergeMachine_cash, Length{prices, false}, kNotNegative);
    v.Int("mergeMachine_pointer", l.mergeMachine_pointer, kNotNegative);
    v.Ints("addmachine_cash", l.addmachine_cash,
           Length{LevelsData::DefaultAddMachineTable().size(), true}, kNotNegative);
    v.Int("addmachineCash_pointer", l.addmachineCash_pointer, kNotNegative);
}

template <typename Record, typename Visitor>
void VisitRecordFields(Record& g, Visitor&& v) {
    const Range level{0, kLevels - 1};
    v.Int("tutorialIndex", g.tutorialIndex, kNotNegative);
    v.Int("selectedLevel", g.selectedLevel, level);
    v.Int("unlockedLevel", g.unlockedLevel, level);
    v.Ints("shopBoxCount", g.shopBoxCount, Length{4, true}, kNotNegative);
    v.Ints("nextLevelPrice", g.nextLevelPrice, Length{kLevels, true}, kNotNegative);
    v.Int("totalCash", g.totalCash, kNotNegative);
    v.Int("sellCashAmount", g.sellCashAmount, kNotNegative);
    v.Float("musicVol", g.musicVol);
    v.Float("sfxVol", g.sfxVol);
    v.Bool("canVibrate", g.canVibrate);
    v.Bool("sellCalculateOnTrigger", g.sellCalculateOnTrigger);
    v.Bool("doubleSpeedBtn", g.doubleSpeedBtn);
    v.Bool("doublePriceBtn", g.doublePriceBtn);
    v.Bool("autoTapBtn", g.autoTapBtn);
    v.Levels("levelData", g.levelData, Length{kLevels, false});
    v.Int("selectedBoxIndex", g.selectedBoxIndex, Range{0, kLastBoxIndex});
    v.Ints("sSweet_rAds", g.sSweet_rAds, Length{6, false}, kNotNegative);
    v.Ints("sLuxuary_rAds", g.sLuxuary_rAds, Length{6, false}, kNotNegative);
    v.Ints("sSpacial_rAds", g.sSpacial_rAds, Length{2, false}, kNotNegative);
    v.Int("gamePlay_rAds", g.gamePlay_rAds, kNotNegative);
    v.Date("nextDate", g.nextDate);
    v.Int("openedLevel", g.openedLevel, Range{-1, kLevels - 1});
    // Added later: files written before them load as a game that has none yet,
    // and earlier versions skip them as members they do not know.
    v.Stop("lastPlayed", g.lastPlayed);
    v.Goals("goals", g.goals);
    v.Stats("stats", g.stats);
}

// The statistics' members, in the save file's key order.
template <typename Stats, typename F>
void VisitStats(Stats& s, F&& f) {
    f("cashEarned", s.cashEarned);
    f("boxesSold", s.boxesSold);
    f("machinesBought", s.machinesBought);
    f("machinesMerged", s.machinesMerged);
    f("advertsWatched", s.advertsWatched);
    f("secondsPlayed", s.secondsPlayed);
    f("bestBox", s.bestBox);
}

engine::Status ReadCount(const ordered_json& j, const std::string& path, int64_t& out) {
    if (!j.is_number_integer()) return Expected(path, "a whole number", j);
    const bool tooBig = j.is_number_unsigned()
                            ? j.get<uint64_t>() > static_cast<uint64_t>(progress::kStatMax)
                            : j.get<int64_t>() > progress::kStatMax;
    if (tooBig || (!j.is_number_unsigned() && j.get<int64_t>() < 0))
        return Expected(path, "a whole number from 0 to " + std::to_string(progress::kStatMax), j);
    out = j.get<int64_t>();
    return {};
}

engine::Status ReadStats(const ordered_json& j, const std::string& path, progress::Stats& out) {
    if (!j.is_object()) return Expected(path, "an object", j);
    progress::Stats s = out;
    engine::Status status;
    VisitStats(s, [&](const char* key, int64_t& v) {
        if (!status) return;
        auto it = j.find(key);
        if (it != j.end()) status = ReadCount(*it, Join(path, key), v);
    });
    if (!status) return status;
    out = s;
    return {};
}

engine::Status ReadGoals(const ordered_json& j, const std::string& path,
                         std::vector<progress::GoalState>& out) {
    if (!j.is_array()) return Expected(path, "an array", j);
    std::vector<progress::GoalState> goals;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = Join(path, std::to_string(i));
        const ordered_json& e = j[i];
        if (!e.is_object()) return Expected(at, "an object", e);
        progress::GoalState g;
        auto id = e.find("id");
        if (id == e.end() || !id->is_string() || id->get<std::string>().empty())
            return Expected(Join(at, "id"), "a goal name", id == e.end() ? ordered_json() : *id);
        g.id = id->get<std::string>();
        if (auto p = e.find("progress"); p != e.end())
            if (auto s = ReadCount(*p, Join(at, "progress"), g.progress); !s) return s;
        if (auto c = e.find("claimed"); c != e.end())
            if (auto s = ReadBool(*c, Join(at, "claimed"), g.claimed); !s) return s;
        for (const auto& seen : goals)
            if (seen.id == g.id)
                return engine::Error{Join(at, "id") + ": \"" + g.id + "\" is listed twice"};
        goals.push_back(std::move(g));
    }
    out = std::move(goals);
    return {};
}

class Writer {
  public:
    ordered_json json = ordered_json::object();
    void Int(const char* key, int32_t v, Range) { json[key] = v; }
    void Float(const char* key, float v) { json[key] = FloatJson(v); }
    void Bool(const char* key, bool v) { json[key] = v; }
    void Ints(const char* key, const std::vector<int32_t>& v, Length, Range) {
        json[key] = IntArray(v);
    }
    void Levels(const char* key, const std::vector<LevelsData>& levels, Length) {
        ordered_json a = ordered_json::array();
        for (const auto& level : levels) a.push_back(ToJson(level));
        json[key] = std::move(a);
    }
    void Date(const char* key, const std::string& v) { json[key] = v; }
    void Stop(const char* key, const std::string& v) { json[key] = v; }
    void Goals(const char* key, const std::vector<progress::GoalState>& goals) {
        ordered_json a = ordered_json::array();
        for (const auto& g : goals)
            a.push_back({{"id", g.id}, {"progress", g.progress}, {"claimed", g.claimed}});
        json[key] = std::move(a);
    }
    void Stats(const char* key, const progress::Stats& stats) {
        ordered_json o = ordered_json::object();
        VisitStats(stats, [&](const char* k, int64_t v) { o[k] = v; });
        json[key] = std::move(o);
    }
};

engine::Status ReadLevel(const ordered_json& j, const std::string& path, LevelsData& level);

// Reads the members of `json` that the record has, over the record's values;
// absent members keep them. After the first error the rest is skipped.
class Reader {
  public:
    Reader(const ordered_json& json, std::string prefix)
        : json_(json), prefix_(std::move(prefix)) {}

    void Int(const char* key, int32_t& out, Range range) {
        Member(key, [&](const ordered_json& j, const std::string& p) -> engine::Status {
            int32_t v = 0;
            if (auto s = ReadInt(j, p, v); !s) return s;
            if (auto s = InRange(v, p, range.lo, range.hi); !s) return s;
            out = v;
            return {};
        });
    }
    void Float(const char* key, float& out) {
        Member(key,
               [&](const ordered_json& j, const std::string& p) { return ReadFloat(j, p, out); });
    }
    void Bool(const char* key, bool& out) {
        Member(key,
               [&](const ordered_json& j, const std::string& p) { return ReadBool(j, p, out); });
    }
    void Ints(const char* key, std::vector<int32_t>& out, Length len, Range range) {
        Member(key, [&](const ordered_json& j, const std::string& p) {
            return ReadIntArray(j, p, len, range, out);
        });
    }
    void Levels(const char* key, std::vector<LevelsData>& out, Length len) {
        Member(key, [&](const ordered_json& j, const std::string& path) -> engine::Status {
            if (!j.is_array()) return Expected(path, "an array", j);
            if (j.size() < len.length)
                return engine::Error{path + ": expected " + std::to_string(len.length) +
                                     " entries, found " + std::to_string(j.size())};
            std::vector<LevelsData> levels(j.size());
            for (size_t i = 0; i < j.size(); ++i)
                if (auto s = ReadLevel(j[i], Join(path, std::to_string(i)), levels[i]); !s)
                    return s;
            out = std::move(levels);
            return {};
        });
    }
    void Date(const char* key, std::string& out) {
        Member(key, [&](const ordered_json& j, const std::string& p) {
            return ReadDateText(j, p, out);
        });
    }
    // When play last stopped: empty in a game that has not been saved after
    // play yet (a new game's first file), otherwise a date as nextDate.
    void Stop(const char* key, std::string& out) {
        Member(key, [&](const ordered_json& j, const std::string& p) -> engine::Status {
            if (j.is_string() && j.get<std::string>().empty()) {
                out.clear();
                return {};
            }
            return ReadDateText(j, p, out);
        });
    }
    void Goals(const char* key, std::vector<progress::GoalState>& out) {
        Member(key,
               [&](const ordered_json& j, const std::string& p) { return ReadGoals(j, p, out); });
    }
    void Stats(const char* key, progress::Stats& out) {
        Member(key,
               [&](const ordered_json& j, const std::string& p) { return ReadStats(j, p, out); });
    }
    engine::Status Result() const { return status_; }

  private:
    template <typename F>
    void Member(const char* key, F&& read) {
        if (!status_) return;
        auto it = json_.find(key);
        if (it != json_.end()) status_ = read(*it, Join(prefix_, key));
    }

    const ordered_json& json_;
    std::string prefix_;
    engine::Status status_;
};

engine::Status ReadLevel(const ordered_json& j, const std::string& path, LevelsData& level) {
    if (!j.is_object()) return Expected(path, "an object", j);
    Reader r(j, path);
    VisitLevelFields(level, r);
    if (!r.Result()) return r.Result();

    const std::string counters = Join(path, "machineCounters");
    int64_t machines = 0;
    for (int32_t c : level.machineCounters) machines += c;
    if (machines > LevelsData::kMachineSlots)
        return engine::Error{counters + ": " + std::to_string(machines) +
                             " machines, more than the " +
                             std::to_string(LevelsData::kMachineSlots) + " slots of a level"};
    return {};
}

}  // namespace

// --- JSON ------------------------------------------------------------------------

ordered_json ToJson(const LevelsData& level) {
    Writer w;
    VisitLevelFields(level, w);
    return std::move(w.json);
}

ordered_json ToJson(const GameConstants& g) {
    Writer w;
    VisitRecordFields(g, w);
    return std::move(w.json);
}

engine::Result<GameConstants> FromJson(const ordered_json& json) {
    if (!json.is_object()) return Expected("the save file", "an object", json);
    GameConstants g;
    Reader r(json, "");
    VisitRecordFields(g, r);
    if (!r.Result()) return engine::Error{r.Result().error()};
    // Saves from before the member was kept: every unlocked level has been opened.
    if (!json.contains("openedLevel")) g.openedLevel = g.unlockedLevel;
    return g;
}

engine::Result<GameConstants> ParseSaveText(const std::string& text) {
    auto json = engine::ParseOutsideOrderedJson(text, kSaveMaxBytes);
    if (!json) return engine::Error{json.error()};
    return FromJson(*json);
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
    std::string& path = dataPath.Value();
    if (path.empty()) {
        engine::Engine* e = engine::Engine::CurrentOrNull();
        std::filesystem::path dir = e ? e->dataDirectory : std::filesystem::path();
        if (dir.empty()) dir = engine::DefaultDataDirectory();
        path = (dir / engine::kSaveFileName).string();
    }
    return path;
}

namespace {

// One save file read and checked against the data model.
engine::Result<GameConstants> ReadSave(const std::filesystem::path& path) {
    auto text = engine::ReadAllText(path, kSaveMaxBytes);
    if (!text) return engine::Error{text.error()};
    auto record = ParseSaveText(*text);
    if (!record) return engine::Error{path.string() + ": " + record.error()};
    return record;
}

std::string FolderText(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

}  // namespace

bool SaveDataProgress::Recover(const std::string& path) {
    // The unreadable file is never lost: it moves aside under a name of its own.
    auto aside = engine::MoveAside(
        path, ".unreadable-" + engine::WallClock::FileStamp(engine::WallClock::Now()));
    if (!aside) {
        engine::Log::Error("Data not loaded: " + aside.error() +
                           "; it is left as it is, and this run saves nothing");
        NoticeBoard::Post(
            "Your saved game could not be read,\nand it could not be put aside.\n"
            "It is left as it is, and this game\nis not saved. See " +
            path);
        return false;
    }
    std::optional<GameConstants> restored;
    std::filesystem::path from;
    for (int i = 1; i <= kBackups && !restored; ++i) {
        const std::filesystem::path backup = engine::BackupPath(path, i);
        if (!engine::FileExists(backup)) continue;
        auto record = ReadSave(backup);
        if (!record) {
            engine::Log::Error("Backup not usable: " + record.error());
            continue;
        }
        restored = std::move(*record);
        from = backup;
    }
    const std::string asideName = aside->filename().string();
    std::string notice = "Your saved game could not be read.\nIt is kept, untouched, as\n" +
                         asideName + "\nin " + FolderText(*aside) + "\n";
    if (restored) {
        GameConstants::SetInstance(std::make_unique<GameConstants>(std::move(*restored)));
        engine::Log::Error("Data restored from " + from.string() + "; the unreadable file is " +
                           aside->string());
        notice += "The latest good backup was restored.";
    } else {
        GameConstants::SetInstance(std::make_unique<GameConstants>());
        engine::Log::Error("No usable backup of " + path +
                           ": a new game begins; the unreadable file is " + aside->string());
        notice += "No good backup was found:\na new game begins.";
    }
    NoticeBoard::Post(std::move(notice));
    return true;
}

void SaveDataProgress::LoadData() {
    if (!isFirstTime) return;
    try {
        const std::string& path = Path();
        // A game killed while saving leaves its temporary file behind; the
        // host holds the data directory's lock, so none is anyone's work.
        engine::RemoveStaleTemporaries(path);
        bool recovered = false;
        if (auto kind = engine::NotRegularFile(path)) {
            // A FIFO, a device, a folder: never read, never replaced.
            engine::Log::Error(
                "Data not loaded: " + path + ": is " + *kind +
                ", not a regular file; it is left alone, and this run saves nothing");
            NoticeBoard::Post("This game cannot be saved:\n" + path + "\nis " + *kind +
                              ", not a save file.\nIt is left as it is.");
            return;
        }
        if (engine::FileExists(path)) {
            auto record = ReadSave(path);
            if (record) {
                GameConstants::SetInstance(std::make_unique<GameConstants>(std::move(*record)));
                engine::Log::Info("Data Loaded.");
            } else {
                engine::Log::Error("Data not loaded: " + record.error());
                if (!Recover(path)) return;
                recovered = true;
            }
            progress::MeasureAway(GameConstants::Instance());
        } else {
            ResetData();
        }
        if (engine::Engine* e = engine::Engine::CurrentOrNull()) {
            e->OnUnloading(&SaveDataProgress::SaveData);
            e->OnQuitting(&SaveDataProgress::SaveData);
            e->OnFocusChanged(&SaveDataProgress::Application_focusChanged);
            e->AddSystem(engine::FrameStage::Saving, std::make_unique<SaveScheduler>());
        }
        isFirstTime = false;
        // The restored record (or the new game) is the save from now on.
        if (recovered) SaveData();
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
        // Until the welcome panel has made its offer and the offer is taken,
        // the stop it measures from stays, so quitting during the loading
        // screen or before collecting loses nothing.
        if (const auto& away = progress::Away(); !away.measured || (away.offered && !away.visible))
            GameConstants::Instance().lastPlayed = progress::StoppedNow();
        // The file as it is now (loaded or written by this run, so good)
        // becomes the newest of the rolling backups.
        if (engine::Status b = engine::RotateBackups(Path(), kBackups); !b)
            engine::Log::Error("Backup not made: " + b.error());
        // The record as it is now; its text is made when it goes to disk
        // (at once, unless the folder's writes are held in memory), and is
        // never one the next start would refuse: the file keeps the last good one.
        engine::Status s = engine::WriteAllTextAtomic(Path(), [record = GameConstants::Instance()] {
            std::string text = Pretty(record);
            if (auto check = ParseSaveText(text); !check)
                throw std::runtime_error("the record would not read back: " + check.error());
            return text;
        });
        if (!s) {
            savePending = true;
            engine::Log::Error("Data not saved: " + s.error());
            if (!failureShown) {
                failureShown = true;
                NoticeBoard::Post("Your progress could not be saved:\n" + s.error());
            }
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
    if (const auto& clock = spacingClock.Value()) return clock();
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
