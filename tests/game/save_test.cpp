/*
 * Checks how the game's record is loaded, validated, saved and edited by path, using real files in
 * a temporary directory. LoadData() works once per run: it reads data.json, or saves a default
 * record if there is none, and sets a bad file aside before starting a new game. SaveData() does
 * nothing until that load has happened, then replaces the file whole and keeps the previous one as
 * a backup. An engine stands for a run of the game, so a test that must load again first starts a
 * new one. The tests then compare the record in memory, the JSON on disk and the captured log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/shell/notice_board.h"
#include "game/state/save_data_progress.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/wall_clock.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Gives each test an empty data directory, an engine pointed at it and a log capture, plus helpers
// to read and write the save file directly.
struct SaveTest : ::testing::Test {
    // One engine is one run; NewRun() starts the next, as a new process would.
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    engine::LogCapture log;
    fs::path dir;
    bool stderrWas = engine::Log::StderrEnabled();

    void SetUp() override {
        engine::Log::SetStderrEnabled(false);  // the expected error lines are checked below
        std::string pattern = (fs::temp_directory_path() / "confectory-save-XXXXXX").string();
        // mkdtemp fills in the XXXXXX within the string, so dir is assigned only after it
        // succeeds.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine->dataDirectory = dir;
    }
    void TearDown() override {
        engine::Log::SetStderrEnabled(stderrWas);
        // With an error_code, a failed removal is ignored instead of throwing out of the clean-up.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The old engine is destroyed first. Assigning a new one directly would construct it while the
    // old one still existed. The directory is kept, so the next run finds the files of the last;
    // the log is kept too, so clear it where lines are counted.
    void NewRun() {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        engine->dataDirectory = dir;
    }

    fs::path File() const { return dir / "data.json"; }
    // Reads the bytes unchanged, so the result can be compared exactly with what was written.
    std::string Read() const {
        std::ifstream in(File(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    void Write(const ordered_json& j) const { Write(j.dump(2)); }
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
    int ErrorLines() const {
        int n = 0;
        for (auto& l : log.Lines()) n += l.level == engine::LogLevel::Error;
        return n;
    }
    // A valid record in JSON form. Tests change one value in it, so that whatever is reported
    // comes from that change.
    static ordered_json Defaults() { return ToJson(GameConstants()); }
};

// Lists member names in the order they stand in the text, which ordered_json preserves.
std::vector<std::string> Keys(const ordered_json& j) {
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

}  // namespace

TEST_F(SaveTest, FirstRunWritesADefaultFileInKeyOrder) {
    // There is no data.json yet, so this resets to defaults and writes the file.
    SaveDataProgress::LoadData();
    EXPECT_EQ(SaveDataProgress::dataPath.Value(), File().string());
    EXPECT_TRUE(log.Contains("Data Reset Completed."));
    EXPECT_EQ(ErrorLines(), 0);
    ASSERT_TRUE(fs::exists(File()));
    // Parsed into ordered_json because a plain json object sorts its keys and would hide a change
    // of order. A field added to the record must be added to the list below in its place.
    ordered_json file = ordered_json::parse(Read());
    EXPECT_EQ(Keys(file), (std::vector<std::string>{"tutorialIndex",
                                                    "selectedLevel",
                                                    "unlockedLevel",
                                                    "shopBoxCount",
                                                    "nextLevelPrice",
                                                    "totalCash",
                                                    "sellCashAmount",
                                                    "musicVol",
                                                    "sfxVol",
                                                    "canVibrate",
                                                    "sellCalculateOnTrigger",
                                                    "doubleSpeedBtn",
                                                    "doublePriceBtn",
                                                    "autoTapBtn",
                                                    "levelData",
                                                    "selectedBoxIndex",
                                                    "sSweet_rAds",
                                                    "sLuxuary_rAds",
                                                    "sSpacial_rAds",
                                                    "gamePlay_rAds",
                                                    "nextDate",
                                                    "openedLevel",
                                                    "lastPlayed",
                                                    "goals",
                                                    "stats"}));
    ASSERT_EQ(file["levelData"].size(), 4u);
    // Looks at the last of the four levels, whose members have a fixed order of their own.
    EXPECT_EQ(Keys(file["levelData"][3]),
              (std::vector<std::string>{"total_machines", "cashPerSecond", "userProgressCounter",
                                        "machineCounters", "investment_cash", "investment_pointer",
                                        "mergeMachine_cash", "mergeMachine_pointer",
                                        "addmachine_cash", "addmachineCash_pointer"}));
    EXPECT_EQ(file["levelData"][0]["investment_cash"].back(), 3500000);
    EXPECT_EQ(file["nextLevelPrice"], ordered_json({500000, 5000000, 50000000, 100000000}));
    // Pretty-printed: one member per line.
    EXPECT_NE(Read().find("\n    \"selectedLevel\": 0,\n"), std::string::npos);
    // The record in play equals the file apart from the moment each was made.
    ordered_json live = ToJson(GameConstants::Instance());
    // Both sides drop nextDate, which holds the time at which each record was made and may differ.
    live.erase("nextDate");
    file.erase("nextDate");
    EXPECT_EQ(live, file);
}

TEST_F(SaveTest, AdvertFlagsAreNeverSavedNorLoaded) {
    // These flags are static members outside the saved record. They get known values first, so
    // that a load or save that touched them would show below.
    GameConstants::canShowAds = false;
    GameConstants::canShowInterStitials = true;
    SaveDataProgress::LoadData();
    SaveDataProgress::SaveData();
    ordered_json file = ordered_json::parse(Read());
    for (const char* flag :
         {"canShowAppOpenAd", "canShowAds", "sendAdmobeRevData", "canShowInterStitials"})
        EXPECT_FALSE(file.contains(flag)) << flag;
    EXPECT_FALSE(GameConstants::canShowAds);
    EXPECT_TRUE(GameConstants::canShowInterStitials);
}

TEST_F(SaveTest, ExistingFileReplacesTheRecordOnceARun) {
    ordered_json saved = Defaults();
    saved["totalCash"] = 98765;
    saved["selectedLevel"] = 2;
    // Four machines in all, 1 + 2 + 1, placed in level 2 because that is the selected level whose
    // machines GetMachineCount() counts.
    saved["levelData"][2]["machineCounters"] = {1, 2, 0, 0, 0, 0, 1};
    saved["levelData"][2]["cashPerSecond"] = 12.5;
    saved["nextDate"] = "01/02/2027 03:04:05";
    Write(saved);
    SaveDataProgress::LoadData();
    EXPECT_TRUE(log.Contains("Data Loaded."));
    EXPECT_FALSE(log.Contains("Data Reset Completed."));
    // Compares the whole record, so a field that is written but not read back fails here.
    EXPECT_EQ(ToJson(GameConstants::Instance()), saved);
    EXPECT_EQ(GameConstants::Instance().GetMachineCount(), 4);

    // A second call in the same run does nothing, even with a changed file.
    saved["totalCash"] = 1;
    // The file now says 1. The cash must stay 98765, because a second load in the same run would
    // throw away progress made since the first.
    Write(saved);
    log.Clear();
    SaveDataProgress::LoadData();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(GameConstants::Instance().totalCash, 98765);
}

TEST_F(SaveTest, ReadsOverDefaults) {
    ordered_json saved = Defaults();
    // Missing members are no error: they keep the defaults checked below, {0, 0} for this list and
    // true for vibration.
    saved.erase("sSpacial_rAds");
    saved.erase("canVibrate");
    saved["totalCash"] = 500;
    saved["sLuxuary_rAds"] = {1, 1, 1, 1, 1, 1, 9};  // longer than the default: kept whole
    // A key the record does not know is ignored rather than making the file bad.
    saved["someFutureKey"] = {{"x", 1}};
    // A fifth level is accepted, although fewer than four are refused. It names one field and
    // leaves the rest to the defaults.
    saved["levelData"].push_back({{"total_machines", 3}});
    // Replaces level 1 with an object of two members, one of them unknown. The pointer is read and
    // the price tables come from the defaults.
    saved["levelData"][1] = {{"investment_pointer", 5}, {"unknown", true}};
    Write(saved);
    SaveDataProgress::LoadData();
    ASSERT_TRUE(log.Contains("Data Loaded."));
    const auto& g = GameConstants::Instance();
    EXPECT_EQ(g.sSpacial_rAds, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(g.canVibrate);
    EXPECT_EQ(g.totalCash, 500);
    EXPECT_EQ(g.sLuxuary_rAds.size(), 7u);
    ASSERT_EQ(g.levelData.size(), 5u);
    EXPECT_EQ(g.levelData[4].total_machines, 3);
    EXPECT_EQ(g.levelData[1].investment_pointer, 5);
    EXPECT_EQ(g.levelData[1].mergeMachine_cash, LevelsData::DefaultPriceTable());
}

TEST_F(SaveTest, FocusChangesUnloadingAndQuittingSave) {
    SaveDataProgress::LoadData();
    GameConstants::Instance().totalCash = 4242;
    // Cleared so that the count below covers just the focus changes.
    log.Clear();
    engine->SetFocus(false);
    engine->SetFocus(true);
    // Losing focus and regaining it each save once.
    EXPECT_EQ(log.Count("Data Saved."), 2);
    EXPECT_EQ(ordered_json::parse(Read())["totalCash"], 4242);
    GameConstants::Instance().totalCash = 7;
    engine->Quit();  // quitting, then unloading
    // The count runs on from before: two saves from the focus changes and two more from quitting
    // and unloading.
    EXPECT_EQ(log.Count("Data Saved."), 4);
    EXPECT_EQ(ordered_json::parse(Read())["totalCash"], 7);
}

// Before loading, memory holds nothing but defaults. A save at that point would overwrite the
// player's file with an empty game, so both a direct call and a focus change must leave the bytes
// alone.
TEST_F(SaveTest, NothingIsSavedBeforeTheFileIsLoaded) {
    Write(Defaults().dump());
    const std::string before = Read();
    SaveDataProgress::SaveData();
    engine->SetFocus(false);
    EXPECT_EQ(Read(), before);
    EXPECT_FALSE(log.Contains("Data Saved."));
}

TEST_F(SaveTest, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
    SaveDataProgress::LoadData();
    struct stat before {};
    // Notes the inode, which identifies the file itself rather than its name.
    ASSERT_EQ(::stat(File().c_str(), &before), 0);
    GameConstants::Instance().totalCash = 31;
    SaveDataProgress::SaveData();
    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    // A new file renamed over the old one, never the old one rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    // The file as it was is the newest backup.
    EXPECT_EQ(DirEntries(), (std::vector<std::string>{"data.json", "data.json.backup-1"}));
    struct stat backup {};
    ASSERT_EQ(::stat((dir / "data.json.backup-1").c_str(), &backup), 0);
    // The backup has the old inode, so it is the previous file under a new name and not a copy of
    // its contents.
    EXPECT_EQ(backup.st_ino, before.st_ino);
    EXPECT_EQ(ordered_json::parse(Read())["totalCash"], 31);
}

TEST_F(SaveTest, UnwritableDataDirectoryIsLoggedNotFatal) {
    // A plain file where the directory should be: nothing can be created in it.
    std::ofstream(dir / "blocker") << "x";
    // The data path now names a plain file, so no save can be created below it.
    engine->dataDirectory = dir / "blocker";
    SaveDataProgress::LoadData();
    EXPECT_FALSE(log.Contains("Data Reset Completed."));
    EXPECT_EQ(ErrorLines(), 0);  // a failed reset is a plain line
    // The game goes on with defaults in memory even though nothing could be written.
    EXPECT_TRUE(SaveDataProgress::IsLoaded());
    log.Clear();
    engine->SetFocus(false);
    // Saving is now allowed, because the record counts as loaded, and it fails with exactly one
    // error line that names the path.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("blocker"), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(GameConstants::Instance().totalCash, 0);
}

TEST_F(SaveTest, NextDateRoundTripsThroughTheFile) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so month 11 is December and the text
    // becomes 12/22/2026.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 22;
    local.tm_hour = 21;
    local.tm_min = 32;
    local.tm_sec = 9;
    const auto at = engine::WallClock::FromLocal(local);
    // The clock is set before loading because the new record takes its nextDate from it.
    engine::WallClock::Set(at);
    SaveDataProgress::LoadData();  // writes a fresh record made now
    EXPECT_EQ(ordered_json::parse(Read())["nextDate"], "12/22/2026 21:32:09");
    // A new run is needed for the date to come from the file and not from the record already in
    // memory.
    NewRun();
    SaveDataProgress::LoadData();
    ASSERT_TRUE(log.Contains("Data Loaded."));
    EXPECT_EQ(GameConstants::Instance().nextDate, "12/22/2026 21:32:09");
    // The text parses back to the same second it was made from.
    EXPECT_EQ(engine::WallClock::ParseDate(GameConstants::Instance().nextDate),
              engine::WallClock::ToSeconds(at));
}

// Files that do not hold a valid record: each is reported with what is wrong
// and where, kept aside under a name of its own, and a new game is saved.
TEST_F(SaveTest, BadFilesAreReportedAndKeptAside) {
    struct Case {
        const char* name;
        // A function, not a finished text, so each record is built when its case runs, after that
        // case's new run has begun.
        std::function<std::string()> text;
        const char* expect;  // part of the error line
    };
    // Turns a small change into a text builder: a valid record with 123 cash, then the change. The
    // 123 matters later, where a cash of 0 shows that nothing was taken over from the bad file.
    // The change is captured by copy, so it outlives this call.
    auto edit = [](const std::function<void(ordered_json&)>& change) {
        return [change] {
            ordered_json j = Defaults();
            j["totalCash"] = 123;
            change(j);
            return j.dump(4);
        };
    };
    // The expected texts give the place as member names and indexes joined by dots, counted from
    // 0: "levelData.2.machineCounters" is the counter list of the third level. Length checks come
    // in both directions, too short and too long, and number checks sit just past a limit, such as
    // selected level 4 where 3 is the highest.
    const Case cases[] = {
        {"syntax error", [] { return std::string("{\"totalCash\": 5,"); }, "parse error"},
        {"empty file", [] { return std::string(); }, "parse error"},
        {"not an object", [] { return std::string("[1, 2]"); }, "expected an object"},
        {"text for money", edit([](auto& j) { j["totalCash"] = "lots"; }), "totalCash"},
        {"fraction for money", edit([](auto& j) { j["totalCash"] = 1.5; }), "totalCash"},
        {"money beyond 32 bits", edit([](auto& j) { j["totalCash"] = 3000000000LL; }), "totalCash"},
        {"number for a switch", edit([](auto& j) { j["canVibrate"] = 1; }), "canVibrate"},
        {"text for a rate", edit([](auto& j) { j["musicVol"] = "loud"; }), "musicVol"},
        {"three levels", edit([](auto& j) { j["levelData"].erase(3); }),
         "levelData: expected 4 entries, found 3"},
        {"level not an object", edit([](auto& j) { j["levelData"][1] = 5; }), "levelData.1"},
        {"short counters", edit([](auto& j) {
             // Three counters where a level has seven; the message gives both numbers.
             j["levelData"][2]["machineCounters"] = {1, 2, 3};
         }),
         "levelData.2.machineCounters: expected 7 entries, found 3"},
        {"negative counter", edit([](auto& j) { j["levelData"][0]["machineCounters"][3] = -1; }),
         "levelData.0.machineCounters.3"},
        {"negative statistic", edit([](auto& j) { j["stats"]["boxesSold"] = -1; }),
         "stats.boxesSold: expected a whole number from 0"},
        {"statistic past 2^53", edit([](auto& j) { j["stats"]["cashEarned"] = 1LL << 54; }),
         "stats.cashEarned"},
        {"statistics not an object", edit([](auto& j) { j["stats"] = 5; }), "stats: expected"},
        {"goal without an id", edit([](auto& j) {
             // The outer braces make a list holding one goal object, so the error is reported at
             // index 0.
             j["goals"] = {{{"progress", 1}}};
         }),
         "goals.0.id: expected a goal name"},
        {"goal listed twice", edit([](auto& j) {
             // Two goals share an id. The second is the one reported, hence index 1.
             j["goals"] = {{{"id", "a"}}, {{"id", "a"}, {"claimed", true}}};
         }),
         "goals.1.id: \"a\" is listed twice"},
        {"number for a claim", edit([](auto& j) {
             // The number 1 is not accepted in place of true.
             j["goals"] = {{{"id", "a"}, {"claimed", 1}}};
         }),
         "goals.0.claimed"},
        {"more machines than slots",
         edit([](auto& j) { j["levelData"][3]["machineCounters"] = {5, 5, 5, 0, 0, 0, 0}; }),
         "levelData.3.machineCounters"},
        {"empty investment table",
         edit([](auto& j) { j["levelData"][0]["investment_cash"] = ordered_json::array(); }),
         "levelData.0.investment_cash"},
        {"empty merge table",
         edit([](auto& j) { j["levelData"][1]["mergeMachine_cash"] = ordered_json::array(); }),
         "levelData.1.mergeMachine_cash"},
        {"negative merge pointer",
         edit([](auto& j) { j["levelData"][1]["mergeMachine_pointer"] = -2; }),
         "levelData.1.mergeMachine_pointer"},
        {"short add-machine table",
         edit([](auto& j) { j["levelData"][0]["addmachine_cash"].erase(0); }),
         "levelData.0.addmachine_cash"},
        {"short shop stalls", edit([](auto& j) { j["shopBoxCount"].erase(0); }), "shopBoxCount"},
        {"short level prices", edit([](auto& j) { j["nextLevelPrice"].erase(0); }),
         "nextLevelPrice"},
        {"short sweets", edit([](auto& j) { j["sSweet_rAds"].erase(0); }), "sSweet_rAds"},
        {"short luxuries", edit([](auto& j) { j["sLuxuary_rAds"].erase(0); }), "sLuxuary_rAds"},
        {"short specials", edit([](auto& j) { j["sSpacial_rAds"] = {0}; }), "sSpacial_rAds"},
        {"selected level 4", edit([](auto& j) { j["selectedLevel"] = 4; }), "selectedLevel"},
        {"selected level -1", edit([](auto& j) { j["selectedLevel"] = -1; }), "selectedLevel"},
        {"unlocked level 5", edit([](auto& j) { j["unlockedLevel"] = 5; }), "unlockedLevel"},
        {"box index 12", edit([](auto& j) { j["selectedBoxIndex"] = 12; }), "selectedBoxIndex"},
        {"nested 50,000 deep",
         [] {
             // The brackets are balanced, so the text is well-formed JSON and it is the depth
             // limit of 64 that refuses it.
             return "{\"totalCash\": " + std::string(50000, '[') + std::string(50000, ']') + "}";
         },
         "nested more than 64 levels deep"},
        {"larger than a save", [] { return "{" + std::string(2 << 20, ' ') + "}"; },
         "allowed; not read"},
        {"a byte that is not UTF-8", [] { return std::string("{\"nextDate\": \"\xff\"}"); },
         "\\xFF"},
        {"eight machine counters",
         edit([](auto& j) { j["levelData"][0]["machineCounters"].push_back(0); }),
         "levelData.0.machineCounters: expected 7 entries, found 8"},
        {"investment step 0", edit([](auto& j) { j["levelData"][0]["investment_pointer"] = 0; }),
         "levelData.0.investment_pointer: expected 1 or more, found 0"},
        {"negative price", edit([](auto& j) { j["levelData"][2]["investment_cash"][4] = -600; }),
         "levelData.2.investment_cash.4: expected 0 or more, found -600"},
        {"negative add-machine pointer",
         edit([](auto& j) { j["levelData"][0]["addmachineCash_pointer"] = -1; }),
         "levelData.0.addmachineCash_pointer"},
        {"progress counter at the minimum",
         edit([](auto& j) { j["levelData"][1]["userProgressCounter"] = INT32_MIN; }),
         "levelData.1.userProgressCounter: expected 0 to 4"},
        {"negative cash", edit([](auto& j) { j["totalCash"] = -2146583672; }), "totalCash"},
        {"five level prices", edit([](auto& j) { j["nextLevelPrice"].push_back(1); }),
         "nextLevelPrice: expected 4 entries, found 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading happens once a run, so without a new one every case after the first would load
        // nothing.
        NewRun();
        // Clears the new save and the set-aside file of the previous case. DirEntries() returns a
        // list made beforehand, so deleting does not disturb the walk.
        for (const auto& name : DirEntries()) fs::remove(dir / name);
        const std::string text = c.text();
        Write(text);
        // The log outlives a run; clearing it makes front() the first line of this case.
        log.Clear();
        SaveDataProgress::LoadData();
        ASSERT_GE(ErrorLines(), 1);
        const std::string line = log.Lines().front().text;
        // The error has to say what is wrong and, in the next check, which file it is about.
        EXPECT_NE(line.find(c.expect), std::string::npos) << line;
        EXPECT_NE(line.find(File().string()), std::string::npos) << line;
        // Kept aside byte for byte; a new game (no backup yet), saved at once.
        const auto entries = DirEntries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], "data.json");
        EXPECT_EQ(entries[1].rfind("data.json.unreadable-", 0), 0u) << entries[1];
        EXPECT_EQ(*engine::ReadAllText(dir / entries[1]), text);
        EXPECT_TRUE(SaveDataProgress::IsLoaded());
        // Zero and not the 123 from the edited file: the bad record is dropped as a whole, not
        // repaired in part.
        EXPECT_EQ(GameConstants::Instance().totalCash, 0);
        // The save written in its place must itself pass the same validation, or the next run
        // would set it aside too.
        EXPECT_TRUE(ParseSaveText(Read()).ok());
        // One notice for this case, with none left over from earlier ones, and it names the file
        // that was kept aside.
        ASSERT_EQ(NoticeBoard::Pending().size(), 1u);
        EXPECT_NE(NoticeBoard::Pending()[0].find(entries[1]), std::string::npos);
    }
    engine->Quit();
}

// Fills a record with values at the edges of their types and requires the text to come back byte
// for byte. A value that can be held but not read back would turn the player's own save into a bad
// file.
TEST_F(SaveTest, EveryRecordTheGameCanHoldRoundTrips) {
    GameConstants g;
    g.musicVol = FLT_MAX;
    g.sfxVol = -FLT_MAX;
    // The smallest positive float, which a writer with too few digits would lose.
    g.levelData[0].cashPerSecond = std::numeric_limits<float>::denorm_min();
    g.levelData[1].cashPerSecond = 1234.5678f;
    g.totalCash = INT32_MAX;
    g.levelData[2].investment_pointer = INT32_MAX;
    g.gamePlay_rAds = INT32_MAX;
    g.lastPlayed = "12/22/2026 10:00:00";
    // Goal ids are not checked against a list, so an unknown one survives with its progress and
    // claim.
    g.goals = {{"kept-from-a-later-version", 7, true}, {"candy-machines-5", 3, false}};
    g.stats.cashEarned = progress::kStatMax;
    g.stats.bestBox = INT32_MAX;
    const std::string text = ToJson(g).dump(4);
    auto back = ParseSaveText(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(ToJson(*back).dump(4), text);
    // Equal texts alone could hide a loss that happens the same way in both conversions, so the
    // extremes are also compared as numbers.
    EXPECT_EQ(back->musicVol, FLT_MAX);
    EXPECT_EQ(back->sfxVol, -FLT_MAX);
    EXPECT_EQ(back->levelData[0].cashPerSecond, std::numeric_limits<float>::denorm_min());
    // Past the largest float's rounding edge is out of range.
    auto past = ParseSaveText(R"({"musicVol": 3.40282357e38})");
    // The largest float is about 3.40282347e38. The value tried lies just past the midpoint to the
    // next step, so it would round to infinity instead of down.
    ASSERT_FALSE(past.ok());
    EXPECT_NE(past.error().find("musicVol: expected a 32-bit number"), std::string::npos);
}

TEST_F(SaveTest, LoadingRemovesTemporariesOfAKilledSave) {
    Write(Defaults());
    // Looks like what a save leaves when killed halfway: a hidden name built from data.json with a
    // random ending, and text that is cut off.
    std::ofstream(dir / ".data.json.Xy12Zq") << "{\"half";
    SaveDataProgress::LoadData();
    EXPECT_TRUE(log.Contains("Data Loaded."));
    // The leftover is gone and the complete file, which was loaded, is untouched.
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"data.json"});
}

TEST_F(SaveTest, CountersAndPricesStopAtTheirLimits) {
    GameConstants& g = GameConstants::Instance();
    LevelsData& l = g.Level();
    // Pointers this large lie far beyond the price tables. The computed price must stop at the
    // largest 32-bit value instead of wrapping to a negative one.
    l.investment_pointer = INT32_MAX;
    l.mergeMachine_pointer = INT32_MAX;
    l.addmachineCash_pointer = INT32_MAX;
    EXPECT_EQ(g.GetInvestmentCash(), INT32_MAX);
    EXPECT_EQ(g.GetMergeMachinePrice(), INT32_MAX);
    EXPECT_EQ(g.GetAddMachineCash(), INT32_MAX);
    // Counting up also stops at the limit, while ordinary values go up by one, as 41 to 42.
    EXPECT_EQ(OneMore(INT32_MAX), INT32_MAX);
    EXPECT_EQ(OneMore(41), 42);
    // Pointers outside the model still price from inside the table.
    l.mergeMachine_pointer = -5;
    l.addmachineCash_pointer = -5;
    // A negative pointer takes the first entry of the merge table, whereas the add-machine price
    // becomes 0.
    EXPECT_EQ(g.GetMergeMachinePrice(), l.mergeMachine_cash[0]);
    EXPECT_EQ(g.GetAddMachineCash(), 0);
}

TEST_F(SaveTest, SetStatePathAssignsInPlace) {
    // Kept to check below that assignments change this very object, so references to the record
    // held elsewhere stay valid.
    GameConstants* record = &GameConstants::Instance();
    struct Case {
        const char* path;
        nlohmann::json value;
    };
    // A path can name a plain member, a list entry, a whole list or a member inside a level.
    const Case cases[] = {
        {"totalCash", 1500},
        {"shopBoxCount.2", 9},
        {"levelData.0.machineCounters", {3, 0, 0, 0, 0, 0, 1}},
        {"levelData.1.investment_pointer", 26},
        {"levelData.3.cashPerSecond", 2.5},
        {"canVibrate", false},
        {"nextDate", "06/30/2027 08:00:00"},
    };
    for (const auto& c : cases) {
        engine::Status s = SetStatePath(c.path, c.value);
        EXPECT_TRUE(s.ok()) << c.path << ": " << s.error();
    }
    EXPECT_EQ(&GameConstants::Instance(), record);
    EXPECT_EQ(record->totalCash, 1500);
    // Just entry 2 has changed to 9; its neighbours keep their defaults.
    EXPECT_EQ(record->shopBoxCount, (std::vector<int32_t>{4, 2, 9, 0}));
    EXPECT_TRUE(record->CanMergeMachines(6));
    EXPECT_EQ(record->levelData[1].investment_pointer, 26);
    EXPECT_EQ(record->levelData[3].cashPerSecond, 2.5f);
    EXPECT_FALSE(record->canVibrate);
    EXPECT_EQ(record->nextDate, "06/30/2027 08:00:00");
}

TEST_F(SaveTest, SetStatePathRefusesBadPathsAndValues) {
    // A value other than the default, so that a refused call which reset the record would show in
    // the comparison at the end.
    GameConstants::Instance().totalCash = 10;
    const ordered_json before = ToJson(GameConstants::Instance());
    struct Case {
        const char* path;
        nlohmann::json value;
        const char* expect;
    };
    // Covers the path and the value. shopBoxCount has entries 0 to 3, so 4 is the first missing
    // one, and "totalCash.0" tries to go below a plain number. The counter of 15 is a valid number
    // by itself but breaks a rule about the list, so the error names the list.
    const Case cases[] = {
        {"", 1, "empty"},
        {"cash", 1, "cash: no such value"},
        {"totalCash", "x", "totalCash: expected"},
        {"shopBoxCount.4", 1, "shopBoxCount.4: no such entry"},
        {"shopBoxCount.two", 1, "shopBoxCount.two: expected an entry number"},
        {"totalCash.0", 1, "totalCash.0"},
        {"levelData.2.machineCounters", {1, 2, 3}, "expected 7 entries, found 3"},
        {"levelData.0.machineCounters.0", 15, "levelData.0.machineCounters"},
        {"selectedLevel", 4, "selectedLevel: expected 0 to 3, found 4"},
    };
    for (const auto& c : cases) {
        engine::Status s = SetStatePath(c.path, c.value);
        ASSERT_FALSE(s.ok()) << c.path;
        EXPECT_NE(s.error().find(c.expect), std::string::npos) << c.path << ": " << s.error();
    }
    // After all the refusals the record equals the earlier snapshot, so a refused value leaves
    // nothing half applied.
    EXPECT_EQ(ToJson(GameConstants::Instance()), before);
}
