#pragma once
// What the factory's life has added up to and what there is to aim for: the
// statistics, the goals with their progress, and the earnings while away.
// The saved parts live in the game-state record (stats, goals, lastPlayed);
// the designers' rules (the goals, the away factor and cap) come from the
// assets and are handed in by the content.
#include <cstdint>
#include <string>
#include <vector>

class GameConstants;

namespace progress {

// The counts of the statistics panel. Each stays within 0 .. kStatMax.
struct Stats {
    int64_t cashEarned = 0;  // by sales, goal rewards and earnings while away
    int64_t boxesSold = 0;
    int64_t machinesBought = 0;  // with cash or by an advert
    int64_t machinesMerged = 0;
    int64_t advertsWatched = 0;  // rewarded adverts watched to their reward
    int64_t secondsPlayed = 0;   // real time with the game running
    int64_t bestBox = 0;         // the most one sale has brought
};
// The largest whole number a JSON number holds exactly.
constexpr int64_t kStatMax = (int64_t{1} << 53) - 1;
// `count` plus `add` (not below 0), stopping at kStatMax.
int64_t AddStat(int64_t count, int64_t add);

// A goal's saved state: the most progress seen so far, and whether its reward
// has been taken. Entries of goals this version does not know are kept.
struct GoalState {
    std::string id;
    int64_t progress = 0;
    bool claimed = false;
};

// One goal as the designers set it (assets/progress.json).
struct GoalDef {
    std::string id;
    std::string text;
    // What counts: "machines" (machines standing in `level`), "type" (a machine
    // of type `type` or above in `level`), "invest" (investments made in
    // `level`), "level" (the highest level opened, 1 = the second level),
    // "box" (the best box), "sold" (boxes sold), "merged" (machines merged),
    // "earned" (cash earned in all).
    std::string kind;
    int32_t level = 0;
    int32_t type = 0;
    int64_t target = 1;
    int32_t reward = 0;
};
bool IsGoalKind(const std::string& kind);

// A goal as the player sees it now.
struct GoalView {
    const GoalDef* def = nullptr;
    int64_t progress = 0;  // never above the target
    bool done = false;
    bool claimed = false;
};

// The record's measure of a goal, as things stand.
int64_t MeasureGoal(const GoalDef& def, const GameConstants& record);
// Progress as saved and measured, without changing the record.
std::vector<GoalView> ViewGoals(const std::vector<GoalDef>& defs, const GameConstants& record);
// Keeps the most progress seen in the record; true when one can be claimed.
bool RefreshGoals(const std::vector<GoalDef>& defs, GameConstants& record);
// Takes goal `index`'s reward once it is done and not yet claimed; false when
// there was nothing to take.
bool ClaimGoal(const std::vector<GoalDef>& defs, int index, GameConstants& record);

// --- earnings while away ---------------------------------------------------------

struct AwayRules {
    double factor = 0.5;                     // of the idle income
    int64_t capSeconds = int64_t{4} * 3600;  // at most this much away time pays
    int64_t minSeconds = 60;                 // shorter breaks show nothing
};

// Measured when the save file is read at the start of a run: how long play had
// stopped (negative when the clock has gone back) and the level's idle income
// then. `offered` is set once the welcome panel shows; `amount` is what it shows.
struct AwayStart {
    bool measured = false;
    int64_t seconds = 0;
    float cashPerSecond = 0.0f;
    bool offered = false;
    bool visible = false;
    int32_t amount = 0;
};
// The run's (the current engine's session).
AwayStart& Away();
// Reads the stopped time from the loaded record against the wall clock now.
void MeasureAway(const GameConstants& record);
// Idle income x min(seconds, cap) x factor, whole money; 0 for no time away.
int32_t AwayAmount(float cashPerSecond, int64_t seconds, const AwayRules& rules);
// The wall clock now in the saved form of lastPlayed.
std::string StoppedNow();

// Counts a sale of `cash` in the statistics.
void CountSale(GameConstants& record, int32_t cash);
// Counts cash that came in outside a sale (rewards, earnings while away).
void CountEarned(GameConstants& record, int64_t cash);

}  // namespace progress
