/*
 * Builds the default game record, keeps the run's one instance in the engine session, and answers
 * price and slot questions about the selected level. The queries go through Level(), which indexes
 * without a check, so selectedLevel must already lie inside levelData. Sums and prices are worked
 * out in 64 bits and narrowed by Clamp32, which shares AddMoney's limits, so large values stop at
 * the top rather than wrap.
 */
#include "game/state/game_constants.h"

#include <algorithm>
#include <limits>

#include "platform/engine/wall_clock.h"

namespace {

// Prices and counts stay within 32 bits: a price past the top of the range
// stays at the top instead of wrapping round to a negative (free) price.
int32_t Clamp32(int64_t v) {
    return AddMoney(0, v);
}

// Table price by pointer: the table's entry below its last index, from there
// the last entry plus 500000 per step beyond it.
int32_t TablePrice(const std::vector<int32_t>& table, int32_t pointer) {
    // Tested first, because an empty table would make the last index -1.
    if (table.empty()) return 0;
    const int64_t last = static_cast<int64_t>(table.size()) - 1;
    if (pointer < 0) pointer = 0;  // outside the record's model; never below the table
    if (pointer < last) return table[static_cast<size_t>(pointer)];
    // With the default 27 prices the last index is 26: pointer 26 costs 3500000 and pointer 28
    // costs 4500000. The product needs 64 bits, as 4295 steps beyond the table already pass the
    // 32-bit range.
    return Clamp32(static_cast<int64_t>(table[static_cast<size_t>(last)]) +
                   (static_cast<int64_t>(pointer) - last) * 500000);
}

// The run's record.
struct RunRecord {
    std::unique_ptr<GameConstants> record;
};
// Hands out the owning pointer itself, so that Instance can fill it and SetInstance can replace
// it.
std::unique_ptr<GameConstants>& Record() {
    return engine::Session::Current().Get<RunRecord>().record;
}

}  // namespace

// --- LevelsData ------------------------------------------------------------------

const std::vector<int32_t>& LevelsData::DefaultPriceTable() {
    static const std::vector<int32_t> table{
        0,      50,     100,    300,    600,     1200,    2000,    3600,    5200,
        8200,   12000,  18000,  24000,  36000,   50000,   85000,   120000,  150000,
        200000, 400000, 600000, 900000, 1500000, 2000000, 2500000, 3000000, 3500000};
    return table;
}

const std::vector<int32_t>& LevelsData::DefaultAddMachineTable() {
    static const std::vector<int32_t> table{0,   5,   10,   20,   30,   40,  60,  80,
                                            100, 200, 250,  300,  400,  500, 600, 800,
                                            900, 950, 1000, 1400, 1600, 2000};
    return table;
}

// Each level owns copies of the tables. With the pointers' starting values the first investment
// costs 50 (entry 1) and the first merge 0 (entry 0).
LevelsData::LevelsData()
    : machineCounters(kMachineTypes, 0),
      investment_cash(DefaultPriceTable()),
      mergeMachine_cash(DefaultPriceTable()),
      addmachine_cash(DefaultAddMachineTable()) {}

// --- GameConstants -----------------------------------------------------------------

GameConstants::GameConstants()
    : shopBoxCount{4, 2, 5, 0},
      nextLevelPrice{500000, 5000000, 50000000, 100000000},
      levelData(4),
      sSweet_rAds{2, 0, 0, 0, 0, 0},
      sLuxuary_rAds(6, 0),
      sSpacial_rAds(2, 0),
      nextDate(engine::WallClock::Format(engine::WallClock::Now())) {}

GameConstants& GameConstants::Instance() {
    auto& record = Record();
    if (!record) record = std::make_unique<GameConstants>();
    return *record;
}

// Passing null drops the record, and the next Instance() creates a default one. Only references to
// the record itself survive a replacement: its vectors are moved over, so references to their
// elements, such as a LevelsData, do not.
void GameConstants::SetInstance(std::unique_ptr<GameConstants> record) {
    auto& current = Record();
    // Take the new values into the existing record, so that a reference held
    // anywhere by mistake still sees the live record rather than freed memory.
    if (current && record)
        *current = std::move(*record);
    else
        current = std::move(record);
}

int32_t GameConstants::GetMachineCount() const {
    int64_t sum = 0;
    for (int32_t c : Level().machineCounters) sum += c;
    return Clamp32(sum);
}

// Slots are numbered from the highest machine type down, so a type starts after all higher ones.
// With counters 3, 2, 1 for types 0 to 2, type 2 has slot 0, type 1 slots 1 to 2 and type 0 slots
// 3 to 5.
int32_t GameConstants::GetFirstMachineIndex(int32_t machineType) const {
    const int32_t total = GetMachineCount();
    if (machineType < 0) return total;
    const auto& c = Level().machineCounters;
    int64_t upTo = 0;
    for (int32_t i = 0; i <= machineType && static_cast<size_t>(i) < c.size(); ++i)
        upTo += c[static_cast<size_t>(i)];
    return Clamp32(total - upTo);
}

// Pairs with GetFirstMachineIndex as an inclusive range. A type with no machines gives a last
// index one below its first, so a loop from first to last runs zero times.
int32_t GameConstants::GetLastMachineIndex(int32_t machineType) const {
    const int32_t total = GetMachineCount();
    if (machineType <= 0) return total - 1;
    const auto& c = Level().machineCounters;
    int64_t below = 0;
    for (int32_t i = 0; i < machineType && static_cast<size_t>(i) < c.size(); ++i)
        below += c[static_cast<size_t>(i)];
    return Clamp32(total - below - 1);
}

int32_t GameConstants::GetAddMachineCash() const {
    // Five per pointer step: pointer 3 costs 15. A negative pointer counts as 0.
    return Clamp32(5 * static_cast<int64_t>(std::max(0, Level().addmachineCash_pointer)));
}

int32_t GameConstants::GetInvestmentCash() const {
    return TablePrice(Level().investment_cash, Level().investment_pointer);
}

int32_t GameConstants::GetMergeMachinePrice() const {
    return TablePrice(Level().mergeMachine_cash, Level().mergeMachine_pointer);
}

bool GameConstants::HaveMergeAmount() const {
    return totalCash >= GetMergeMachinePrice();
}

// The argument is how many types to look at, starting from type 0, not a number of machines. A
// merge needs at least three machines of one type.
bool GameConstants::CanMergeMachines(int32_t total_noMachines) const {
    const auto& c = Level().machineCounters;
    for (int32_t i = 0; i < total_noMachines && static_cast<size_t>(i) < c.size(); ++i)
        if (c[static_cast<size_t>(i)] > 2) return true;
    return false;
}

int32_t GameConstants::GetNextLevelPrice() const {
    return nextLevelPrice[static_cast<size_t>(selectedLevel)];
}

int32_t AddMoney(int32_t amount, int64_t add) {
    // Widened before adding, so 2147483647 plus 1 is seen as 2147483648 and returned as
    // 2147483647.
    int64_t sum = static_cast<int64_t>(amount) + add;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int32_t MoneyFromValue(float value) {
    // NaN fails every ordered comparison, so it would slip past both range tests and reach the
    // cast.
    if (!(value == value)) return 0;  // NaN
    // Converting an out-of-range float to an integer is undefined, so the limits are tested first.
    // As a float this constant rounds to 2147483648; the next float below is 2147483520, which
    // fits.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
