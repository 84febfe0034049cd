#pragma once
// The save file data.json: loaded once per run, rewritten from the live record
// on every focus change, on unloading and on quitting. Each write first makes
// the file as it was the newest of kBackups rolling backups (data.json.backup-1
// to -3). A file the game cannot take is moved aside
// (data.json.unreadable-YYYYMMDD-HHMMSS), the newest good backup (or a new
// game) takes its place and is saved at once, and the player is told. The path and whether the
// file has been loaded belong to the run (the current engine's session).
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/state/game_constants.h"
#include "platform/engine/result.h"
#include "platform/engine/session.h"

class SaveDataProgress {
  public:
    // The data directory followed by "/data.json"; worked out on first use in a run.
    inline static engine::SessionValue<std::string> dataPath;

    static void LoadData();
    static void SaveData();
    static void ResetData();
    static bool IsLoaded() { return !isFirstTime; }
    // After a player's action: saves now, or, when the file was written less
    // than kSaveSpacingNs of real time ago, once that much has passed since
    // (one write for all the actions in between). Nothing before the file is loaded.
    static void SaveSoon();
    static constexpr int64_t kSaveSpacingNs = 2'000'000'000;
    static constexpr int kBackups = 3;
    static bool SavePending() { return savePending; }
    // The real time SaveSoon spaces this run's writes by, in nanoseconds: by
    // default the engine's. A host whose engine time is not the player's (the
    // balance simulator, which runs hours in seconds) hands its own wall clock
    // here; nullptr goes back to the default.
    static void SetSpacingClock(std::function<int64_t()> clock);

  private:
    static void Application_focusChanged(bool focus);
    // After a refused load: moves the file aside and restores; false when it
    // could not be moved (it is then left as it is and nothing is saved).
    static bool Recover(const std::string& path);
    inline static engine::SessionValue<bool> failureShown{false};
    static const std::string& Path();
    inline static engine::SessionValue<bool> isFirstTime{true};
    friend class SaveScheduler;
    static void SaveIfDue();
    static std::optional<int64_t> SpacingNow();
    inline static engine::SessionValue<bool> savePending{false};
    inline static engine::SessionValue<bool> savedOnce{false};
    inline static engine::SessionValue<int64_t> lastSaveNs{0};
    inline static engine::SessionValue<std::function<int64_t()>> spacingClock;
};

// The record exactly as the save file holds it (keys in declaration order).
nlohmann::ordered_json ToJson(const GameConstants& record);
nlohmann::ordered_json ToJson(const LevelsData& level);

// Reads a record over the defaults: members present replace them (arrays
// whole), missing ones keep them, unknown ones are ignored. A value of the
// wrong type or outside the data model is an error naming its key path.
engine::Result<GameConstants> FromJson(const nlohmann::ordered_json& json);
// The same from the file's text; a syntax error is an error too.
engine::Result<GameConstants> ParseSaveText(const std::string& text);

// Sets one value of the live record by the save file's key path
// ("totalCash", "levelData.0.machineCounters", "shopBoxCount.2"), checked as a
// loaded file is. The record keeps its address.
engine::Status SetStatePath(const std::string& path, const nlohmann::json& value);
