#pragma once
// The one game-state record, its per-level records with the price and slot
// queries, and the four advert flags. Record and flags belong to the run (the
// current engine's session); the statics below are accessors onto it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/state/progress.h"
#include "platform/engine/session.h"

class LevelsData {
  public:
    LevelsData();

    // Field order is the save file's key order.
    int32_t total_machines = 0;
    float cashPerSecond = 0.0f;
    int32_t userProgressCounter = 0;
    std::vector<int32_t> machineCounters;  // 7
    std::vector<int32_t> investment_cash;  // 27
    int32_t investment_pointer = 1;
    std::vector<int32_t> mergeMachine_cash;  // 27
    int32_t mergeMachine_pointer = 0;
    std::vector<int32_t> addmachine_cash;  // 22
    int32_t addmachineCash_pointer = 0;

    static const std::vector<int32_t>& DefaultPriceTable();
    static const std::vector<int32_t>& DefaultAddMachineTable();
    static constexpr int kMachineTypes = 7;
    // Machine slots every level's production line has.
    static constexpr int kMachineSlots = 14;
};

class GameConstants {
  public:
    GameConstants();

    // The run's single record: created with defaults on first use.
    static GameConstants& Instance();
    // Replaces the single record (the save loader, once per run).
    static void SetInstance(std::unique_ptr<GameConstants> record);

    // The run's advert flags; never saved. A new run starts them afresh.
    inline static engine::SessionValue<bool> canShowAppOpenAd{false};
    inline static engine::SessionValue<bool> canShowAds{true};
    inline static engine::SessionValue<bool> sendAdmobeRevData{true};
    inline static engine::SessionValue<bool> canShowInterStitials{false};

    // Field order is the save file's key order.
    int32_t tutorialIndex = 0;
    int32_t selectedLevel = 0;
    int32_t unlockedLevel = 0;
    std::vector<int32_t> shopBoxCount;    // 4: 4, 2, 5, 0
    std::vector<int32_t> nextLevelPrice;  // 4: 500000, 5000000, 50000000, 100000000
    int32_t totalCash = 0;
    int32_t sellCashAmount = 0;
    float musicVol = 0.0f;
    float sfxVol = 0.0f;
    bool canVibrate = true;
    bool sellCalculateOnTrigger = false;
    bool doubleSpeedBtn = false;
    bool doublePriceBtn = false;
    bool autoTapBtn = false;
    std::vector<LevelsData> levelData;  // 4
    int32_t selectedBoxIndex = 0;
    std::vector<int32_t> sSweet_rAds;    // 6: 2, 0, 0, 0, 0, 0
    std::vector<int32_t> sLuxuary_rAds;  // 6
    std::vector<int32_t> sSpacial_rAds;  // 2
    int32_t gamePlay_rAds = 0;
    std::string nextDate;  // local date and time, "MM/DD/YYYY HH:MM:SS"
    // The highest level ever opened (-1: none yet); the first opening of a
    // level is celebrated. A save without it has opened every unlocked level.
    int32_t openedLevel = -1;
    // Added later; a file without them reads as a game that has none yet.
    std::string lastPlayed;                  // when play last stopped, as nextDate
    std::vector<progress::GoalState> goals;  // by goal id
    progress::Stats stats;

    // Queries on L = levelData[selectedLevel]; 32-bit signed arithmetic.
    int32_t GetMachineCount() const;
    int32_t GetFirstMachineIndex(int32_t machineType) const;
    int32_t GetLastMachineIndex(int32_t machineType) const;
    int32_t GetAddMachineCash() const;
    int32_t GetInvestmentCash() const;
    int32_t GetMergeMachinePrice() const;
    bool HaveMergeAmount() const;
    bool CanMergeMachines(int32_t total_noMachines) const;
    int32_t GetNextLevelPrice() const;

    LevelsData& Level() { return levelData[static_cast<size_t>(selectedLevel)]; }
    const LevelsData& Level() const { return levelData[static_cast<size_t>(selectedLevel)]; }
};

// Adds to a 32-bit money amount, stopping at the limits of the type rather than
// wrapping round to a negative fortune.
int32_t AddMoney(int32_t amount, int64_t add);
// One more of a count or table pointer of the record, stopping at the top of
// the type: every increment of the record goes through this.
inline int32_t OneMore(int32_t count) {
    return AddMoney(count, 1);
}
// A product value (a float) as whole money, truncated, within the 32-bit range.
int32_t MoneyFromValue(float value);
