/*
 * Tracks lifetime statistics, goals and earnings while away, all based on the GameConstants
 * record. MeasureGoal reads what the record shows now, while the saved GoalState keeps the best
 * seen so far; ViewOf combines the two. ViewGoals only reads, RefreshGoals writes the best back,
 * and ClaimGoal refreshes before paying. For time away, MeasureAway stores the elapsed seconds and
 * income rate in the session, and AwayAmount turns such figures into capped money.
 */
#include "game/state/progress.h"

#include <algorithm>
#include <cmath>

#include "game/state/game_constants.h"
#include "platform/engine/session.h"
#include "platform/engine/wall_clock.h"

namespace progress {

int64_t AddStat(int64_t count, int64_t add) {
    const int64_t base = std::clamp<int64_t>(count, 0, kStatMax);
    if (add <= 0) return base;  // a count never goes down
    // Compares with the room left instead of adding first, so the sum cannot overflow. With 10
    // left below kStatMax, adding 25 gives kStatMax.
    return add >= kStatMax - base ? kStatMax : base + add;
}

bool IsGoalKind(const std::string& kind) {
    // A kind added here also needs a branch in MeasureGoal, which measures unknown kinds as 0.
    static const char* const kinds[] = {"machines", "type", "invest", "level",
                                        "box",      "sold", "merged", "earned"};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const char* k) { return kind == k; });
}

namespace {

const LevelsData* LevelOf(const GameConstants& record, int32_t level) {
    if (level < 0 || static_cast<size_t>(level) >= record.levelData.size()) return nullptr;
    return &record.levelData[static_cast<size_t>(level)];
}

// Where the n-th goal's saved state was found last time, looked at first:
// the record keeps its goals in the order they first moved, which then stays.
// The record holds each goal at most once (its reader refuses one listed
// twice, and a state is added only for a goal without one), so the first
// place looked at that holds the goal is its only one: the hint saves the
// search, never changes what is found.
thread_local std::vector<size_t> t_foundAt;

// A const list yields a const pointer, a mutable one a pointer that can be written through. It
// points into the vector, so adding a goal may invalidate it. The index n only selects the hint;
// the id is checked before a hint is trusted, so one left by another record costs just a search.
template <typename Goals>
auto StateAt(Goals& goals, const std::string& id, size_t n) -> decltype(&goals[0]) {
    if (t_foundAt.size() <= n) t_foundAt.resize(n + 1, 0);
    size_t& hint = t_foundAt[n];
    if (hint < goals.size() && goals[hint].id == id) return &goals[hint];
    for (size_t i = 0; i < goals.size(); ++i)
        if (goals[i].id == id) {
            hint = i;
            return &goals[i];
        }
    return nullptr;
}

GoalView ViewOf(const GoalDef& def, const GameConstants& record, const GoalState* saved) {
    GoalView v;
    // The view points into the definitions, so their list must outlive it and stay unmoved.
    v.def = &def;
    // Taking the larger value keeps progress from falling when machines are merged away. With
    // target 8, saved 5 and measured 3 shows 5; measured 12 shows 8 and is done.
    const int64_t seen = std::max(saved ? saved->progress : 0, MeasureGoal(def, record));
    v.progress = std::clamp<int64_t>(seen, 0, def.target);
    v.done = v.progress >= def.target;
    v.claimed = saved && saved->claimed;
    return v;
}

}  // namespace

int64_t MeasureGoal(const GoalDef& def, const GameConstants& record) {
    const LevelsData* level = LevelOf(record, def.level);
    const std::string& k = def.kind;
    // One comparison a goal, whichever its kind (asked for every goal each frame).
    const char first = k.empty() ? '\0' : k[0];
    if (first == 'm' && k == "machines") {
        if (!level) return 0;
        int64_t sum = 0;
        for (int32_t c : level->machineCounters) sum += c;
        return sum;
    }
    if (first == 't' && k == "type") {
        if (!level || def.type < 0) return 0;
        const auto& c = level->machineCounters;
        // Counts a machine of the wanted type or any higher one, so a goal for type 2 is met by a
        // type 4 machine. The measure is 0 or 1, never a count.
        for (size_t t = static_cast<size_t>(def.type); t < c.size(); ++t)
            if (c[t] > 0) return 1;
        return 0;
    }
    // The pointer starts at 1, so pointer 4 means three investments.
    if (first == 'i' && k == "invest")
        return level ? std::max<int64_t>(0, level->investment_pointer - 1) : 0;
    if (first == 'l' && k == "level") return record.unlockedLevel;
    if (first == 'b' && k == "box") return record.stats.bestBox;
    if (first == 's' && k == "sold") return record.stats.boxesSold;
    if (first == 'm' && k == "merged") return record.stats.machinesMerged;
    if (first == 'e' && k == "earned") return record.stats.cashEarned;
    return 0;
}

std::vector<GoalView> ViewGoals(const std::vector<GoalDef>& defs, const GameConstants& record) {
    std::vector<GoalView> out;
    out.reserve(defs.size());
    for (size_t i = 0; i < defs.size(); ++i)
        out.push_back(ViewOf(defs[i], record, StateAt(record.goals, defs[i].id, i)));
    return out;
}

bool RefreshGoals(const std::vector<GoalDef>& defs, GameConstants& record) {
    // The loop never stops at the first claimable goal, because the later ones still need their
    // progress saved.
    bool claimable = false;
    for (size_t i = 0; i < defs.size(); ++i) {
        const GoalDef& def = defs[i];
        GoalState* saved = StateAt(record.goals, def.id, i);
        const GoalView v = ViewOf(def, record, saved);
        // A state is created only once its goal has moved. The pointer is taken from back() after
        // the push, which may have moved the whole list.
        if (!saved && v.progress > 0) {
            record.goals.push_back({def.id, 0, false});
            saved = &record.goals.back();
        }
        // The view is cut off at the target but the saved value is not lowered to it: saved 10
        // with a target of 5 stays 10.
        if (saved) saved->progress = std::max(saved->progress, v.progress);
        claimable = claimable || (v.done && !v.claimed);
    }
    return claimable;
}

bool ClaimGoal(const std::vector<GoalDef>& defs, int index, GameConstants& record) {
    if (index < 0 || static_cast<size_t>(index) >= defs.size()) return false;
    const GoalDef& def = defs[static_cast<size_t>(index)];
    // Counts progress made since the last refresh. It may also add states, so the pointer below
    // must be looked up afterwards.
    RefreshGoals(defs, record);
    GoalState* saved = StateAt(record.goals, def.id, static_cast<size_t>(index));
    if (!saved || saved->claimed || saved->progress < def.target) return false;
    // Marking the goal claimed makes a second call return false, so the reward is paid once.
    saved->claimed = true;
    record.totalCash = AddMoney(record.totalCash, def.reward);
    CountEarned(record, def.reward);
    return true;
}

// --- earnings while away ---------------------------------------------------------

namespace {
struct RunAway {
    AwayStart away;
};
}  // namespace

AwayStart& Away() {
    return engine::Session::Current().Get<RunAway>().away;
}

void MeasureAway(const GameConstants& record) {
    AwayStart& a = Away();
    // Cleared first, so a date that cannot be parsed leaves no figures from an earlier
    // measurement.
    a = AwayStart{};
    auto stopped = engine::WallClock::ParseDate(record.lastPlayed);
    if (!stopped) return;
    const auto now = engine::WallClock::ToSeconds(engine::WallClock::Now());
    a.measured = true;
    // Negative if the clock was set back; AwayAmount pays nothing for that. For a useful result
    // lastPlayed must still hold the previous stop when this runs.
    a.seconds = (now - *stopped).count();
    if (record.selectedLevel >= 0 &&
        static_cast<size_t>(record.selectedLevel) < record.levelData.size())
        a.cashPerSecond = record.Level().cashPerSecond;
}

int32_t AwayAmount(float cashPerSecond, int64_t seconds, const AwayRules& rules) {
    // The negated comparisons also turn away NaN, which a plain "<= 0" would let through.
    if (seconds <= 0 || !(cashPerSecond > 0.0f) || !(rules.factor > 0.0)) return 0;
    // At 2.5 a second, away 7200 seconds with a cap of 3600 and a factor of 0.5, the pay is 2.5 *
    // 3600 * 0.5 = 4500.
    const int64_t paid = std::min(seconds, std::max<int64_t>(0, rules.capSeconds));
    const double amount =
        std::floor(static_cast<double>(cashPerSecond) * static_cast<double>(paid) * rules.factor);
    // Written negated so that a NaN or infinite product takes this exit and never reaches the
    // cast.
    if (!(amount < 2147483647.0)) return 2147483647;
    return static_cast<int32_t>(amount);
}

std::string StoppedNow() {
    return engine::WallClock::FormatDate(engine::WallClock::ToSeconds(engine::WallClock::Now()));
}

// From empty statistics, sales of 40, 90 and 60 give three boxes, 190 earned and a best box of 90.
void CountSale(GameConstants& record, int32_t cash) {
    Stats& s = record.stats;
    s.boxesSold = AddStat(s.boxesSold, 1);
    s.cashEarned = AddStat(s.cashEarned, cash);
    s.bestBox = std::max<int64_t>(s.bestBox, cash);
}

// For income that is not a sale: it moves "earned" goals but leaves the "sold" and "box" ones
// alone.
void CountEarned(GameConstants& record, int64_t cash) {
    record.stats.cashEarned = AddStat(record.stats.cashEarned, cash);
}

}  // namespace progress
